/*
 * Checks the holder of the children list: when a load goes to the network, what listeners see at
 * each notification and which cache files stay on disk. A test queues replies, runs or starts
 * loadChildren() for an owner on a fake clock and then reads the holder's state. Failed loads also
 * end as successful tasks, so failures are read from error(). The cache files are shared by all
 * holders, which is why they are cleared around each test and why a new holder can show what an
 * earlier one loaded.
 */
#include "providers/children_provider.h"
#include "services/api/api_core.h"
#include "utils/time_limit.h"

#include "support/api_test_fixture.h"
#include "support/test_main.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The two owners differ only in the person, 7 and 8, with the same role and daycare. Whatever the
// holder keeps apart between them is thus kept apart by person.
const ChildrenCacheOwner kParent{u"parent"_s, 7, 1};
const ChildrenCacheOwner kOther{u"parent"_s, 8, 1};

QJsonObject childJson(qint64 id, const QString &name)
{
    // The id goes out as text while class_id is a number. Tests compare ids as numbers, so the
    // reading of text ids is covered by every child made here.
    return {{u"id"_s, QString::number(id)},
            {u"first_name"_s, name},
            {u"last_name"_s, u"לוי"_s},
            {u"class_id"_s, 2},
            {u"attendance_status"_s, u"arrived"_s},
            {u"allergies_json"_s, QJsonArray{u"milk"_s}}};
}

CannedReply childrenReply(const QJsonArray &children, const QJsonObject &preferences = {})
{
    QJsonObject body{{u"success"_s, true}, {u"children"_s, children}};
    // Empty preferences are left out of the body, so by default the reply has no such member at
    // all.
    if (!preferences.isEmpty())
        body.insert(u"daycare_preferences"_s, preferences);
    return CannedReply::json(200, body);
}

// What the holder showed at each notification.
struct Seen {
    QList<qint64> ids;
    bool loading;
};

} // namespace

class TestChildrenProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void concurrentLoadsShareOneFetch();
    void freshWindow();
    void emptyListFetchesAgain();
    void coldStartShowsCacheFirst();
    void coldStartWithoutCache();
    void failures();
    void slowReplyIsAFailure();
    void lateReplyAfterResetIsDropped();
    void anotherOwnerStartsEmpty();
    void identityChangeDeletesEveryCache();
    void attendanceModel_data();
    void attendanceModel();
    void patchAttendance();

private:
    std::unique_ptr<ApiTestFixture> fx;
};

void TestChildrenProvider::initTestCase()
{
    // Moves the standard paths to Qt's test locations. Without it the clearCache() calls below
    // would work on the real user's cache.
    QStandardPaths::setTestModeEnabled(true);
}

void TestChildrenProvider::init()
{
    // Cache files outlive the holders and the test run, so a file left by an interrupted run would
    // turn a cold start into a cached one.
    ChildrenProvider::clearCache();
    fx = std::make_unique<ApiTestFixture>();
}

void TestChildrenProvider::cleanup()
{
    // Requests of clients destroyed in the test are aborted on the next
    // event-loop pass, still on the fake clock's timers.
    QTest::qWait(20);
    fx.reset();
    ChildrenProvider::clearCache();
}

void TestChildrenProvider::concurrentLoadsShareOneFetch()
{
    ChildrenProvider holder;
    // The delay keeps the first request open while the second load starts; an instant reply could
    // let the second find a fresh list instead of joining the fetch.
    fx->server.enqueue(childrenReply({childJson(1, u"נועה"_s)}).delayed(150));
    auto first = startTask(holder.loadChildren(u"tok"_s, kParent));
    auto second = startTask(holder.loadChildren(u"tok"_s, kParent));
    QVERIFY(QTest::qWaitFor([&] { return first->finished && second->finished; }, 5000));
    QVERIFY(first->ok() && second->ok());
    QCOMPARE(fx->server.count(), 1);
    QCOMPARE(fx->server.last().apiPath(), u"/children"_s);
    QCOMPARE(fx->server.last().header("authorization"), QByteArray("Bearer tok"));
    QCOMPARE(holder.children().size(), 1);
}

