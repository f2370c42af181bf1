#pragma once

// Table checks for the owner's endpoint families: each case calls one
// method against the recording server and says what the request must look
// like and how the method reads the reply. checkCase() runs the call once
// per probe reply of the case's reading rule.

#include "services/api/api_core.h"
#include "services/api/json_body.h"
#include "utils/ordered_json.h"

#include "support/fake_preferences.h"
#include "support/recording_server.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace nuvela::test {

using namespace Qt::Literals::StringLiterals;

inline const QString kTestToken = u"tok-owner"_s;
inline const QString kParseFailure = u"שגיאה בפענוח הנתונים מהשרת"_s;
inline const QString kCommunicationFailure = u"שגיאה בתקשורת עם השרת"_s;

// How a call ended.
struct Outcome {
    enum class Kind { value, appError, apiError, otherError };
    Kind kind = Kind::value;
    QJsonValue value;  // the result, as JSON (an object, a list, a number)
    QString message;   // the error's message
    QString code;      // NuvelaApiException's code
};

inline QJsonValue asJson(const QJsonObject &object) { return object; }
inline QJsonValue asJson(qint64 number) { return number; }
inline QJsonValue asJson(const QList<QJsonObject> &objects)
{
    QJsonArray array;
    for (const QJsonObject &object : objects)
        array.append(object);
    return array;
}

// Awaits a task and records how it ended.
template <typename T>
QCoro::Task<Outcome> outcomeAsync(QCoro::Task<T> task)
{
    Outcome out;
    try {
        out.value = asJson(co_await std::move(task));
    } catch (const AppException &e) {
        out.kind = Outcome::Kind::appError;
        out.message = e.message();
    } catch (const NuvelaApiException &e) {
        out.kind = Outcome::Kind::apiError;
        out.message = e.message();
        out.code = e.code;
    } catch (const std::exception &e) {
        out.kind = Outcome::Kind::otherError;
        out.message = QString::fromUtf8(e.what());
    }
    co_return out;
}

// Runs a task to its end and records how it ended.
template <typename T>
Outcome outcomeOf(QCoro::Task<T> task)
{
    return QCoro::waitFor(outcomeAsync(std::move(task)));
}

// How a method reads its reply.
enum class ReplyRule {
    object,        // must be an object; anything else is the parse failure
    objectPassOn,  // must be an object; other failures reach the caller unchanged
    lenient,       // no body → {}; a body that is not an object → communication error
    anyToEmpty,    // anything but an object → {}
    logo,          // no body → parse failure; a body that is not an object → communication error
    custom,        // the family's own test covers it
};

struct Expect {
    Outcome::Kind kind = Outcome::Kind::value;
    QJsonValue value;
    QString message;
    bool any = false; // only the request is checked
};

inline Expect valueOf(QJsonValue value) { return {Outcome::Kind::value, std::move(value), {}}; }
inline Expect appError(QString message) { return {Outcome::Kind::appError, {}, std::move(message)}; }
inline Expect passedOn() { return {Outcome::Kind::otherError, {}, {}}; }

struct Probe {
    const char *what;
    CannedReply reply;
    Expect expect;
};

inline QList<Probe> probesFor(ReplyRule rule)
{
    const QJsonObject sample{{u"success"_s, true}, {u"count"_s, 3}};
    const QJsonArray list{1, 2};
    if (rule == ReplyRule::custom)
        return {{"request only", CannedReply::json(200, QJsonObject()), Expect{{}, {}, {}, true}}};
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
        break;
    case ReplyRule::logo:
        probes.append({"empty reply", CannedReply::empty(), appError(kParseFailure)});
        probes.append({"list reply", CannedReply::json(200, list), appError(kCommunicationFailure)});
        break;
    case ReplyRule::custom:
        break;
    }
    return probes;
}

// One part of an expected multipart form.
struct FormPart {
    QString name;
    std::optional<QString> fileName; // set for file parts
    QByteArray data;
};

// The JSON body a case expects. Built from an OrderedJson it also fixes the
// body's bytes, so the keys must go out in the order given.
struct ExpectedBody {
    QJsonValue json;
    std::optional<QByteArray> bytes;

    template <typename T>
        requires std::is_constructible_v<QJsonValue, T &&>
    ExpectedBody(T &&value) : json(QJsonValue(std::forward<T>(value)))
    {
    }
    ExpectedBody(const OrderedJson &ordered) : json(ordered.toObject()), bytes(ordered.toBytes()) {}
};

// An ordered expected body written inline: ordered({{u"b"_s, 1}, {u"a"_s, 2}}).
using jsonbody::ordered;

