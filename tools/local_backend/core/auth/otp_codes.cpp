/*
 * Issues one-time codes, checks them, and limits how often they are requested or mistyped. The
 * store holds a code only as a keyed hash with its expiry and wrong tries, under phone and user
 * type; the times of requests and failures are kept in this object's memory. admitCodeRequest()
 * tests and counts in one call, whereas admitCodeCheck() only tests, so failures limit later
 * checks only if countWrongCode() is called for them.
 */
#include "core/auth/otp_codes.h"

#include "core/api_error.h"
#include "core/backend_settings.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

OtpCodes::OtpCodes(Store &store, const BackendSettings &settings) : m_store(store), m_settings(settings)
{
    // Each object draws its own random key, so a hash stored under an earlier object's key no
    // longer matches, even for the right code.
    m_secret.resize(32);
    QRandomGenerator::system()->generate(m_secret.begin(), m_secret.end());
}

QString OtpCodes::hashOf(const QString &phone, const QString &userType, const QString &code) const
{
    // Phone and user type are hashed along with the code, so a code issued for one pair does not
    // match for another. The line breaks keep the parts apart: `12` with `3` differs from `1` with
    // `23`.
    const QByteArray message = phone.toUtf8() + '\n' + userType.toUtf8() + '\n' + code.toUtf8();
    return QString::fromLatin1(QMessageAuthenticationCode::hash(message, m_secret, QCryptographicHash::Sha256).toHex());
}

QString OtpCodes::issue(const QString &phone, const QString &userType, qint64 now)
{
    const QString code = newCode();
    issueCode(phone, userType, code, now);
    return code;
}

QString OtpCodes::newCode() const
{
    // A configured demoOtp is used as it stands. Otherwise the number runs from 0 to 999999 and is
    // padded to six digits: 42 becomes `000042`.
    return !m_settings.demoOtp.isEmpty()
        ? m_settings.demoOtp
        : u"%1"_s.arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QChar(u'0'));
}

void OtpCodes::issueCode(const QString &phone, const QString &userType, const QString &code, qint64 now)
{
    OtpRecord record{hashOf(phone, userType, code), now + m_settings.otpTtlSeconds, 0};
    // Wrong tries carry over from a record that has not expired, so asking for a new code brings
    // no new tries: with a maximum of 5 and 3 used, 2 remain. After expiry the count starts at 0.
    if (const auto earlier = m_store.otp(phone, userType); earlier && earlier->expiresAt > now) {
        record.attempts = earlier->attempts;
        if (record.attempts >= m_settings.otpMaxAttempts)
            record.expiresAt = earlier->expiresAt; // a new request does not lift the lock
    }
    m_store.saveOtp(phone, userType, record);
}

OtpCodes::Result OtpCodes::check(const QString &phone, const QString &userType, const QString &code, qint64 now)
{
    const auto stored = m_store.otp(phone, userType);
    if (!stored)
        return Result::None;
    // The expiry moment itself is already too late: the code is good only while `now` is below
    // `expiresAt`.
    if (stored->expiresAt <= now) {
        m_store.removeOtp(phone, userType);
        return Result::Expired;
    }
    // Tested before the hash, so even the right code fails once the tries are used up.
    if (stored->attempts >= m_settings.otpMaxAttempts)
        return Result::None; // used up by wrong tries
    if (hashOf(phone, userType, code) == stored->codeHash) {
        // Removed on success, so a code is accepted once.
        m_store.removeOtp(phone, userType);
        return Result::Accepted;
    }
    const int attempts = stored->attempts + 1;
    m_store.setOtpAttempts(phone, userType, attempts);
    // The try that reaches the maximum reports TooManyAttempts; later ones get None until the
    // record expires.
    return attempts >= m_settings.otpMaxAttempts ? Result::TooManyAttempts : Result::Wrong;
}

bool OtpCodes::isLocked(const QString &phone, const QString &userType, qint64 now) const
{
    const auto stored = m_store.otp(phone, userType);
    return stored && stored->expiresAt > now && stored->attempts >= m_settings.otpMaxAttempts;
}

