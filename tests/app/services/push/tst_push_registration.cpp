// The push channel's registration over the host channel, the live
// activities' token reports and the desktop answers of the cloud-push front.

#include "services/api/api_core.h"
#include "services/shell/push_services.h"

#include "support/fake_host_services.h"
#include "support/recorded_requests.h"
#include "support/recording_server.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QtTest>

// Drives the push channel's registration from the host's answer to the request the backend
// receives, using a fake host and a recording server in the test process. A test puts the host's
// "subscribe" answer in place, hands over a session token, then reads the host calls, the recorded
// requests and the registered flag. The services are singletons that outlive a test, while the
// fakes are built anew for each one, so state has to be cleared around them. The metatype
// declaration lets a host answer travel inside a QVariant test column.
Q_DECLARE_METATYPE(nuvela::host::MethodResponse)

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

const QString kRegister = u"/push/register-wns"_s;

host::MethodResponse channel(const QString &uri, const QVariant &expires)
{
    // An invalid QVariant leaves "expires_unix" out of the answer, but a plain 0 is a valid
    // QVariant, so channel(uri, 0) still carries the key with the value 0.
    QVariantMap value{{u"channel_uri"_s, uri}};
    if (expires.isValid())
        value.insert(u"expires_unix"_s, expires);
    return host::MethodResponse::success(value);
}

} // namespace