// One row of a family's table.
template <typename Api>
struct EndpointCase {
    const char *name;
    std::function<Outcome(Api &)> invoke;
    QByteArray verb;
    QString path;
    QList<QPair<QString, QString>> query; // exactly these, in this order
    std::optional<ExpectedBody> body;     // the JSON body; none: no JSON body
    std::optional<QList<FormPart>> form;  // the multipart parts, in order
    ReplyRule rule = ReplyRule::object;
};

// Wraps a call on the family under test: [](Api &api) { return api.m(...); }
template <typename Api, typename F>
std::function<Outcome(Api &)> invoking(F f)
{
    return [f](Api &api) { return outcomeOf(f(api)); };
}

inline QString describe(const Outcome &o)
{
    switch (o.kind) {
    case Outcome::Kind::value:
        return u"value "_s + QString::fromUtf8(QJsonDocument(QJsonArray{o.value}).toJson(QJsonDocument::Compact));
    case Outcome::Kind::appError:
        return u"AppException "_s + o.message;
    case Outcome::Kind::apiError:
        return u"NuvelaApiException "_s + o.code + u' ' + o.message;
    case Outcome::Kind::otherError:
        return u"other error "_s + o.message;
    }
    return {};
}

inline bool matches(const Outcome &o, const Expect &e)
{
    if (e.any)
        return true;
    if (o.kind != e.kind)
        return false;
    if (e.kind == Outcome::Kind::value)
        return o.value == e.value;
    return e.message.isEmpty() || o.message == e.message;
}

// The request the case must send: verb, path, query, token, body or form.
template <typename Api>
void checkRequest(const EndpointCase<Api> &c, const RecordedRequest &r)
{
    QCOMPARE(r.verb, c.verb);
    QCOMPARE(r.apiPath(), c.path);
    QCOMPARE(r.query, c.query);
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer " + kTestToken.toUtf8()));
    if (c.body) {
        QVERIFY2(r.header("Content-Type").startsWith("application/json"), r.header("Content-Type").constData());
        QCOMPARE(r.json, c.body->json);
        if (c.body->bytes)
            QCOMPARE(r.body, *c.body->bytes);
    } else if (!c.form) {
        QVERIFY2(r.body.isEmpty(), r.body.constData());
    }
    if (c.form) {
        QVERIFY2(r.header("Content-Type").startsWith("multipart/form-data"), r.header("Content-Type").constData());
        QCOMPARE(r.parts.size(), c.form->size());
        for (qsizetype i = 0; i < c.form->size(); ++i) {
            const FormPart &want = c.form->at(i);
            const RecordedPart &got = r.parts.at(i);
            QCOMPARE(got.name, want.name);
            QCOMPARE(got.fileName, want.fileName);
            QCOMPARE(got.data, want.data);
        }
    }
}

// Calls the case once per probe, then with a coded server error, which
// every method raises as the mapped NuvelaApiException.
template <typename Api>
void checkProbes(Api &api, RecordingServer &server, const EndpointCase<Api> &c, const QList<Probe> &probes)
{
    for (const Probe &probe : probes) {
        server.clearRequests();
        server.enqueue(probe.reply);
        const Outcome got = c.invoke(api);
        QVERIFY2(server.count() == 1, qPrintable(u"%1: %2 requests"_s.arg(QLatin1String(probe.what)).arg(server.count())));
        checkRequest(c, server.last());
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(matches(got, probe.expect), qPrintable(QLatin1String(probe.what) + u": got "_s + describe(got)));
    }

    server.clearRequests();
    server.enqueue(CannedReply::json(400, QJsonObject{{u"code"_s, u"bad_request_test"_s}, {u"message"_s, u"nope"_s}}));
    const Outcome refused = c.invoke(api);
    QVERIFY2(refused.kind == Outcome::Kind::apiError && refused.code == u"bad_request_test",
             qPrintable(u"coded error: got "_s + describe(refused)));
}

// The same under the probes of the case's own rule.
template <typename Api>
void checkCase(Api &api, RecordingServer &server, const EndpointCase<Api> &c)
{
    checkProbes(api, server, c, probesFor(c.rule));
}

// What every family test sets up: preferences of its own, the recording
// server as the backend, and a folder for the files that uploads send.
struct EndpointFixture {
    FakePreferences prefs;
    RecordingServer server;
    QTemporaryDir dir;

    EndpointFixture() { ApiCore::setSiteUrl(server.siteUrl()); }

    // Writes a file below the folder (making its subfolders) and answers its
    // path.
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qWarning("could not write the test file %s", qPrintable(path));
        return path;
    }
};

// The `_data` half of a table test: one row per case, by index.
template <typename Api>
void addCaseRows(const QList<EndpointCase<Api>> &cases)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).name) << i;
}

// The test half: runs the row's case on a fresh instance.
template <typename Api>
void runCaseRow(RecordingServer &server, const QList<EndpointCase<Api>> &cases)
{
    QFETCH(int, index);
    Api api;
    checkCase(api, server, cases.at(index));
}

} // namespace nuvela::test
