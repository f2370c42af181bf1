/*
 * Issues sign-in codes and checks them, with one pending code looked up by phone and user type.
 * The store gets a hash, an expiry and a count of wrong tries; the plain code goes back to the
 * caller.
 */
#include "otp_codes.h"

#include "backend_settings.h"
#include "session_tokens.h"

#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

OtpCodes::OtpCodes(Store &store, const BackendSettings &settings) : m_store(store), m_settings(settings) { }

QString OtpCodes::issue(const QString &phone, const QString &userType, qint64 now)
{
    // Padding keeps six digits: 42 becomes 000042.
    const QString code = !m_settings.demoOtp.isEmpty()
        ? m_settings.demoOtp
        : u"%1"_s.arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QChar(u'0'));
    m_store.saveOtp(phone, userType, {SessionTokens::hashOf(code), now + m_settings.otpTtlSeconds, 0});
    return code;
}

OtpCodes::Result OtpCodes::check(const QString &phone, const QString &userType, const QString &code, qint64 now)
{
    const auto stored = m_store.otp(phone, userType);
    if (!stored)
        return Result::None;
    // A code is already expired in the second its time is reached.
    if (stored->expiresAt <= now) {
        m_store.removeOtp(phone, userType);
        return Result::Expired;
    }
    if (SessionTokens::hashOf(code) == stored->codeHash) {
        // Removal makes a code work once.
        m_store.removeOtp(phone, userType);
        return Result::Accepted;
    }
    const int attempts = stored->attempts + 1;
    // With a limit of 5, the fifth wrong try removes the code.
    if (attempts >= m_settings.otpMaxAttempts) {
        m_store.removeOtp(phone, userType);
        return Result::TooManyAttempts;
    }
    m_store.setOtpAttempts(phone, userType, attempts);
    return Result::Wrong;
}

} // namespace nuvela::backend
