#pragma once

#include "core/store/store.h"
#include "core/user_types.h"

#include <QString>

#include <functional>
#include <optional>

namespace nuvela::backend {

struct BackendSettings;

// Issues and checks the bearer tokens: opaque random texts of which only a
// hash is kept, with an expiry each. An access token and its refresh token
// belong to one session; a refresh hands out a new pair and retires the
// refresh token it used.
class SessionTokens {
public:
    SessionTokens(Store &store, const BackendSettings &settings);

    struct Issued {
        QString token;
        QString refreshToken; // empty for a tablet
        qint64 expiresAt = 0; // of the access token, seconds since the epoch
    };

    // A new session for a person who proved `phone` (its digits) by a code.
    Issued issue(UserType type, qint64 userId, qint64 daycareId, qint64 now, const QString &phone);
    Issued issueTablet(qint64 tabletId, qint64 daycareId, qint64 now);
    // A pair for another identity of the same person within an existing
    // session, so that ending the session ends it too.
    Issued issueInSession(const QString &sessionId, UserType type, qint64 userId, qint64 daycareId, qint64 now);
    // A new pair for a valid refresh token, or none. `stillAllowed` says
    // whether the identity may still hold a session; when it may not, the
    // session ends.
    std::optional<Issued> refresh(const QString &refreshToken, qint64 now,
                                  const std::function<bool(const TokenRecord &)> &stillAllowed);

    enum class Check { Valid, Unknown, Expired };
    struct Resolved {
        Check check = Check::Unknown;
        TokenRecord record;
    };
    Resolved resolveAccess(const QString &token, qint64 now) const;
    void endSession(const QString &sessionId);
    // Ends every session of the identity but `keepSessionId` (empty: all).
    void endSessionsOf(UserType type, qint64 userId, const QString &keepSessionId = {});

    static QString hashOf(const QString &token);

private:
    Issued issuePair(const QString &sessionId, const QString &userType, qint64 userId, qint64 daycareId, qint64 now,
                     qint64 accessTtl, bool withRefresh);

    Store &m_store;
    const BackendSettings &m_settings;
};

// Random text of `bytes` random bytes, URL-safe.
QString randomToken(int bytes);

} // namespace nuvela::backend
