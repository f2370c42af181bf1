// The desktop notification poll: where it stands between polls, what one
// reply does to the stored id and the kept notifications, the timer and its
// guard, the token hand-over, and the two ways a notification shows.

#include "services/api/api_core.h"
#include "services/push/windows_push_service.h"

#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/recording_desktop_notifier.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

QJsonObject item(const QJsonValue &id, const QString &title = u"כותרת"_s, const QString &body = u"גוף"_s)
{
    QJsonObject out{{u"id"_s, id}, {u"body"_s, body}};
    if (!title.isNull())
        out.insert(u"title"_s, title);
    return out;
}

QJsonObject reply(const QJsonArray &items, qint64 lastId)
{
    return {{u"notifications"_s, items}, {u"last_id"_s, lastId}};
}

} // namespace

class TstWindowsPushService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<RecordingServer> server;
    std::unique_ptr<RecordingDesktopNotifier> notifier;
    WindowsPushService &push = WindowsPushService::instance();

    void pollNow()
    {
        auto out = runTask(push.pollOnce());
        QVERIFY(out.ok());
    }
    QString sinceOfLast() const { return server->last().queryValue(u"since_id"_s); }
    // Hands over the token and lets its first poll (answered {}) end.
    void startPolling(const QString &token = u"t1"_s)
    {
        push.setAuthToken(token);
        QTRY_COMPARE(server->count(), 1);
        QTRY_VERIFY(!push.pollUnderWay());
        server->clearRequests();
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<FakeClock>();
        prefs = std::make_unique<FakePreferences>();
        server = std::make_unique<RecordingServer>();
        notifier = std::make_unique<RecordingDesktopNotifier>();
        ApiCore::setSiteUrl(server->siteUrl());
        push.resetForTests();
    }
    void cleanup()
    {
        push.resetForTests();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        notifier.reset();
        server.reset();
        prefs.reset();
        clock.reset();
    }

    // The stored position, what a reply moves it to, and that an empty list
    // tells nobody.
    void lastIdAdvancesOnlyForward()
    {
        prefs->setValue(WindowsPushService::kLastIdKey, 5);
        QVERIFY(runTask(push.initialize()).ok());
        QSignalSpy changed(&push, &WindowsPushService::changed);
        startPolling();
        server->enqueue(CannedReply::json(200, reply({}, 7)));
        pollNow();
        QCOMPARE(sinceOfLast(), u"5"_s);
        QCOMPARE(server->last().header("Authorization"), QByteArray("Bearer t1"));
        QCOMPARE(server->last().apiPath(), u"/push/poll-windows"_s);
        QCOMPARE(push.lastSeenId(), 7);
        QCOMPARE(prefs->value(WindowsPushService::kLastIdKey).toLongLong(), 7);
        QCOMPARE(changed.count(), 0);
        QVERIFY(notifier->asked.isEmpty());

        server->enqueue(CannedReply::json(200, reply({}, 3)));
        pollNow();
        QCOMPARE(sinceOfLast(), u"7"_s);
        QCOMPARE(push.lastSeenId(), 7);

        // A list, a failure status and a text id at the top change nothing.
        server->enqueue(CannedReply::json(200, QJsonArray{item(9)}));
        server->enqueue(CannedReply::json(500, reply({item(10)}, 10)));
        server->enqueue(CannedReply::json(200, QJsonObject{{u"last_id"_s, u"12"_s}}));
        pollNow();
        pollNow();
        pollNow();
        QCOMPARE(push.lastSeenId(), 7);
        QVERIFY(notifier->asked.isEmpty());
        QVERIFY(push.recent().isEmpty());
    }

    void sixtyItemsKeepTheNewestFifty()
    {
        startPolling();
        QJsonArray items;
        for (int id = 1; id <= 60; ++id)
            items.append(item(id));
        server->enqueue(CannedReply::json(200, reply(items, 60)));
        QSignalSpy changed(&push, &WindowsPushService::changed);
        pollNow();
        QCOMPARE(notifier->asked.size(), 60);
        QCOMPARE(push.recent().size(), 50);
        QCOMPARE(push.recent().first().id, 60);
        QCOMPARE(push.recent().last().id, 11);
        QCOMPARE(push.unreadCount(), 60);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(notifier->asked.first().tag, u"nuvela-push-1"_s);
    }

    // An unreadable item is passed over: the others show once and the
    // position moves on, so nothing shows again at the next poll.
    void unreadableItemIsSkipped()
    {
        startPolling();
        server->enqueue(CannedReply::json(200, reply({item(1), item(u"x"_s), item(3), u"not an object"_s}, 3)));
        pollNow();
        QCOMPARE(notifier->asked.size(), 2);
        QCOMPARE(notifier->asked.at(1).tag, u"nuvela-push-3"_s);
        QCOMPARE(push.lastSeenId(), 3);
        server->enqueue(CannedReply::json(200, reply({}, 3)));
        pollNow();
        QCOMPARE(sinceOfLast(), u"3"_s);
        QCOMPARE(notifier->asked.size(), 2);
    }

    void itemFields()
    {
        startPolling();
        QJsonObject withData = item(4.9, QString(), u"<b>גוף</b>"_s);
        withData.insert(u"data"_s, QJsonObject{{u"type"_s, u"internal_message"_s}});
        server->enqueue(CannedReply::json(200, reply({withData}, 4)));
        pollNow();
        QCOMPARE(push.recent().first().id, 4);
        QCOMPARE(push.recent().first().title, u"Nuvela"_s);
        QCOMPARE(push.recent().first().data.value(u"type"_s).toString(), u"internal_message"_s);
        QCOMPARE(notifier->asked.first().title, u"Nuvela"_s);
        QCOMPARE(notifier->asked.first().body, u"<b>גוף</b>"_s); // escaped by the notifier itself
        QCOMPARE(DesktopNotifier::escapedBody(u"<b>א&ב</b>"_s), u"&lt;b&gt;א&amp;ב&lt;/b&gt;"_s);
    }

    // A failing notification server: the snack bar with the title and the
    // body (one line without a body) for 6 s; without a window nothing
    // shows but the notification is kept.
    void snackBarWhenTheServerFails()
    {
        notifier->accept = false;
        startPolling();
        {
            RecordingUiBridge bridge;
            bridge.navigatorPresent = true;
            server->enqueue(
                CannedReply::json(200, reply({item(1, u"שלום"_s, u"עולם"_s), item(2, u"רק כותרת"_s, QString())}, 2)));
            pollNow();
            QCOMPARE(bridge.snacks, (QStringList{u"שלום\nעולם"_s, u"רק כותרת"_s}));
            QCOMPARE(bridge.durations.first(), std::chrono::milliseconds(6000));
        }
        {
            RecordingUiBridge bridge;
            bridge.navigatorPresent = false;
            server->enqueue(CannedReply::json(200, reply({item(3)}, 3)));
            pollNow();
            QVERIFY(bridge.snacks.isEmpty());
        }
        pollNow(); // no bridge at all
        QCOMPARE(push.recent().size(), 3);
    }

    // The timer: one poll at once, then every 30 s; a tick during a poll is
    // skipped; a second token only replaces the first; shutdown stops it
    // and keeps the id.
    void timerGuardAndTokens()
    {
        server->setDefaultReply(CannedReply::json(200, reply({}, 8)));
        push.setAuthToken(u"t1"_s);
        QVERIFY(push.isPolling());
        QTRY_COMPARE(server->count(), 1);
        QTRY_VERIFY(!push.pollUnderWay());
        push.setAuthToken(u"t2"_s);
        QTest::qWait(50);
        QCOMPARE(server->count(), 1);
        clock->advance(WindowsPushService::kPollInterval);
        QTRY_COMPARE(server->count(), 2);
        QCOMPARE(server->last().header("Authorization"), QByteArray("Bearer t2"));
        QTRY_VERIFY(!push.pollUnderWay());

        server->setDefaultReply(CannedReply::neverAnswer());
        clock->advance(WindowsPushService::kPollInterval);
        QTRY_COMPARE(server->count(), 3);
        QVERIFY(push.pollUnderWay());
        QVERIFY(runTask(push.pollOnce()).ok()); // a tick now is skipped
        QTest::qWait(50);
        QCOMPARE(server->count(), 3);
        clock->advance(WindowsPushService::kReceiveLimit - std::chrono::milliseconds(1000));
        QTest::qWait(50);
        QVERIFY(push.pollUnderWay());
        clock->advance(1000); // 15 s without an answer end it
        QTRY_VERIFY(!push.pollUnderWay());
        QCOMPARE(push.lastSeenId(), 8);

        push.shutdown();
        QVERIFY(!push.isPolling());
        QVERIFY(!push.hasToken());
        QCOMPARE(push.lastSeenId(), 8);
        clock->advance(WindowsPushService::kPollInterval * 2);
        QTest::qWait(50);
        QCOMPARE(server->count(), 3);
        push.setAuthToken(QString());
        QVERIFY(!push.isPolling());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstWindowsPushService)
#include "tst_windows_push_service.moc"
