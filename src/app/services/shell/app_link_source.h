#pragma once

// Where app links come from on the desktop: the link on the program's
// command line (a start through the "nuvela" scheme handler passes it as an
// argument) and the links a later start hands over through the single-
// instance socket (SingleInstance feeds them in with deliver()).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace nuvela {

class AppLinkSource : public QObject {
    Q_OBJECT
public:
    explicit AppLinkSource(std::optional<QString> initialLink = std::nullopt, QObject *parent = nullptr);

    // The first argument that is a link of the "nuvela" scheme or a web link
    // (http, https); options and other arguments are skipped.
    static std::optional<QString> linkFromArguments(const QList<QByteArray> &argumentsUtf8);
    // Whether `text` is such a link.
    static bool isAppLink(const QString &text);

    // The link the program was started with, if any.
    std::optional<QString> initialLink() const { return m_initialLink; }

    // A link that arrived while the program runs.
    void deliver(const QString &link);
    // The source could not read a link; listeners print it and go on.
    void reportError(const QString &error);

Q_SIGNALS:
    void linkReceived(const QString &link);
    void errorOccurred(const QString &error);

private:
    std::optional<QString> m_initialLink;
};

} // namespace nuvela
