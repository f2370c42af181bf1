// The request stages of the backend client against a recording server:
// retries, refresh after a refusal, the proactive refresh, breadcrumbs,
// time limits, forms, addresses and the client's lifetime.

#include "services/api/api_core.h"
#include "services/api/secure_reply_address.h"
#include "support/api_test_fixture.h"
#include "support/test_main.h"
#include "support/untrusted_tls.h"

#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Builds a reply or request body inline. QJsonObject keeps its keys sorted and a repeated key
// takes the later value, so the order written at the call doesn't survive; a test about key order
// must use OrderedJson instead.
QJsonObject json(std::initializer_list<QPair<QString, QJsonValue>> items)
{
    QJsonObject o;
    for (const auto &item : items)
        o.insert(item.first, item.second);
    return o;
}

// Runs `count` copies of a request at once.
QList<Outcome<ApiReply>> sendConcurrently(ApiCore &api, int count, const QString &path, FakeClock &clock)
{
    // The requests are all started before the first wait, so they overlap: two refusals can meet
    // in one refresh, or three requests can queue behind one. The outcomes are shared with the
    // running tasks, which fill them in later, while this list keeps them in the order they were
    // started.
    QList<std::shared_ptr<Outcome<ApiReply>>> outs;
    for (int i = 0; i < count; ++i) {
        auto out = startTask(api.send(ApiRequest::get(path)));
        outs.append(out);
    }
    // This limit runs on real time, not on the fake clock. If a request hangs, the loop ends after
    // about 10 s and the outcomes go back as they stand, possibly unfinished, so callers must
    // check what they get.
    QElapsedTimer elapsed;
    elapsed.start();
    auto allDone = [&] { return std::all_of(outs.begin(), outs.end(), [](const auto &o) { return o->finished; }); };
    while (!allDone() && elapsed.elapsed() < 10000) {
        (void)QTest::qWaitFor([&] { return allDone() || clock.pendingSleeps() > 0; }, 10000);
        // The fake clock moves only when something sleeps on it, and then by the length of the
        // latest sleep, such as 600 for a first retry wait. Refresh hooks that wait with
        // QCoro::sleepFor run on real time, so waiting for them doesn't move the clock or push a
        // token closer to its expiry.
        if (!allDone() && clock.pendingSleeps() > 0)
            clock.advance(clock.sleeps().constLast());
    }
    QList<Outcome<ApiReply>> result;
    for (const auto &o : outs)
        result.append(*o);
    return result;
}

// Moves the clock on to a millisecond short of `ms`, where the request still
// waits with nothing reported, and then to `ms`, where it gives up with a
// receive time-out and waits to try again.
void givesUpAfter(FakeClock &clock, qint64 ms, const Outcome<ApiReply> &out)
{
    // The span counts from where the clock stands now, so the limit must have just started when
    // this is called. The log must hold no earlier error breadcrumb either, because the checks
    // want none before the last millisecond and exactly one after it. For 15000 the clock moves
    // 14999 and then 1.
    clock.advance(ms - 1);
    QVERIFY(!out.finished);
    QCOMPARE(ApiTestFixture::apiBreadcrumbs(u"error"_s).size(), 0);
    clock.advance(1);
    QTRY_COMPARE(ApiTestFixture::apiBreadcrumbs(u"error"_s).size(), 1);
    QCOMPARE(ApiTestFixture::apiBreadcrumbs(u"error"_s).at(0).value(u"type"_s).toString(),
             u"TransportFailureKind.receiveTimeout"_s);
    // The give-up is followed by a retry wait, and on return that wait is still pending. The
    // caller decides what comes next: let it pass by moving the clock 600, or destroy the client
    // first.
    QTRY_COMPARE(clock.pendingSleeps(), 1);
}

} // namespace