class TstPushRegistration : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordingServer> server;
    std::unique_ptr<FakeHostServices> host;
    // Bound once for the whole run, so a registration made in one test would still stand in the
    // next. That is why init() and cleanup() both call shutdown().
    WnsSubscriberService &wns = WnsSubscriberService::instance();

    // Runs the registration to its end and checks only that the task did not fail. That is also
    // the outcome when nothing was sent, so callers must look at the server or at isRegistered()
    // to learn what happened.
    void registerWith(const QString &token)
    {
        auto out = runTask(wns.registerAfterLogin(token));
        QVERIFY(out.ok());
    }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<RecordingServer>();
        host = std::make_unique<FakeHostServices>();
        // The server has to exist first, since the address comes from it and is new for each test.
        ApiCore::setSiteUrl(server->siteUrl());
        wns.shutdown();
    }
    void cleanup()
    {
        // Shut down while the fakes still exist, and only then drop them.
        wns.shutdown();
        host.reset();
        server.reset();
    }

    void bodyKeysInOrder_data()
    {
        QTest::addColumn<qint64>("expires");
        QTest::addColumn<QByteArray>("body");
        // The expiry goes in as Unix seconds and comes out as UTC text with milliseconds:
        // 1700000000 becomes 2023-11-14T22:13:20.000Z.
        QTest::newRow("expiry") << qint64(1700000000)
                                << QByteArray("{\"channel_uri\":\"https://wns.example/ch?a=1\",\"expires_at\":"
                                              "\"2023-11-14T22:13:20.000Z\",\"device_type\":\"windows\"}");
        // An expiry of 0 means none: the key is left out rather than sent as 0 or null.
        QTest::newRow("none") << qint64(
            0) << QByteArray("{\"channel_uri\":\"https://wns.example/ch?a=1\",\"device_type\":\"windows\"}");
    }
    void bodyKeysInOrder()
    {
        QFETCH(qint64, expires);
        QFETCH(QByteArray, body);
        // Compared as raw bytes, because the key order is part of the check. QJsonObject sorts its
        // keys and would put "device_type" before "expires_at", so a body built through it would
        // fail the first row.
        QCOMPARE(WnsSubscriberService::registrationBody(u"https://wns.example/ch?a=1"_s, expires), body);
    }

    // Registered once per sign-in: a second call does not ask the host,
    // after shutdown it does; the request carries the token and the body.
    void registersOnceUntilShutdown()
    {
        host->answers[u"subscribe"_s] = channel(u"https://wns.example/ch"_s, qint64(1700000000));
        registerWith(u"t1"_s);
        // The whole call list is compared, so an extra host call would fail here as well as a
        // wrong channel or method name.
        QCOMPARE(host->calls, (QList<QPair<QString, QString>>{{u"nuvela/wns_channel"_s, u"subscribe"_s}}));
        QCOMPARE(requestsTo(*server, "POST", kRegister).size(), 1);
        const RecordedRequest *sent = lastTo(*server, kRegister);
        QCOMPARE(sent->header("Authorization"), QByteArray("Bearer t1"));
        QCOMPARE(sent->json.toObject().value(u"expires_at"_s).toString(), u"2023-11-14T22:13:20.000Z"_s);
        QVERIFY(wns.isRegistered());
        QCOMPARE(wns.channelUri(), std::optional<QString>(u"https://wns.example/ch"_s));

        // A different token does not count as a new sign-in while the registration stands; only
        // shutdown() opens the way for t2.
        registerWith(u"t2"_s);
        QCOMPARE(host->calls.size(), 1);
        wns.shutdown();
        QVERIFY(!wns.isRegistered());
        registerWith(u"t2"_s);
        QCOMPARE(host->calls.size(), 2);
        // Three hand-overs, two requests: the first t1 and the t2 after shutdown. The t2 in
        // between sent nothing.
        QCOMPARE(requestsTo(*server, "POST", kRegister).size(), 2);
    }

    void nothingIsSent_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QVariant>("answer"); // a MethodResponse
        // Tells apart a refusal before the host is asked (0) from one made after reading its
        // answer (1).
        QTest::addColumn<int>("hostCalls");
        QTest::newRow("empty address") << u"t"_s << QVariant::fromValue(channel(QString(), qint64(1700000000))) << 1;
        QTest::newRow("native error") << u"t"_s
                                      << QVariant::fromValue(
                                             host::MethodResponse::error(u"WNS_NATIVE_ERROR"_s, u"unavailable"_s))
                                      << 1;
        QTest::newRow("no handler") << u"t"_s << QVariant::fromValue(host::MethodResponse::notImplemented()) << 1;
        QTest::newRow("not a map") << u"t"_s << QVariant::fromValue(host::MethodResponse::success(u"uri"_s)) << 1;
        // The address is good here, yet an expiry that is not a number spoils the whole answer; it
        // is not treated as a missing expiry.
        QTest::newRow("text expiry") << u"t"_s << QVariant::fromValue(channel(u"https://wns.example/c"_s, u"soon"_s))
                                     << 1;
        // The host has a usable answer ready, so the 0 calls show that the token is checked before
        // the host is asked.
        QTest::newRow("empty token") << QString() << QVariant::fromValue(channel(u"https://wns.example/c"_s, 0)) << 0;
    }
    void nothingIsSent()
    {
        QFETCH(QString, token);
        QFETCH(QVariant, answer);
        QFETCH(int, hostCalls);
        host->answers[u"subscribe"_s] = answer.value<host::MethodResponse>();
        // The helper also requires the task to succeed, so each of these rows must end quietly and
        // not as an error.
        registerWith(token);
        QCOMPARE(host->calls.size(), hostCalls);
        QCOMPARE(server->count(), 0);
        QVERIFY(!wns.isRegistered());
    }

    // Only 200 counts: a 201 leaves it unregistered, so the next hand-over
    // registers again.
    void onlyStatus200Registers()
    {
        host->answers[u"subscribe"_s] = channel(u"https://wns.example/ch"_s, 0);
        // The queued 201 serves the first request only; the second gets the server's default
        // reply, which registers.
        server->enqueue(CannedReply::json(201, QJsonObject{}));
        registerWith(u"t"_s);
        QVERIFY(!wns.isRegistered());
        registerWith(u"t"_s);
        QVERIFY(wns.isRegistered());
        // The channel is asked for again on the second try, not kept from the first.
        QCOMPARE(host->calls.size(), 2);
    }

    // A "token" call sends only with all three texts and a session token.
    void liveActivityTokens()
    {
        LiveActivityService &live = LiveActivityService::instance();
        const QVariantMap full{
            {u"activity_id"_s, u"a1"_s}, {u"event_type"_s, u"distress"_s}, {u"push_token"_s, u"p1"_s}};
        // The service is a singleton, so the test sets the missing session token itself instead of
        // relying on a fresh object.
        live.setSessionToken(QString());
        QVERIFY(runTask(live.onTokenEvent({u"token"_s, full})).ok());
        live.setSessionToken(u"t-live"_s);
        QVariantMap noPushToken = full;
        noPushToken.insert(u"push_token"_s, QString());
        QVERIFY(runTask(live.onTokenEvent({u"token"_s, noPushToken})).ok());
        QVERIFY(runTask(live.onTokenEvent({u"other"_s, full})).ok());
        // One count covers the three calls above: no session token, an empty push token, and a
        // method other than "token". Each ended without an error, so the count is what shows they
        // were dropped.
        QCOMPARE(server->count(), 0);
        QVERIFY(runTask(live.onTokenEvent({u"token"_s, full})).ok());
        QCOMPARE(server->count(), 1);
        QCOMPARE(server->last().apiPath(), u"/live-activity/register"_s);
        // The event has no such key; the service adds the kind itself.
        QCOMPARE(server->last().json.toObject().value(u"push_token_kind"_s).toString(), u"update"_s);
        QCOMPARE(server->last().header("Authorization"), QByteArray("Bearer t-live"));
        const auto started = runTask(live.start());
        // Starting succeeds as a call but answers false, so ok() alone does not mean that an
        // activity runs.
        QVERIFY(started.ok() && !*started.value);
        // cleanup() does not touch this service, so the token is taken back here.
        live.setSessionToken(QString());
    }

    void cloudPushFrontAnswersAtOnce()
    {
        NotificationService &front = NotificationService::instance();
        QCOMPARE(runTask(front.getPermissionStatus()).value, std::optional<QString>(u"unknown"_s));
        QCOMPARE(runTask(front.requestPermissionOrOpenSettings()).value, std::optional<bool>(false));
        const auto token = runTask(front.getFreshToken());
        // Two levels: the task did deliver a value, and that value is empty. Success without a
        // token is the expected answer, not a failure.
        QVERIFY(token.ok() && !*token.value);
        QVERIFY(runTask(front.subscribeToDaycare(12, u"owner"_s)).ok());
        QVERIFY(runTask(front.unsubscribeFromDaycare(12, u"owner"_s)).ok());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstPushRegistration)
#include "tst_push_registration.moc"
