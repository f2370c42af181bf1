#pragma once

#include "core/store/store.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace nuvela::backend {

struct BackendSettings;

// One-time sign-in codes: six digits (the demo code when one is set), kept
// only as a keyed hash (HMAC-SHA256 under a secret made for this run, so a
// stored hash cannot be turned back into its six digits), for a limited
// time and a limited number of wrong tries. The tries belong to the phone
// and role while a code is live: a new request while one is live carries
// its tries over, and once they are used up no new code is issued until
// the used-up one would have expired.
class OtpCodes {
public:
    OtpCodes(Store &store, const BackendSettings &settings);

    // A new code for the phone and role; replaces any earlier one.
    QString issue(const QString &phone, const QString &userType, qint64 now);
    // Six new digits (the demo code when one is set), kept nowhere.
    QString newCode() const;
    // Keeps `code` as the live code of the phone and role, as issue() does.
    void issueCode(const QString &phone, const QString &userType, const QString &code, qint64 now);

    enum class Result { Accepted, Wrong, Expired, None, TooManyAttempts };
    // Checks a code; an accepted code is used up, and so is one that has
    // been guessed wrong too often.
    Result check(const QString &phone, const QString &userType, const QString &code, qint64 now);
    // Whether the live code of the phone and role has used up its tries.
    bool isLocked(const QString &phone, const QString &userType, qint64 now) const;

    // A request for a code that goes to `phone` (digits), asked for by
    // `accounts` (keys of the records asking, e.g. "account_deletion:parent:3";
    // may be none), from the client `address`. The phone and each account
    // are limited first (`otp_requests_per_phone` within the window), the
    // address only far above what one site's devices ask for
    // (`otp_requests_per_address`), so that one person's requests never
    // refuse another's. Over a limit: 429 `too_many_requests` with
    // `retry_after` (seconds) in `data`, and nothing is counted; an
    // admitted request counts for the phone, each account and the address.
    void admitCodeRequest(const QString &phone, const QStringList &accounts, const QString &address, qint64 now);
    // Before a code is checked for `identity` (a phone and what the code is
    // for): 429 `too_many_attempts` with `retry_after` while the identity's
    // wrong codes within the window are at `otp_verify_failures_per_phone`,
    // or the address's at the far larger `otp_verify_failures_per_address`.
    // The identity need not be anyone's: an unknown phone is held to the same
    // limits as a known one.
    void admitCodeCheck(const QString &identity, const QString &address, qint64 now);
    // One wrong code for the identity from the address.
    void countWrongCode(const QString &identity, const QString &address, qint64 now);
    // The request limit per phone alone: 0 when admitted (and counted),
    // else the seconds until the next one would be.
    qint64 admitForPhone(const QString &phone, qint64 now);
    // Any other events counted within the window, by kind and key (wrong
    // activation codes from one address, code requests for one member, …):
    // the seconds until fewer than `limit` of them lie in the window (0 when
    // they already do)…
    qint64 waitFor(const QString &kind, const QString &key, int limit, qint64 now);
    // …and one more of them.
    void count(const QString &kind, const QString &key, qint64 now);
    // Admits one more unless `limit` of them lie in the window: 0 when
    // admitted (and counted), else the seconds to wait.
    qint64 admit(const QString &kind, const QString &key, int limit, qint64 now);
    // Forgets every counted request (the seed is loaded again).
    void forgetRequests();

private:
    QString hashOf(const QString &phone, const QString &userType, const QString &code) const;
    // The seconds until fewer than `limit` times lie in the window (0 when
    // they already do); the times before it are dropped.
    static qint64 waitIn(QList<qint64> &times, int limit, qint64 window, qint64 now);
    static qint64 admit(QList<qint64> &times, int limit, qint64 window, qint64 now);

    Store &m_store;
    const BackendSettings &m_settings;
    QByteArray m_secret;
    QHash<QString, QList<qint64>> m_byAddress;
    QHash<QString, QList<qint64>> m_byPhone;
    QHash<QString, QList<qint64>> m_events; // by kind, a line break and key
};

} // namespace nuvela::backend