void TestChildrenProvider::freshWindow()
{
    ChildrenProvider holder;
    fx->server.setDefaultReply(childrenReply({childJson(1, u"נועה"_s)}));
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent)).ok());
    QCOMPARE(fx->server.count(), 1);

    // One second after the load the list is still fresh: the call ends well with no request and no
    // notification.
    fx->clock.advance(1000);
    QSignalSpy spy(&holder, &ChildrenProvider::changed);
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent)).ok());
    QCOMPARE(fx->server.count(), 1);
    QCOMPARE(spy.count(), 0);

    // Two seconds after the load the list is stale and is fetched again, so the window ends after
    // 1,000 ms and by 2,000 ms.
    fx->clock.advance(1000);
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent)).ok());
    QCOMPARE(fx->server.count(), 2);

    // The clock has not moved since the last fetch, so only the final argument, which forces a
    // load, can cause this third request.
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent, true)).ok());
    QCOMPARE(fx->server.count(), 3);
}

void TestChildrenProvider::emptyListFetchesAgain()
{
    ChildrenProvider holder;
    fx->server.setDefaultReply(childrenReply({}));
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent)).ok());
    // Half a second is well inside the fresh window of freshWindow(), yet an empty list is fetched
    // again: freshness counts only when there are children to show.
    fx->clock.advance(500);
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent)).ok());
    QCOMPARE(fx->server.count(), 2);
    QVERIFY(holder.children().isEmpty());
    QVERIFY(!holder.error());
}

void TestChildrenProvider::coldStartShowsCacheFirst()
{
    {
        // This holder is gone before the next one is made, so the children the second one shows
        // first can come only from the file.
        ChildrenProvider earlier;
        fx->server.enqueue(childrenReply({childJson(17, u"נועה"_s), childJson(18, u"איתי"_s)}));
        QVERIFY(runTask(earlier.loadChildren(u"tok"_s, kParent)).ok());
    }
    const QString path = ChildrenProvider::cacheFilePath(kParent);
    QVERIFY(QFile::exists(path));
    // The path must not reveal the token. It cannot depend on it either, as the later load with
    // "other-token" finds the same cache.
    QVERIFY(!path.contains(u"tok"_s));
    // The mask keeps the read and write bits of group and others, and none may be set: the file
    // names children and their allergies.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    // Each path differs from kParent in one part: the person, the role, then the daycare. All
    // three must lead to a file of their own.
    QVERIFY(ChildrenProvider::cacheFilePath(kOther) != path);
    QVERIFY(ChildrenProvider::cacheFilePath({u"employee"_s, 7, 1}) != path);
    QVERIFY(ChildrenProvider::cacheFilePath({u"parent"_s, 7, 2}) != path);

    ChildrenProvider holder;
    QList<Seen> seen;
    connect(&holder, &ChildrenProvider::changed, this, [&] {
        QList<qint64> ids;
        for (const Child &c : holder.children())
            ids.append(c.id);
        seen.append({ids, holder.isLoading()});
    });
    bool noticeShown = false;
    // Slots run in the order they were connected, so the one above has already appended its entry.
    // A size of 1 therefore means the first notification, the one that shows the cache, and the
    // check proves that details survive the trip through the file.
    connect(&holder, &ChildrenProvider::changed, this, [&] {
        if (seen.size() == 1 && !holder.children().isEmpty())
            noticeShown = holder.children().first().allergiesNoticeForCaregivers() == u"חלב"_s
                && holder.children().first().attendanceStatus == u"arrived"_s && holder.children().first().classId == 2;
    });
    // The delay leaves room for the cached list to be shown before the server's answer replaces
    // it.
    fx->server.enqueue(childrenReply({childJson(19, u"תמר"_s)}).delayed(50));
    QVERIFY(runTask(holder.loadChildren(u"other-token"_s, kParent)).ok());
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].ids, (QList<qint64>{17, 18}));
    // With cached children on show the holder does not report loading, although the request is
    // still under way.
    QVERIFY(!seen[0].loading);
    QVERIFY(noticeShown);
    QCOMPARE(seen[1].ids, (QList<qint64>{19}));
    QVERIFY(!seen[1].loading);

    ChildrenProvider::clearCache();
    QVERIFY(!QFile::exists(path));

    // The file is written off the UI thread; signing out right after a load
    // leaves no cache behind, whether the write had begun or not.
    for (int round = 0; round < 20; ++round) {
        fx->server.enqueue(childrenReply({childJson(20 + round, u"נועה"_s)}));
        // The load is forced because the holder has a fresh list and the clock stands still;
        // otherwise nothing would be fetched or written from the second round on.
        QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent, true)).ok());
        // Even rounds clear at once, odd ones a millisecond later, to catch the writer both before
        // and during its work.
        if (round % 2)
            QTest::qWait(1);
        ChildrenProvider::clearCache();
        // Without this wait a write still under way could create the file just after the check had
        // passed.
        ChildrenProvider::waitForCacheWrites();
        QVERIFY2(!QFile::exists(path), qPrintable(QString::number(round)));
        QVERIFY(!QFile::exists(path + u".part"_s));
    }
}

