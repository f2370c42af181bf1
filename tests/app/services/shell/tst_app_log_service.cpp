/*
 * Follows log entries from the call to the server. Each entry goes into a ring that is read newest
 * first and into a pending queue that is read oldest first; warnings and errors also take the
 * latest breadcrumbs with them and reach the local error log. Uploads take entries from the front
 * of the queue and need a token. The log is one shared instance, while each test gets a new
 * ApiTestFixture with its own clock, server and preferences. The test of initialize() has to stay
 * last, because its effects outlive it.
 */
#include "services/api/api_core.h"
#include "services/shell/app_log_service.h"
#include "services/shell/local_error_log.h"
#include "support/api_test_fixture.h"
#include "support/fake_device_info.h"
#include "support/test_main.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

class TestAppLogService : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;
    // Unlike fx, this lives as long as the test object. The last test compares its id with the one
    // the log reports.
    FakeDeviceInfo m_device;
    AppLogService &log = AppLogService::instance();

private Q_SLOTS:
    // cleanup() destroys the old fixture before the next init() builds one. Without it the new
    // fixture would be built while the old one was still alive.
    void init() { fx = std::make_unique<ApiTestFixture>(); }
    void cleanup() { fx.reset(); }

    void ringKeepsNewestFiveHundred()
    {
        // One entry more than the ring holds, so "entry 1" falls out and 501 down to 2 remain.
        for (int i = 1; i <= 501; ++i)
            log.info(u"test"_s, u"entry %1"_s.arg(i));
        const QList<QVariantMap> ring = log.snapshot();
        QCOMPARE(ring.size(), 500);
        QCOMPARE(ring.first().value(u"message"_s).toString(), u"entry 501"_s);
        QCOMPARE(ring.last().value(u"message"_s).toString(), u"entry 2"_s);
        QCOMPARE(ring.first().value(u"level"_s).toString(), u"info"_s);
        QCOMPARE(ring.first().value(u"source"_s).toString(), u"test"_s);
        // The fixture's clock stands at this moment until a test moves it. The text is local time
        // without a zone.
        QCOMPARE(ring.first().value(u"created_at"_s).toString(), u"2026-12-15T09:00:00.000"_s);
    }

    void timestampsInLocalIsoForm_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded fields") << QDateTime(QDate(2025, 3, 4), QTime(9, 5, 7, 81))
                                       << u"2025-03-04T09:05:07.081"_s;
        QTest::newRow("last moment of a year")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)) << u"2026-12-31T23:59:59.999"_s;
        // The expected text is worked out by the same conversion, so the row holds in whatever
        // time zone the tests run.
        QTest::newRow("a UTC clock reads as local time")
            << QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC)
            << QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC).toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    }
    void timestampsInLocalIsoForm()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        fx->clock.setNow(now);
        log.info(u"test"_s, u"entry"_s);
        log.addBreadcrumb(u"user_action"_s, {});
        QCOMPARE(log.snapshot().first().value(u"created_at"_s).toString(), text);
        // Breadcrumbs are listed oldest first, so the newest is the last one, while in the ring it
        // is the first.
        QCOMPARE(log.breadcrumbs().last().value(u"ts"_s).toString(), text);
        // A breadcrumb keeps the time it was made at, however late it is read
        // and whatever entry carries it.
        fx->clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        log.warn(u"test"_s, u"later"_s);
        QCOMPARE(log.breadcrumbs().last().value(u"ts"_s).toString(), text);
        const QVariantList carried =
            log.snapshot().first().value(u"context"_s).toMap().value(u"breadcrumbs"_s).toList();
        QCOMPARE(carried.last().toMap().value(u"ts"_s).toString(), text);
    }

    void breadcrumbsKeepNewestFifty()
    {
        log.setUserContext(u"OwnerHomeScreen"_s);
        // Of 55 breadcrumbs the newest 50 remain, so the first one left is number 6.
        for (int i = 1; i <= 55; ++i)
            log.addBreadcrumb(u"user_action"_s, {{u"n"_s, i}});
        const QList<QVariantMap> crumbs = log.breadcrumbs();
        QCOMPARE(crumbs.size(), 50);
        QCOMPARE(crumbs.first().value(u"data"_s).toMap().value(u"n"_s).toInt(), 6);
        QCOMPARE(crumbs.last().value(u"screen"_s).toString(), u"OwnerHomeScreen"_s);
        QCOMPARE(crumbs.last().value(u"type"_s).toString(), u"user_action"_s);
    }

    void seriousEntriesCarryLastThirtyBreadcrumbsAndReachLocalLog()
    {
        // With 45 breadcrumbs, the last thirty are numbers 16 to 45.
        for (int i = 1; i <= 45; ++i)
            log.addBreadcrumb(u"api"_s, {{u"n"_s, i}});
        log.warn(u"auth_wrapper"_s, u"refresh failed"_s);
        log.info(u"auth"_s, u"login_success"_s);

        // The info entry was logged after the warning, so the warning is at index 1.
        const QVariantMap warn = log.snapshot().at(1);
        const QVariantList crumbs = warn.value(u"context"_s).toMap().value(u"breadcrumbs"_s).toList();
        QCOMPARE(crumbs.size(), 30);
        QCOMPARE(crumbs.first().toMap().value(u"data"_s).toMap().value(u"n"_s).toInt(), 16);
        QCOMPARE(crumbs.last().toMap().value(u"data"_s).toMap().value(u"n"_s).toInt(), 45);
        const QVariantMap info = log.snapshot().at(0);
        QVERIFY(!info.value(u"context"_s).toMap().contains(u"breadcrumbs"_s));

        const QList<QVariantMap> local = fx->localLog();
        // Only the warning reaches the local log. There its source is stored as "context" and its
        // level as "code".
        QCOMPARE(local.size(), 1);
        QCOMPARE(local.first().value(u"context"_s).toString(), u"auth_wrapper"_s);
        QCOMPARE(local.first().value(u"code"_s).toString(), u"warn"_s);
        QCOMPARE(local.first().value(u"message"_s).toString(), u"refresh failed"_s);
    }

    void errorStackReachesLocalLogAfterLineBreak()
    {
        // The local record has no field for the stack, so it is appended to the message after a
        // line break.
        log.error(u"image_source_picker"_s, u"pickImage failed"_s, {{u"stack"_s, u"#0 main"_s}});
        const QList<QVariantMap> local = fx->localLog();
        QCOMPARE(local.size(), 1);
        QCOMPARE(local.first().value(u"message"_s).toString(), u"pickImage failed\n#0 main"_s);
        QCOMPARE(local.first().value(u"code"_s).toString(), u"error"_s);
    }

    void unknownLevelIsKeptButTreatedAsInfo()
    {
        // A breadcrumb is made first, so its absence from the entry comes from the level and not
        // from an empty list.
        log.addBreadcrumb(u"nav"_s, {});
        // "warning" is not the known level "warn". The name is kept as given, but the entry gets
        // no breadcrumbs and skips the local log; it still waits for upload.
        log.log(u"warning"_s, u"push_register"_s, u"fcm_token_null"_s, {{u"attempt"_s, 1}});
        const QVariantMap entry = log.snapshot().first();
        QCOMPARE(entry.value(u"level"_s).toString(), u"warning"_s);
        QVERIFY(!entry.value(u"context"_s).toMap().contains(u"breadcrumbs"_s));
        QCOMPARE(fx->localLog().size(), 0);
        QCOMPARE(log.pending().size(), 1);
    }

    void currentScreenOverridesCallersScreen()
    {
        log.info(u"x"_s, u"before"_s, {{u"screen"_s, u"Mine"_s}});
        log.setUserContext(u"ParentHomeScreen"_s);
        log.info(u"x"_s, u"after"_s, {{u"screen"_s, u"Mine"_s}});
        // Before a screen is set, the caller's own value stands; once one is set, it replaces the
        // caller's.
        QCOMPARE(log.snapshot().at(1).value(u"context"_s).toMap().value(u"screen"_s).toString(), u"Mine"_s);
        QCOMPARE(log.snapshot().at(0).value(u"context"_s).toMap().value(u"screen"_s).toString(), u"ParentHomeScreen"_s);
    }

    void pendingQueueWithoutTokenIsCapped()
    {
        // The queue holds 500 while it cannot be sent, so of 620 entries the oldest 120 are
        // dropped and 121 comes first.
        for (int i = 1; i <= 620; ++i)
            log.info(u"test"_s, u"entry %1"_s.arg(i));
        const QList<QVariantMap> pending = log.pending();
        QCOMPARE(pending.size(), AppLogService::kPendingCapWithoutUpload);
        QCOMPARE(pending.first().value(u"message"_s).toString(), u"entry 121"_s);
        QCOMPARE(pending.last().value(u"message"_s).toString(), u"entry 620"_s);
    }

    void seriousEntryStartsUploadOnceTwentyFiveWait()
    {
        log.setAuthToken(u"session-token"_s);
        // Twenty-five ordinary entries do not start an upload by themselves, even with a token.
        for (int i = 1; i <= 25; ++i)
            log.info(u"test"_s, u"entry %1"_s.arg(i));
        // A real wait, so that a request started by mistake has time to reach the server before
        // the count is checked.
        QTest::qWait(50);
        QCOMPARE(fx->server.count(), 0);

        // The warning is entry 26. It starts the upload, but a batch takes the oldest 25, so the
        // warning itself is the one left waiting.
        log.warn(u"test"_s, u"slow reply"_s);
        QTRY_COMPARE(fx->server.count(), 1);
        QTRY_COMPARE(log.pending().size(), 1);
        const RecordedRequest &request = fx->server.last();
        QCOMPARE(request.verb, QByteArray("POST"));
        QCOMPARE(request.apiPath(), u"/app/logs"_s);
        QCOMPARE(request.header("authorization"), QByteArray("Bearer session-token"));
        // The token goes only into the header, never into the logged data.
        QVERIFY(!request.body.contains("session-token"));
        const QJsonArray entries = request.json.toObject().value(u"entries"_s).toArray();
        QCOMPARE(entries.size(), 25);
        QCOMPARE(entries.first().toObject().value(u"message"_s).toString(), u"entry 1"_s);
        // The raw bytes show that "entries" is written first; the parsed object sorts its keys and
        // could not.
        QVERIFY(request.body.startsWith("{\"entries\":["));
        QVERIFY(request.json.toObject().contains(u"device_details"_s));
    }

    void failedUploadKeepsNewestHundred()
    {
        fx->server.enqueue(CannedReply::json(500, QJsonObject{}));
        // There is no token yet, so all 130 entries stay in the queue until the flush below.
        for (int i = 1; i <= 130; ++i)
            log.info(u"test"_s, u"entry %1"_s.arg(i));
        log.setAuthToken(u"t"_s);
        // flushNow() returns how many entries were sent, and a refused upload counts as none.
        QCOMPARE(QCoro::waitFor(log.flushNow()), 0);
        QCOMPARE(fx->server.count(), 1);
        const QList<QVariantMap> pending = log.pending();
        QCOMPARE(pending.size(), 100);
        // After the failure the newest 100 of 130 stay, which makes 31 the first.
        QCOMPARE(pending.first().value(u"message"_s).toString(), u"entry 31"_s);

        // The single prepared failure is used up, so this flush succeeds. It sends one batch of 25
        // and leaves 75.
        QCOMPARE(QCoro::waitFor(log.flushNow()), 25);
        QCOMPARE(log.pending().size(), 75);
    }

    void emptyTokenSendsNothing()
    {
        log.info(u"test"_s, u"entry"_s);
        // An empty token counts as no token: nothing is sent, and the entry stays queued.
        log.setAuthToken(u""_s);
        QVERIFY(!log.hasAuthToken());
        QCOMPARE(QCoro::waitFor(log.flushNow()), 0);
        QCOMPARE(fx->server.count(), 0);
        QCOMPARE(log.pending().size(), 1);
    }

    void fetchServerLogsSendsOnlyGivenFilters()
    {
        // Without a token the answer is an empty list, and no request is made.
        QCOMPARE(QCoro::waitFor(log.fetchServerLogs(u"error"_s, u"x"_s)).size(), 0);
        QCOMPARE(fx->server.count(), 0);

        log.setAuthToken(u"t"_s);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"logs"_s, QJsonArray{QJsonObject{{u"id"_s, 1}}}}}));
        // Empty filters are left out of the query; only the fixed limit of 200 is sent.
        QCOMPARE(QCoro::waitFor(log.fetchServerLogs(u""_s, u""_s)).size(), 1);
        QCOMPARE(fx->server.last().queryKeys(), QStringList{u"limit"_s});
        QCOMPARE(fx->server.last().queryValue(u"limit"_s), u"200"_s);

        QCoro::waitFor(log.fetchServerLogs(u"error"_s, u"timeout"_s));
        QCOMPARE(fx->server.last().queryKeys(), (QStringList{u"limit"_s, u"level"_s, u"q"_s}));
        QCOMPARE(fx->server.last().queryValue(u"q"_s), u"timeout"_s);
    }

    void failedFetchIsLoggedAsError()
    {
        fx->server.enqueue(CannedReply::json(500, QJsonObject{}));
        log.setAuthToken(u"t"_s);
        // The caller sees a failed fetch as an empty list, just like a server without logs. Only
        // the new log entry tells the two apart.
        QCOMPARE(QCoro::waitFor(log.fetchServerLogs(std::nullopt, std::nullopt)).size(), 0);
        const QVariantMap entry = log.snapshot().first();
        QCOMPARE(entry.value(u"source"_s).toString(), u"app_log_fetch"_s);
        QVERIFY(entry.value(u"message"_s).toString().startsWith(u"fetchServerLogs failed: "_s));
    }

    void clearEmptiesRingAndQueueButKeepsBreadcrumbs()
    {
        // A stored ring is put in place first, so that its removal by clear() can be seen.
        fx->preferences.setValue(u"nuvela_app_log_ring_v1"_s, u"[]"_s);
        log.addBreadcrumb(u"nav"_s, {});
        log.info(u"x"_s, u"y"_s);
        QCoro::waitFor(log.clear());
        QVERIFY(log.snapshot().isEmpty());
        QVERIFY(log.pending().isEmpty());
        QCOMPARE(log.breadcrumbs().size(), 1);
        QVERIFY(!fx->preferences.contains(u"nuvela_app_log_ring_v1"_s));
    }

    // Last: installs the process-wide hooks and the upload timer.
    void initializeRunsOnceRestoresRingAndUploadsOnTimer()
    {
        // The stored list runs from oldest to newest, the reverse of snapshot(). The 7 is not an
        // object and is skipped.
        fx->preferences.setValue(u"nuvela_app_log_ring_v1"_s, u"[{\"message\":\"older\"},{\"message\":\"newer\"},7]"_s);
        QCoro::waitFor(log.initialize());
        // The second call must do nothing. If it ran again, the ring would hold a second
        // "initialized" entry.
        QCoro::waitFor(log.initialize());
        const QList<QVariantMap> ring = log.snapshot();
        QCOMPARE(ring.size(), 3);
        QCOMPARE(ring.at(0).value(u"message"_s).toString(), u"AppLogService initialized"_s);
        QCOMPARE(ring.at(1).value(u"message"_s).toString(), u"newer"_s);
        QCOMPARE(ring.at(2).value(u"message"_s).toString(), u"older"_s);
        QCOMPARE(log.appVersion(), u"1.0.1+6"_s);
        const QVariantMap details = log.deviceDetails();
        QCOMPARE(details.value(u"build_mode"_s).toString(), u"release"_s);
        QCOMPARE(details.value(u"device_type"_s).toString(), u"windows"_s);
        QCOMPARE(details.value(u"device_id"_s).toString(), m_device.id);
        QCOMPARE(details.value(u"memory_mb"_s).toLongLong(), 8192);

        log.setAuthToken(u"t"_s);
        // The timer fires at 30 000 ms: nothing is sent at 29 999, and one more millisecond starts
        // the upload. It needs neither 25 waiting entries nor a serious one.
        fx->clock.advance(29999);
        QCOMPARE(fx->server.count(), 0);
        fx->clock.advance(1);
        QTRY_COMPARE(fx->server.count(), 1);
        QTRY_COMPARE(log.pending().size(), 0);
        const QJsonObject body = fx->server.last().json.toObject();
        QCOMPARE(body.value(u"app_version"_s).toString(), u"1.0.1+6"_s);
        QCOMPARE(body.value(u"device_model"_s).toString(), u"Test OS 1"_s);
        QCOMPARE(body.value(u"device_details"_s).toObject().value(u"cores"_s).toInt(), 4);

        // A Qt critical message becomes an error entry because initialize() has hooked the message
        // output.
        qCritical("disk full");
        QCOMPARE(log.snapshot().first().value(u"message"_s).toString(), u"disk full"_s);
        QCOMPARE(log.snapshot().first().value(u"level"_s).toString(), u"error"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestAppLogService)
#include "tst_app_log_service.moc"
