#pragma once

// The device's own authentication prompt (its sign-in: PIN, pattern,
// password or biometrics). This desktop build has none: the facility
// reports itself unavailable and refuses every request, so the app lock
// falls back to its own PIN.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>

namespace nuvela {

struct DeviceAuthOptions {
    // The platform may show its own error dialogs.
    bool useErrorDialogs = true;
    // The request survives the program going to the background and back.
    bool stickyAuth = true;
    // The request is marked as a sensitive transaction.
    bool sensitiveTransaction = true;
    // Biometrics only, no device PIN or password.
    bool biometricOnly = false;
};

// A refusal the platform reports with one of its codes ("NotAvailable",
// "NotEnrolled", "PasscodeNotSet", "LockedOut", "PermanentlyLockedOut",
// "UserCancel", "SystemCancel", "AuthenticationCanceled", …).
class DeviceAuthError : public std::exception {
public:
    explicit DeviceAuthError(QString code) : m_code(std::move(code)), m_what(m_code.toUtf8()) { }
    const QString &code() const { return m_code; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QByteArray m_what;
};

class DeviceAuthentication {
public:
    virtual ~DeviceAuthentication() = default;

    // Shows the platform's prompt with `reason`; true when the user passed.
    // May throw when the platform fails the request.
    virtual QCoro::Task<bool> authenticate(QString reason, DeviceAuthOptions options) = 0;
    // Whether the device supports device authentication at all.
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    // Whether the platform can check biometrics.
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    // The enrolled biometric kinds: "face", "fingerprint", "iris", and the
    // classes "strong" and "weak" where the platform reports only those.
    virtual QCoro::Task<QStringList> availableBiometrics() = 0;

    static DeviceAuthentication &instance();
    // Installs a replacement (tests); nullptr restores the platform's own.
    // The caller keeps ownership.
    static void setInstance(DeviceAuthentication *authentication);
};

} // namespace nuvela
