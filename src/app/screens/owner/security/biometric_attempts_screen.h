#pragma once

// The failed verification attempts that the backend reports ("ניסיונות
// זיהוי חשודים"), at most 100, in the order given: who, what failed, when,
// and the similarity score when there is one.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class BiometricAttemptsScreen : public QWidget {
    Q_OBJECT
public:
    explicit BiometricAttemptsScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<QJsonObject> &attempts() const { return m_attempts; }
    QToolButton *refreshButton() const { return m_refresh; }
    // The rows shown now.
    QList<QWidget *> rows() const;

    QCoro::Task<> load();

Q_SIGNALS:
    void loadEnded();

private:
    AuthProvider *auth() const;
    void render();
    QWidget *row(const QJsonObject &attempt);

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    QList<QJsonObject> m_attempts;

    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_body = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
