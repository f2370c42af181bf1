#pragma once

#include "core/auth/otp_codes.h"
#include "core/auth/session_tokens.h"
#include "core/backend_settings.h"
#include "core/route_table.h"
#include "core/store/store.h"

#include <QDate>
#include <QHash>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace nuvela::backend {

// The backend proper: the data, the tokens and codes, the route table and
// the checks every request passes (route, token, role, daycare).
class Backend {
public:
    explicit Backend(BackendSettings settings);

    // Opens the data file, seeds it when it is new (or when asked to),
    // reads the fixtures and builds the route table.
    bool start(QString *error);
    // Puts the data back as the seed has it; every token and code is dropped.
    bool reseed(QString *error);

    // Answers one request below the namespace. A reply with `background`
    // work is not the answer yet: the caller runs that work off this
    // thread and then finish() on it.
    RouteReply handle(RouteRequest &request);
    // Runs a reply's background work (on any thread): the step it returns,
    // or, when it threw, a step that answers with what it threw.
    static RouteReply::Finish runBackground(const std::function<RouteReply::Finish()> &work);
    // The answer of a request whose background work is done: the route and
    // the caller are checked again (a session may have ended meanwhile),
    // then the step runs.
    RouteReply finish(RouteRequest &request, const RouteReply::Finish &step);
    // Reads a JSON request body into `request.body` (a form's is read by
    // its route); throws a refusal for one that is no JSON.
    static void decodeBody(RouteRequest &request);

    Store &store() { return m_store; }
    const BackendSettings &settings() const { return m_settings; }
    SessionTokens &tokens() { return m_tokens; }
    OtpCodes &otpCodes() { return m_otpCodes; }
    const RouteTable &routes() const { return m_routes; }

    // Seconds since the epoch, moved on by the test clock.
    qint64 now() const;
    // The local day of now().
    QDate today() const;
    void advanceClock(qint64 seconds) { m_clockOffset += seconds; }
    // Back to the clock the backend started with.
    void resetClock() { m_clockOffset = qint64(m_settings.daysAhead) * 86400; }
    // A time as the service writes it: local "YYYY-MM-DD HH:MM:SS".
    static QString formatTime(qint64 secondsSinceEpoch);

    // The API namespace's absolute address as callers reach it
    // ("http://127.0.0.1:<port>/wp-json/nuvela/v1"), known once listening;
    // addresses the backend hands out (uploaded files) lie under it.
    const QString &apiBase() const { return m_apiBase; }
    void setApiBase(QString base) { m_apiBase = std::move(base); }

    // The caller a bearer token stands for, held to the callers `allowed`
    // as a route's token is (pages that carry the token in their address);
    // none for a token that does not pass.
    std::optional<Caller> callerOfToken(const QString &token, UserTypes allowed);

    // What a request's token check reads from the store: the token's record
    // and, for a valid one, the record of the person it was issued to.
    struct TokenHolder {
        SessionTokens::Resolved resolved;
        std::optional<QJsonObject> record;
    };
    TokenHolder readTokenHolder(const QString &token, qint64 now);
    // Asked instead of readTokenHolder() when set: the fuzz targets read
    // the seed's tokens again only once a request changed the store.
    using TokenHolderReader = std::function<TokenHolder(const QString &token, qint64 now)>;
    void setTokenHolderReader(TokenHolderReader reader) { m_tokenHolderReader = std::move(reader); }

    // The reply kept in seed/fixtures/<name>.json; undefined when there is none.
    QJsonValue fixture(const QString &name) const { return m_fixtures.value(name); }

private:
    // The route of the request with its caller checked; throws a refusal.
    const Route &admit(RouteRequest &request);
    // What `answer` gives, with a refusal or failure answered as such.
    RouteReply guarded(RouteRequest &request, const std::function<RouteReply()> &answer);
    void authenticate(RouteRequest &request, const Route &route);
    bool readSeed(QHash<QString, QList<QJsonObject>> *collections, QString *fingerprint, QString *error) const;
    bool readFixtures(QString *error);
    // What the seed load depends on: the day, the scale and each seed file's
    // name, size and time of change.
    QString seedStamp(const QDate &day) const;
    // Writes the seed's relative days out for today in the documents that
    // still hold what an earlier day's load gave them.
    void moveSeedDay(const QHash<QString, QList<QJsonObject>> &seed);

    BackendSettings m_settings;
    Store m_store;
    SessionTokens m_tokens;
    OtpCodes m_otpCodes;
    RouteTable m_routes;
    QHash<QString, QJsonValue> m_fixtures;
    qint64 m_clockOffset = 0;
    QString m_apiBase;
    TokenHolderReader m_tokenHolderReader;
    QString m_keptSeedStamp; // the load the store's kept copy of the documents is from
    QString m_keptSeedFingerprint;
};

} // namespace nuvela::backend
