#pragma once

// The users whom the backend has locked out of signing in ("משתמשים
// נעולים"), for a while after failed attempts or by hand until released,
// with the time each lock has left and "שחרר", which releases at once.
// The screen keeps a backend client of its own for its life.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;

class OwnerLockoutsScreen : public QWidget {
    Q_OBJECT
public:
    explicit OwnerLockoutsScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);
    ~OwnerLockoutsScreen() override;

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<QJsonObject> &lockouts() const { return m_lockouts; }
    // The cards shown now.
    QList<QWidget *> rows() const;

    QCoro::Task<> load();
    // Asks, releases the lock, reloads and says so.
    QCoro::Task<> unlock(QJsonObject lockout);

Q_SIGNALS:
    void loadEnded();
    void unlockEnded();

private:
    AuthProvider *auth() const;
    void render();
    QWidget *row(const QJsonObject &lockout);

    QPointer<AuthProvider> m_auth;
    std::shared_ptr<ApiService> m_api;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<QJsonObject> m_lockouts;

    QStackedWidget *m_body = nullptr;
    QLabel *m_errorText = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
