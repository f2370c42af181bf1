/*
 * Makes random bearer tokens and looks them up again by their hash, the plain text leaving only in
 * the returned value. Every token goes through one issuing step that ties it to a session id, so a
 * whole session can be ended at once through the store. A person gets an access and a refresh
 * token, a tablet an access token alone. Tokens, sessions and revocations live in the store; this
 * class keeps no state of its own between calls.
 */
#include "core/auth/session_tokens.h"

#include "core/backend_settings.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

QString randomToken(int bytes)
{
    // The buffer may start uninitialized because the next line fills all of it. 32 bytes become 43
    // characters and 12 bytes become 16, as the padding is left off.
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString SessionTokens::hashOf(const QString &token)
{
    // No salt is mixed in: the same token must give the same hash each time, because the hash is
    // the key by which its record is found.
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

SessionTokens::SessionTokens(Store &store, const BackendSettings &settings) : m_store(store), m_settings(settings) { }

SessionTokens::Issued SessionTokens::issuePair(const QString &sessionId, const QString &userType, qint64 userId,
                                               qint64 daycareId, qint64 now, qint64 accessTtl, bool withRefresh)
{
    Issued issued;
    issued.token = randomToken(32);
    issued.expiresAt = now + accessTtl;
    // The values are given by position, so their order must follow the fields of TokenRecord; the
    // `false` marks the token as not revoked.
    m_store.saveToken(
        {hashOf(issued.token), u"access"_s, sessionId, userType, userId, daycareId, issued.expiresAt, false, {}});
    if (withRefresh) {
        issued.refreshToken = randomToken(32);
        m_store.saveToken({hashOf(issued.refreshToken),
                           u"refresh"_s,
                           sessionId,
                           userType,
                           userId,
                           daycareId,
                           now + m_settings.refreshTokenTtlSeconds,
                           false,
                           {}});
    }
    return issued;
}

SessionTokens::Issued SessionTokens::issue(UserType type, qint64 userId, qint64 daycareId, qint64 now,
                                           const QString &phone)
{
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The phone is kept per session, not per token, so pairs added later under this session id
    // need not bring it again.
    m_store.saveSessionPhone(sessionId, phone);
    return issuePair(sessionId, userTypeText(type), userId, daycareId, now, m_settings.accessTokenTtlSeconds, true);
}

SessionTokens::Issued SessionTokens::issueTablet(qint64 tabletId, qint64 daycareId, qint64 now)
{
    return issuePair(QUuid::createUuid().toString(QUuid::WithoutBraces), userTypeText(UserType::Tablet), tabletId,
                     daycareId, now, m_settings.tabletTokenTtlSeconds, false);
}

SessionTokens::Issued SessionTokens::issueInSession(const QString &sessionId, UserType type, qint64 userId,
                                                    qint64 daycareId, qint64 now)
{
    return issuePair(sessionId, userTypeText(type), userId, daycareId, now, m_settings.accessTokenTtlSeconds, true);
}

std::optional<SessionTokens::Issued>
SessionTokens::refresh(const QString &refreshToken, qint64 now,
                       const std::function<bool(const TokenRecord &)> &stillAllowed)
{
    if (refreshToken.isEmpty())
        return std::nullopt;
    const auto record = m_store.token(hashOf(refreshToken));
    // An access token is refused here even while valid. Expiry is inclusive: a token that expires
    // at 1000 no longer works at 1000.
    if (!record || record->kind != u"refresh"_s || record->revoked || record->expiresAt <= now)
        return std::nullopt;
    if (!stillAllowed(*record)) {
        m_store.revokeSession(record->sessionId);
        return std::nullopt;
    }
    // Retired before the new pair is made, so a refresh token works once. The new pair stays in
    // the same session, and its refresh token gets a full lifetime counted from now.
    m_store.revokeToken(record->hash);
    return issuePair(record->sessionId, record->userType, record->userId, record->daycareId, now,
                     m_settings.accessTokenTtlSeconds, true);
}

SessionTokens::Resolved SessionTokens::resolveAccess(const QString &token, qint64 now) const
{
    Resolved resolved;
    if (token.isEmpty())
        return resolved;
    const auto record = m_store.token(hashOf(token));
    if (!record || record->kind != u"access"_s || record->revoked)
        return resolved;
    // The record is filled in for an expired token as well, so the caller can still see whose it
    // was; for an unknown or revoked one it stays empty.
    resolved.record = *record;
    resolved.check = record->expiresAt <= now ? Check::Expired : Check::Valid;
    return resolved;
}

void SessionTokens::endSession(const QString &sessionId)
{
    m_store.revokeSession(sessionId);
}

void SessionTokens::endSessionsOf(UserType type, qint64 userId, const QString &keepSessionId)
{
    m_store.revokeSessionsOf(userTypeText(type), userId, keepSessionId);
}

} // namespace nuvela::backend
