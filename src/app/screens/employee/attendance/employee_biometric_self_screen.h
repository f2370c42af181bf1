#pragma once

// The staff member's own biometric screen ("אימות אישי"): which
// verification methods the daycare has switched on for the staff member's
// app and whether she is enrolled in each, and, when device biometrics are
// on, the registration of the device in hand (after the device's prompt)
// or its removal. Face enrolment is the owner's; this screen only reports it.

#include "widgets/base/custom_button.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class EmployeeBiometricSelfScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeBiometricSelfScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    const std::optional<QJsonObject> &status() const { return m_status; }
    bool deviceAvailable() const { return m_deviceAvailable; }
    const std::optional<QString> &deviceDescription() const { return m_deviceDescription; }
    // Null while not shown.
    CustomButton *enrollButton() const { return m_enroll; }
    QPushButton *unenrollButton() const { return m_unenroll; }
    QPushButton *retryButton() const { return m_retry; }
    // The texts shown in the body now (for tests and screen readers).
    QStringList shownTexts() const;

    QCoro::Task<> load();
    QCoro::Task<> enrollFingerprint();
    QCoro::Task<> unenrollFingerprint();

    // Each on only for the JSON boolean true.
    static bool flag(const std::optional<QJsonObject> &status, const QString &key);

Q_SIGNALS:
    void loadEnded();
    void actionEnded();

private:
    AuthProvider *auth() const;
    void render();
    void buildList();

    QPointer<AuthProvider> m_auth;
    std::optional<QJsonObject> m_status;
    bool m_loading = true;
    bool m_busy = false;
    bool m_deviceAvailable = false;
    std::optional<QString> m_deviceDescription;

    QStackedWidget *m_body = nullptr;
    QPushButton *m_retry = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPointer<CustomButton> m_enroll;
    QPointer<QPushButton> m_unenroll;
};

} // namespace nuvela
