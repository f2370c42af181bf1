// How failures reach the caller: the error mapping, the local error log
// entry, the catch styles and the reply shapes.

#include "services/api/api_core.h"
#include "support/api_test_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs ApiCore calls against the fixture's server, which is given a canned reply beforehand, and
// checks the value or exception the caller receives and what lands in the local log. The usual
// path is to set the default reply, start a call with a reply shape and a catch style, let runTask
// finish it, then inspect the outcome. One table-driven test covers the mapping from status and
// body to message, code and log line; the others vary the catch style, the shape or the kind of
// failure. The fixture is shared through a member that is rebuilt around each test, so replies and
// log counts belong to one run.
const QString kSessionExpired = u"תוקף ההתחברות פג. אנא התחבר/י מחדש."_s;
const QString kNoPermission = u"אין הרשאה. נסה/י להתחבר מחדש."_s;

// Element type for shape::records in replyShapes. A missing or non-string name becomes an empty
// string, so fromJson itself rejects nothing.
struct Record {
    QString name;
    static Record fromJson(const QJsonObject &o) { return {o.value(u"name"_s).toString()}; }
};

} // namespace

class TestApiErrors : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;

private Q_SLOTS:
    // Qt Test calls this before every test function and also before every data row, so each row of
    // mapsServerReplies gets its own fixture. The checks for exactly one log entry, or none,
    // depend on that.
    void init() { fx = std::make_unique<ApiTestFixture>(); }
    // Destroys the old fixture before the next init. Without this, the assignment in init would
    // build the new fixture while the old one was still alive.
    void cleanup() { fx.reset(); }

    // Qt Test pairs this with mapsServerReplies by the _data suffix and runs that test once per
    // row. Each row must stream its values in the column order below and with exactly the column
    // types, hence the QByteArray and _s wrappers.
    void mapsServerReplies_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind"); // "api" or "plain"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("logLine"); // empty: nothing logged
        // Compared only when logLine is not empty.
        QTest::addColumn<QString>("logCode");

        // The code replaces the server's message with the fixed text. The original wording
        // survives only in the log line, in brackets.
        QTest::newRow("session expired, any status")
            << QByteArray("GET") << 401 << QByteArray(R"({"code":"jwt_expired","message":"Expired token"})") << u"api"_s
            << kSessionExpired << u"jwt_expired"_s
            << u"GET /x → 401 — "_s + kSessionExpired + u" [server: Expired token]"_s << u"jwt_expired"_s;
        // Status and code together select the fixed permission text, and nothing is logged.
        QTest::newRow("no permission on 403")
            << QByteArray("GET") << 403 << QByteArray(R"({"code":"rest_forbidden","message":"Sorry"})") << u"api"_s
            << kNoPermission << u"rest_forbidden"_s << QString() << QString();
        // Same code as the row above, but with 400 the server's message is kept and the failure is
        // logged.
        QTest::newRow("no permission code on 400 keeps the message")
            << QByteArray("GET") << 400 << QByteArray(R"({"code":"rest_forbidden","message":"Bad"})") << u"api"_s
            << u"Bad"_s << u"rest_forbidden"_s << u"GET /x → 400 — Bad"_s << u"rest_forbidden"_s;
        // A code without a message still gives an api error, with a generic word as its text.
        QTest::newRow("no permission code on 400 without message")
            << QByteArray("GET") << 400 << QByteArray(R"({"code":"forbidden"})") << u"api"_s << u"שגיאה"_s
            << u"forbidden"_s << u"GET /x → 400 — שגיאה"_s << u"forbidden"_s;
        // This code reaches the caller unchanged but leaves no log entry.
        QTest::newRow("expected business code")
            << QByteArray("POST") << 400
            << QByteArray(R"({"code":"gps_out_of_range","message":"Too far","data":{"d":5}})") << u"api"_s
            << u"Too far"_s << u"gps_out_of_range"_s << QString() << QString();
        // The status supplies the code conflict when the body has none, and the failure is logged.
        // The next row ends with the same message and code but is not logged, because there the
        // server sent the code itself.
        QTest::newRow("409 with only a message")
            << QByteArray("POST") << 409 << QByteArray(R"({"message":"Taken"})") << u"api"_s << u"Taken"_s
            << u"conflict"_s << u"POST /x → 409 — Taken"_s << u"conflict"_s;
        QTest::newRow("409 with code conflict")
            << QByteArray("POST") << 409 << QByteArray(R"({"code":"conflict","message":"Taken"})") << u"api"_s
            << u"Taken"_s << u"conflict"_s << QString() << QString();
        // A message key holding null gives the generic word, not the communication failure text
        // used when the key is absent, as in the row with only an error key.
        QTest::newRow("500 with null message")
            << QByteArray("POST") << 500 << QByteArray(R"({"message":null})") << u"plain"_s << u"שגיאה"_s << QString()
            << u"POST /x → 500 — שגיאה"_s << QString();
        QTest::newRow("500 with a text body")
            << QByteArray("GET") << 500 << QByteArray("<html>Internal error</html>") << u"plain"_s
            << kCommunicationFailure << QString() << u"GET /x → 500 — "_s + kCommunicationFailure << QString();
        QTest::newRow("object without code or message")
            << QByteArray("GET") << 400 << QByteArray(R"({"error":"x"})") << u"plain"_s << kCommunicationFailure
            << QString() << u"GET /x → 400 — "_s + kCommunicationFailure << QString();
        // A number is turned into text, so 42 arrives as "42" and counts as a real code.
        QTest::newRow("numeric code") << QByteArray("GET") << 400 << QByteArray(R"({"code":42,"message":"Num"})")
                                      << u"api"_s << u"Num"_s << u"42"_s << u"GET /x → 400 — Num"_s << u"42"_s;
        // An empty code makes the error plain, yet the server's message is still used.
        QTest::newRow("empty code counts as none")
            << QByteArray("GET") << 400 << QByteArray(R"({"code":"","message":"Plain"})") << u"plain"_s << u"Plain"_s
            << QString() << u"GET /x → 400 — Plain"_s << QString();
        // The caller sees the communication failure text, but unlike the 500 text body this 403 is
        // not logged.
        QTest::newRow("403 without JSON") << QByteArray("GET") << 403 << QByteArray("Forbidden") << u"plain"_s
                                          << kCommunicationFailure << QString() << QString() << QString();
    }
    void mapsServerReplies()
    {
        QFETCH(QByteArray, verb);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(QString, logLine);
        QFETCH(QString, logCode);

        ApiCore api;
        // Every row is sent as JSON, even the HTML and plain text bodies, so those rows test a
        // body that fails to parse despite its content type.
        fx->server.setDefaultReply(CannedReply::text(status, body, "application/json"));
        ApiRequest request = verb == "GET" ? ApiRequest::get(u"/x"_s) : ApiRequest::post(u"/x"_s);
        auto out = runTask(api.call(u"t"_s, std::move(request), shape::object, parse()), fx->clock);

        QCOMPARE(out.message(), message);
        if (kind == u"api"_s) {
            const auto *e = out.errorAs<NuvelaApiException>();
            // QVERIFY returns from the test on failure, so the pointer is not null in the lines
            // below.
            QVERIFY(e);
            QCOMPARE(e->statusCode, std::optional<int>(status));
            QCOMPARE(e->code, code);
            QCOMPARE(e->toString(), u"NuvelaApiException: "_s + message);
        } else {
            QVERIFY(out.errorAs<AppException>());
            QCOMPARE(out.errorAs<AppException>()->toString(), u"Exception: "_s + message);
        }

        const auto log = fx->localLog();
        if (logLine.isEmpty()) {
            // value(0) gives a default entry when the log is empty, so building the failure text
            // is valid either way.
            QVERIFY2(log.isEmpty(), qPrintable(log.value(0).value(u"message"_s).toString()));
        } else {
            // The size is checked first because at(0) needs an existing entry.
            QCOMPARE(log.size(), 1);
            QCOMPARE(log.at(0).value(u"context"_s).toString(), u"api"_s);
            QCOMPARE(log.at(0).value(u"message"_s).toString(), logLine);
            QCOMPARE(log.at(0).value(u"code"_s).toString(), logCode);
        }
    }

    void dataIsCopiedWhenAnObject()
    {
        ApiCore api;
        fx->server.setDefaultReply(
            CannedReply::json(400, QJsonObject{{u"code"_s, u"x"_s}, {u"data"_s, QJsonObject{{u"status"_s, 400}}}}));
        auto out = runTask(api.call(u"t"_s, ApiRequest::get(u"/x"_s), shape::object, rethrow()));
        QVERIFY(out.errorAs<NuvelaApiException>()->data);
        QCOMPARE(out.errorAs<NuvelaApiException>()->data->value(u"status"_s).toInt(), 400);

        // A data value that is not an object, here 5, leaves the exception's data unset; the error
        // itself still arrives.
        fx->server.setDefaultReply(CannedReply::json(400, QJsonObject{{u"code"_s, u"x"_s}, {u"data"_s, 5}}));
        auto noData = runTask(api.call(u"t"_s, ApiRequest::get(u"/x"_s), shape::object, rethrow()));
        QVERIFY(!noData.errorAs<NuvelaApiException>()->data);
    }

    void connectionRefusedIsLoggedWithItsKind()
    {
        // Stopping the server before the call means there is no HTTP status, so the log line
        // carries connectionError where a number such as 400 would stand.
        fx->server.stop();
        ApiCore api;
        auto out = runTask(api.call(u"t"_s, ApiRequest::del(u"/y/1"_s), shape::nothing, parse()), fx->clock);
        QCOMPARE(out.message(), kCommunicationFailure);
        const auto log = fx->localLog();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.at(0).value(u"message"_s).toString(),
                 u"DELETE /y/1 → connectionError — "_s + kCommunicationFailure);
    }

    void catchStyles()
    {
        ApiCore api;
        const QByteArray apiError = R"({"code":"duplicate","message":"Exists"})";

        // A server code reaches the caller under every style but swallow.
        fx->server.setDefaultReply(CannedReply::text(400, apiError, "application/json"));
        // Builds a new request for each call.
        const auto req = [] { return ApiRequest::get(u"/x"_s); };
        QVERIFY(runTask(api.call(u"t"_s, req(), shape::object, parse())).errorAs<NuvelaApiException>());
        QVERIFY(runTask(api.call(u"t"_s, req(), shape::object, rethrow())).errorAs<NuvelaApiException>());
        // The fallback given to parseTo, and to quietTo below, is not used when the server sent a
        // code.
        QVERIFY(runTask(api.call(u"t"_s, req(), shape::list(u"a"_s), parseTo(QList<QJsonObject>())))
                    .errorAs<NuvelaApiException>());
        QVERIFY(runTask(api.call(u"t"_s, req(), shape::object, textError(u"T"_s))).errorAs<NuvelaApiException>());
        QVERIFY(runTask(api.call(u"t"_s, req(), shape::object, quietTo(QJsonObject()))).errorAs<NuvelaApiException>());
        // The fallback holds one element so that the size check tells it apart from an empty list.
        auto swallowed = runTask(
            api.call(u"t"_s, req(), shape::list(u"a"_s), swallowTo(QList<QJsonObject>{QJsonObject{{u"f"_s, 1}}})));
        QVERIFY(swallowed.ok());
        QCOMPARE(swallowed.value->size(), 1);
        QVERIFY(runTask(api.call(u"t"_s, req(), shape::nothing, swallow())).ok());

        // The wrong shape: each style's own answer.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonArray{1}));
        QCOMPARE(runTask(api.call(u"t"_s, req(), shape::object, parse())).message(), kParseFailure);
        // rethrow passes the shape error on as its own type, where parse above turns it into the
        // parse failure text.
        QVERIFY(runTask(api.call(u"t"_s, req(), shape::object, rethrow())).errorAs<ReplyShapeError>());
        QCOMPARE(runTask(api.call(u"t"_s, req(), shape::object, textError(u"Unexpected response shape"_s))).message(),
                 u"Unexpected response shape"_s);
        auto fallback = runTask(api.call(u"t"_s, req(), shape::object, parseTo(QJsonObject{{u"fb"_s, true}})));
        QVERIFY(fallback.ok());
        QVERIFY(fallback.value->value(u"fb"_s).toBool());
        QVERIFY(runTask(api.call(u"t"_s, req(), shape::object, quietTo(QJsonObject()))).ok());

        // Duplicate is an expected code, swallow never maps: nothing logged.
        QVERIFY(fx->localLog().isEmpty());
        // Every call set its token first.
        QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer t"));
    }

    void replyShapes()
    {
        ApiCore api;
        const auto get = [] { return ApiRequest::get(u"/x"_s); };

        fx->server.setDefaultReply(CannedReply::empty(200));
        // An empty body fails for object, while objectOrEmpty, nothing and bytes accept it.
        QCOMPARE(runTask(api.call(u"t"_s, get(), shape::object, parse())).message(), kParseFailure);
        auto empty = runTask(api.call(u"t"_s, get(), shape::objectOrEmpty, parse()));
        QVERIFY(empty.ok() && empty.value->isEmpty());
        QVERIFY(runTask(api.call(u"t"_s, get(), shape::nothing, parse())).ok());
        auto noBytes = runTask(api.call(u"t"_s, get().asBytes(), shape::bytes, parse()));
        QVERIFY(noBytes.ok() && noBytes.value->isEmpty());

        fx->server.setDefaultReply(CannedReply::json(200, QJsonValue(QJsonValue::Null)));
        QVERIFY(runTask(api.call(u"t"_s, get(), shape::objectOrEmpty, parse())).value->isEmpty());

        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"other"_s, 1}}));
        // A missing key and a null value both count as an empty list, not as an error.
        QVERIFY(runTask(api.call(u"t"_s, get(), shape::list(u"items"_s), parse())).value->isEmpty());
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"items"_s, QJsonValue::Null}}));
        QVERIFY(runTask(api.call(u"t"_s, get(), shape::list(u"items"_s), parse())).value->isEmpty());

        fx->server.setDefaultReply(CannedReply::json(
            200,
            QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"name"_s, u"a"_s}}, QJsonObject{{u"name"_s, u"b"_s}}}}}));
        auto records = runTask(api.call(u"t"_s, get(), shape::records<Record>(u"items"_s), parse()));
        QVERIFY(records.ok());
        QCOMPARE(records.value->size(), 2);
        // The second name shows that the reply's order is kept.
        QCOMPARE(records.value->at(1).name, u"b"_s);

        fx->server.setDefaultReply(
            CannedReply::json(200, QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"name"_s, u"a"_s}}, 5}}}));
        // One element that is not an object, here 5, fails the whole list; it is not skipped.
        QCOMPARE(runTask(api.call(u"t"_s, get(), shape::list(u"items"_s), parse())).message(), kParseFailure);
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"items"_s, u"text"_s}}));
        QCOMPARE(runTask(api.call(u"t"_s, get(), shape::list(u"items"_s), parse())).message(), kParseFailure);
        // A bare array is refused even when empty, since list looks for its key inside an object.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonArray{}));
        QCOMPARE(runTask(api.call(u"t"_s, get(), shape::list(u"items"_s), parse())).message(), kParseFailure);

        fx->server.setDefaultReply(CannedReply::text(200, "not json at all"));
        QCOMPARE(runTask(api.call(u"t"_s, get(), shape::object, parse())).message(), kParseFailure);
    }

    void pdfDownloadErrors()
    {
        ApiCore api;
        fx->server.setDefaultReply(
            CannedReply::json(404, QJsonObject{{u"code"_s, u"not_found"_s}, {u"message"_s, u"None"_s}}));
        auto out = runTask(api.downloadPdfBytes(u"t"_s, u"/r.pdf"_s));
        // The JSON error body is still decoded for a download that would otherwise return bytes.
        QCOMPARE(out.errorAs<NuvelaApiException>()->code, u"not_found"_s);
    }

    void oneTimeCodeError()
    {
        const OtpRequestException e(u"rate_limited"_s, u"Wait"_s, {u"sms"_s});
        // This exception's text is the bare message, without the type prefix that AppException
        // adds, and errorText keeps that difference.
        QCOMPARE(e.toString(), u"Wait"_s);
        QCOMPARE(errorText(std::make_exception_ptr(e)), u"Wait"_s);
        QCOMPARE(errorText(std::make_exception_ptr(AppException(u"m"_s))), u"Exception: m"_s);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below,
// after the class. The include name follows this file's name and must change with it.
NUVELA_TEST_GUILESS_MAIN(TestApiErrors)
#include "tst_api_errors.moc"
