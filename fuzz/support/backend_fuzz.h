#pragma once

// What the local backend's targets share: the backend over its seed in
// memory, made once (and again only after many runs, for what it keeps
// outside its store: the sign-in codes' limits); each run's writes to the
// store rolled back after it, so every run starts from the seed; a valid
// token of each of the seed's people; requests sent as the HTTP side
// builds them; and the checks every answer passes.

#include "core/backend.h"
#include "core/store/record_fields.h"
#include "support/fuzz_support.h"
#include "support/xls_child.h"

#include <QHash>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUrlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

// A run makes many allocations; AddressSanitizer records where each was
// made by default, at a cost of about a sixth of a run. A finding's access
// is reported all the same; rerun its input with
// ASAN_OPTIONS=malloc_context_size=30 to see where the memory was made and
// freed.
extern "C" const char *__asan_default_options()
{
    return "malloc_context_size=0";
}

namespace nuvela::fuzz::backend_fuzz {

using nuvela::backend::Backend;
using nuvela::backend::BackendSettings;
using nuvela::backend::RouteReply;
using nuvela::backend::RouteRequest;
using nuvela::backend::SessionTokens;
using nuvela::backend::UserType;

struct Person {
    UserType type;
    qint64 id;
    qint64 daycareId;
    bool ofTheFirstDaycareOnly = true;
};

// The seed's people a request can be sent as.
inline const QHash<QByteArray, Person> &people()
{
    static const QHash<QByteArray, Person> table{
        {"owner", {UserType::Owner, 1, 1}},
        {"manager", {UserType::Employee, 1, 1}},
        {"employee", {UserType::Employee, 2, 1}},
        {"parent", {UserType::Parent, 2, 1}},
        {"parent_of_both", {UserType::Parent, 1, 1, false}},
        {"tablet", {UserType::Tablet, 1, 1}},
        {"support_admin", {UserType::SupportAdmin, 1, 0, false}},
    };
    return table;
}

struct Issued {
    QString token;
    qint64 expiresAt = 0;
};

struct Service {
    std::function<void(BackendSettings &)> adjust; // settings of the target's own, over the seed's
    std::unique_ptr<Backend> backend;
    sqlite3 *db = nullptr; // the store's database
    // The run's savepoint, and going back to it, prepared once.
    sqlite3_stmt *begin = nullptr;
    sqlite3_stmt *rollBack = nullptr;
    sqlite3_stmt *release = nullptr;
    // Issued outside any run, so valid at the start of every run (each
    // run's writes, a sign-out among them, are rolled back after it).
    QHash<QByteArray, Issued> tokens;
    qint64 tokensLapseAt = 0; // the earliest expiry among them
    // Issued inside this run, after a request ended the one above; rolled back with the run.
    QHash<QByteArray, QString> runTokens;
    bool inRun = false;
    bool tokensChangedInRun = false; // a row of the tokens table changed or went (a sign-out, a revocation)
    // What the token check of a request read of the tokens above, with the
    // store as every run starts; used while a run has changed no row (its
    // count of changed rows is the one it started with).
    QHash<QString, Backend::TokenHolder> holders;
    int changesAtRunStart = 0;
    int changesAfterLastRun = -1; // a change between two runs drops the holders read
    int runs = 0;
    int backends = 0; // how many were made: what a target read of one backend's seed holds for it alone
};

// Kept to the end of the process: its database must not close after Qt's
// own statics are gone.
inline Service &service()
{
    static Service *s = new Service;
    return *s;
}

// The SQLite database under the backend's store (its one connection).
inline sqlite3 *storeDatabase()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QStringLiteral("nuvela_local_backend_")))
            continue;
        const QVariant handle = QSqlDatabase::database(name, false).driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            return *static_cast<sqlite3 *const *>(handle.constData());
    }
    return nullptr;
}

inline QString tokenOf(const QByteArray &name);

// Notes a run's change to a token (a revocation, a move to another
// record), the only way a token issued outside the runs stops holding
// inside one; a token issued in the run is no such change.
inline void noteTokenChange(void *, int operation, const char *, const char *table, sqlite3_int64)
{
    if (operation != SQLITE_INSERT && qstrcmp(table, "tokens") == 0)
        service().tokensChangedInRun = true;
}

