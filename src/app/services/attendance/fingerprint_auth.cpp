/*
 * Coroutines that put the platform's DeviceAuthentication behind simple answers: whether
 * biometrics can be used, which kinds are enrolled, and how a prompt ended. Each method awaits the
 * shared instance and turns a DeviceAuthError into an ordinary return value, while other
 * exceptions pass through to the awaiting caller. No state is kept between calls, and
 * authenticate() does not ask isAvailable() first.
 */
#include "services/attendance/fingerprint_auth.h"

#include "services/platform/device_authentication.h"
#include "services/shell/app_log_service.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kSource = u"fingerprint_auth"_s;
const QString kUnavailable = u"ביומטריה לא זמינה"_s;

} // namespace

const QString FingerprintAuth::kPromptReason = u"יש לאמת את זהותך כדי לרשום ביומטריה במכשיר זה"_s;

QCoro::Task<bool> FingerprintAuth::isAvailable()
{
    DeviceAuthentication &device = DeviceAuthentication::instance();
    try {
        // Each question is awaited only after the previous one was answered yes, so an unsupported
        // device is never asked for its enrolled kinds.
        if (!co_await device.isDeviceSupported())
            co_return false;
        if (!co_await device.canCheckBiometrics())
            co_return false;
        const QStringList enrolled = co_await device.availableBiometrics();
        co_return !enrolled.isEmpty();
    } catch (const DeviceAuthError &e) {
        AppLogService::instance().log(u"warn"_s, kSource, u"isAvailable_failed: "_s + e.code());
    }
    co_return false;
}

QCoro::Task<QString> FingerprintAuth::describeAvailable()
{
    QStringList kinds;
    try {
        kinds = co_await DeviceAuthentication::instance().availableBiometrics();
    } catch (const DeviceAuthError &) {
        co_return kUnavailable;
    }
    QStringList names;
    if (kinds.contains(u"face"_s))
        names << u"פנים"_s;
    if (kinds.contains(u"fingerprint"_s))
        names << u"טביעת אצבע"_s;
    if (kinds.contains(u"iris"_s))
        names << u"סריקת איריס"_s;
    // "strong" does not say which kind it is, so it counts only when no named kind was found:
    // {strong, fingerprint} reads "טביעת אצבע", {strong} alone gives the general wording.
    if (names.isEmpty() && kinds.contains(u"strong"_s))
        names << u"זיהוי ביומטרי של המכשיר"_s;
    co_return names.isEmpty() ? kUnavailable : names.join(u" / "_s);
}

QCoro::Task<OsBiometricResult> FingerprintAuth::authenticate()
{
    DeviceAuthOptions options;
    options.useErrorDialogs = true;
    options.stickyAuth = true;
    options.sensitiveTransaction = true;
    options.biometricOnly = true;
    try {
        const bool passed = co_await DeviceAuthentication::instance().authenticate(kPromptReason, options);
        // False without an exception means the prompt ran and did not pass; cancelling and lockout
        // arrive as error codes below.
        co_return passed ? OsBiometricResult::success : OsBiometricResult::failed;
    } catch (const DeviceAuthError &e) {
        AppLogService::instance().log(u"warn"_s, kSource, u"auth_failed: "_s + e.code());
        co_return resultForCode(e.code());
    }
}

OsBiometricResult FingerprintAuth::resultForCode(const QString &code)
{
    // Codes are compared exactly, case included; one that is not listed here, an empty one too,
    // ends as `error`.
    if (code == u"NotAvailable"_s || code == u"NotEnrolled"_s || code == u"PasscodeNotSet"_s)
        return OsBiometricResult::unavailable;
    if (code == u"LockedOut"_s || code == u"PermanentlyLockedOut"_s)
        return OsBiometricResult::lockedOut;
    if (code == u"UserCancel"_s || code == u"SystemCancel"_s || code == u"AuthenticationCanceled"_s)
        return OsBiometricResult::canceled;
    return OsBiometricResult::error;
}

} // namespace nuvela