qint64 OtpCodes::waitIn(QList<qint64> &times, int limit, qint64 window, qint64 now)
{
    // Prunes the caller's own list, which keeps it from growing with times outside the window.
    times.removeIf([&](qint64 at) { return at <= now - window; });
    // Times are appended in order, so the first is the oldest and the next to leave the window.
    // With limit 3, window 600, times 100, 200 and 300, and `now` 400, the wait is 100 + 600 - 400
    // = 300. Zero means admitted, so a refusal is at least 1. The limit must be 1 or more, as
    // first() needs a non-empty list.
    return times.size() >= limit ? std::max<qint64>(1, times.first() + window - now) : 0;
}

qint64 OtpCodes::admit(QList<qint64> &times, int limit, qint64 window, qint64 now)
{
    const qint64 wait = waitIn(times, limit, window, now);
    if (wait == 0)
        times.append(now);
    return wait;
}

void OtpCodes::admitCodeRequest(const QString &phone, const QStringList &accounts, const QString &address, qint64 now)
{
    const qint64 window = m_settings.otpRequestWindowSeconds;
    const int perIdentity = m_settings.otpRequestsPerPhone;
    // All waits are gathered before anything is recorded, so a refused request uses up no quota.
    // The longest wait is the one answered.
    qint64 wait = waitIn(m_byPhone[phone], perIdentity, window, now);
    for (const QString &account : accounts)
        wait = std::max(wait, waitIn(m_events[u"code_request\n"_s + account], perIdentity, window, now));
    wait = std::max(wait, waitIn(m_byAddress[address], m_settings.otpRequestsPerAddress, window, now));
    if (wait > 0) {
        throw ApiError(429, u"too_many_requests"_s, u"יותר מדי בקשות לקוד. נסו שוב בעוד מספר דקות."_s,
                       {{u"retry_after"_s, wait}});
    }
    m_byPhone[phone].append(now);
    for (const QString &account : accounts)
        m_events[u"code_request\n"_s + account].append(now);
    m_byAddress[address].append(now);
}

void OtpCodes::admitCodeCheck(const QString &identity, const QString &address, qint64 now)
{
    const qint64 window = m_settings.otpRequestWindowSeconds;
    const qint64 wait = std::max(
        waitIn(m_events[u"wrong_code\n"_s + identity], m_settings.otpVerifyFailuresPerPhone, window, now),
        waitIn(m_events[u"wrong_code_from\n"_s + address], m_settings.otpVerifyFailuresPerAddress, window, now));
    if (wait > 0) {
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. נסו שוב בעוד מספר דקות."_s,
                       {{u"retry_after"_s, wait}});
    }
}

void OtpCodes::countWrongCode(const QString &identity, const QString &address, qint64 now)
{
    // These kinds must match the prefixes spelled out in admitCodeCheck(), or the failures would
    // be counted where it does not look.
    count(u"wrong_code"_s, identity, now);
    count(u"wrong_code_from"_s, address, now);
}

qint64 OtpCodes::admitForPhone(const QString &phone, qint64 now)
{
    // Uses the same list as admitCodeRequest(), so both draw on one quota per phone.
    return admit(m_byPhone[phone], m_settings.otpRequestsPerPhone, m_settings.otpRequestWindowSeconds, now);
}

qint64 OtpCodes::waitFor(const QString &kind, const QString &key, int limit, qint64 now)
{
    return waitIn(m_events[kind + u'\n' + key], limit, m_settings.otpRequestWindowSeconds, now);
}

void OtpCodes::count(const QString &kind, const QString &key, qint64 now)
{
    m_events[kind + u'\n' + key].append(now);
}

qint64 OtpCodes::admit(const QString &kind, const QString &key, int limit, qint64 now)
{
    const qint64 wait = waitFor(kind, key, limit, now);
    if (wait == 0)
        count(kind, key, now);
    return wait;
}

void OtpCodes::forgetRequests()
{
    // Clears the counters in memory only; stored codes keep their wrong tries and locks.
    m_byAddress.clear();
    m_byPhone.clear();
    m_events.clear();
}

} // namespace nuvela::backend
