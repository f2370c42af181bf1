#pragma once

// "Debug State": fifteen facts about the running program and the signed-in
// identity, in English and left to right, for a user to read out or copy
// for support. The session token is shown masked. It changes nothing.

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;

namespace debug_state {

// "(null)" for none or empty; more than 16 characters: the first 8, "…"
// and the last 6; otherwise "…" alone.
QString maskToken(const std::optional<QString> &token);
// The operating system's name in lower case ("linux" here).
QString platformLabel();

} // namespace debug_state

class DebugStateScreen : public QWidget {
    Q_OBJECT
public:
    // Without `auth` the screen reads the signed-in state of the application.
    explicit DebugStateScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    NuvelaAppBar *appBar() const { return m_bar; }
    // The rows shown now, key and value.
    QList<QPair<QString, QString>> rows() const;
    // The lines "key: value" joined by line feeds.
    QString copyText() const;
    void copy();

protected:
    // The viewport row follows the window's size.
    void resizeEvent(QResizeEvent *event) override;

private:
    AuthProvider *auth() const;
    void rebuild();

    QPointer<AuthProvider> m_auth;
    std::optional<QString> m_version;
    NuvelaAppBar *m_bar = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
