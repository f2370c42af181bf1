#pragma once

// The table of an endpoint family: each row calls one method against the
// recording server, says what the request must look like and how the method
// reads its reply.
//
//   using Row = EndpointRow<Api>;
//   QList<Row> rows()
//   {
//       return {
//           Row("ownerGetKpis", [](Api &a) { return a.ownerGetKpis(kTestToken, u"month"_s); })
//               .get(u"/owner/kpis"_s, {{u"period"_s, u"month"_s}})
//               .reads(ReplyRule::anyToEmpty),
//       };
//   }
//   void table_data() { addRows(rows()); }
//   void table() { runRow(fx, rows()); }
//
// runRow() calls the method once per probe reply of the row (the probes of
// its reading rule, or its own), then once with a coded refusal; a row may
// also name a reply time limit of its own, or expect to fail before sending.

#include "services/api/api_core.h"
#include "services/api/json_body.h"
#include "utils/ordered_json.h"

#include "support/api_test_fixture.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace nuvela::test {

using namespace Qt::Literals::StringLiterals;

inline const QString kTestToken = u"tok-owner"_s;

// An optional argument left out.
inline constexpr std::nullopt_t none = std::nullopt;

using QueryList = QList<QPair<QString, QString>>;

// How a call ended: its result as JSON, or the kind and text of its error.
struct CallOutcome {
    // unfinished: the call was still waiting when the test stopped waiting.
    enum class Kind { value, appError, apiError, otherError, unfinished };
    Kind kind = Kind::value;
    QJsonValue value; // a task without a result gives null
    QString message; // the error's message
    QString code; // NuvelaApiException's code
};

// Results as JSON: records with an `id` as {"id": …}, bytes as base64.
inline QJsonValue asJson(const QJsonValue &value)
{
    return value;
}
inline QJsonValue asJson(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}
template <typename T>
QJsonValue asJson(const QList<T> &items)
{
    QJsonArray out;
    for (const T &item : items) {
        if constexpr (requires { item.id; })
            out.append(QJsonObject{{u"id"_s, item.id}});
        else
            out.append(asJson(item));
    }
    return out;
}
template <typename T>
QJsonValue asJson(const std::optional<T> &value)
{
    return value ? asJson(*value) : QJsonValue(QJsonValue::Null);
}

// Awaits a task and records how it ended.
template <typename T>
QCoro::Task<CallOutcome> outcomeAsync(QCoro::Task<T> task)
{
    CallOutcome out;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out.value = QJsonValue(QJsonValue::Null);
        } else {
            out.value = asJson(co_await std::move(task));
        }
    } catch (const AppException &e) {
        out.kind = CallOutcome::Kind::appError;
        out.message = e.message();
    } catch (const NuvelaApiException &e) {
        out.kind = CallOutcome::Kind::apiError;
        out.message = e.message();
        out.code = e.code;
    } catch (const std::exception &e) {
        out.kind = CallOutcome::Kind::otherError;
        out.message = QString::fromUtf8(e.what());
    }
    co_return out;
}

// How long finish() waits, in real time, for a call that has not ended: far
// beyond any call against the recording server, so that a call left waiting
// for ever (a request nobody answers while the fake clock stands still)
// fails its test instead of holding the whole run until it is killed.
inline constexpr int kCallWaitMs = 30'000;

