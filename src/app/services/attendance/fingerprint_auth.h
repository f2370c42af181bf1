#pragma once

// The device's biometric prompt, which a staff member passes before the
// device is registered for device-biometric verification. Over the
// platform's device authentication (services/platform/device_authentication.h).

#include <QCoro/QCoroTask>
#include <QString>

namespace nuvela {

enum class OsBiometricResult {
    success,
    failed, // the prompt ran and did not recognise the user
    canceled,
    unavailable, // no biometrics, none enrolled, or no device passcode
    lockedOut,
    error,
};

class FingerprintAuth {
public:
    // The device supports device authentication, can verify biometrics and
    // has at least one enrolled; a platform error gives false (and a
    // client-log warning).
    static QCoro::Task<bool> isAvailable();
    // The enrolled kinds in Hebrew ("פנים / טביעת אצבע"), or "ביומטריה לא זמינה".
    static QCoro::Task<QString> describeAvailable();
    // Shows the biometrics-only prompt. A platform error is mapped by its
    // code; an error without a code reaches the caller.
    static QCoro::Task<OsBiometricResult> authenticate();

    // The outcome of a platform error code.
    static OsBiometricResult resultForCode(const QString &code);
    static const QString kPromptReason;
};

} // namespace nuvela