// Drives ApiCore through a recording server and a fake clock, both held by the fixture. Tests
// queue replies, send, and then read the recorded requests, the clock's sleeps and the
// breadcrumbs. runTask carries a request to its end, moving the clock if it is given one;
// startTask leaves the request open so that a test can move the clock or destroy the client at a
// chosen moment. Replies are taken in the order queued, and the default reply answers once the
// queue is empty.
class TestApiCore : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so request counts,
    // queued replies and recorded sleeps start afresh. A row can therefore compare exact totals
    // without regard to the rows before it.
    void init() { fx = std::make_unique<ApiTestFixture>(); }
    // Runs even when a check has ended the test early, so the fixture's server and clock don't
    // live on into the next test.
    void cleanup() { fx.reset(); }

    void retriesGatewayFailuresFourTimesAndReportsTheFirst_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::newRow("GET") << QByteArray("GET");
        QTest::newRow("POST") << QByteArray("POST");
    }
    void retriesGatewayFailuresFourTimesAndReportsTheFirst()
    {
        QFETCH(QByteArray, verb);
        ApiCore api;
        // The first reply carries its own message and the three after it share another. That makes
        // four replies for four attempts, and the message in the final failure tells which attempt
        // it came from.
        fx->server.enqueue(CannedReply::json(503, json({{u"message"_s, u"first"_s}})));
        fx->server.enqueue(CannedReply::json(503, json({{u"message"_s, u"later"_s}})), 3);
        ApiRequest request =
            verb == "GET" ? ApiRequest::get(u"/x"_s) : ApiRequest::post(u"/x"_s).withBody(json({{u"a"_s, 1}}));
        auto out = runTask(api.send(std::move(request)), fx->clock);

        QVERIFY(out.finished);
        QCOMPARE(fx->server.count(), 4);
        // Four attempts have three waits between them, 5600 ms in all. They pass on the fake
        // clock, so the test doesn't take that long, and no wait follows the last attempt.
        QCOMPARE(fx->clock.sleeps(), (QList<qint64>{600, 1500, 3500}));
        const auto *failure = out.errorAs<TransportFailure>();
        QVERIFY(failure);
        QCOMPARE(failure->kind, TransportFailureKind::badResponse);
        // After the last attempt the caller gets the failure of the first one: the body reads
        // "first", not "later". A change that keeps the latest failure instead would break this.
        QCOMPARE(failure->replyBody.toObject().value(u"message"_s).toString(), u"first"_s);
        for (const RecordedRequest &r : fx->server.requests()) {
            QCOMPARE(r.verb, verb);
            if (verb == "POST")
                QCOMPARE(r.json.toObject().value(u"a"_s).toInt(), 1);
        }
        // The caller sees one failure, but each attempt leaves its own error breadcrumb, so the
        // log shows how often the request was tried.
        QCOMPARE(ApiTestFixture::apiBreadcrumbs(u"error"_s).size(), 4);
    }

    void orderedBodyKeepsItsKeyOrder()
    {
        ApiCore api;
        fx->server.enqueue(CannedReply::json(200, QJsonObject{}));
        // The keys are put in an order that sorting would change: a QJsonObject would send code,
        // provider, state. The check below compares raw bytes, since comparing parsed objects
        // would not notice a changed order.
        OrderedJson body;
        body.insert(u"provider"_s, u"drive"_s);
        body.insert(u"code"_s, u"c"_s);
        body.insert(u"state"_s, u"s"_s);
        auto out = runTask(api.send(ApiRequest::post(u"/x"_s).withBody(body)), fx->clock);
        QVERIFY(out.ok());
        QCOMPARE(fx->server.requests().constFirst().body, QByteArray(R"({"provider":"drive","code":"c","state":"s"})"));
        // Breadcrumbs still see the body's members.
        QCOMPARE(fx->server.requests().constFirst().json.toObject().size(), 3);
    }

    void retrySucceedsWithTheLaterReply()
    {
        ApiCore api;
        fx->server.enqueue(CannedReply::json(502, QJsonObject{}));
        fx->server.enqueue(CannedReply::json(200, json({{u"ok"_s, true}})));
        auto out = runTask(api.send(ApiRequest::get(u"/x"_s)), fx->clock);
        QVERIFY(out.ok());
        QCOMPARE(out.value->body.toObject().value(u"ok"_s).toBool(), true);
        // A single wait of 600 shows that the retries stop at the first good reply. The 502 before
        // it doesn't reach the caller.
        QCOMPARE(fx->clock.sleeps(), (QList<qint64>{600}));
    }

    void doesNotRetryOtherFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("500") << 500;
        QTest::newRow("404") << 404;
        QTest::newRow("400") << 400;
    }
    void doesNotRetryOtherFailures()
    {
        QFETCH(int, status);
        ApiCore api;
        // A default reply, not a queued one, answers however many requests come. An unwanted retry
        // would get the same status and show up as a count above 1. Of the server errors tested
        // here, 502 and 503 are retried and 500 is not.
        fx->server.setDefaultReply(CannedReply::json(status, QJsonObject{}));
        auto out = runTask(api.send(ApiRequest::get(u"/x"_s)), fx->clock);
        QVERIFY(out.errorAs<TransportFailure>());
        QCOMPARE(fx->server.count(), 1);
        QVERIFY(fx->clock.sleeps().isEmpty());
    }

    void badCertificateIsNotRetried()
    {
        QSslServer tls;
        tls.setSslConfiguration(untrustedServerConfiguration());
        QVERIFY(tls.listen(QHostAddress::LocalHost, 0));
        // The recording server takes no part in this test, so attempts are counted by the TLS
        // handshakes begun. One handshake means the client did not connect again after refusing
        // the certificate.
        int handshakes = 0;
        connect(&tls, &QSslServer::startedEncryptionHandshake, this, [&] { ++handshakes; });
        connect(&tls, &QTcpServer::pendingConnectionAvailable, this, [&] {
            while (auto *s = tls.nextPendingConnection())
                s->setParent(&tls);
        });
        // Port 0 lets the system choose a free port, so the address can be built only once the
        // server is listening.
        ApiCore::setSiteUrl(u"https://127.0.0.1:%1"_s.arg(tls.serverPort()));

        ApiCore api;
        auto out = runTask(api.send(ApiRequest::get(u"/x"_s)), fx->clock);
        const auto *failure = out.errorAs<TransportFailure>();
        QVERIFY(failure);
        QCOMPARE(failure->kind, TransportFailureKind::badCertificate);
        QVERIFY(fx->clock.sleeps().isEmpty());
        QCOMPARE(handshakes, 1);
        const auto errors = ApiTestFixture::apiBreadcrumbs(u"error"_s);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).value(u"type"_s).toString(), u"TransportFailureKind.badCertificate"_s);
    }

    void connectionErrorsAreRetried()
    {
        // With nothing listening, no request is recorded and the server's count can't show the
        // retries. The three sleeps and the four error breadcrumbs show them instead.
        fx->server.stop();
        ApiCore api;
        auto out = runTask(api.send(ApiRequest::get(u"/x"_s)), fx->clock);
        const auto *failure = out.errorAs<TransportFailure>();
        QVERIFY(failure);
        QCOMPARE(failure->kind, TransportFailureKind::connectionError);
        QCOMPARE(fx->clock.sleeps(), (QList<qint64>{600, 1500, 3500}));
        const auto errors = ApiTestFixture::apiBreadcrumbs(u"error"_s);
        QCOMPARE(errors.size(), 4);
        // No reply: status 0 and no reply text.
        QCOMPARE(errors.at(0).value(u"status"_s).toInt(), 0);
        // The key is left out entirely when there was no reply, so a reader of the log can tell
        // "no reply" from a reply with an empty text.
        QVERIFY(!errors.at(0).contains(u"response_body"_s));
    }

    void droppedConnectionIsAConnectionError()
    {
        ApiCore api;
        // The server takes this request in and then closes without answering, so it counts as one
        // of the two requests below. The client treats the drop like a failed connection and
        // retries it.
        fx->server.enqueue(CannedReply::closeConnection());
        fx->server.enqueue(CannedReply::json(200, json({{u"ok"_s, true}})));
        auto out = runTask(api.send(ApiRequest::get(u"/x"_s)), fx->clock);
        QVERIFY(out.ok());
        QCOMPARE(fx->server.count(), 2);
        const auto errors = ApiTestFixture::apiBreadcrumbs(u"error"_s);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).value(u"type"_s).toString(), u"TransportFailureKind.connectionError"_s);
    }

    void receiveLimitIsFifteenSecondsUnlessTheCallNamesItsOwn()
    {
        QCOMPARE(ApiCore::timeLimits(ApiRequest::get(u"/x"_s)).connect, 15000ms);
        QCOMPARE(ApiCore::timeLimits(ApiRequest::get(u"/x"_s)).send, 15000ms);
        // A call's own limit replaces the send and receive limits but leaves the connect limit at
        // 15 s. A long import may take 300 s to answer, yet an unreachable server is still noticed
        // early.
        const auto limits = ApiCore::timeLimits(ApiRequest::get(u"/x"_s).withTimeout(300s));
        QCOMPARE(limits.connect, 15000ms);
        QCOMPARE(limits.send, 300000ms);
        QCOMPARE(limits.receive, 300000ms);

        // A server that never answers: the default limit gives up after 15 s.
        {
            ApiCore api;
            fx->server.enqueue(CannedReply::neverAnswer());
            fx->server.enqueue(CannedReply::json(200, QJsonObject{}));
            auto out = startTask(api.send(ApiRequest::get(u"/slow"_s)));
            QTRY_COMPARE(fx->server.count(), 1);
            // The server can have the request before the client has noticed that it is fully sent.
            // This short real wait lets the client start its receive limit before the clock moves;
            // otherwise the limit would count from a later moment and 15000 would not end it.
            QTest::qWait(20);
            givesUpAfter(fx->clock, 15000, *out);
            // A failed check inside givesUpAfter returns from that helper only, so the test has to
            // look here and stop by itself.
            QVERIFY(!QTest::currentTestFailed());
            // Ends the first retry wait. The second attempt then takes the queued 200, which shows
            // that a receive time-out is retried and can still succeed.
            fx->clock.advance(600);
            QTRY_VERIFY(out->finished);
            QVERIFY(out->ok());
        }

        // A per-call limit of 300 s: still waiting at 15 s.
        AppLogService::instance().resetForTesting();
        // The first part left two requests on record and one error in the log. Without clearing
        // both, the waits below for a count of 1 and the checks for 0 errors could not hold.
        fx->server.clearRequests();
        {
            ApiCore api;
            fx->server.enqueue(CannedReply::neverAnswer());
            fx->server.enqueue(CannedReply::json(200, QJsonObject{}));
            auto out = startTask(api.send(ApiRequest::get(u"/import"_s).withTimeout(300s)));
            QTRY_COMPARE(fx->server.count(), 1);
            QTest::qWait(20);
            fx->clock.advance(15000);
            QTest::qWait(20);
            QCOMPARE(ApiTestFixture::apiBreadcrumbs(u"error"_s).size(), 0);
            // 15000 and 284999 make 299999, one millisecond short of the call's 300000. The single
            // step after it reaches the limit, so a limit that is off by even 1 ms in either
            // direction fails here.
            fx->clock.advance(284999);
            QTest::qWait(20);
            QCOMPARE(ApiTestFixture::apiBreadcrumbs(u"error"_s).size(), 0);
            fx->clock.advance(1);
            QTRY_COMPARE(ApiTestFixture::apiBreadcrumbs(u"error"_s).size(), 1);
            QTRY_COMPARE(fx->clock.pendingSleeps(), 1);
            fx->clock.advance(600);
            QTRY_VERIFY(out->finished);
            QVERIFY(out->ok());
        }
    }

    // Reply bytes that come while the receive limit runs start it again: a
    // reply that trickles in is given up on only once the limit has passed
    // with nothing more.
    void receiveLimitCountsFromTheLastReplyBytes()
    {
        // A plain socket server is used because the reply has to be sent in pieces, with silence
        // between them that the test controls.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // The pointer turns null if the socket is deleted, so the waiting check below can test it
        // before asking for its unwritten bytes.
        QPointer<QTcpSocket> peer;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                peer = socket;
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    // The head promises 12 body bytes but one is sent now and four more later.
                    // Seven stay missing, so the client can't take the reply as complete and keeps
                    // waiting under its receive limit.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 12\r\n\r\n{");
                });
            }
        });
        ApiCore::setSiteUrl(u"http://127.0.0.1:%1"_s.arg(server.serverPort()));

        auto api = std::make_unique<ApiCore>();
        auto out = startTask(api->send(ApiRequest::get(u"/trickle"_s)));
        QTRY_VERIFY(peer && peer->bytesToWrite() == 0);
        QTest::qWait(50); // the head and the first byte reach the client
        // The first bytes came at 0 and the next come at 10000, which starts the limit again. The
        // helper then finds the request waiting at 24999 and given up at 25000. A limit counted
        // from the request would have ended it at 15000.
        fx->clock.advance(10000);
        peer->write("\"a\":");
        QTRY_COMPARE(peer->bytesToWrite(), 0);
        QTest::qWait(50);
        // Past 15 s from the request, short of 15 s from the last bytes: still
        // waiting; 15 s from the last bytes: given up.
        givesUpAfter(fx->clock, 15000, *out);
        QVERIFY(!QTest::currentTestFailed());
        // This server would leave a second attempt hanging in the same way. With the client gone
        // before the retry wait ends, the task finishes instead of sending again.
        api.reset();
        fx->clock.advance(600);
        QTRY_VERIFY(out->finished);
    }

    void stalledUploadEndsWithSendTimeout()
    {
        // 32 MiB is more than the socket buffers are expected to take in while the server isn't
        // reading, so the upload can't finish and the send limit is the one that runs out, not the
        // receive limit.
        const QString path = fx->writeFile(u"big.bin"_s, QByteArray(32 * 1024 * 1024, 'x'));
        MultipartForm form;
        form.addFile(u"file"_s, path, u"big.bin"_s);

        fx->server.setReadingPaused(true);
        auto api = std::make_unique<ApiCore>();
        auto out = startTask(api->send(ApiRequest::post(u"/upload"_s).withForm(form)));
        QTest::qWait(700); // the upload fills the buffers and stalls
        fx->clock.advance(15000);
        QTRY_COMPARE(ApiTestFixture::apiBreadcrumbs(u"error"_s).size(), 1);
        QCOMPARE(ApiTestFixture::apiBreadcrumbs(u"error"_s).at(0).value(u"type"_s).toString(),
                 u"TransportFailureKind.sendTimeout"_s);
        // A send time-out is retried; closing the client ends the wait.
        QTRY_COMPARE(fx->clock.pendingSleeps(), 1);
        api.reset();
        fx->clock.advance(600);
        QTRY_VERIFY(out->finished);
        // The flag marks a failure that ended because the client was destroyed, so callers can
        // tell it from one that used up its retries.
        QVERIFY(out->errorAs<TransportFailure>()->abandoned);
    }

    void concurrentRefusalsShareOneRefreshAndResendEach()
    {
        ApiCore api;
        int refreshes = 0;
        api.onTokenRefresh = [&]() -> QCoro::Task<std::optional<QString>> {
            ++refreshes;
            // The refresh takes 100 ms of real time so that it is still running when the second
            // refusal comes in. The second request then has to wait for it; a refresh that ended
            // at once might not overlap, and the count of 1 would prove little.
            co_await QCoro::sleepFor(100ms);
            co_return u"fresh"_s;
        };
        api.onAuthFailure = [&]() -> QCoro::Task<> { co_return; };
        api.setAuthToken(u"stale"_s);
        // Two refusals are queued before two good replies, which fits four requests: 0 and 1 go
        // out with the stale token, 2 and 3 are the same requests sent again with the fresh one.
        fx->server.enqueue(CannedReply::json(401, json({{u"code"_s, u"jwt_expired"_s}})), 2);
        fx->server.enqueue(CannedReply::json(200, json({{u"ok"_s, true}})), 2);

        const auto outs = sendConcurrently(api, 2, u"/x"_s, fx->clock);
        QCOMPARE(refreshes, 1);
        QCOMPARE(fx->server.count(), 4);
        for (const auto &out : outs)
            QVERIFY(out.ok());
        QCOMPARE(fx->server.at(0).header("Authorization"), QByteArray("Bearer stale"));
        QCOMPARE(fx->server.at(2).header("Authorization"), QByteArray("Bearer fresh"));
        QCOMPARE(fx->server.at(3).header("Authorization"), QByteArray("Bearer fresh"));
        QCOMPARE(api.authToken(), std::optional<QString>(u"fresh"_s));
        QVERIFY(!api.tokenNeedsProactiveRefresh());
    }

    void refusalWithoutHooksFailsAtOnce()
    {
        ApiCore api;
        api.setAuthToken(u"t"_s);
        // No refresh hook and no failure hook are set. Each of the two requests is sent once, and
        // the 401 goes straight to its caller without a wait or a second sending.
        fx->server.setDefaultReply(CannedReply::json(401, json({{u"code"_s, u"jwt_expired"_s}})));
        const auto outs = sendConcurrently(api, 2, u"/x"_s, fx->clock);
        QCOMPARE(fx->server.count(), 2);
        for (const auto &out : outs)
            QCOMPARE(out.errorAs<TransportFailure>()->replyStatus, std::optional<int>(401));
    }

    void refreshYieldingNothingReportsTheFailureOnce()
    {
        ApiCore api;
        int refreshes = 0;
        int failures = 0;
        api.onTokenRefresh = [&]() -> QCoro::Task<std::optional<QString>> {
            ++refreshes;
            co_await QCoro::sleepFor(100ms);
            // Having no value means the refresh gave no token. There is nothing to send the
            // requests again with, so the count stays at 2 and both callers get their failure.
            co_return std::nullopt;
        };
        api.onAuthFailure = [&]() -> QCoro::Task<> {
            // Both requests end in the same failed refresh, and the hook stays open for 10 ms of
            // real time. A second call made meanwhile would be counted here, so 1 shows that the
            // two share one report.
            ++failures;
            co_await QCoro::sleepFor(10ms);
        };
        api.setAuthToken(u"t"_s);
        fx->server.setDefaultReply(CannedReply::json(401, json({{u"code"_s, u"jwt_expired"_s}})));
        const auto outs = sendConcurrently(api, 2, u"/x"_s, fx->clock);
        QCOMPARE(refreshes, 1);
        QCOMPARE(failures, 1);
        QCOMPARE(fx->server.count(), 2);
        for (const auto &out : outs)
            QVERIFY(out.errorAs<TransportFailure>());

        // A new token allows the hook to run again.
        api.setAuthToken(u"t2"_s);
        // This request is refused as well and its refresh again gives nothing, so the hook runs a
        // second time. Without the new token set above, the earlier report would still stand for
        // this client.
        runTask(api.send(ApiRequest::get(u"/x"_s)), fx->clock);
        QCOMPARE(failures, 2);
    }

    void resentRequestRefusedAgainIsReportedWithoutAnotherRefresh()
    {
        ApiCore api;
        int refreshes = 0;
        api.onTokenRefresh = [&]() -> QCoro::Task<std::optional<QString>> {
            ++refreshes;
            // The tokens are numbered so that the header shows which refresh it came from. The
            // request goes out with "t", then once more with "fresh1"; the second 401 is final, or
            // a server that refuses everything would keep the client refreshing without end.
            co_return u"fresh%1"_s.arg(refreshes);
        };
        api.setAuthToken(u"t"_s);
        fx->server.setDefaultReply(CannedReply::json(401, json({{u"code"_s, u"rest_forbidden"_s}})));
        auto out = runTask(api.send(ApiRequest::get(u"/x"_s)), fx->clock);
        QCOMPARE(refreshes, 1);
        QCOMPARE(fx->server.count(), 2);
        QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer fresh1"));
        QCOMPARE(out.errorAs<TransportFailure>()->replyStatus, std::optional<int>(401));
    }

    void refusedRefreshCallsTheFailureHookOnce()
    {
        ApiCore api;
        int refreshes = 0;
        int failures = 0;
        api.onTokenRefresh = [&]() -> QCoro::Task<std::optional<QString>> {
            ++refreshes;
            co_return u"never"_s;
        };
        api.onAuthFailure = [&]() -> QCoro::Task<> {
            ++failures;
            co_return;
        };
        // An expiry 30 s ahead is near enough to call for a refresh before an ordinary request.
        // The refresh request itself is exempt, both before sending and after a 401; a hook that
        // sends this very request would otherwise set itself off again.
        api.setAuthToken(u"held"_s, fx->clock.now().addSecs(30));
        fx->server.setDefaultReply(CannedReply::json(401, QJsonObject{}));
        auto out = runTask(api.send(ApiRequest::post(u"/auth/refresh"_s)), fx->clock);
        QVERIFY(out.errorAs<TransportFailure>());
        QCOMPARE(refreshes, 0); // neither ahead of time nor after the refusal
        QCOMPARE(failures, 1);
        QCOMPARE(fx->server.count(), 1);
        // The exemption concerns the hook alone: the request still carries the token the client
        // holds.
        QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer held"));
    }

    void proactiveRefreshOnlyWithANearExpiry()
    {
        ApiCore api;
        int refreshes = 0;
        api.onTokenRefresh = [&]() -> QCoro::Task<std::optional<QString>> {
            ++refreshes;
            co_await QCoro::sleepFor(50ms);
            co_return u"renewed"_s;
        };

        // Without an expiry: never ahead of time.
        api.setAuthToken(u"old"_s);
        // A whole day passes on the fake clock. A token set without an expiry isn't judged by its
        // age, so it is sent as it is and is replaced only after a refusal.
        fx->clock.advance(24 * 3600 * 1000);
        QVERIFY(runTask(api.send(ApiRequest::get(u"/x"_s)), fx->clock).ok());
        QCOMPARE(refreshes, 0);
        QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer old"));

        // With an expiry 60 s ahead: three requests wait for one refresh, and
        // every one of them gets the new token.
        const QDateTime expiry = fx->clock.now().addSecs(60);
        // 60 s ahead counts as near, while 120 s further below does not, so the margin lies
        // between the two. Moving it outside that range breaks one of these checks.
        api.setAuthToken(u"old"_s, expiry);
        QVERIFY(api.tokenNeedsProactiveRefresh());
        const auto outs = sendConcurrently(api, 3, u"/x"_s, fx->clock);
        QCOMPARE(refreshes, 1);
        for (const auto &out : outs)
            QVERIFY(out.ok());
        // Index 0 is the earlier request sent with "old"; 1 to 3 are the three that waited. None
        // of them went out with the old token first, or the indexes would not match.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(fx->server.at(i).header("Authorization"), QByteArray("Bearer renewed"));
        // The expiry held when the refresh ended stays.
        QVERIFY(api.tokenNeedsProactiveRefresh());

        // Two minutes ahead: no refresh.
        api.setAuthToken(u"later"_s, fx->clock.now().addSecs(120));
        QVERIFY(!api.tokenNeedsProactiveRefresh());
        api.clearAuthToken();
        QVERIFY(runTask(api.send(ApiRequest::get(u"/x"_s)), fx->clock).ok());
        // With the token cleared the header is missing altogether, not sent with an empty value.
        QVERIFY(!fx->server.last().hasHeader("Authorization"));
    }

    void breadcrumbsRecordAndRedact()
    {
        ApiCore api;
        fx->server.enqueue(
            CannedReply::json(500, json({{u"message"_s, u"oops"_s}, {u"access_token"_s, u"leaked-secret"_s}})));
        // The keys probe how names are matched. Case doesn't matter, as Personal_ID and userPin
        // show, and part of a name is enough: "opinion" holds the letters "pin" and is hidden too,
        // though its value is harmless. "phone" stays readable, and the password sits one level
        // down to show that nested objects are covered.
        const QJsonObject body = json({{u"phone"_s, u"0501234567"_s},
                                       {u"opinion"_s, u"fine"_s},
                                       {u"refresh_token"_s, u"r-123"_s},
                                       {u"device_key"_s, u"DK1"_s},
                                       {u"id_number"_s, u"123456789"_s},
                                       {u"Personal_ID"_s, u"987"_s},
                                       {u"userPin"_s, u"1234"_s},
                                       {u"profile"_s, json({{u"password"_s, u"hunter2"_s}})}});
        auto out = runTask(api.send(ApiRequest::post(u"/x"_s).withQuery(u"q"_s, u"1"_s).withBody(body)), fx->clock);
        QVERIFY(out.errorAs<TransportFailure>());

        const auto crumbs = ApiTestFixture::apiBreadcrumbs();
        QCOMPARE(crumbs.size(), 2);
        QCOMPARE(crumbs.at(0).value(u"phase"_s).toString(), u"request"_s);
        QCOMPARE(crumbs.at(0).value(u"method"_s).toString(), u"POST"_s);
        // The request was sent with q=1, but the breadcrumb holds the path alone. Query values can
        // carry private data, so they are kept out of the log.
        QCOMPARE(crumbs.at(0).value(u"url"_s).toString(), u"/x"_s);
        QCOMPARE(crumbs.at(0).value(u"has_body"_s).toBool(), true);

        const QVariantMap error = crumbs.at(1);
        QCOMPARE(error.value(u"phase"_s).toString(), u"error"_s);
        QCOMPARE(error.value(u"status"_s).toInt(), 500);
        QCOMPARE(error.value(u"type"_s).toString(), u"TransportFailureKind.badResponse"_s);
        QVERIFY(error.contains(u"duration_ms"_s));
        const QString sent = error.value(u"request_body"_s).toString();
        QVERIFY2(sent.contains(u"phone: 0501234567"_s), qPrintable(sent));
        QVERIFY2(sent.contains(u"opinion: [REDACTED]"_s), qPrintable(sent));
        QVERIFY(sent.contains(u"refresh_token: [REDACTED]"_s));
        QVERIFY(sent.contains(u"device_key: [REDACTED]"_s));
        QVERIFY(sent.contains(u"id_number: [REDACTED]"_s));
        QVERIFY(sent.contains(u"Personal_ID: [REDACTED]"_s));
        QVERIFY(sent.contains(u"userPin: [REDACTED]"_s));
        QVERIFY(!sent.contains(u"hunter2"_s));
        // Leaves room for 300 characters and one cut mark.
        QVERIFY(sent.size() <= 301);
        const QString received = error.value(u"response_body"_s).toString();
        QVERIFY2(received.contains(u"message: oops"_s), qPrintable(received));
        QVERIFY(!received.contains(u"leaked-secret"_s));
    }

    void breadcrumbCutsLongValuesAndBodies()
    {
        ApiCore api;
        fx->server.setDefaultReply(CannedReply::json(400, QJsonObject{}));
        const QString note = QString(150, u'n');
        runTask(api.send(ApiRequest::post(u"/a"_s).withBody(json({{u"phone"_s, u"0501234567"_s}, {u"note"_s, note}}))),
                fx->clock);
        const QString sent = ApiTestFixture::apiBreadcrumbs(u"error"_s).at(0).value(u"request_body"_s).toString();
        // The value of 150 letters is cut to 100 and a cut mark, while the short one is kept
        // whole. "note" comes before "phone" although it was given second, because QJsonObject
        // sorts its keys. The whole text has 128 characters and so isn't cut again.
        QCOMPARE(sent, u"{note: "_s + QString(100, u'n') + u"…, phone: 0501234567}"_s);

        // The checks read the first error breadcrumb, so the log is emptied between the parts;
        // otherwise they would find the error of the part before.
        AppLogService::instance().resetForTesting();
        runTask(api.send(ApiRequest::post(u"/b"_s).withBody(QString(700, u't'))), fx->clock);
        const QString text = ApiTestFixture::apiBreadcrumbs(u"error"_s).at(0).value(u"request_body"_s).toString();
        // A body that is plain text has one limit for the whole, 200 characters and the mark,
        // instead of one for each value. The reply text below is cut in the same way, from 300 to
        // 200.
        QCOMPARE(text, QString(200, u't') + u'…');

        AppLogService::instance().resetForTesting();
        fx->server.setDefaultReply(CannedReply::text(400, QByteArray(300, 'e')));
        runTask(api.send(ApiRequest::get(u"/c"_s)), fx->clock);
        const QVariantMap error = ApiTestFixture::apiBreadcrumbs(u"error"_s).at(0);
        QCOMPARE(error.value(u"response_body"_s).toString(), QString(200, u'e') + u'…');
        QVERIFY(!error.contains(u"request_body"_s));

        // A text reply that names a token is kept out.
        AppLogService::instance().resetForTesting();
        // Free text has no keys by which a single value could be picked out, so the whole reply
        // text is replaced once it mentions a token.
        fx->server.setDefaultReply(CannedReply::text(400, "bad token abc.def.ghi"));
        runTask(api.send(ApiRequest::get(u"/d"_s)), fx->clock);
        QCOMPARE(ApiTestFixture::apiBreadcrumbs(u"error"_s).at(0).value(u"response_body"_s).toString(),
                 u"[REDACTED]"_s);
    }

    void successBreadcrumbHasStatusAndDuration()
    {
        ApiCore api;
        fx->server.enqueue(CannedReply::json(201, QJsonObject{}));
        // No clock is passed here, so nothing moves it while the request runs and the duration
        // must be exactly 0. If the duration were worked out when the breadcrumb is read, the 5000
        // added next would show up in it.
        QVERIFY(runTask(api.send(ApiRequest::get(u"/x"_s))).ok());
        fx->clock.advance(5000); // read later: the duration is the request's own
        const auto responses = ApiTestFixture::apiBreadcrumbs(u"response"_s);
        QCOMPARE(responses.size(), 1);
        QCOMPARE(responses.at(0).value(u"status"_s).toInt(), 201);
        QCOMPARE(responses.at(0).value(u"duration_ms"_s).toLongLong(), 0); // the fake clock stood still
        QCOMPARE(ApiTestFixture::apiBreadcrumbs(u"request"_s).at(0).value(u"has_body"_s).toBool(), false);
    }

    void defaultHeadersAndMultipart()
    {
        ApiCore api;
        api.setAuthToken(u"tok"_s);
        QVERIFY(runTask(api.send(ApiRequest::post(u"/json"_s).withBody(json({{u"a"_s, 1}})))).ok());
        QCOMPARE(fx->server.last().header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(fx->server.last().header("Accept"), QByteArray("application/json"));
        QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer tok"));

        const QString path = fx->writeFile(u"תמונה.jpg"_s, "JPEGDATA");
        MultipartForm form;
        form.addText(u"title"_s, u"שלום"_s);
        // A flag that is set is sent as the text "1", and one that isn't set is left out of the
        // form. Four additions therefore give three parts, and the breadcrumb counts two fields
        // and one file.
        form.addFlag(u"urgent"_s, true);
        form.addFlag(u"silent"_s, false);
        // The name sent is the last part of the path, so the folder stays on this machine. It is
        // in Hebrew to show that letters outside ASCII reach the server unchanged.
        form.addFile(u"photo"_s, path, MultipartForm::lastSegmentName(path));
        fx->server.enqueue(CannedReply::json(503, QJsonObject{}));
        QVERIFY(runTask(api.send(ApiRequest::post(u"/upload"_s).withForm(form)), fx->clock).ok());
        QCOMPARE(fx->server.count(), 3); // the form is sent again on a retry
        // Request 0 was the JSON one; 1 is the upload answered with 503 and 2 its retry. Both are
        // checked in full, because a form whose file had been read to its end by the first attempt
        // would arrive empty in the second.
        for (int i = 1; i < 3; ++i) {
            const RecordedRequest &r = fx->server.at(i);
            QVERIFY2(r.header("Content-Type").startsWith("multipart/form-data; boundary="),
                     r.header("Content-Type").constData());
            QCOMPARE(r.parts.size(), 3);
            QCOMPARE(r.part(u"title"_s)->text(), u"שלום"_s);
            QCOMPARE(r.part(u"urgent"_s)->text(), u"1"_s);
            QVERIFY(!r.part(u"silent"_s));
            QCOMPARE(r.part(u"photo"_s)->fileName, std::optional<QString>(u"תמונה.jpg"_s));
            QCOMPARE(r.part(u"photo"_s)->data, QByteArray("JPEGDATA"));
        }
        const auto errors = ApiTestFixture::apiBreadcrumbs(u"error"_s);
        QCOMPARE(errors.at(0).value(u"request_body"_s).toString(), u"[FormData fields=2 files=1]"_s);
    }

    void missingFileFailsBeforeAnyRequest()
    {
        ApiCore api;
        MultipartForm form;
        form.addFile(u"file"_s, u"/nonexistent/dir/x.pdf"_s, u"x.pdf"_s);
        // The same failure is tried with both ways of handling errors. rethrow() lets the
        // FileReadError through with its path, while parse() turns it into the general parse
        // message.
        auto rethrown = runTask(api.call(u"t"_s, ApiRequest::post(u"/up"_s).withForm(form), shape::object, rethrow()));
        const auto *fileError = rethrown.errorAs<FileReadError>();
        QVERIFY(fileError);
        QCOMPARE(fileError->path, u"/nonexistent/dir/x.pdf"_s);
        auto parsed = runTask(api.call(u"t"_s, ApiRequest::post(u"/up"_s).withForm(form), shape::object, parse()));
        QCOMPARE(parsed.message(), kParseFailure);
        QCOMPARE(fx->server.count(), 0);
        // The file is opened before the request is announced, so the log holds not even a request
        // breadcrumb. Such a failure has to be found through the error itself.
        QVERIFY(ApiTestFixture::apiBreadcrumbs().isEmpty());
    }

    void queryAndPath()
    {
        ApiCore api;
        const std::optional<QString> absent;
        const std::optional<int> classId = 7;
        auto request = ApiRequest::get(ApiPath(u"/owner/employees") / 42 / u"a/b c?#%" / u"..")
                           .withQuery(u"month"_s, u"2026-12"_s)
                           .withOptionalQuery(u"status"_s, absent)
                           .withOptionalQuery(u"class_id"_s, classId)
                           .withQuery(u"q"_s, u"א&b=c+d"_s);
        QVERIFY(runTask(api.send(std::move(request))).ok());
        const RecordedRequest &r = fx->server.last();
        // Each segment is encoded by itself, so the slash, question mark and hash inside the third
        // one can't split the path or start a query. The two dots are encoded twice, to
        // %252E%252E: one decoding gives %2E%2E rather than a step up to the parent folder.
        QCOMPARE(r.rawPath, QByteArray("/wp-json/nuvela/v1/owner/employees/42/a%2Fb%20c%3F%23%25/%252E%252E"));
        // "status" has no value and its key is missing altogether, not sent empty. The other keys
        // keep the order in which they were added.
        QCOMPARE(r.queryKeys(), (QStringList{u"month"_s, u"class_id"_s, u"q"_s}));
        QCOMPARE(r.queryValue(u"class_id"_s), u"7"_s);
        QCOMPARE(r.queryValue(u"q"_s), u"א&b=c+d"_s);

        QVERIFY(runTask(api.send(ApiRequest::get(u"/plain"_s))).ok());
        QVERIFY(fx->server.last().rawQuery.isEmpty());
        QCOMPARE(fx->server.last().apiPath(), u"/plain"_s);
    }

    void addressesOtherThanHttpsAreRefused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << u"https://app.example/wp-json"_s << true;
        QTest::newRow("loopback v4") << u"http://127.0.0.1:8080/x"_s << true;
        // The rows fix the edges of the rule for plain http. The whole 127.x.x.x range passes and
        // the host's case is ignored, but the host must match as a whole, so localhost.example
        // fails. An address in a private network isn't this machine, and a loopback host doesn't
        // excuse a scheme other than http or https.
        QTest::newRow("loopback range") << u"http://127.3.4.5/x"_s << true;
        QTest::newRow("loopback v6") << u"http://[::1]:9/x"_s << true;
        QTest::newRow("localhost") << u"http://LocalHost:9/x"_s << true;
        QTest::newRow("plain http") << u"http://app.example/x"_s << false;
        QTest::newRow("private range") << u"http://10.0.0.1/x"_s << false;
        QTest::newRow("look-alike") << u"http://localhost.example/x"_s << false;
        QTest::newRow("other scheme") << u"ftp://127.0.0.1/x"_s << false;
    }
    void addressesOtherThanHttpsAreRefused()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(ApiCore::isAllowedAddress(QUrl(url)), allowed);
    }

    // Addresses a reply hands over to be opened: https only, except that a
    // backend on this machine may hand over addresses on this machine.
    void replyAddresses_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        const QString local = u"http://127.0.0.1:8787"_s;
        const QString remote = u"https://app.example"_s;
        QTest::newRow("https from a remote backend") << remote << u"https://pay.example/p/1"_s << true;
        QTest::newRow("https from a local backend") << local << u"https://pay.example/p/1"_s << true;
        QTest::newRow("loopback from a local backend") << local << u"http://127.0.0.1:8787/pay/1"_s << true;
        // The port and the spelling of the host may differ between site and address; it is enough
        // that both are on this machine.
        QTest::newRow("other port, localhost backend") << u"http://localhost:9"_s << u"http://127.0.0.1:5/p"_s << true;
        QTest::newRow("loopback from a remote backend") << remote << u"http://127.0.0.1:8787/pay/1"_s << false;
        QTest::newRow("remote http from a local backend") << local << u"http://pay.example/p/1"_s << false;
        QTest::newRow("no host") << local << u"http:///pay"_s << false;
        QTest::newRow("other scheme") << local << u"ftp://127.0.0.1/pay"_s << false;
    }
    void replyAddresses()
    {
        QFETCH(QString, site);
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        // The site is set on the class, not on a client, and the checks below read it from there.
        // It has to be set before them, since the same loopback address is accepted or refused
        // depending on it.
        ApiCore::setSiteUrl(site);
        const QJsonObject reply{{u"payment_page_url"_s, address}};
        QCOMPARE(isSecureReplyAddress(address), accepted);
        // The three helpers must agree on every row: one answers yes or no, one drops the member
        // from the reply, and one hands the reply back unchanged or throws. If they drifted apart,
        // one caller could open an address that another refuses.
        QCOMPARE(withoutInsecureAddress(reply, u"payment_page_url"_s).contains(u"payment_page_url"_s), accepted);
        if (accepted) {
            QCOMPARE(requireSecureAddress(reply, u"payment_page_url"_s), reply);
        } else {
            try {
                requireSecureAddress(reply, u"payment_page_url"_s);
                QFAIL("an address that is not https was taken");
            } catch (const AppException &e) {
                QCOMPARE(e.message(), insecureReplyAddressText());
            }
        }
    }

    void plainHttpSiteNeverSends()
    {
        ApiCore::setSiteUrl(u"http://app.example"_s);
        ApiCore api;
        api.setAuthToken(u"secret-token"_s);
        auto out = runTask(api.call(noToken(), ApiRequest::get(u"/x"_s), shape::object, parse()), fx->clock);
        QCOMPARE(out.message(), kCommunicationFailure);
        // The address is refused before sending, and as trying again can't change it, there is no
        // retry wait. The failure is logged with the kind "unknown" and reaches the caller as the
        // general communication message.
        QVERIFY(fx->clock.sleeps().isEmpty());
        QCOMPARE(ApiTestFixture::apiBreadcrumbs(u"error"_s).at(0).value(u"type"_s).toString(),
                 u"TransportFailureKind.unknown"_s);
        // A full address given by the caller is held to the same rule.
        ApiCore::setSiteUrl(fx->server.siteUrl());
        auto pdf = runTask(api.downloadPdfBytes(u"t"_s, u"http://files.example/report.pdf"_s), fx->clock);
        QCOMPARE(pdf.message(), u"שגיאה בהורדת הדוח"_s);
        QCOMPARE(fx->server.count(), 0);
    }

    // The token goes to the backend's own origin only: not to a report
    // address on another host, and not past a redirect to one; a redirect
    // to an address that is not allowed fails as a download error.
    void downloadPdfKeepsTheTokenAtHome()
    {
        // A second server gives the test a different origin that it can inspect, so it sees
        // exactly which headers arrive there.
        RecordingServer other;
        ApiCore api;
        other.enqueue(CannedReply::text(200, "%PDF-elsewhere", "application/pdf"));
        auto direct = runTask(api.downloadPdfBytes(u"tok"_s, other.siteUrl() + u"/r.pdf"_s), fx->clock);
        QVERIFY(direct.ok());
        QCOMPARE(*direct.value, QByteArray("%PDF-elsewhere"));
        QVERIFY(!other.last().hasHeader("Authorization"));
        QCOMPARE(other.last().header("Accept"), QByteArray("application/pdf"));

        fx->server.enqueue(
            CannedReply::empty(302).withHeader("Location", (other.siteUrl() + u"/moved.pdf"_s).toUtf8()));
        other.enqueue(CannedReply::text(200, "%PDF-moved", "application/pdf"));
        auto moved = runTask(api.downloadPdfBytes(u"tok"_s, u"/reports/1/pdf"_s), fx->clock);
        QVERIFY(moved.ok());
        QCOMPARE(*moved.value, QByteArray("%PDF-moved"));
        QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(other.last().path, u"/moved.pdf"_s);
        QVERIFY(!other.last().hasHeader("Authorization"));

        // Back home after a hop elsewhere, the token is sent again.
        other.enqueue(CannedReply::empty(307).withHeader(
            "Location", (fx->server.siteUrl() + u"/wp-json/nuvela/v1/home.pdf"_s).toUtf8()));
        // Whether to send the token is decided anew for each address in the chain. Dropping it for
        // good after the first foreign hop would fail here, and so would carrying it along without
        // looking.
        fx->server.enqueue(CannedReply::text(200, "%PDF-home", "application/pdf"));
        auto home = runTask(api.downloadPdfBytes(u"tok"_s, other.siteUrl() + u"/away.pdf"_s), fx->clock);
        QVERIFY(home.ok());
        QVERIFY(!other.last().hasHeader("Authorization"));
        QCOMPARE(fx->server.last().apiPath(), u"/home.pdf"_s);
        QCOMPARE(fx->server.last().header("Authorization"), QByteArray("Bearer tok"));

        fx->server.enqueue(CannedReply::empty(302).withHeader("Location", "http://files.example/x.pdf"));
        const int before = fx->server.count();
        auto refused = runTask(api.downloadPdfBytes(u"tok"_s, u"/reports/2/pdf"_s), fx->clock);
        QCOMPARE(refused.message(), u"שגיאה בהורדת הדוח"_s);
        // Only the first request is added to the count. The refused target isn't tried and the
        // download isn't sent again.
        QCOMPARE(fx->server.count(), before + 1);
    }

    void downloadPdfFollowsRedirectsAndReadsBytes()
    {
        ApiCore api;
        // The address in this header is relative and is resolved against the backend's own, so the
        // second request stays on the same server.
        fx->server.enqueue(CannedReply::empty(302).withHeader("Location", "/wp-json/nuvela/v1/files/real.pdf"));
        fx->server.enqueue(CannedReply::text(200, "%PDF-1.4 bytes", "application/pdf"));
        auto out = runTask(api.downloadPdfBytes(u"tok"_s, u"/reports/1/pdf"_s), fx->clock);
        QVERIFY(out.ok());
        QCOMPARE(*out.value, QByteArray("%PDF-1.4 bytes"));
        QCOMPARE(fx->server.count(), 2);
        QCOMPARE(fx->server.at(0).header("Accept"), QByteArray("application/pdf"));
        QCOMPARE(fx->server.at(1).apiPath(), u"/files/real.pdf"_s);

        // A 200 without a body is a success with no bytes, not an error, so a caller that needs a
        // real document must check the length itself.
        fx->server.enqueue(CannedReply::empty(200));
        auto empty =
            runTask(api.downloadPdfBytes(u"tok"_s, fx->server.siteUrl() + u"/direct.pdf?sig=s3cr3t"_s), fx->clock);
        QVERIFY(empty.ok());
        QVERIFY(empty.value->isEmpty());
        // A full address is used as given, without the API prefix that a path like
        // "/reports/1/pdf" gets, and its query reaches the server whole.
        QCOMPARE(fx->server.last().path, u"/direct.pdf"_s);
        QCOMPARE(fx->server.last().queryValue(u"sig"_s), u"s3cr3t"_s);
        // The query stays out of breadcrumbs.
        QCOMPARE(ApiTestFixture::apiBreadcrumbs(u"request"_s).constLast().value(u"url"_s).toString(),
                 fx->server.siteUrl() + u"/direct.pdf"_s);
    }

    void destroyedWhileInFlightEndsWithCancel()
    {
        auto api = std::make_unique<ApiCore>();
        fx->server.enqueue(CannedReply::neverAnswer());
        auto out = startTask(api->call(u"t"_s, ApiRequest::get(u"/slow"_s), shape::object, parse()));
        QTRY_COMPARE(fx->server.count(), 1);
        api.reset();
        QVERIFY(!out->finished); // nothing runs inside the destructor
        QTRY_VERIFY(out->finished);
        QCOMPARE(out->message(), kCommunicationFailure);
        // A cancelled request isn't retried, and it leaves the fixture's local log empty: closing
        // a screen in the middle of a load is not treated as a fault worth keeping.
        QVERIFY(fx->clock.sleeps().isEmpty());
        QVERIFY(fx->localLog().isEmpty());
        QCOMPARE(fx->server.count(), 1);
    }

    void destroyedDuringARetryWaitStops()
    {
        auto api = std::make_unique<ApiCore>();
        fx->server.setDefaultReply(CannedReply::json(503, QJsonObject{}));
        auto out = startTask(api->send(ApiRequest::get(u"/x"_s)));
        QTRY_COMPARE(fx->clock.pendingSleeps(), 1);
        api.reset();
        // The client is already gone when the wait ends. The task then finishes with the kind
        // "cancel", not with the 503 it had received, and the server's count stays at 1.
        fx->clock.advance(600);
        QTRY_VERIFY(out->finished);
        const auto *failure = out->errorAs<TransportFailure>();
        QVERIFY(failure);
        QCOMPARE(failure->kind, TransportFailureKind::cancel);
        QVERIFY(failure->abandoned);
        QCOMPARE(fx->server.count(), 1);
    }

    // Clients made one after another, as screens make one for a call, reuse
    // one connection; a client destroyed mid-request takes nothing of the
    // others with it, and each request carries its own client's token.
    void clientsShareTheConnectionNotTheirTokens()
    {
        for (const QString &token : {u"first"_s, u"second"_s}) {
            ApiCore api;
            QVERIFY(runTask(api.call(token, ApiRequest::get(u"/x"_s), shape::objectOrEmpty, rethrow())).ok());
        }
        // Each client of the loop is destroyed before the next is made, so the connection must
        // belong to something that outlives them. If it went with its client, there would be two
        // here.
        QCOMPARE(fx->server.connectionCount(), 1);

        auto leaving = std::make_unique<ApiCore>();
        ApiCore staying;
        fx->server.enqueue(CannedReply::neverAnswer());
        auto slow = startTask(leaving->call(u"leaving"_s, ApiRequest::get(u"/slow"_s), shape::object, parse()));
        QTRY_COMPARE(fx->server.count(), 3);
        // The delay keeps this reply on its way while the other client is destroyed. Without it
        // the request could be over before then, and the test would not show that a neighbour's
        // end leaves it alone.
        fx->server.enqueue(CannedReply::json(200, json({{u"ok"_s, true}})).delayed(50));
        auto fast = startTask(staying.call(u"staying"_s, ApiRequest::get(u"/fast"_s), shape::object, parse()));
        QTRY_COMPARE(fx->server.count(), 4);
        leaving.reset();
        QTRY_VERIFY(slow->finished && fast->finished);
        QCOMPARE(slow->message(), kCommunicationFailure);
        QVERIFY(fast->ok());
        QCOMPARE(fast->value->value(u"ok"_s), QJsonValue(true));
        ApiCore later;
        QVERIFY(runTask(later.call(u"later"_s, ApiRequest::get(u"/y"_s), shape::objectOrEmpty, rethrow())).ok());

        QStringList sent;
        for (const RecordedRequest &request : fx->server.requests())
            sent.append(request.apiPath() + u' ' + QString::fromLatin1(request.header("authorization")));
        // The list fixes both the order and the pairing. Since the clients share a connection, a
        // token kept beside the connection instead of in the client would show up here on the
        // wrong request.
        QCOMPARE(sent,
                 QStringList({u"/x Bearer first"_s, u"/x Bearer second"_s, u"/slow Bearer leaving"_s,
                              u"/fast Bearer staying"_s, u"/y Bearer later"_s}));
    }

    // A request sent from another's continuation, by a client made for it
    // and destroyed as the call returns (a screen's chain of loads), goes on
    // the same connection, and each call gives its own reply.
    void requestsChainedFromContinuations()
    {
        // The replies are numbered so that a mix-up between calls shows: the chain has to collect
        // 1, 2, 3 in that order.
        for (const int n : {1, 2, 3})
            fx->server.enqueue(CannedReply::json(200, json({{u"n"_s, n}})));
        auto chain = []() -> QCoro::Task<QList<int>> {
            QList<int> seen;
            for (int i = 0; i < 3; ++i) {
                auto api = std::make_unique<ApiCore>();
                const QJsonObject reply = co_await api->call(u"t"_s, ApiRequest::get(u"/n"_s), shape::object, parse());
                // The client is destroyed inside the continuation of its own call, while the code
                // that delivered the reply may still be on the stack. That code must not touch the
                // client once it has resumed the waiting coroutine.
                api.reset();
                seen.append(reply.value(u"n"_s).toInt());
            }
            co_return seen;
        };
        auto out = runTask(chain());
        QVERIFY(out.ok());
        QCOMPARE(*out.value, QList<int>({1, 2, 3}));
        QCOMPARE(fx->server.count(), 3);
        QCOMPARE(fx->server.connectionCount(), 1);
        QCOMPARE(ApiTestFixture::apiBreadcrumbs(u"response"_s).size(), 3);
    }

    // A cookie the backend sets goes back with its own client's requests,
    // never with another client's.
    void cookiesStayWithTheirClient()
    {
        ApiCore given;
        // Both clients exist before the cookie is set, so the second has had every chance to pick
        // it up if the clients shared one store.
        ApiCore other;
        fx->server.enqueue(CannedReply::json(200, QJsonObject{}).withHeader("Set-Cookie", "visit=abc; Path=/"));
        QVERIFY(runTask(given.send(ApiRequest::get(u"/a"_s))).ok());
        QVERIFY(!fx->server.last().hasHeader("cookie"));
        QVERIFY(runTask(other.send(ApiRequest::get(u"/b"_s))).ok());
        QVERIFY(!fx->server.last().hasHeader("cookie"));
        QVERIFY(runTask(given.send(ApiRequest::get(u"/c"_s))).ok());
        // Only the name and value go back to the server; the Path attribute stays with the client,
        // where it decides which requests get the cookie.
        QCOMPARE(fx->server.last().header("cookie"), QByteArray("visit=abc"));
    }

    void replyBodiesDecode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonValue>("decoded");
        QTest::newRow("object") << QByteArray("{\"a\":1}") << QJsonValue(QJsonObject{{u"a"_s, 1}});
        QTest::newRow("object after blanks")
            << QByteArray(" \r\n{\"a\":[true]}\n") << QJsonValue(QJsonObject{{u"a"_s, QJsonArray{true}}});
        QTest::newRow("array") << QByteArray("[1,\"x\"]") << QJsonValue(QJsonArray{1, u"x"_s});
        QTest::newRow("number") << QByteArray("5") << QJsonValue(5);
        QTest::newRow("text") << QByteArray("\"שלום\"") << QJsonValue(u"שלום"_s);
        QTest::newRow("false") << QByteArray("false") << QJsonValue(false);
        QTest::newRow("null") << QByteArray("null") << QJsonValue(QJsonValue::Null);
        // A body that isn't exactly one JSON value is handed on as text, even though its content
        // type says JSON, and sending still succeeds. The two rows after this one show that a
        // valid start isn't enough when something follows it.
        QTest::newRow("broken object") << QByteArray("{\"a\":") << QJsonValue(u"{\"a\":"_s);
        QTest::newRow("two objects") << QByteArray("{} {}") << QJsonValue(u"{} {}"_s);
        QTest::newRow("object and more") << QByteArray("{},5") << QJsonValue(u"{},5"_s);
        QTest::newRow("html") << QByteArray("<html>שגיאה</html>") << QJsonValue(u"<html>שגיאה</html>"_s);
        // An empty body decodes to Undefined while the text "null" decodes to Null, so later steps
        // can tell the two apart.
        QTest::newRow("empty") << QByteArray() << QJsonValue(QJsonValue::Undefined);
    }
    void replyBodiesDecode()
    {
        QFETCH(QByteArray, body);
        QFETCH(QJsonValue, decoded);
        ApiCore api;
        fx->server.setDefaultReply(CannedReply::text(200, body, "application/json"));
        auto out = runTask(api.send(ApiRequest::get(u"/x"_s)));
        QVERIFY(out.ok());
        QCOMPARE(out.value->raw, body);
        QCOMPARE(out.value->body, decoded);
    }

    void typedRequestsCheckTheReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("array") << QByteArray("[1,2]") << false;
        QTest::newRow("text") << QByteArray("\"hi\"") << false;
        QTest::newRow("number") << QByteArray("5") << false;
        QTest::newRow("object") << QByteArray("{\"a\":1}") << true;
        // "null" and an empty body count as no object, and objectOrEmpty accepts that. The array,
        // text and number above are bodies of the wrong kind and are refused.
        QTest::newRow("null") << QByteArray("null") << true;
        QTest::newRow("empty") << QByteArray() << true;
    }
    void typedRequestsCheckTheReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        ApiCore api;
        // Two calls follow, so the body is set as the default reply; a single queued one would be
        // used up by the first.
        fx->server.setDefaultReply(CannedReply::text(200, body, "application/json"));
        auto parsed = runTask(api.call(u"t"_s, ApiRequest::get(u"/x"_s).typed(), shape::objectOrEmpty, parse()));
        auto rethrown = runTask(api.call(u"t"_s, ApiRequest::get(u"/x"_s).typed(), shape::objectOrEmpty, rethrow()));
        QCOMPARE(parsed.ok(), ok);
        QCOMPARE(rethrown.ok(), ok);
        if (!ok) {
            QCOMPARE(parsed.message(), kCommunicationFailure);
            // For a typed request the wrong kind of body gives the communication message even
            // under rethrow(), so both ways of handling errors end the same here.
            QCOMPARE(rethrown.message(), kCommunicationFailure);
        }
    }
};

// The test class is declared in this source file, so its moc output has to be included after it.
// Without that include the class would lack the meta-object through which Qt Test finds the slots,
// and the program would not link.
NUVELA_TEST_GUILESS_MAIN(TestApiCore)
#include "tst_api_core.moc"