// Runs a recording task to its end, or reports it unfinished.
inline CallOutcome finish(QCoro::Task<CallOutcome> task)
{
    if (task.isReady())
        return QCoro::waitFor(std::move(task));
    auto out = std::make_shared<std::optional<CallOutcome>>();
    QEventLoop loop;
    // Its frame keeps the outcome: a call given up on may still end later.
    auto keep = [](QCoro::Task<CallOutcome> call, std::shared_ptr<std::optional<CallOutcome>> into,
                   QPointer<QEventLoop> waiting) -> QCoro::Task<> {
        *into = co_await std::move(call);
        if (waiting)
            waiting->quit();
    };
    QCoro::Task<> running = keep(std::move(task), out, &loop);
    if (!*out) {
        QTimer::singleShot(kCallWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (*out)
        return **out;
    CallOutcome unfinished;
    unfinished.kind = CallOutcome::Kind::unfinished;
    return unfinished;
}

// Runs a task to its end and records how it ended.
template <typename T>
CallOutcome outcomeOf(QCoro::Task<T> task)
{
    return finish(outcomeAsync(std::move(task)));
}

// What a call must end with.
struct Expect {
    CallOutcome::Kind kind = CallOutcome::Kind::value;
    QJsonValue value;
    QString message; // errors: the message (of another error: a part of it); empty: any
    QString code; // a NuvelaApiException's code; empty: any
    bool any = false;
};

inline Expect valueOf(QJsonValue value)
{
    return {CallOutcome::Kind::value, std::move(value), {}, {}, false};
}
// A task without a result that ended without an error.
inline Expect completes()
{
    return valueOf(QJsonValue(QJsonValue::Null));
}
inline Expect appError(QString message)
{
    return {CallOutcome::Kind::appError, {}, std::move(message), {}, false};
}
inline Expect apiError(QString code)
{
    return {CallOutcome::Kind::apiError, {}, {}, std::move(code), false};
}
// An error the method did not map (a reading error, a file error) that
// reaches the caller as it is.
inline Expect passedOn(QString part = {})
{
    return {CallOutcome::Kind::otherError, {}, std::move(part), {}, false};
}
inline Expect anything()
{
    return {CallOutcome::Kind::value, {}, {}, {}, true};
}

inline QString describe(const CallOutcome &o)
{
    switch (o.kind) {
    case CallOutcome::Kind::value:
        return u"value "_s + QString::fromUtf8(QJsonDocument(QJsonArray{o.value}).toJson(QJsonDocument::Compact));
    case CallOutcome::Kind::appError:
        return u"AppException "_s + o.message;
    case CallOutcome::Kind::apiError:
        return u"NuvelaApiException "_s + o.code + u' ' + o.message;
    case CallOutcome::Kind::otherError:
        return u"other error "_s + o.message;
    case CallOutcome::Kind::unfinished:
        return u"not ended"_s;
    }
    return {};
}

inline bool matches(const CallOutcome &o, const Expect &e)
{
    if (e.any)
        return true;
    if (o.kind != e.kind)
        return false;
    switch (e.kind) {
    case CallOutcome::Kind::value:
        return o.value == e.value;
    case CallOutcome::Kind::apiError:
        return e.code.isEmpty() || o.code == e.code;
    case CallOutcome::Kind::otherError:
        return o.message.contains(e.message);
    case CallOutcome::Kind::appError:
        break;
    case CallOutcome::Kind::unfinished:
        return false;
    }
    return e.message.isEmpty() || o.message == e.message;
}

// One reply to send and what the call must then end with.
struct Probe {
    const char *what;
    CannedReply reply;
    Expect expect;
};

// How a method reads its reply.
enum class ReplyRule {
    object, // must be an object; anything else is the parse failure
    objectPassOn, // must be an object; other failures reach the caller unchanged
    lenient, // no body → {}; a body that is not an object → communication error
    anyToEmpty, // anything but an object → {}; a failed exchange is still an error
    logo, // no body → parse failure; a body that is not an object → communication error
};

inline QList<Probe> probesFor(ReplyRule rule)
{
    const QJsonObject sample{{u"success"_s, true}, {u"count"_s, 3}};
    const QJsonArray list{1, 2};
    QList<Probe> probes{{"object reply", CannedReply::json(200, sample), valueOf(sample)}};
    switch (rule) {
    case ReplyRule::object:
        probes.append({"empty reply", CannedReply::empty(), appError(kParseFailure)});
        probes.append({"list reply", CannedReply::json(200, list), appError(kParseFailure)});
        break;
    case ReplyRule::objectPassOn:
        probes.append({"empty reply", CannedReply::empty(), passedOn()});
        probes.append({"list reply", CannedReply::json(200, list), passedOn()});
        break;
    case ReplyRule::lenient:
        probes.append({"empty reply", CannedReply::empty(), valueOf(QJsonObject())});
        probes.append({"null reply", CannedReply::text(200, "null", "application/json"), valueOf(QJsonObject())});
        probes.append({"list reply", CannedReply::json(200, list), appError(kCommunicationFailure)});
        break;
    case ReplyRule::anyToEmpty:
        probes.append({"empty reply", CannedReply::empty(), valueOf(QJsonObject())});
        probes.append({"list reply", CannedReply::json(200, list), valueOf(QJsonObject())});
        probes.append({"text reply", CannedReply::json(200, u"hello"_s), valueOf(QJsonObject())});
        probes.append({"server error", CannedReply::text(500, "oops"), appError(kCommunicationFailure)});
        break;
    case ReplyRule::logo:
        probes.append({"empty reply", CannedReply::empty(), appError(kParseFailure)});
        probes.append({"list reply", CannedReply::json(200, list), appError(kCommunicationFailure)});
        break;
    }
    return probes;
}

// The reading is covered by a test of its own: only the request is checked.
inline QList<Probe> requestOnly()
{
    return {{"request only", CannedReply::json(200, QJsonObject()), anything()}};
}

// The probes of a method that returns the objects of the reply's `key`
// (with `recordIds`, records, seen as their ids). A wrong shape gives the
// parse failure, or, when `passOn`, reaches the caller unchanged.
inline QList<Probe> listProbes(const QString &key, bool passOn, bool recordIds = false)
{
    const QJsonObject a{{u"id"_s, 1}};
    const QJsonObject b{{u"id"_s, 2}, {u"name"_s, u"שם"_s}};
    const QJsonArray built = recordIds ? QJsonArray{a, QJsonObject{{u"id"_s, 2}}} : QJsonArray{a, b};
    const Expect wrong = passOn ? passedOn() : appError(kParseFailure);
    return {
        {"list", CannedReply::json(200, QJsonObject{{key, QJsonArray{a, b}}}), valueOf(built)},
        {"missing key", CannedReply::json(200, QJsonObject{{u"other"_s, 1}}), valueOf(QJsonArray())},
        {"null member", CannedReply::json(200, QJsonObject{{key, QJsonValue::Null}}), valueOf(QJsonArray())},
        {"element not an object", CannedReply::json(200, QJsonObject{{key, QJsonArray{a, 7}}}), wrong},
        {"member not a list", CannedReply::json(200, QJsonObject{{key, u"x"_s}}), wrong},
        {"reply not an object", CannedReply::json(200, QJsonArray{a}), wrong},
    };
}

// A method that ignores its reply: whatever comes back, it completes.
inline QList<Probe> nothingProbes()
{
    return {
        {"object reply", CannedReply::json(200, QJsonObject{{u"ok"_s, true}}), completes()},
        {"empty reply", CannedReply::empty(), completes()},
        {"list reply", CannedReply::json(200, QJsonArray{1}), completes()},
    };
}

// A method that returns an address to open takes it only over https: the
// object of `key` comes back whole, or without `key` when `dropped`, or as
// the refusal `refused` (when not empty).
inline QList<Probe> httpsProbes(const QString &key, const QString &refused = {})
{
    const QJsonObject good{{key, u"https://pay.example/p/1"_s}, {u"success"_s, true}};
    const QJsonObject plain{{key, u"http://pay.example/p/1"_s}, {u"success"_s, true}};
    // The recording server is on this machine, so an address here is taken.
    const QJsonObject local{{key, u"http://127.0.0.1:9/pay/1"_s}, {u"success"_s, true}};
    return {
        {"https address", CannedReply::json(200, good), valueOf(good)},
        {"address on this machine", CannedReply::json(200, local), valueOf(local)},
        {"plain http address", CannedReply::json(200, plain),
         refused.isEmpty() ? valueOf(QJsonObject{{u"success"_s, true}}) : appError(refused)},
    };
}

// One part of an expected multipart form.
struct FormPart {
    QString name;
    std::optional<QString> fileName; // set for file parts
    QByteArray data;
};

// The JSON body a row expects. Built from an OrderedJson it also fixes the
// body's bytes, so the keys must go out in the order given.
struct ExpectedBody {
    QJsonValue json;
    std::optional<QByteArray> bytes;

    template <typename T>
    requires std::is_constructible_v<QJsonValue, T &&> ExpectedBody(T &&value)
        : json(QJsonValue(std::forward<T>(value)))
    {
    }
    ExpectedBody(const OrderedJson &ordered) : json(ordered.toObject()), bytes(ordered.toBytes()) { }
};

// A path where no file is, for uploads that must fail before sending.
inline QString missingFile(const QString &name)
{
    return u"/nonexistent/nuvela-test/"_s + name;
}

// An ordered expected body written inline: ordered({{u"b"_s, 1}, {u"a"_s, 2}}).
using jsonbody::ordered;

// Calls a method of the family under test and records how it ended:
// invoking<Api>([](Api &a) { return a.m(...); })
template <typename Api, typename F>
std::function<QCoro::Task<CallOutcome>(Api &)> invoking(F f)
{
    return [f](Api &api) { return outcomeAsync(f(api)); };
}

// One row of a family's table.
template <typename Api>
struct EndpointRow {
    using Invoke = std::function<QCoro::Task<CallOutcome>(Api &)>;

    const char *name = "";
    Invoke invoke;
    QByteArray verb;
    QString path;
    QueryList query; // exactly these, in this order
    std::optional<ExpectedBody> jsonBody; // none: no JSON body
    std::optional<QList<FormPart>> formParts; // the multipart parts, in order
    std::optional<QString> token = kTestToken; // the bearer token sent; none: no Authorization
    QList<QPair<QByteArray, QByteArray>> headers; // other headers it must carry
    QList<Probe> probes = probesFor(ReplyRule::object);
    Expect refusal = apiError(u"bad_request_test"_s); // the outcome of a coded refusal
    std::optional<qint64> limitMs; // a reply time limit other than the client's
    std::optional<Expect> failsFirst; // fails like this before anything is sent

    // `call` is [](Api &a) { return a.m(...); }: the method as the row calls it.
    template <typename F>
    EndpointRow(const char *rowName, F call) : name(rowName),
                                               invoke(invoking<Api>(std::move(call)))
    {
    }

    EndpointRow &&sends(QByteArray v, QString p, QueryList q = {}) &&
    {
        verb = std::move(v);
        path = std::move(p);
        query = std::move(q);
        return std::move(*this);
    }
    EndpointRow &&get(QString p, QueryList q = {}) &&
    {
        return std::move(*this).sends("GET", std::move(p), std::move(q));
    }
    EndpointRow &&post(QString p, QueryList q = {}) &&
    {
        return std::move(*this).sends("POST", std::move(p), std::move(q));
    }
    EndpointRow &&put(QString p, QueryList q = {}) &&
    {
        return std::move(*this).sends("PUT", std::move(p), std::move(q));
    }
    EndpointRow &&patch(QString p, QueryList q = {}) &&
    {
        return std::move(*this).sends("PATCH", std::move(p), std::move(q));
    }
    EndpointRow &&del(QString p, QueryList q = {}) &&
    {
        return std::move(*this).sends("DELETE", std::move(p), std::move(q));
    }
    EndpointRow &&json(ExpectedBody body) &&
    {
        jsonBody = std::move(body);
        return std::move(*this);
    }
    EndpointRow &&form(QList<FormPart> parts) &&
    {
        formParts = std::move(parts);
        return std::move(*this);
    }
    EndpointRow &&header(QByteArray headerName, QByteArray value) &&
    {
        headers.append({std::move(headerName), std::move(value)});
        return std::move(*this);
    }
    EndpointRow &&withoutToken() &&
    {
        token.reset();
        return std::move(*this);
    }
    EndpointRow &&reads(ReplyRule rule) &&
    {
        probes = probesFor(rule);
        return std::move(*this);
    }
    EndpointRow &&reads(QList<Probe> own) &&
    {
        probes = std::move(own);
        return std::move(*this);
    }
    EndpointRow &&whenRefused(Expect e) &&
    {
        refusal = std::move(e);
        return std::move(*this);
    }
    EndpointRow &&waits(qint64 ms) &&
    {
        limitMs = ms;
        return std::move(*this);
    }
    EndpointRow &&sendsNothing(Expect e) &&
    {
        failsFirst = std::move(e);
        return std::move(*this);
    }
};

// The request the row must send: verb, path, query, token, body or form.
template <typename Api>
void checkRequest(const EndpointRow<Api> &row, const RecordedRequest &r)
{
    QCOMPARE(r.verb, row.verb);
    QCOMPARE(r.apiPath(), row.path);
    QCOMPARE(r.query, row.query);
    if (row.token)
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer " + row.token->toUtf8()));
    else
        QVERIFY2(!r.hasHeader("Authorization"), r.header("Authorization").constData());
    for (const auto &[headerName, value] : row.headers)
        QCOMPARE(r.header(headerName), value);
    if (row.jsonBody) {
        QVERIFY2(r.header("Content-Type").startsWith("application/json"), r.header("Content-Type").constData());
        QCOMPARE(r.json, row.jsonBody->json);
        if (row.jsonBody->bytes)
            QCOMPARE(r.body, *row.jsonBody->bytes);
    } else if (!row.formParts) {
        QVERIFY2(r.body.isEmpty(), r.body.constData());
    }
    if (row.formParts) {
        QVERIFY2(r.header("Content-Type").startsWith("multipart/form-data"), r.header("Content-Type").constData());
        QStringList names;
        for (const RecordedPart &part : r.parts)
            names.append(part.name);
        QStringList wanted;
        for (const FormPart &part : *row.formParts)
            wanted.append(part.name);
        QCOMPARE(names, wanted);
        for (qsizetype i = 0; i < row.formParts->size(); ++i) {
            const FormPart &want = row.formParts->at(i);
            const RecordedPart &got = r.parts.at(i);
            QCOMPARE(got.name, want.name);
            QCOMPARE(got.fileName, want.fileName);
            QCOMPARE(got.data, want.data);
        }
    }
}

// Sends `reply` to one call of the row; the request it made and how it ended.
template <typename Api>
void checkProbe(Api &api, RecordingServer &server, const EndpointRow<Api> &row, const Probe &probe)
{
    server.clearRequests();
    server.enqueue(probe.reply);
    const CallOutcome got = finish(row.invoke(api));
    QVERIFY2(server.count() == 1, qPrintable(u"%1: %2 requests"_s.arg(QLatin1String(probe.what)).arg(server.count())));
    checkRequest(row, server.last());
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(matches(got, probe.expect), qPrintable(QLatin1String(probe.what) + u": got "_s + describe(got)));
}

// A request that must wait `limitMs` for its reply (not the client's 15
// seconds): the first attempt is still open just before the limit and
// times out at it (the client then waits to retry).
template <typename Api>
void checkOwnLimit(ApiTestFixture &fx, qint64 limitMs, const typename EndpointRow<Api>::Invoke &start)
{
    auto api = std::make_unique<Api>();
    const int sleeping = fx.clock.pendingSleeps();
    fx.server.clearRequests();
    fx.server.enqueue(CannedReply::neverAnswer());
    QCoro::Task<CallOutcome> pending = start(*api);
    QTRY_COMPARE(fx.server.count(), 1);
    QTest::qWait(30); // let the client see its request out
    fx.clock.advance(limitMs - 1);
    QTest::qWait(30);
    QVERIFY2(!pending.isReady() && fx.clock.pendingSleeps() == sleeping, "ended before its limit");
    fx.clock.advance(1);
    QTRY_COMPARE(fx.clock.pendingSleeps(), sleeping + 1); // timed out, waiting to retry
    api.reset();
    fx.clock.advance(fx.clock.sleeps().constLast());
    QTRY_VERIFY(pending.isReady());
}

// Runs the row on `api`: once per probe, then with a coded refusal, then
// its time limit; or, for a row that fails first, once without a request.
template <typename Api>
void checkRow(Api &api, ApiTestFixture &fx, const EndpointRow<Api> &row)
{
    if (row.failsFirst) {
        fx.server.clearRequests();
        const CallOutcome got = finish(row.invoke(api));
        QTest::qWait(20);
        QCOMPARE(fx.server.count(), 0);
        QVERIFY2(matches(got, *row.failsFirst), qPrintable(u"got "_s + describe(got)));
        return;
    }
    for (const Probe &probe : row.probes) {
        checkProbe(api, fx.server, row, probe);
        if (QTest::currentTestFailed())
            return;
    }
    const Probe refused{
        "coded refusal",
        CannedReply::json(400, QJsonObject{{u"code"_s, u"bad_request_test"_s}, {u"message"_s, u"nope"_s}}),
        row.refusal};
    checkProbe(api, fx.server, row, refused);
    if (row.limitMs && !QTest::currentTestFailed())
        checkOwnLimit<Api>(fx, *row.limitMs, row.invoke);
}

// The `_data` half of a table test: one row per entry, by index.
template <typename Api>
void addRows(const QList<EndpointRow<Api>> &rows)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < rows.size(); ++i)
        QTest::newRow(rows.at(i).name) << i;
}

// The test half: runs the entry on a fresh instance of the family.
template <typename Api>
void runRow(ApiTestFixture &fx, const QList<EndpointRow<Api>> &rows)
{
    QFETCH(int, index);
    Api api;
    checkRow(api, fx, rows.at(index));
}

// Runs a task to its end, waking the fake clock's sleeps and time limits
// as the task reaches them. A time limit is run out only once the server
// has seen one more request than at the last one, so that a busy machine
// never times a request out before it was sent.
inline CallOutcome finishWithClock(QCoro::Task<CallOutcome> task, FakeClock &clock, const RecordingServer &server)
{
    int seen = server.count();
    for (int step = 0; step < 1000 && !task.isReady(); ++step) {
        QTest::qWait(20);
        if (task.isReady())
            break;
        if (clock.pendingSleeps() > 0) {
            clock.advance(clock.sleeps().constLast());
        } else if (server.count() > seen) {
            seen = server.count();
            clock.advance(15'000);
        }
    }
    return finish(std::move(task));
}

} // namespace nuvela::test

// Canned replies as data of a table-driven test.
Q_DECLARE_METATYPE(nuvela::test::CannedReply)
