// The home tiles' data: the owner's and the parent's syncs (joined, paused
// for 60 s), what they store and write, today's schedule document, the
// credentials, and the clear at sign-out that a late sync cannot undo.

#include "services/api/api_core.h"
#include "services/api_service.h"
#include "services/platform/home_tile_storage.h"
#include "services/schedule/daily_schedule_share.h"
#include "services/shell/widget_sync_service.h"

#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/recorded_requests.h"
#include "support/recording_server.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

const QString kSnapshot = u"/owner/widget/snapshot"_s;

// The smallest schedule entry these tests need: a start and an end, both as HH:MM.
QJsonObject entry(const QString &start, const QString &end)
{
    return {{u"start_time"_s, start}, {u"end_time"_s, end}};
}

// Gives an empty string for a file that cannot be opened, so a missing and an empty file look
// alike. Where absence matters, the tests ask QFile::exists() on the folder.
QString readFile(const QString &name)
{
    QFile file(WidgetSyncService::filesFolder() + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TstWidgetSyncService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock;
    // The fakes and the store belong to the test, while the storage instance and the site address
    // are set globally; init() and cleanup() therefore have to keep their order.
    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<FakeSecureStorage> secure;
    std::unique_ptr<RecordingServer> server;
    std::unique_ptr<SettingsHomeTileStorage> store;
    std::unique_ptr<WidgetSyncService> tiles;

    // Reads past the service, straight from the preferences, where a tile value lies under the
    // group id, a slash and its key. A missing key gives an empty string.
    QString stored(const QString &key) const
    {
        return prefs->value(HomeTileStorage::groupId() + u'/' + key).toString();
    }

private Q_SLOTS:
    void init()
    {
        // 10:15 on a fixed day decides which schedule entry is current and what updated_at becomes
        // when the server sends none.
        clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 12, 15), QTime(10, 15)));
        prefs = std::make_unique<FakePreferences>();
        secure = std::make_unique<FakeSecureStorage>();
        server = std::make_unique<RecordingServer>();
        store = std::make_unique<SettingsHomeTileStorage>();
        // The global pointer does not own the store; cleanup() has to unset it before the store is
        // destroyed.
        HomeTileStorage::setInstance(store.get());
        tiles = std::make_unique<WidgetSyncService>();
        ApiCore::setSiteUrl(server->siteUrl());
        // This folder is on disk and outlives a test, so leftovers would spoil the checks that it
        // does not exist.
        QDir(WidgetSyncService::filesFolder()).removeRecursively();
        // The schedule request is answered apart from the queue, so the replies a test enqueues go
        // to the snapshot requests. With ok false the schedule tile gets the empty document.
        server->setApart(u"/schedule/daily"_s, CannedReply::json(200, QJsonObject{{u"ok"_s, false}}));
    }
    void cleanup()
    {
        // The service goes first, before the storage, server and fakes it works with.
        tiles.reset();
        HomeTileStorage::setInstance(nullptr);
        store.reset();
        server.reset();
        secure.reset();
        prefs.reset();
        clock.reset();
    }

    void joinedThenPaused()
    {
        // The delay keeps the first sync under way while the second is called.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"children_present"_s, 3}}).delayed(100));
        server->setDefaultReply(CannedReply::json(200, QJsonObject{}));
        auto first = tiles->sync(u"tok"_s);
        auto second = tiles->sync(u"tok"_s);
        // Both tasks finish although a single request went out: the second call joined the first.
        QTRY_VERIFY(first.isReady() && second.isReady());
        QCOMPARE(requestsTo(*server, kSnapshot).size(), 1);
        QVERIFY(stored(u"nuvela_widget_attendance_now"_s).startsWith(u"{\"children_present\":3,"_s));

        // 30 s are within the pause: the sync still ends well but sends nothing. Another 31 s make
        // 61, past the 60 s, and a second request follows.
        clock->advance(30'000);
        QVERIFY(runTask(tiles->sync(u"tok"_s)).ok());
        QCOMPARE(requestsTo(*server, kSnapshot).size(), 1);
        clock->advance(31'000);
        QVERIFY(runTask(tiles->sync(u"tok"_s)).ok());
        QCOMPARE(requestsTo(*server, kSnapshot).size(), 2);
    }

    // What one owner sync stores, refreshes and writes; the parent's then
    // leaves the owner's files empty.
    void ownerValuesAndFiles()
    {
        // The values are chosen for their edge cases: 4.9 and 87.6 are cut to 4 and 87, not
        // rounded, while the revenue keeps its 1250.5. The 3 among the reminders is no text and is
        // dropped, and the staff counts and children_count, which are absent, become 0.
        server->enqueue(
            CannedReply::json(200,
                              QJsonObject{{u"children_present"_s, 4.9},
                                          {u"children_total"_s, 10},
                                          {u"today_reminders"_s, QJsonArray{u"a"_s, u"b"_s, 3}},
                                          {u"monthly_summary"_s,
                                           QJsonObject{{u"attendance_pct"_s, 87.6}, {u"monthly_revenue"_s, 1250.5}}},
                                          {u"updated_at"_s, u"2026-12-15 10:14:00"_s}}));
        QVERIFY(runTask(tiles->sync(u"tok"_s)).ok());
        // The whole text is compared, so the order of the keys counts as well as their values.
        QCOMPARE(stored(u"nuvela_widget_attendance_now"_s),
                 u"{\"children_present\":4,\"children_total\":10,\"staff_present\":0,\"staff_total\":0}"_s);
        QCOMPARE(stored(u"nuvela_widget_reminders"_s), u"{\"lines\":[\"a\",\"b\"]}"_s);
        QCOMPARE(stored(u"nuvela_widget_monthly_summary"_s),
                 u"{\"attendance_pct\":87,\"monthly_revenue\":1250.5,\"children_count\":0}"_s);
        QCOMPARE(stored(u"nuvela_widget_daily_schedule"_s), WidgetSyncService::kEmptySchedule);
        // The server's time is stored as it came, with the space and without conversion.
        QCOMPARE(stored(u"nuvela_widget_updated_at"_s), u"2026-12-15 10:14:00"_s);
        // An owner sync refreshes just the first five tile kinds.
        QCOMPARE(store->refreshed(), WidgetSyncService::tileKinds().mid(0, 5));
        QCOMPARE(readFile(u"attendance_now.json"_s), stored(u"nuvela_widget_attendance_now"_s));
        // The parent's file is written too, but as an empty object.
        QCOMPARE(readFile(u"parent_status.json"_s), u"{}"_s);

        // The 7 is not an object and is dropped from the children. The missing status_he becomes
        // an empty text, and next_payment is flattened into an amount and a description.
        server->enqueue(CannedReply::json(
            200,
            QJsonObject{
                {u"children"_s, QJsonArray{QJsonObject{{u"name"_s, u"נועה"_s}, {u"status"_s, u"present"_s}}, 7}},
                {u"next_payment"_s, QJsonObject{{u"amount"_s, 120}}}}));
        // The clock has not moved since the owner's sync, so this also shows that the owner's
        // pause does not hold back the parent's sync.
        QVERIFY(runTask(tiles->syncParent(u"tok"_s)).ok());
        QCOMPARE(readFile(u"attendance_now.json"_s), u"{}"_s);
        QCOMPARE(
            readFile(u"parent_status.json"_s),
            u"{\"children\":[{\"name\":\"נועה\",\"status\":\"present\",\"status_he\":\"\"}],\"missing_items_open\":0,"
            u"\"unread_messages\":0,\"open_payments_count\":0,\"next_payment_amount\":120,\"next_payment_desc\":\"\"}"_s);
        QVERIFY(readFile(u"updated_at.txt"_s).startsWith(u"2026-12-15T10:15:00"_s)); // no updated_at: now
    }

    // A sync that finds a file saying the same leaves it as it is; one that
    // changed is written.
    void unchangedFilesAreLeftAlone()
    {
        // Only children_present differs between two snapshots, so of the two files watched only
        // attendance_now.json has a reason to change.
        const auto snapshot = [](int present) {
            return CannedReply::json(200, QJsonObject{{u"children_present"_s, present}, {u"children_total"_s, 10}});
        };
        const auto stamp = [](const QString &name) {
            return QFileInfo(WidgetSyncService::filesFolder() + u'/' + name).lastModified();
        };
        // File times come from the real clock, not the fake one, and both syncs may fall close
        // together. An old date makes any rewrite plain to see. ReadWrite matters here: WriteOnly
        // would empty the file, and the next sync would find a difference.
        const auto backdate = [](const QString &name) {
            QFile file(WidgetSyncService::filesFolder() + u'/' + name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)), QFileDevice::FileModificationTime));
        };
        server->enqueue(snapshot(4));
        QVERIFY(runTask(tiles->sync(u"tok"_s)).ok());
        for (const QString &name : {u"attendance_now.json"_s, u"reminders.json"_s})
            backdate(name);
        const QDateTime old = stamp(u"reminders.json"_s);

        // One millisecond past the pause; without it the second sync would send no request and
        // leave both files alone for the wrong reason.
        clock->advance(WidgetSyncService::kQuietWindowMs + 1);
        server->enqueue(snapshot(5));
        QVERIFY(runTask(tiles->sync(u"tok"_s)).ok());
        // Compared with the time read back after backdating, not with the date that was set, so
        // the file system's own precision plays no part.
        QCOMPARE(stamp(u"reminders.json"_s), old);
        QVERIFY(stamp(u"attendance_now.json"_s) != old);
        QVERIFY(readFile(u"attendance_now.json"_s).startsWith(u"{\"children_present\":5,"_s));
    }

    void wrongShapeFailsAndStoresNothing()
    {
        // A count sent as text fails the whole sync, unlike a missing count, which is taken as 0.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"children_present"_s, u"3"_s}}));
        QVERIFY(!runTask(tiles->sync(u"tok"_s)).ok());
        QVERIFY(stored(u"nuvela_widget_attendance_now"_s).isEmpty());
        // Even the folder is not created, so the reply is checked before anything is written.
        QVERIFY(!QFile::exists(WidgetSyncService::filesFolder()));
    }

    void scheduleDocument()
    {
        // At 10:15, minute 615, the first entry is over, the second is running and the third is
        // the next to start. The second and third overlap, which must not confuse current and
        // next.
        const QJsonArray day{entry(u"08:00"_s, u"09:00"_s), entry(u"10:00"_s, u"11:00"_s),
                             entry(u"10:30"_s, u"11:00"_s), entry(u"12:00"_s, u"13:00"_s),
                             entry(u"14:00"_s, u"15:00"_s)};
        const QJsonObject doc =
            QJsonDocument::fromJson(WidgetSyncService::buildDailyScheduleJson(day, 10 * 60 + 15).toUtf8()).object();
        QCOMPARE(doc.value(u"current"_s).toObject().value(u"start_time"_s).toString(), u"10:00"_s);
        QCOMPARE(doc.value(u"next"_s).toObject().value(u"start_time"_s).toString(), u"10:30"_s);
        // Three entries start after 10:15: 10:30, 12:00 and 14:00.
        QCOMPARE(doc.value(u"upcoming"_s).toArray().size(), 3);
        QJsonArray seven;
        // Seven entries from 11:00 to 17:00, all after minute 600, which is 10:00; the list stops
        // at five.
        for (int h = 11; h < 18; ++h)
            seven.append(entry(u"%1:00"_s.arg(h), u"%1:30"_s.arg(h)));
        QCOMPARE(QJsonDocument::fromJson(WidgetSyncService::buildDailyScheduleJson(seven, 600).toUtf8())
                     .object()
                     .value(u"upcoming"_s)
                     .toArray()
                     .size(),
                 5);
        // A day without entries gives the same constant text that a sync stores when it has no
        // schedule.
        QCOMPARE(WidgetSyncService::buildDailyScheduleJson({}, 600), WidgetSyncService::kEmptySchedule);
        // A time without two-digit parts counts as minute 0 and raises no error; seconds are
        // ignored, so 09:05:30 is 545.
        QCOMPARE(WidgetSyncService::minutesOf(u"9:5"_s), 0);
        QCOMPARE(WidgetSyncService::minutesOf(u"09:05:30"_s), 9 * 60 + 5);
    }

    // The home's schedule card asks for today's schedule while the sync
    // waits for its snapshot: the sync takes the card's reply (answered, or
    // still under way) instead of asking again.
    void cardScheduleServesTheSync()
    {
        // The snapshot takes 100 ms. With 0 the card's reply is already there when the sync needs
        // the schedule; with 200 it is still under way and the sync has to wait for it.
        for (const int cardDelayMs : {0, 200}) {
            // A new server starts the request count at zero and has its own address, so the site
            // URL is set again. The service is new as well, since the clock stands still and the
            // last round's pause would hold back the sync.
            server = std::make_unique<RecordingServer>();
            ApiCore::setSiteUrl(server->siteUrl());
            tiles = std::make_unique<WidgetSyncService>();
            QDir(WidgetSyncService::filesFolder()).removeRecursively();
            server->setDefaultReply(CannedReply::json(200, QJsonObject{}));
            server->enqueueFor(kSnapshot, CannedReply::json(200, QJsonObject{{u"children_present"_s, 1}}).delayed(100));
            const QJsonObject day{{u"ok"_s, true}, {u"entries"_s, QJsonArray{entry(u"10:00"_s, u"11:00"_s)}}};
            server->enqueueFor(u"/schedule/daily"_s, CannedReply::json(200, day).delayed(cardDelayMs));
            auto sync = tiles->sync(u"tok"_s);
            // The card asks for the day of the fake clock, the same day the sync needs; a reply
            // for another date could not serve it.
            auto card = DailyScheduleShare::instance().fetch(std::make_shared<ApiService>(), u"tok"_s, u"2026-12-15"_s,
                                                             std::nullopt);
            QTRY_VERIFY(sync.isReady() && card.isReady());
            // One request has served both the card and the sync.
            QCOMPARE(requestsTo(*server, u"/schedule/daily"_s).size(), 1);
            // The entry from 10:00 to 11:00 is current at 10:15, so its presence in the file shows
            // that the sync really used the card's reply.
            const QJsonObject tile = QJsonDocument::fromJson(readFile(u"daily_schedule.json"_s).toUtf8()).object();
            QCOMPARE(tile.value(u"current"_s).toObject().value(u"start_time"_s).toString(), u"10:00"_s);
        }
    }

    // Values saved together: the token to the secure storage alone, an
    // empty value removes its key, and without a group nothing is kept.
    void valuesSavedTogether()
    {
        // No setGroup() was called on this store. The task ends normally, and the refusal is its
        // value, false.
        SettingsHomeTileStorage noGroup;
        QCOMPARE(*runTask(noGroup.saveAll({{u"nuvela_widget_api_base"_s, u"x"_s}})).value, false);
        QVERIFY(prefs->keys().isEmpty());

        QVERIFY(*runTask(store->setGroup(HomeTileStorage::groupId())).value);
        // Stored first so that the empty value in the next call has a key to remove.
        QVERIFY(*runTask(store->save(u"nuvela_widget_gallery_new"_s, u"{\"count\":1}"_s)).value);
        const auto saved = runTask(store->saveAll({{u"nuvela_widget_daycare_id"_s, u"7"_s},
                                                   {HomeTileStorage::kAuthTokenKey, u"secret-token"_s},
                                                   {u"nuvela_widget_gallery_new"_s, QString()}}));
        QVERIFY(saved.ok() && *saved.value);
        QCOMPARE(stored(u"nuvela_widget_daycare_id"_s), u"7"_s);
        QVERIFY(!prefs->contains(HomeTileStorage::groupId() + u"/nuvela_widget_gallery_new"_s));
        QCOMPARE(secure->values.value(HomeTileStorage::kAuthTokenKey), u"secret-token"_s);
        // Looks through all the preferences, not just the token's own key, so the token cannot
        // hide under another name.
        for (const QString &key : prefs->keys())
            QVERIFY(!prefs->value(key).toString().contains(u"secret-token"_s));

        // The call is not all or nothing: with the secure storage failing it reports false, yet
        // the daycare id is stored as 8.
        secure->failing = true;
        QCOMPARE(*runTask(store->saveAll(
                              {{HomeTileStorage::kAuthTokenKey, u"other"_s}, {u"nuvela_widget_daycare_id"_s, u"8"_s}}))
                      .value,
                 false);
        QCOMPARE(stored(u"nuvela_widget_daycare_id"_s), u"8"_s);
    }

    // The token only in the secure storage; clear empties the fourteen keys
    // and the folder; a sync that ends after the clear writes nothing.
    void credentialsAndClear()
    {
        // The id is passed as a number and stored as text.
        QVERIFY(runTask(tiles->publishCredentials(u"secret-token"_s, 12)).ok());
        QCOMPARE(secure->values.value(HomeTileStorage::kAuthTokenKey), u"secret-token"_s);
        QCOMPARE(stored(u"nuvela_widget_daycare_id"_s), u"12"_s);
        QCOMPARE(stored(u"nuvela_widget_api_base"_s), ApiCore::baseUrl());
        for (const QString &key : prefs->keys())
            QVERIFY(!prefs->value(key).toString().contains(u"secret-token"_s));

        // A full sync writes the files, so the search for the token below has something to read.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"children_present"_s, 1}}));
        QVERIFY(runTask(tiles->sync(u"tok"_s)).ok());
        QVERIFY(QFile::exists(WidgetSyncService::filesFolder()));
        QDirIterator files(WidgetSyncService::filesFolder(), QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!file.readAll().contains("secret-token"));
        }

        // The reply is held back 200 ms so that the clear comes before it.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"children_present"_s, 2}}).delayed(200));
        auto late = tiles->syncParent(u"tok"_s);
        // Waits until the request has reached the server. Without this, the clear might run before
        // the sync had asked, and the late reply would not be tested.
        QTRY_COMPARE(requestsTo(*server, u"/parent/widget/snapshot"_s).size(), 1);
        QVERIFY(runTask(tiles->clear()).ok());
        for (const QString &key : WidgetSyncService::tileKeys())
            QVERIFY2(stored(key).isEmpty(), qPrintable(key));
        // The secure storage is separate from the tile keys checked above, so the token needs its
        // own check.
        QVERIFY(!secure->values.contains(HomeTileStorage::kAuthTokenKey));
        QVERIFY(!QFile::exists(WidgetSyncService::filesFolder()));
        // Only the end of the late sync is awaited; whether it reports success is left open. The
        // checks after it are the point: neither folder nor parent status may come back.
        QTRY_VERIFY_WITH_TIMEOUT(late.isReady(), 3000);
        QVERIFY(!QFile::exists(WidgetSyncService::filesFolder()));
        QVERIFY(stored(u"nuvela_widget_parent_status"_s).isEmpty());

        // The owner's pause was forgotten: the next sync runs at once.
        server->enqueue(CannedReply::json(200, QJsonObject{}));
        QVERIFY(runTask(tiles->sync(u"tok"_s)).ok());
        // The clock never moved, so without the clear the 60 s pause would have kept this at 1.
        // The parent's request went to another path and is not counted.
        QCOMPARE(requestsTo(*server, kSnapshot).size(), 2);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstWidgetSyncService)
#include "tst_widget_sync_service.moc"