// The token check's read of a token: the one of the run's start while the
// run has changed nothing (it reads as the store is then), else the store's.
inline Backend::TokenHolder tokenHolder(const QString &token, qint64 now)
{
    Service &s = service();
    Backend &backend = *s.backend;
    if (!s.inRun || sqlite3_total_changes(s.db) != s.changesAtRunStart)
        return backend.readTokenHolder(token, now);
    const auto kept = s.holders.constFind(token);
    if (kept == s.holders.constEnd()) {
        const Backend::TokenHolder holder = backend.readTokenHolder(token, now);
        // Only the tokens issued outside the runs, each valid as it was read.
        const bool ofPeople = std::any_of(s.tokens.cbegin(), s.tokens.cend(),
                                          [&](const Issued &issued) { return issued.token == token; });
        if (ofPeople && holder.resolved.check == SessionTokens::Check::Valid)
            s.holders.insert(token, holder);
        return holder;
    }
    // As the store would read it now: its expiry against this time.
    Backend::TokenHolder holder = *kept;
    if (holder.resolved.record.expiresAt <= now) {
        holder.resolved.check = SessionTokens::Check::Expired;
        holder.record.reset();
    }
    return holder;
}

inline sqlite3_stmt *prepared(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(service().db, sql, -1, &statement, nullptr) != SQLITE_OK)
        finding("a statement of the runs' savepoint cannot be prepared",
                QString::fromUtf8(sqlite3_errmsg(service().db)));
    return statement;
}

inline void step(sqlite3_stmt *statement, const char *what)
{
    const int done = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (done != SQLITE_DONE)
        finding(what, QString::fromUtf8(sqlite3_errmsg(service().db)));
}

// A token of each of the seed's people, issued outside any run.
inline void issueTokens()
{
    Service &s = service();
    s.tokens.clear();
    s.holders.clear();
    for (auto person = people().constBegin(); person != people().constEnd(); ++person)
        tokenOf(person.key());
    s.tokensLapseAt = std::numeric_limits<qint64>::max();
    for (const Issued &issued : std::as_const(s.tokens))
        s.tokensLapseAt = std::min(s.tokensLapseAt, issued.expiresAt);
}

// The seed again (every change and token dropped), with a token of each
// of the seed's people issued outside any run.
inline void freshBackend()
{
    Service &s = service();
    BackendSettings settings;
    settings.seedDir = QStringLiteral(NUVELA_LOCAL_BACKEND_SEED_DIR);
    settings.quiet = true;
    QString error;
    if (!settings.loadSeedConfig(&error))
        finding("the seed's settings cannot be read", error);
    if (s.adjust)
        s.adjust(settings);
    for (sqlite3_stmt *statement : {s.begin, s.rollBack, s.release})
        sqlite3_finalize(statement);
    s.backend.reset();
    s.holders.clear();
    s.backend = std::make_unique<Backend>(settings);
    ++s.backends;
    if (!s.backend->start(&error))
        finding("the backend does not start", error);
    s.backend->setTokenHolderReader(&tokenHolder);
    s.db = storeDatabase();
    if (!s.db)
        finding("the backend's store is no SQLite database");
    s.begin = prepared("SAVEPOINT fuzz_run");
    s.rollBack = prepared("ROLLBACK TO fuzz_run");
    s.release = prepared("RELEASE fuzz_run");
    sqlite3_update_hook(s.db, &noteTokenChange, nullptr);
    issueTokens();
}

// Runs `work` inside a savepoint and rolls back to it afterwards, so each
// run starts from the data the last fresh backend started with. (The
// store's own transactions are savepoints inside it.)
template <typename Work>
inline void undone(Work &&work)
{
    Service &s = service();
    // Tokens that would lapse during the run are issued again before it.
    if (s.tokensLapseAt < s.backend->now() + 600)
        issueTokens();
    if (sqlite3_total_changes(s.db) != s.changesAfterLastRun)
        s.holders.clear();
    step(s.begin, "a run's savepoint cannot be made");
    s.changesAtRunStart = sqlite3_total_changes(s.db);
    s.inRun = true;
    s.tokensChangedInRun = false;
    s.runTokens.clear();
    work();
    s.inRun = false;
    s.runTokens.clear();
    step(s.rollBack, "a run's writes cannot be rolled back");
    step(s.release, "a run's savepoint cannot be ended");
    s.changesAfterLastRun = sqlite3_total_changes(s.db);
}

