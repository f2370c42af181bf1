#pragma once

// The choice of the notification sound: the backend's catalogue, one row
// per sound; a pick plays the program's own "sounds/<id>.mp3" (nothing for
// "default") and saves the choice, one pick at a time. A failed save puts
// the previous choice back.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AudioPlayer;
class AuthProvider;

class PushSoundSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PushSoundSettingsScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);
    ~PushSoundSettingsScreen() override;

    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    QString current() const { return m_current; }
    std::optional<QString> picking() const { return m_picking; }
    QList<QJsonObject> catalog() const { return m_catalog; }
    // The row of a sound id, or null.
    QWidget *rowFor(const QString &id) const;
    QToolButton *playButtonFor(const QString &id) const;

    QCoro::Task<> load();
    QCoro::Task<> pickAndSave(QString id);
    QString labelFor(const QString &id) const;

private:
    void rebuild();

    QPointer<AuthProvider> m_auth;
    AudioPlayer *m_player = nullptr;
    bool m_loading = true;
    std::optional<QString> m_error;
    QString m_current = QStringLiteral("default");
    QList<QJsonObject> m_catalog;
    std::optional<QString> m_picking;

    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace nuvela