void TestChildrenProvider::coldStartWithoutCache()
{
    ChildrenProvider holder;
    QList<bool> loading;
    connect(&holder, &ChildrenProvider::changed, this, [&] { loading.append(holder.isLoading()); });
    fx->server.enqueue(childrenReply({childJson(1, u"נועה"_s)}));
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent)).ok());
    // With nothing to show at first, the start of the load is announced as loading. Compare
    // coldStartShowsCacheFirst(), where loading is false both times.
    QCOMPARE(loading, (QList<bool>{true, false}));
}

void TestChildrenProvider::failures()
{
    ChildrenProvider holder;
    fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה בשרת"_s}}));
    // ok() speaks only for the task: the refused request does not throw out of loadChildren() but
    // ends up in error().
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent), fx->clock).ok());
    QCOMPARE(holder.error(), std::optional<QString>(u"תקלה בשרת"_s));
    QVERIFY(!holder.isLoading());

    fx->server.enqueue(CannedReply::json(403, QJsonObject{{u"code"_s, u"rest_forbidden"_s}, {u"message"_s, u"x"_s}}));
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent, true), fx->clock).ok());
    QVERIFY(holder.error());
    // The text is meant for the user, so no exception prefix or type name may leak into it.
    QVERIFY(!holder.error()->contains(u"Exception: "_s));
    QVERIFY(!holder.error()->contains(u"NuvelaApi"_s));

    // With children held, a failure keeps them and sets no error.
    fx->server.enqueue(childrenReply({childJson(1, u"נועה"_s)}));
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent, true)).ok());
    fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent, true), fx->clock).ok());
    QCOMPARE(holder.children().size(), 1);
    // This also shows that the error of the earlier 403 did not survive the successful load in
    // between.
    QVERIFY(!holder.error());
}

void TestChildrenProvider::slowReplyIsAFailure()
{
    // The time limit alone: a task that has not ended after 25 s fails.
    auto slow = []() -> QCoro::Task<int> {
        // Sleeps on the app's clock, which the test moves by hand, so the 30 s cost no real time.
        co_await Clock::instance().sleep(std::chrono::seconds(30));
        co_return 1;
    };
    auto out = startTask(withTimeLimit(slow(), std::chrono::seconds(25), u"TimeoutException"_s));
    fx->clock.advance(24000);
    QVERIFY(!out->finished);
    // The clock is now at 26 s, past the limit of 25 and short of the 30 the task sleeps, so only
    // the limit can have ended it.
    fx->clock.advance(2000);
    QVERIFY(QTest::qWaitFor([&] { return out->finished; }, 10000));
    QCOMPARE(out->message(), u"TimeoutException"_s);

    // A load whose reply never comes ends as a failure after 26 s.
    ChildrenProvider holder;
    fx->server.setDefaultReply(CannedReply::neverAnswer());
    auto load = startTask(holder.loadChildren(u"tok"_s, kParent));
    // The request must have reached the server before the clock jumps, so that the 26 s count
    // against a load that is really waiting.
    QVERIFY(QTest::qWaitFor([&] { return fx->server.count() >= 1; }, 10000));
    fx->clock.advance(26000);
    QVERIFY(QTest::qWaitFor([&] { return load->finished; }, 10000));
    QVERIFY(load->ok());
    QVERIFY(holder.error());
    QVERIFY(!holder.error()->contains(u"Exception: "_s));
    QVERIFY(!holder.isLoading());
}

void TestChildrenProvider::lateReplyAfterResetIsDropped()
{
    ChildrenProvider holder;
    fx->server.enqueue(childrenReply({childJson(1, u"נועה"_s)}).delayed(150));
    auto load = startTask(holder.loadChildren(u"tok"_s, kParent));
    // The reset has to hit a request that is already out, not one that was never sent.
    QVERIFY(QTest::qWaitFor([&] { return fx->server.count() >= 1; }, 10000));
    holder.resetForRoleSwap();
    // Waiting for the task to end gives the late reply its chance to do harm; checking right after
    // the reset would prove little.
    QVERIFY(QTest::qWaitFor([&] { return load->finished; }, 10000));
    QVERIFY(holder.children().isEmpty());
    QVERIFY(!holder.isLoading());
    QVERIFY(!holder.error());
    // The dropped reply may not reach the disk either, or the next start would show children of
    // the former role.
    QVERIFY(!QFile::exists(ChildrenProvider::cacheFilePath(kParent)));
}