// A run's own write before its first request (the document a reader is
// then asked about), to a collection no token check reads: none of the
// people's. The checks the run's requests make then read as at the run's
// start, so the ones read before serve it (the run's own writes from
// here on still stop them).
inline void setUpDocument(const QString &collection, qint64 id, const QJsonObject &doc)
{
    Service &s = service();
    Backend &backend = *s.backend;
    for (const UserType type :
         {UserType::Parent, UserType::Employee, UserType::Tablet, UserType::Owner, UserType::SupportAdmin})
        require(backend.settings().collectionFor(type) != collection, "a run's set-up writes a person's record",
                collection);
    require(s.inRun && sqlite3_total_changes(s.db) == s.changesAtRunStart,
            "a run's set-up comes after a write of the run");
    backend.store().update(collection, id, doc);
    s.changesAtRunStart = sqlite3_total_changes(s.db);
}

// Starts Qt and the backend; the backend prints sign-in codes on standard
// output, which is dropped. An uploaded .xls is read by one reading child
// for all the runs (support/xls_child.h).
inline int startBackend(std::function<void(BackendSettings &)> adjust = {})
{
    startQt();
    xls_child::use();
    service().adjust = std::move(adjust);
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    freshBackend();
    return 0;
}

// Counts a run and makes the backend again after every `every` runs (for
// what it keeps in memory; its store is the seed's at every run).
inline Backend &backendForRun(int every)
{
    Service &s = service();
    if (++s.runs % every == 0)
        freshBackend();
    return *s.backend;
}

// A valid token of the person. The one issued outside the runs holds in
// a run until a request of the run changes a token (a sign-out, a
// revocation); from then on it is checked, and one is issued for the rest
// of the run when it no longer holds.
inline QString tokenOf(const QByteArray &name)
{
    Service &s = service();
    const auto person = people().constFind(name);
    if (person == people().constEnd())
        return {};
    Backend &backend = *s.backend;
    const auto valid = [&](const QString &token) {
        return !token.isEmpty()
            && backend.tokens().resolveAccess(token, backend.now()).check == SessionTokens::Check::Valid;
    };
    const QString known = s.tokens.value(name).token;
    if (s.inRun && !s.tokensChangedInRun && !known.isEmpty())
        return known;
    if (valid(s.runTokens.value(name)))
        return s.runTokens.value(name);
    if (valid(known))
        return known;
    // A person's session holds the phone their code proved, as a sign-in gives it.
    const QString phone =
        nuvela::backend::digitsOnly(backend.store()
                                        .document(backend.settings().collectionFor(person->type), person->id)
                                        .value_or(QJsonObject())
                                        .value(QStringLiteral("phone"))
                                        .toString());
    // A record left without a phone (a change an input made) still has a session.
    const QString sessionPhone = phone.isNull() ? QStringLiteral("") : phone;
    const SessionTokens::Issued issued = person->type == UserType::Tablet
        ? backend.tokens().issueTablet(person->id, person->daycareId, backend.now())
        : backend.tokens().issue(person->type, person->id, person->daycareId, backend.now(), sessionPhone);
    if (s.inRun)
        s.runTokens.insert(name, issued.token);
    else
        s.tokens.insert(name, {issued.token, issued.expiresAt});
    return issued.token;
}

// Whether the input is one of about one in `every` inputs, always the same
// ones: the follow-up reads a run checks after its reader's answer, costly
// next to it, are made on these.
inline bool sampled(const QByteArray &input, uint every)
{
    return qHash(input) % every == 0;
}

// The backend's answer to the request (work it runs off its thread, an
// uploaded sheet read, runs here in turn).
inline RouteReply handled(RouteRequest &request)
{
    Backend &backend = *service().backend;
    RouteReply reply = backend.handle(request);
    if (reply.background)
        reply = backend.finish(request, Backend::runBackground(reply.background));
    return reply;
}

