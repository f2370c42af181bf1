// The test controls of the local backend (fault switches, the record of
// requests, reset), its data file, and its HTTP side: body limits and the
// access log.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendFault;
using nuvela::test::BackendReply;
using nuvela::test::kSeedOwnerPhone;
using nuvela::test::LocalBackend;

namespace {
// An ordinary body for /auth/request-otp: with no switch set, the route answers it with 200.
const QJsonObject kOtpRequest{{u"phone"_s, kSeedOwnerPhone}, {u"user_type"_s, u"owner"_s}};
} // namespace

// Most tests share one backend and rely on init() to undo what the test before left. Tests that
// need other start options, their own seed files or the program's raw output start a backend of
// their own.
class TestTestControls : public QObject {
    Q_OBJECT

private:
    // Started when the test object is made, before any slot runs, so a failed start first shows in
    // initTestCase().
    LocalBackend backend;

private Q_SLOTS:
    // When this fails, Qt Test runs none of the tests, so a backend that did not start gives one
    // clear error.
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    // Runs before each data row too. A plain reset() also ends sessions, so a token never outlives
    // its test; reset(true), used inside tests, clears switches and the record but keeps sessions.
    void init() { QVERIFY(backend.reset()); }

    void faultReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<bool>("emptyBody");
        QTest::addColumn<bool>("nonJson");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<QByteArray>("expectedBody"); // empty: a JSON error with the code "test_fault"
        const QJsonObject coded{{u"code"_s, u"jwt_expired"_s}, {u"message"_s, u"Expired token"_s}};
        // With a null body and neither flag set, the control makes up the JSON error itself, with
        // the code "test_fault".
        QTest::newRow("status only") << 503 << QJsonValue() << false << false << 503 << QByteArray();
        QTest::newRow("JSON body") << 401 << QJsonValue(coded) << false << false << 401
                                   << QJsonDocument(coded).toJson(QJsonDocument::Compact);
        QTest::newRow("text body") << 500 << QJsonValue(u"Internal Server Error"_s) << false << false << 500
                                   << "Internal Server Error"_ba;
        QTest::newRow("empty body") << 204 << QJsonValue() << true << false << 204 << QByteArray();
        // Status 0 means none was chosen: the answer is then 200, still with no body.
        QTest::newRow("empty 200") << 0 << QJsonValue() << true << false << 200 << QByteArray();
        QTest::newRow("not JSON") << 502 << QJsonValue() << false << true << 502 << QByteArray();
    }
    void faultReplies()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(bool, emptyBody);
        QFETCH(bool, nonJson);
        QFETCH(int, expectedStatus);
        QFETCH(QByteArray, expectedBody);
        // No count is given here, so the switch takes its default, which the end of this test
        // shows to be one request.
        QVERIFY(backend.setFault({.pathPrefix = u"/auth/request-otp"_s,
                                  .status = status,
                                  .body = body,
                                  .emptyBody = emptyBody,
                                  .nonJson = nonJson}));
        const BackendReply reply = backend.send("POST", u"/auth/request-otp"_s, kOtpRequest);
        QCOMPARE(reply.status, expectedStatus);
        // The order of these branches matters. The empty and non-JSON rows leave expectedBody
        // empty as well, so if that were checked first they would be searched for "test_fault" and
        // fail.
        if (emptyBody) {
            QVERIFY(reply.body.isEmpty());
        } else if (nonJson) {
            QVERIFY(!reply.body.isEmpty());
            QVERIFY(!reply.isJson());
        } else if (expectedBody.isEmpty()) {
            QCOMPARE(reply.json().value(u"code"_s).toString(), u"test_fault"_s);
        } else {
            // Compared byte for byte: an object comes back as compact JSON, and a string as its
            // bare text without quotes.
            QCOMPARE(reply.body, expectedBody);
        }
        // The switch was for one request: the next one is answered as usual,
        // and the faulted one never reached the backend.
        QVERIFY(backend.otpFor(kSeedOwnerPhone, 100).isEmpty());
        QCOMPARE(backend.send("POST", u"/auth/request-otp"_s, kOtpRequest).status, 200);
    }

    void delayHoldsTheAnswerBack()
    {
        QVERIFY(backend.setFault({.pathPrefix = u"/app/version"_s, .delayMs = 400}));
        QElapsedTimer clock;
        clock.start();
        const BackendReply reply = backend.send("GET", u"/app/version"_s);
        // Ten milliseconds under the delay asked for, so a timer that fires a little early does
        // not fail the test.
        QVERIFY(clock.elapsed() >= 390);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"success"_s), QJsonValue(true));

        // A client that gives up while the answer is held back harms nothing.
        QVERIFY(backend.setFault({.pathPrefix = u"/app/version"_s, .delayMs = 300}));
        // The client waits only 50 ms of the 300 ms delay; status 0 stands for no HTTP answer at
        // all.
        QCOMPARE(backend.send("GET", u"/app/version"_s, {}, {}, 50).status, 0);
        // Outlasts the 300 ms, so the held answer falls due with its client gone before the next
        // request checks that the backend still serves.
        QTest::qWait(400);
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 200);
    }

    void switchesCountMatchAndDrop()
    {
        // The path is matched as a prefix, and all matching requests draw on one count. Here
        // /app/version takes it from 2 to 1 and /app/session-refresh from 1 to 0, so the next GET
        // is answered normally. Requests with another verb or path use none of it.
        QVERIFY(backend.setFault({.pathPrefix = u"/app/"_s, .method = u"GET"_s, .status = 503, .times = 2}));
        QCOMPARE(backend.send("POST", u"/app/version"_s).status, 404); // another verb: no switch, no such route
        QCOMPARE(backend.send("GET", u"/daycare"_s).status, 401); // another path
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 503);
        QCOMPARE(backend.send("GET", u"/app/session-refresh"_s).status, 503);
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 200);

        // A count of 0 means no limit: the switch holds for every matching request until a reset
        // removes it.
        QVERIFY(backend.setFault({.pathPrefix = u"/app/version"_s, .status = 502, .times = 0}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(backend.send("GET", u"/app/version"_s).status, 502);
        QVERIFY(backend.reset(true));
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 200);

        QVERIFY(backend.setFault({.pathPrefix = u"/app/version"_s, .closeConnection = true}));
        const BackendReply dropped = backend.send("GET", u"/app/version"_s);
        // The connection ends before any status line, so the reply has status 0 and carries only
        // the transport's error.
        QCOMPARE(dropped.status, 0);
        QVERIFY(!dropped.error.isEmpty());
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 200);
    }

    void truncatedAnswerStopsHalfWay()
    {
        const BackendReply whole = backend.send("GET", u"/app/version"_s);
        // Makes sure that half of the body is neither empty nor the whole of it.
        QVERIFY(whole.body.size() > 10);
        QVERIFY(backend.setFault({.pathPrefix = u"/app/version"_s, .truncated = true}));
        const BackendReply cut = backend.send("GET", u"/app/version"_s);
        QCOMPARE(cut.status, 200);
        // The head still promises the full length while half the body comes, rounded down: for a
        // body of 41 bytes the header says 41 and 20 arrive.
        QCOMPARE(cut.header("content-length").toLongLong(), whole.body.size());
        QCOMPARE(cut.body, whole.body.left(whole.body.size() / 2));
        QVERIFY(!cut.isJson());
        // The request itself was handled; the switch was for that one.
        QCOMPARE(backend.requests().last().toObject().value(u"status"_s).toInt(), 200);
        QCOMPARE(backend.send("GET", u"/app/version"_s).body, whole.body);
    }

    void requestsAreRecordedWithoutTheCredential()
    {
        const QJsonObject session = backend.signIn(kSeedOwnerPhone, u"owner"_s);
        const QString token = session.value(u"token"_s).toString();
        // Drops the sign-in's own requests from the record, so the two below are at index 0 and 1.
        // The session must survive this; after a plain reset() the token would get 401.
        QVERIFY(backend.reset(true));
        QCOMPARE(backend.send("GET", u"/owner/classes?class=1&q=%D7%90"_s, {}, token).status, 200);
        QCOMPARE(backend.send("POST", u"/auth/logout"_s, QJsonObject{{u"reason"_s, u"test"_s}}, token).status, 200);

        const QJsonArray recorded = backend.requests();
        QCOMPARE(recorded.size(), 2);
        const QJsonObject first = recorded.at(0).toObject();
        QCOMPARE(first.value(u"method"_s).toString(), u"GET"_s);
        QCOMPARE(first.value(u"path"_s).toString(), u"/wp-json/nuvela/v1/owner/classes"_s);
        // The query is recorded decoded: %D7%90 is the UTF-8 form of א.
        QCOMPARE(first.value(u"query"_s).toObject(), (QJsonObject{{u"class"_s, u"1"_s}, {u"q"_s, u"א"_s}}));
        QCOMPARE(first.value(u"status"_s).toInt(), 200);
        // Of the credential only its presence and its scheme are kept, and the header itself is
        // left out of the recorded headers.
        QCOMPARE(first.value(u"authorization"_s).toObject(),
                 (QJsonObject{{u"present"_s, true}, {u"scheme"_s, u"Bearer"_s}}));
        QCOMPARE(first.value(u"headers"_s).toObject().value(u"accept"_s).toString(), u"application/json"_s);
        QVERIFY(!first.value(u"headers"_s).toObject().contains(u"authorization"_s));
        const QJsonObject second = recorded.at(1).toObject();
        QCOMPARE(second.value(u"body"_s).toObject(), (QJsonObject{{u"reason"_s, u"test"_s}}));
        // Searches the whole record as text, so the token would be found in whatever field it
        // turned up.
        QVERIFY(!QJsonDocument(recorded).toJson().contains(token.toUtf8()));

        QVERIFY(backend.reset(true));
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 200);
        const QJsonObject plain = backend.requests().at(0).toObject();
        QCOMPARE(plain.value(u"authorization"_s).toObject().value(u"present"_s), QJsonValue(false));
    }

    // The record picks out the requests of one verb to one path, whatever their query.
    void requestsArePickedOutByVerbAndPath()
    {
        // Starts from an empty record, since the counts below are exact.
        QVERIFY(backend.reset(true));
        for (const QString &path : {u"/app/version"_s, u"/app/version?lang=he"_s, u"/app/version/x"_s})
            backend.send("GET", path);
        QCOMPARE(backend.send("POST", u"/auth/request-otp"_s, kOtpRequest).status, 200);
        QCOMPARE(backend.requests().size(), 4);
        // Two of the three GETs match: the one with ?lang=he counts, as the query is ignored, but
        // /app/version/x does not, as the path must match whole and not as a prefix.
        QCOMPARE(backend.requestsTo(u"GET"_s, u"/app/version"_s).size(), 2);
        QCOMPARE(backend.requestsTo(u"POST"_s, u"/app/version"_s).size(), 0);
        const QList<QJsonObject> asked = backend.requestsTo(u"POST"_s, u"/auth/request-otp"_s);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().value(u"body"_s).toObject().value(u"phone"_s).toString(), kSeedOwnerPhone);
    }

    void resetPutsTheSeedBack()
    {
        const QString token = backend.signIn(kSeedOwnerPhone, u"owner"_s).value(u"token"_s).toString();
        // Adds a fifth class to the seed's four, so the count of 4 at the end proves that the
        // reset took it away.
        QCOMPARE(backend.send("POST", u"/owner/classes"_s, QJsonObject{{u"name"_s, u"כיתה זמנית"_s}}, token).status,
                 201);
        QVERIFY(backend.reset());
        QCOMPARE(backend.send("GET", u"/owner/classes"_s, {}, token).status, 401); // sessions went with the data
        const QString again = backend.signIn(kSeedOwnerPhone, u"owner"_s).value(u"token"_s).toString();
        QCOMPARE(backend.send("GET", u"/owner/classes"_s, {}, again).json().value(u"classes"_s).toArray().size(), 4);
    }

    // A reset loads the seed files as they are now, edited since the last
    // load or not.
    void resetLoadsTheSeedFilesAsTheyAreNow()
    {
        // The seed is edited below, so this works on a copy and leaves the files other tests use
        // alone.
        QTemporaryDir dir;
        QVERIFY(nuvela::test::copyBackendSeed(dir.path()));
        LocalBackend::Options options = nuvela::test::demoBackendOptions();
        options.seedDir = dir.path();
        LocalBackend own(options);
        QVERIFY2(own.isRunning(), qPrintable(own.errorString()));
        // Signs in on every call because reset() ends the session before. With no classes in the
        // answer it returns an empty string, so a failed request shows up as a plain mismatch.
        const auto firstClass = [&] {
            const QString token = own.signIn(kSeedOwnerPhone, u"owner"_s).value(u"token"_s).toString();
            const QJsonArray classes =
                own.send("GET", u"/owner/classes"_s, {}, token).json().value(u"classes"_s).toArray();
            return classes.isEmpty() ? QString() : classes.first().toObject().value(u"name"_s).toString();
        };
        QCOMPARE(firstClass(), u"כיתת החצבים"_s);
        // Resets once with the files untouched, so a load has already been repeated before the
        // edit is made.
        QVERIFY(own.reset());
        QCOMPARE(firstClass(), u"כיתת החצבים"_s);

        // The same length, so only the file's time of change tells it apart.
        QFile file(QDir(dir.path()).filePath(u"classes.json"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // Without this check, a seed that spelled the name another way would make the replacement
        // do nothing, and the test would fail later for a misleading reason.
        QVERIFY(text.contains(u"כיתת החצבים"_s.toUtf8()));
        // Both names are ten Hebrew letters and a space, 21 bytes in UTF-8, so the size of the
        // file stays the same.
        text.replace(u"כיתת החצבים"_s.toUtf8(), u"כיתת הרקפות"_s.toUtf8());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closing writes out the buffered text; the reset must come after it, or the backend could
        // read an unfinished file.
        file.close();
        QVERIFY(own.reset());
        QCOMPARE(firstClass(), u"כיתת הרקפות"_s);
    }

    // A body over its limit is refused from the request's head with 413,
    // before the token is looked at; within the limit it reaches the route
    // (here: no token, 401). A body of no stated length is refused too.
    void bodiesOverTheirLimitAreRefused_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QByteArray form = "multipart/form-data; boundary=b";
        // Exactly 1,048,576 bytes still passes; the next row adds a single byte and is refused.
        QTest::newRow("JSON at 1 MB") << "application/json"_ba << qint64(1 << 20) << false << 401 << u"no_token"_s;
        QTest::newRow("JSON over 1 MB") << "application/json"_ba << qint64((1 << 20) + 1) << false << 413
                                        << u"payload_too_large"_s;
        QTest::newRow("20 MB of text") << "text/plain"_ba << qint64(20 << 20) << false << 413 << u"payload_too_large"_s;
        QTest::newRow("form with a 5 MB photo") << form << qint64(5 << 20) << false << 401 << u"no_token"_s;
        // A form may exceed the 5 MB photo by 64 KB, room for its other parts: 5,242,880 + 65,536
        // bytes is the cap, and this row is one byte over.
        QTest::newRow("form over the upload cap")
            << form << qint64((5 << 20) + (64 << 10) + 1) << false << 413 << u"payload_too_large"_s;
        // Two bytes would fit any limit, so the 411 can only come from the missing length.
        QTest::newRow("no stated length") << "application/json"_ba << qint64(2) << true << 411 << u"length_required"_s;
    }
    void bodiesOverTheirLimitAreRefused()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(qint64, size);
        QFETCH(bool, chunked);
        QFETCH(int, status);
        QFETCH(QString, code);
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", contentType}};
        if (chunked)
            headers.append(qMakePair("Transfer-Encoding"_ba, "chunked"_ba));
        // The body is nothing but spaces and not valid JSON, yet the rows within the limit expect
        // no_token: the token is checked before the content is judged.
        const BackendReply reply = backend.sendRaw("POST", u"/consent"_s, QByteArray(size, ' '), headers, 30000);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.json().value(u"code"_s).toString(), code);
        QVERIFY(!reply.json().value(u"message"_s).toString().isEmpty());
        // Requests refused for their size are recorded too, with the status they were given.
        const QJsonObject recorded = backend.requests().last().toObject();
        QCOMPARE(recorded.value(u"path"_s).toString(), u"/wp-json/nuvela/v1/consent"_s);
        QCOMPARE(recorded.value(u"status"_s).toInt(), status);
        // The connection's refusal leaves the server serving.
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 200);
    }

    // The access log writes the path as it came, "%1" and "%2A" included,
    // and the status after it.
    void accessLogKeepsThePathAsSent()
    {
        QProcess program;
        // Run directly as a process because the test reads its standard error. Port 0 lets the
        // system pick a free port, which the program then prints.
        program.start(qEnvironmentVariable("NUVELA_LOCAL_BACKEND"), {u"--port"_s, u"0"_s, u"--demo-otp"_s, QString()});
        QVERIFY(program.waitForStarted(10000));
        // The start-up lines can come in any chunks; the port is the last
        // word of the line that says where the backend listens.
        QByteArray out;
        const QByteArray listening("listening on port ");
        // Gives the port only once its line has ended. If "listening on port 80" came first and
        // "80" after it, reading early would take 80 for 8080.
        auto portLine = [&] {
            const qsizetype at = out.indexOf(listening);
            return at >= 0 && out.indexOf('\n', at) > at
                ? out.mid(at + listening.size(), out.indexOf('\n', at) - at - listening.size())
                : QByteArray();
        };
        // Also ends when the program exits or stays silent for ten seconds; the port then reads as
        // 0 and the check below fails, showing the output so far.
        while (portLine().isEmpty() && program.waitForReadyRead(10000))
            out += program.readAllStandardOutput();
        const quint16 port = quint16(portLine().trimmed().toUInt());
        QVERIFY2(port != 0, out.constData());

        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
        // Written on a raw socket so that no URL class re-encodes the path. Decoded once it would
        // be "x%1%41:", and a log line built with QString::arg() could take its percent signs for
        // place markers.
        socket.write("GET /wp-json/nuvela/v1/x%251%2541%3A HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QVERIFY(socket.waitForReadyRead(5000));
        QVERIFY(socket.readAll().startsWith("HTTP/1.1 404"));
        QByteArray log;
        QDeadlineTimer deadline(5000);
        // The log line may arrive after the answer. waitForReadyRead() watches standard output,
        // the default channel, so its 100 ms limit is what lets standard error be read again and
        // again.
        while (!log.contains("→") && !deadline.hasExpired()) {
            program.waitForReadyRead(100);
            log += program.readAllStandardError();
        }
        QVERIFY2(log.contains("[http] GET /wp-json/nuvela/v1/x%251%2541%3A → 404\n"), log.constData());
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }

    void controlsNeedTheirSwitch()
    {
        // Without the controls, the /__test routes do not exist and setFault() reports failure, so
        // the last request is answered as usual.
        LocalBackend plain(LocalBackend::Options{.testControls = false});
        QVERIFY2(plain.isRunning(), qPrintable(plain.errorString()));
        QCOMPARE(plain.send("GET", u"/__test/requests"_s).status, 404);
        QVERIFY(!plain.setFault({.status = 500}));
        QCOMPARE(plain.send("GET", u"/app/version"_s).status, 200);
    }

    void dataFileKeepsItsDataUntilReset()
    {
        // Declared before the backends, so it is destroyed after them and the folder goes only
        // when no backend uses the file.
        QTemporaryDir dir;
        const QString file = dir.filePath(u"kept.sqlite"_s);
        {
            // The block ends this backend before the next one opens the same file.
            LocalBackend first(LocalBackend::Options{.dataFile = file});
            QVERIFY2(first.isRunning(), qPrintable(first.errorString()));
            const QString token = first.signIn(kSeedOwnerPhone, u"owner"_s).value(u"token"_s).toString();
            QCOMPARE(first.send("POST", u"/owner/classes"_s, QJsonObject{{u"name"_s, u"נשמרת"_s}}, token).status, 201);
        }
        {
            LocalBackend second(LocalBackend::Options{.dataFile = file});
            QVERIFY2(second.isRunning(), qPrintable(second.errorString()));
            const QString token = second.signIn(kSeedOwnerPhone, u"owner"_s).value(u"token"_s).toString();
            // The seed's four classes and the one added above: starting again on an existing file
            // does not seed it anew.
            QCOMPARE(second.send("GET", u"/owner/classes"_s, {}, token).json().value(u"classes"_s).toArray().size(), 5);
        }
        // The same file again, but --reset puts the seed back at start-up, so the count falls from
        // 5 to 4.
        LocalBackend reseeded(LocalBackend::Options{.dataFile = file, .extraArguments = {u"--reset"_s}});
        QVERIFY2(reseeded.isRunning(), qPrintable(reseeded.errorString()));
        const QString token = reseeded.signIn(kSeedOwnerPhone, u"owner"_s).value(u"token"_s).toString();
        QCOMPARE(reseeded.send("GET", u"/owner/classes"_s, {}, token).json().value(u"classes"_s).toArray().size(), 4);
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
NUVELA_TEST_GUILESS_MAIN(TestTestControls)
#include "tst_test_controls.moc"