void TestChildrenProvider::anotherOwnerStartsEmpty()
{
    ChildrenProvider holder;
    fx->server.enqueue(childrenReply({childJson(1, u"נועה"_s)}));
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent)).ok());
    fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
    QVERIFY(runTask(holder.loadChildren(u"tok2"_s, kOther), fx->clock).ok());
    // The second request went out with the clock unmoved, so one owner's fresh list does not save
    // another owner a fetch.
    QCOMPARE(fx->server.count(), 2);
    // In failures() a failed load keeps the children held. Here they belong to someone else, so
    // the list is emptied and the error is set.
    QVERIFY(holder.children().isEmpty());
    QCOMPARE(holder.error(), std::optional<QString>(u"תקלה"_s));
}

void TestChildrenProvider::identityChangeDeletesEveryCache()
{
    ChildrenProvider holder;
    fx->server.enqueue(childrenReply({childJson(1, u"נועה"_s)}));
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent)).ok());
    // A second holder is used so that the files of both owners exist at the same time.
    ChildrenProvider other;
    fx->server.enqueue(childrenReply({childJson(2, u"איתי"_s)}));
    QVERIFY(runTask(other.loadChildren(u"tok2"_s, kOther)).ok());
    // The cache is written off the UI thread.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ChildrenProvider::cacheFilePath(kParent)), 10000);
    // Both files must be on disk before the reset, or their absence afterwards would say nothing.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ChildrenProvider::cacheFilePath(kOther)), 10000);

    holder.resetForRoleSwap();
    QVERIFY(!QFile::exists(ChildrenProvider::cacheFilePath(kParent)));
    // This holder never loaded anything for kOther, so the reset removes the files of all owners
    // and not just its own.
    QVERIFY(!QFile::exists(ChildrenProvider::cacheFilePath(kOther)));
}

void TestChildrenProvider::attendanceModel_data()
{
    QTest::addColumn<QJsonValue>("model");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bell") << QJsonValue(u"bell"_s) << u"bell"_s;
    QTest::newRow("direct") << QJsonValue(u"direct"_s) << u"direct"_s;
    // The match is exact: another case, another type or no value at all falls back to "combined".
    QTest::newRow("capital") << QJsonValue(u"Bell"_s) << u"combined"_s;
    QTest::newRow("number") << QJsonValue(2) << u"combined"_s;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << u"combined"_s;
}

void TestChildrenProvider::attendanceModel()
{
    QFETCH(QJsonValue, model);
    QFETCH(QString, expected);
    // childrenReply() leaves out empty preferences. The extra member makes sure the "missing" row
    // sends an object that lacks only the model.
    QJsonObject preferences{{u"other"_s, 1}};
    if (!model.isUndefined())
        preferences.insert(u"attendance_model"_s, model);
    ChildrenProvider holder;
    fx->server.enqueue(childrenReply({}, preferences));
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent)).ok());
    holder.resetForRoleSwap(); // the kept preferences outlive a reset
    QCOMPARE(holder.attendanceModel(), expected);
}

void TestChildrenProvider::patchAttendance()
{
    ChildrenProvider holder;
    QJsonObject same = childJson(1, u"נועה"_s);
    // Both of the child's statuses now equal the values of the first patch below, so that patch
    // has nothing to change.
    same.insert(u"today_attendance_full_status"_s, u"arrived"_s);
    fx->server.enqueue(childrenReply({same, childJson(2, u"איתי"_s)}));
    QVERIFY(runTask(holder.loadChildren(u"tok"_s, kParent)).ok());
    QSignalSpy spy(&holder, &ChildrenProvider::changed);
    // Three patches that must stay silent: the values already held, an id not in the list and the
    // id 0.
    holder.patchAttendance(1, u"arrived"_s, u"arrived"_s);
    holder.patchAttendance(99, u"left"_s, u"left"_s);
    holder.patchAttendance(0, u"left"_s, u"left"_s);
    QCOMPARE(spy.count(), 0);
    // This child is already "arrived" and has no full status, so a change in the second value
    // alone is enough for one notification.
    holder.patchAttendance(2, u"arrived"_s, u"waiting_at_gate"_s);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(holder.children().at(1).id, 2);
    QCOMPARE(holder.children().at(1).todayAttendanceFullStatus, std::optional<QString>(u"waiting_at_gate"_s));
    QCOMPARE(holder.children().at(0).attendanceStatus, u"arrived"_s);
}

NUVELA_TEST_GUILESS_MAIN(TestChildrenProvider)
#include "tst_children_provider.moc"