// A request as the HTTP side hands it on: `target` is the path below the
// namespace with any query, `as` one of people().
inline RouteRequest requestOf(const QString &method, const QString &target, const QByteArray &as,
                              const QByteArray &body = {}, const QByteArray &contentType = "application/json")
{
    RouteRequest request;
    request.method = method;
    const qsizetype question = target.indexOf(u'?');
    request.path = question < 0 ? target : target.left(question);
    if (question >= 0)
        request.query = QUrlQuery(target.mid(question + 1));
    request.peer = QStringLiteral("127.0.0.1");
    request.rawBody = body;
    request.contentType = contentType;
    if (!as.isEmpty())
        request.authorization = "Bearer " + tokenOf(as).toLatin1();
    return request;
}

// A multipart form of the parts (name, file name or empty for a text field, bytes).
struct FormPart {
    QByteArray name;
    QByteArray fileName;
    QByteArray data;
};
// The parts as a form writes them, each after its delimiter, without the form's closing one.
inline QByteArray formParts(const QList<FormPart> &parts, const QByteArray &boundary)
{
    QByteArray body;
    for (const FormPart &part : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + '"';
        if (!part.fileName.isEmpty())
            body += "; filename=\"" + part.fileName + "\"\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n" + part.data + "\r\n";
    }
    return body;
}
inline QByteArray formEnd(const QByteArray &boundary)
{
    return "--" + boundary + "--\r\n";
}
inline QByteArray formBody(const QList<FormPart> &parts, const QByteArray &boundary)
{
    return formParts(parts, boundary) + formEnd(boundary);
}
// A boundary that does not occur in any of the parts.
inline QByteArray boundaryFor(const QList<FormPart> &parts)
{
    QByteArray boundary = "nuvela-fuzz-boundary";
    for (int n = 0;; ++n) {
        bool clash = false;
        for (const FormPart &part : parts)
            clash = clash || part.data.contains(boundary) || part.fileName.contains(boundary);
        if (!clash)
            return boundary;
        boundary = "nuvela-fuzz-" + QByteArray::number(n) + "-boundary";
    }
}
inline RouteRequest formRequestOf(const QString &method, const QString &target, const QByteArray &as,
                                  const QList<FormPart> &parts)
{
    const QByteArray boundary = boundaryFor(parts);
    return requestOf(method, target, as, formBody(parts, boundary), "multipart/form-data; boundary=" + boundary);
}

// What every answer must be: a status the service uses with a JSON body
// (or a file), nothing failed inside (500), and a refusal as {code,
// message, data.status}. `shown` names what was asked.
inline void requireAnswer(const QString &shown, const RouteReply &reply)
{
    require(reply.status != 500, "the backend failed inside (500)",
            [&]() -> QString { return shown + QStringLiteral(" → ") + jsonText(reply.body); });
    require(reply.status >= 200 && reply.status < 600, "a status the service does not use",
            [&]() -> QString { return shown + QStringLiteral(" → ") + QString::number(reply.status); });
    require(reply.body.isObject() || reply.body.isArray() || !reply.fileType.isEmpty(),
            "an answer that is no JSON object or list",
            [&]() -> QString { return shown + QStringLiteral(" → ") + jsonText(reply.body); });
    if (reply.status >= 400) {
        const QJsonObject body = reply.body.toObject();
        require(body.value(QStringLiteral("code")).isString()
                    && !body.value(QStringLiteral("code")).toString().isEmpty()
                    && body.value(QStringLiteral("message")).isString()
                    && body.value(QStringLiteral("data")).toObject().value(QStringLiteral("status")).toInt()
                        == reply.status,
                "a refusal that is not {code, message, data.status}",
                [&]() -> QString { return shown + QStringLiteral(" → ") + jsonText(reply.body); });
    }
}

// Sends the request and checks its answer as above.
inline RouteReply send(RouteRequest request)
{
    const QString shown = request.method + u' ' + request.path;
    RouteReply reply = handled(request);
    requireAnswer(shown, reply);
    return reply;
}

} // namespace nuvela::fuzz::backend_fuzz
