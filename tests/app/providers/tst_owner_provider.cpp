/*
 * Drives OwnerProvider and WidgetSyncService against a recording server with canned replies, then
 * checks the requests sent, the state kept and the change signals raised. A case sets a token,
 * queues replies, runs a load through runTask or polls with QTRY, and compares the provider's
 * getters. Failed loads still end as ok tasks, so failures are read from error() and from the data
 * left behind. The fixture, the tile service and the provider are rebuilt around every case, and
 * time windows are crossed by advancing the fixture's clock instead of waiting.
 */
#include "providers/owner_provider.h"
#include "services/shell/widget_sync_service.h"

#include "support/api_test_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Sends the body exactly as written, so a case can choose the literal JSON form of a value, such
// as 4, "4" or 4.5, while the reply is still labelled as JSON.
CannedReply rawJson(const QByteArray &body)
{
    return CannedReply::text(200, body, "application/json");
}

// One shape stands in for employees, children, classes, contracts and templates, because the cases
// mostly look at list sizes and ids. Cases that need a different first name overwrite it
// afterwards.
QJsonObject person(qint64 id)
{
    return {{u"id"_s, id}, {u"first_name"_s, u"דנה"_s}, {u"last_name"_s, u"לוי"_s}};
}

// Keeps the order in which the server recorded the requests, so callers can use count() for "how
// often" and indexOf() for "which came first". The path comes without the query: the employees
// request carries employment_status and still matches "/owner/employees".
QStringList paths(const RecordingServer &server)
{
    QStringList out;
    for (const RecordedRequest &request : server.requests())
        out.append(request.apiPath());
    return out;
}

} // namespace

// Qt Test runs the private slots as test functions. init() and cleanup() are called around every
// function and every data row, and a slot ending in _data supplies the rows for the slot it is
// named after.
class TestOwnerProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void withoutTokenNothingIsSent();
    void loadAllDataStartsTheSixLoads();
    void onlyANewSessionIsAChange();
    void theTileSyncWaitsForTheFirstLoads();
    void loadAllDataBusyGoesOffWithTheFirstLoad();
    void settingsReadAtSignInAreNotFetchedAgain();
    void aPreloadIsTakenOnceByTheNextLoad();
    void errorTextIsLocalized();
    void employeeCountsAndFilter();
    void quietStaffLoadStillClearsAndSetsTheError();
    void listMembers();
    void unassignedCount_data();
    void unassignedCount();
    void classesWithoutPipelineMakeOneCall();
    void thePipelineIsAskedWithTheClasses();
    void failingPipelineKeepsItsListAndStoresClasses();
    void contractsAndLibraryTemplates();
    void managerNotesBecomeEmptyOnFailure();
    void layoutLoad();
    void layoutSaveAndReset();
    void longPress_data();
    void longPress();
    void previewPatches();
    void clearData();
    void lateReplyAfterResetIsDropped();
    void tileSyncJoinsAndWaitsSixtySeconds();

private:
    // Declared in the order of dependence: members are destroyed in reverse, so the provider goes
    // first and the fixture with its server goes last, the same order that cleanup() follows.
    std::unique_ptr<ApiTestFixture> fx;
    std::unique_ptr<WidgetSyncService> tiles;
    std::unique_ptr<OwnerProvider> owner;
};

// The fixture comes first because the other two send their requests to its server. The tile
// service is registered as the shared instance before the provider exists, since the provider is
// never handed it directly and its loads still trigger a sync.
void TestOwnerProvider::init()
{
    fx = std::make_unique<ApiTestFixture>();
    tiles = std::make_unique<WidgetSyncService>();
    WidgetSyncService::setInstance(tiles.get());
    owner = std::make_unique<OwnerProvider>();
}

// Tears down in the reverse order of init(). The shared instance pointer is cleared before the
// service is freed, so that nothing can reach a deleted object through it.
void TestOwnerProvider::cleanup()
{
    owner.reset();
    WidgetSyncService::setInstance(nullptr);
    tiles.reset();
    fx.reset();
}

// Without a token the loads end normally, but send no request and raise no signal. Saving and
// resetting the layout must give an answer, so they return the "not connected" text instead.
void TestOwnerProvider::withoutTokenNothingIsSent()
{
    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    QVERIFY(runTask(owner->loadAllData()).ok());
    QVERIFY(runTask(owner->loadEmployees(u"all"_s)).ok());
    QVERIFY(runTask(owner->loadClasses()).ok());
    QVERIFY(runTask(owner->loadEmployeeManagerNotes(3)).ok());
    QVERIFY(runTask(owner->loadOwnerUiLayout()).ok());
    QCOMPARE(*runTask(owner->saveOwnerUiLayout({})).value, std::optional<QString>(u"לא מחובר"_s));
    QCOMPARE(*runTask(owner->resetOwnerUiLayoutOwner()).value, std::optional<QString>(u"לא מחובר"_s));
    QCOMPARE(fx->server.count(), 0);
    QCOMPARE(spy.count(), 0);
    // The earlier loadEmployees call asked for "all", yet the filter is still the initial
    // "active": a load refused for lack of a token does not store its filter either.
    QCOMPARE(owner->employmentStatusFilter(), u"active"_s);
}

// Seven paths are checked for six loads because loading the classes also asks for the registered
// children. The default reply holds no lists at all, and that alone must not count as an error.
void TestOwnerProvider::loadAllDataStartsTheSixLoads()
{
    fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    owner->setToken(u"tok"_s);
    QVERIFY(runTask(owner->loadAllData()).ok());

    // A copy taken when the load has ended. The server only appends to its record, so a position
    // found in this copy can still be compared with positions in a later, longer list.
    const QStringList sent = paths(fx->server);
    for (const QString &path : {u"/owner/dashboard"_s, u"/owner/employees"_s, u"/owner/children"_s, u"/owner/classes"_s,
                                u"/owner/settings"_s, u"/owner/ui-layout"_s, u"/owner/registered-children"_s})
        QVERIFY2(sent.count(path) == 1, qPrintable(path));
    const auto employees = std::find_if(fx->server.requests().begin(), fx->server.requests().end(),
                                        [](const RecordedRequest &r) { return r.apiPath() == u"/owner/employees"; });
    // No filter was chosen, so the initial one goes out with the request.
    QCOMPARE(employees->queryValue(u"employment_status"_s), u"active"_s);
    QCOMPARE(employees->header("authorization"), QByteArray("Bearer tok"));

    // The tile sync runs once, after the dashboard.
    QTRY_COMPARE(paths(fx->server).count(u"/owner/widget/snapshot"_s), 1);
    QVERIFY(paths(fx->server).indexOf(u"/owner/widget/snapshot"_s) > sent.indexOf(u"/owner/dashboard"_s));
    QVERIFY(!owner->isLoading());
    QVERIFY(owner->dashboard().has_value());
    QVERIFY(owner->settingsRaw().has_value());
    QVERIFY(!owner->error().has_value());
}

// Setting a token signals only when the value differs from the current one. The requests sent
// afterwards show that the new token is really in use.
void TestOwnerProvider::onlyANewSessionIsAChange()
{
    fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    owner->setToken(u"tok"_s);
    QCOMPARE(spy.count(), 1);
    // The home hands the same session over again: nothing for its views to rebuild.
    owner->setToken(u"tok"_s);
    QCOMPARE(spy.count(), 1);
    // Searches from the newest request backwards, so the result belongs to the latest dashboard
    // load even if some other request was recorded after it. An empty value means that no
    // dashboard request was found, which fails the comparison.
    const auto dashboardSentWith = [this] {
        for (auto at = fx->server.requests().crbegin(); at != fx->server.requests().crend(); ++at)
            if (at->apiPath() == u"/owner/dashboard")
                return at->header("authorization");
        return QByteArray();
    };
    QVERIFY(runTask(owner->loadDashboard()).ok());
    QCOMPARE(dashboardSentWith(), QByteArray("Bearer tok"));
    // The dashboard load raised signals of its own. Clearing them leaves the count to the token
    // change alone.
    spy.clear();
    owner->setToken(u"tok2"_s);
    QCOMPARE(spy.count(), 1);
    QVERIFY(runTask(owner->loadDashboard()).ok());
    QCOMPARE(dashboardSentWith(), QByteArray("Bearer tok2"));
}

// Settings that were already read for the current token can be handed over, and loadAllData then
// skips its own settings request. The number of settings requests goes 0, 1, 2 through this case:
// adopted, too old, new session.
void TestOwnerProvider::settingsReadAtSignInAreNotFetchedAgain()
{
    fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    owner->setToken(u"tok"_s);
    // The router's reply for another session is not kept.
    owner->adoptSettingsReply(u"old"_s, QJsonObject{{u"daycare_name"_s, u"אחר"_s}});
    QVERIFY(!owner->settingsRaw().has_value());
    owner->adoptSettingsReply(u"tok"_s, QJsonObject{{u"daycare_name"_s, u"גן נובלה"_s}});
    QCOMPARE(owner->settings()->daycareName, std::optional<QString>(u"גן נובלה"_s));

    // The clock has not moved since the settings were adopted, so they are fresh enough to be
    // used. The dashboard is still fetched, which shows that only the settings request is left
    // out.
    QVERIFY(runTask(owner->loadAllData()).ok());
    QCOMPARE(paths(fx->server).count(u"/owner/settings"_s), 0);
    QCOMPARE(paths(fx->server).count(u"/owner/dashboard"_s), 1);
    QCOMPARE(owner->settings()->daycareName, std::optional<QString>(u"גן נובלה"_s));

    // A later load (and a new session) reads them again.
    fx->clock.advance(10'001);
    // 10 001 ms have passed since the settings were adopted, so this load fetches them itself.
    QVERIFY(runTask(owner->loadAllData()).ok());
    QCOMPARE(paths(fx->server).count(u"/owner/settings"_s), 1);
    // Adopted again just before the session changes and without moving the clock. The fetch that
    // follows is therefore due to the new token, not to age.
    owner->adoptSettingsReply(u"tok"_s, QJsonObject{});
    owner->setToken(u"tok2"_s);
    QVERIFY(runTask(owner->loadAllData()).ok());
    QCOMPARE(paths(fx->server).count(u"/owner/settings"_s), 2);
}

// The five first-load paths and the settings are counted apart, because a preload leaves the
// settings out. The pairs run (1,0), (1,1), (2,1), (3,1), (4,1), (5,1), (6,2), written as first
// loads and settings.
void TestOwnerProvider::aPreloadIsTakenOnceByTheNextLoad()
{
    const QStringList firstLoads{u"/owner/dashboard"_s, u"/owner/employees"_s, u"/owner/children"_s,
                                 u"/owner/classes"_s, u"/owner/ui-layout"_s};
    // All five paths must have exactly the same count, so one load that is repeated or left out
    // makes the check false.
    const auto countsAre = [&](int loads, int settings) {
        const QStringList sent = paths(fx->server);
        for (const QString &path : firstLoads)
            if (sent.count(path) != loads)
                return false;
        return sent.count(u"/owner/settings"_s) == settings;
    };
    // The 200 ms delay keeps the preload in flight long enough for the second preload call and the
    // following load to meet it while it is still running.
    fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}).delayed(200));
    owner->setToken(u"tok"_s);
    // The settings are left to the sign-in's own check.
    owner->preloadAllData();
    // A second call during a running preload adds no requests: the counts below stay at one.
    owner->preloadAllData();
    QTRY_VERIFY(countsAre(1, 0));
    QVERIFY(owner->isLoadingAll());
    // A load while the preload runs waits for it and asks only for what it left out.
    QVERIFY(runTask(owner->loadAllData()).ok());
    QVERIFY(owner->dashboard().has_value() && owner->settingsRaw().has_value());
    // The five first loads were joined rather than repeated, and only the settings were added by
    // this load.
    QVERIFY(countsAre(1, 1));
    // Taken once: the next load asks again.
    QVERIFY(runTask(owner->loadAllData()).ok());
    // The five paths were asked for again, but the settings were not. Their count rises only after
    // the clock has moved on by 10 001 ms at the end of this case.
    QVERIFY(countsAre(2, 1));

    // A preload that failed, or that is older than a moment, is not taken.
    fx->server.enqueueFor(u"/owner/dashboard"_s, CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
    owner->preloadAllData();
    // Waiting for the preload to end matters here. A load started earlier would join the running
    // preload instead of judging a finished one.
    QTRY_VERIFY(countsAre(3, 1) && !owner->isLoadingAll());
    QVERIFY(runTask(owner->loadAllData()).ok());
    // Only the dashboard failed, yet all five paths go from 3 to 4: a failed preload is discarded
    // as a whole.
    QVERIFY(countsAre(4, 1));
    owner->preloadAllData();
    QTRY_VERIFY(countsAre(5, 1) && !owner->isLoadingAll());
    fx->clock.advance(10'001);
    QVERIFY(runTask(owner->loadAllData()).ok());
    // The preload made the count 5 and had no failure, so age alone causes the sixth round. The
    // settings have passed the same limit and are read a second time.
    QVERIFY(countsAre(6, 2));
}

// isLoading() goes off when the first of the loads ends, not when the last one does. One reply
// comes at once and the others after 300 ms, which leaves a gap where the flag is off and the
// whole load is still running.
void TestOwnerProvider::loadAllDataBusyGoesOffWithTheFirstLoad()
{
    fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}).delayed(300));
    owner->setToken(u"tok"_s);
    QList<bool> busy;
    connect(owner.get(), &OwnerProvider::changed, this, [&] { busy.append(owner->isLoading()); });
    fx->server.enqueue(CannedReply::json(200, QJsonObject{})); // the first request answers at once
    bool sawOffWhileRunning = false;
    bool done = false;
    // A QCoro task starts running when it is called, so the load can go on while the loop below
    // watches the flag. The body works through the lambda's captures, so the lambda has to outlive
    // the coroutine and is therefore kept in a named variable.
    auto task = [&]() -> QCoro::Task<> {
        co_await owner->loadAllData();
        done = true;
    };
    task();
    // Wakes when either the flag is off or the load is done, and only the first without the second
    // counts as proof. A timeout of 5000 ms ends the loop and leaves sawOffWhileRunning false.
    while (!done && QTest::qWaitFor([&] { return done || !owner->isLoading(); }, 5000)) {
        if (!done && !owner->isLoading())
            sawOffWhileRunning = true;
        if (sawOffWhileRunning)
            break;
    }
    QVERIFY(sawOffWhileRunning);
    // The coroutine still writes to locals of this function, so it has to finish before they go
    // out of scope.
    QTRY_VERIFY(done);
    QVERIFY(!owner->isLoading());
}

// A known code such as no_file is turned into its own sentence, even behind an "Exception: "
// prefix. Unknown text is kept and put after the general "error" prefix.
void TestOwnerProvider::errorTextIsLocalized()
{
    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    owner->_setError(u"Exception: no_file"_s);
    QCOMPARE(owner->error(), std::optional<QString>(u"לא נבחר קובץ"_s));
    owner->_setError(u"something odd"_s);
    QCOMPARE(owner->error(), std::optional<QString>(u"שגיאה: something odd"_s));
    owner->_setError(std::nullopt);
    owner->_setError(std::nullopt);
    QVERIFY(!owner->error().has_value());
    // All four calls signal, including the last one, which clears an error that was already
    // cleared.
    QCOMPARE(spy.count(), 4);
}

// Counts are read leniently: 3 and the text "3" both give 3, while 3.5, the text "x" and null give
// 0. The key is kept in every one of these cases, so the map still has five entries.
void TestOwnerProvider::employeeCountsAndFilter()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(CannedReply::json(200,
                                         QJsonObject{{u"employees"_s, QJsonArray{person(1), person(2)}},
                                                     {u"employment_status_counts"_s,
                                                      QJsonObject{{u"active"_s, 3},
                                                                  {u"left"_s, u"3"_s},
                                                                  {u"leave"_s, 3.5},
                                                                  {u"x"_s, u"x"_s},
                                                                  {u"n"_s, QJsonValue::Null}}}}));
    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    QVERIFY(runTask(owner->loadEmployees(u"all"_s)).ok());
    QCOMPARE(spy.count(), 4); // busy on, error cleared, data, busy off
    QCOMPARE(owner->employees().size(), 2);
    QCOMPARE(owner->employmentStatusFilter(), u"all"_s);
    const QMap<QString, qint64> expected{{u"active"_s, 3}, {u"left"_s, 3}, {u"leave"_s, 0}, {u"x"_s, 0}, {u"n"_s, 0}};
    QCOMPARE(owner->employmentStatusCounts(), expected);

    // A reply without counts keeps them; the filter stays for later loads.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"employees"_s, QJsonArray{person(4)}}}));
    // Called without a filter, so the "all" of the previous call is sent again. The employee list
    // is replaced by the new reply, while the counts survive because the reply does not mention
    // them.
    QVERIFY(runTask(owner->loadEmployees()).ok());
    QCOMPARE(fx->server.last().queryValue(u"employment_status"_s), u"all"_s);
    QCOMPARE(owner->employmentStatusCounts(), expected);
    QCOMPARE(owner->employees().size(), 1);
}

// Passing false as the second argument hides the load from the busy flag only. The old error is
// still cleared on success and a new one is set on failure.
void TestOwnerProvider::quietStaffLoadStillClearsAndSetsTheError()
{
    owner->setToken(u"tok"_s);
    owner->_setError(u"old"_s);
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"employees"_s, QJsonArray{}}}));
    // The flag is recorded at every signal, because a check after the load would miss a flag that
    // went on and off again in between.
    QList<bool> busy;
    connect(owner.get(), &OwnerProvider::changed, this, [&] { busy.append(owner->isLoading()); });
    QVERIFY(runTask(owner->loadEmployees(std::nullopt, false)).ok());
    QVERIFY(!busy.contains(true));
    QVERIFY(!owner->error().has_value());

    fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"code"_s, u"x"_s}, {u"message"_s, u"נכשל"_s}}));
    QVERIFY(runTask(owner->loadEmployees(std::nullopt, false)).ok());
    QVERIFY(owner->error().has_value());
    QVERIFY(!busy.contains(true));
}

// Bad replies are treated in two ways: a wrong element inside the array is a failure, while a
// member of the wrong type altogether counts as an empty list.
void TestOwnerProvider::listMembers()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"children"_s, QJsonArray{person(1), person(2)}}}));
    QVERIFY(runTask(owner->loadChildren()).ok());
    QCOMPARE(owner->children().size(), 2);

    // An element that is not an object fails the load and keeps the old list.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"children"_s, QJsonArray{person(5), u"x"_s}}}));
    QVERIFY(runTask(owner->loadChildren()).ok());
    // The size tells the outcomes apart: the old list has two children, whereas keeping the one
    // good element of the new reply would have given one.
    QCOMPARE(owner->children().size(), 2);
    QVERIFY(owner->error().has_value());
    QVERIFY(owner->error()->startsWith(u"שגיאה: "_s));
    QVERIFY(!owner->isLoading());

    // A member that is not an array empties the list silently.
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"children"_s, u"none"_s}}));
    QVERIFY(runTask(owner->loadChildren(7, true, u"all"_s)).ok());
    QCOMPARE(fx->server.last().queryValue(u"class_id"_s), u"7"_s);
    QVERIFY(owner->children().isEmpty());
    // The error from the previous load is gone as well, so this reply passed as a success.
    QVERIFY(!owner->error().has_value());
}

// Unlike the employee counts, a value that cannot be read as a whole number gives no value instead
// of 0. Text holding digits is accepted, so "4" gives 4, while 4.5, null and "four" give nothing.
void TestOwnerProvider::unassignedCount_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<std::optional<qint64>>("expected");
    QTest::newRow("integer") << QByteArray("4") << std::optional<qint64>(4);
    QTest::newRow("text") << QByteArray("\"4\"") << std::optional<qint64>(4);
    QTest::newRow("fraction") << QByteArray("4.5") << std::optional<qint64>();
    QTest::newRow("null") << QByteArray("null") << std::optional<qint64>();
    QTest::newRow("word") << QByteArray("\"four\"") << std::optional<qint64>();
}

void TestOwnerProvider::unassignedCount()
{
    QFETCH(QByteArray, member);
    QFETCH(std::optional<qint64>, expected);
    owner->setToken(u"tok"_s);
    // The two requests of loadClasses run side by side, so their order of arrival is not fixed.
    // Tying each reply to its path keeps them from being swapped.
    fx->server.enqueueFor(u"/owner/classes"_s,
                          rawJson("{\"classes\":[{\"id\":1,\"name\":\"א\"}],"
                                  "\"registered_unassigned_count\":"
                                  + member + "}"));
    fx->server.enqueueFor(u"/owner/registered-children"_s,
                          CannedReply::json(200, QJsonObject{{u"children"_s, QJsonArray{person(9)}}}));
    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    QVERIFY(runTask(owner->loadClasses()).ok());
    QCOMPARE(owner->registeredUnassignedCount(), expected);
    QCOMPARE(owner->classes().size(), 1);
    QCOMPARE(owner->registeredPipelineChildren().size(), 1);
    // Two replies come in, but the number of signals is the same as for a single employees load.
    QCOMPARE(spy.count(), 4);
}

// Passing false leaves out the registered children. The total of three requests is two from the
// first load and one from the second, and the list from the first load stays as it was.
void TestOwnerProvider::classesWithoutPipelineMakeOneCall()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueueFor(u"/owner/classes"_s, CannedReply::json(200, QJsonObject{{u"classes"_s, QJsonArray{}}}));
    fx->server.enqueueFor(u"/owner/registered-children"_s,
                          CannedReply::json(200, QJsonObject{{u"children"_s, QJsonArray{person(9)}}}));
    QVERIFY(runTask(owner->loadClasses()).ok());
    QCOMPARE(owner->registeredPipelineChildren().size(), 1);

    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"classes"_s, QJsonArray{person(3)}}}));
    QVERIFY(runTask(owner->loadClasses(false)).ok());
    QCOMPARE(fx->server.count(), 3);
    QCOMPARE(owner->classes().size(), 1);
    QCOMPARE(owner->registeredPipelineChildren().size(), 1);
}

// The dashboard's reply comes first, but the home-screen tiles, whose sync
// writes files on the program's thread, wait until every first load ended.
void TestOwnerProvider::theTileSyncWaitsForTheFirstLoads()
{
    fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    // Only this reply is slow. The dashboard is answered well before the last first load ends,
    // which is the situation the tile sync has to sit out.
    fx->server.enqueueFor(u"/owner/registered-children"_s,
                          CannedReply::json(200, QJsonObject{{u"children"_s, QJsonArray{}}}).delayed(300));
    owner->setToken(u"tok"_s);
    QVERIFY(runTask(owner->loadAllData()).ok());
    QVERIFY(owner->dashboard().has_value());
    QTRY_COMPARE(paths(fx->server).count(u"/owner/widget/snapshot"_s), 1);
    const QStringList sent = paths(fx->server);
    QVERIFY(sent.contains(u"/owner/registered-children"_s));
    QVERIFY(sent.indexOf(u"/owner/widget/snapshot"_s) > sent.indexOf(u"/owner/registered-children"_s));
}

// The registered pipeline is asked for beside the classes: it goes out while
// their answer is still awaited.
void TestOwnerProvider::thePipelineIsAskedWithTheClasses()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueueFor(u"/owner/classes"_s, CannedReply::neverAnswer());
    fx->server.enqueueFor(u"/owner/registered-children"_s,
                          CannedReply::json(200, QJsonObject{{u"children"_s, QJsonArray{person(9)}}}));
    owner->loadClasses(); // not waited for: the classes never come
    // With the classes never answered, this request can be seen only if it does not depend on
    // their reply. Asking for the two one after the other would time out here.
    QTRY_COMPARE(fx->server.countFor(u"/owner/registered-children"_s), 1);
    QCOMPARE(fx->server.countFor(u"/owner/classes"_s), 1);
}

// The two halves of loadClasses are stored independently. When the registered children fail, the
// new classes and their count are kept, the old registered list stays, and the error is set.
void TestOwnerProvider::failingPipelineKeepsItsListAndStoresClasses()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueueFor(u"/owner/classes"_s, CannedReply::json(200, QJsonObject{{u"classes"_s, QJsonArray{}}}));
    fx->server.enqueueFor(u"/owner/registered-children"_s,
                          CannedReply::json(200, QJsonObject{{u"children"_s, QJsonArray{person(9)}}}));
    QVERIFY(runTask(owner->loadClasses()).ok());

    fx->server.enqueueFor(
        u"/owner/classes"_s,
        CannedReply::json(200,
                          QJsonObject{{u"classes"_s, QJsonArray{person(3)}}, {u"registered_unassigned_count"_s, 2}}));
    // The number 7 is not an object, so this half fails although the server answered with status
    // 200.
    fx->server.enqueueFor(u"/owner/registered-children"_s,
                          CannedReply::json(200, QJsonObject{{u"children"_s, QJsonArray{7}}}));
    QVERIFY(runTask(owner->loadClasses()).ok());
    QCOMPARE(owner->classes().size(), 1);
    QCOMPARE(owner->registeredUnassignedCount(), std::optional<qint64>(2));
    QCOMPARE(owner->registeredPipelineChildren().size(), 1);
    QVERIFY(owner->error().has_value());
    QVERIFY(!owner->isLoading());
}

// One reply fills two lists with different rules. A template that is not an object is skipped, so
// three entries give two templates, while such an entry among the contracts fails the load.
void TestOwnerProvider::contractsAndLibraryTemplates()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(CannedReply::json(200,
                                         QJsonObject{{u"contracts"_s, QJsonArray{person(1)}},
                                                     {u"templates"_s, QJsonArray{person(10), u"skip"_s, person(11)}}}));
    QVERIFY(runTask(owner->loadContracts(u"signed"_s)).ok());
    QCOMPARE(fx->server.last().queryValue(u"status"_s), u"signed"_s);
    QCOMPARE(owner->contracts().size(), 1);
    QCOMPARE(owner->libraryContractTemplates().size(), 2);

    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"contracts"_s, QJsonArray{person(2), 5}}}));
    QVERIFY(runTask(owner->loadContracts()).ok());
    QCOMPARE(owner->contracts().size(), 1);
    // Both the old list and a partly read new one would have size 1, so the id is what shows that
    // the old contract is still there.
    QCOMPARE(owner->contracts().constFirst().id, 1);
    QCOMPARE(owner->libraryContractTemplates().size(), 2);
    QVERIFY(owner->error().has_value());
}

// Notes differ from the other lists: a failed load empties them instead of keeping the previous
// ones. These loads never turn the busy flag on.
void TestOwnerProvider::managerNotesBecomeEmptyOnFailure()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"notes"_s, QJsonArray{QJsonObject{{u"id"_s, 1}}}}}));
    QList<bool> busy;
    connect(owner.get(), &OwnerProvider::changed, this, [&] { busy.append(owner->isLoading()); });
    QVERIFY(runTask(owner->loadEmployeeManagerNotes(4, u"x"_s)).ok());
    QCOMPARE(owner->employeeManagerNotes().size(), 1);

    fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"נכשל"_s}}));
    QVERIFY(runTask(owner->loadEmployeeManagerNotes(4)).ok());
    QVERIFY(owner->employeeManagerNotes().isEmpty());
    QVERIFY(owner->error().has_value());
    QVERIFY(!busy.contains(true));
}

// The layout is accepted only when success is the JSON value true. The text "true" leaves the
// state as it was and raises no signal.
void TestOwnerProvider::layoutLoad()
{
    owner->setToken(u"tok"_s);
    const QJsonObject effective{{u"meta"_s, QJsonObject{}}, {u"rows"_s, QJsonArray{}}};
    const QJsonObject catalog{{u"modules"_s, QJsonObject{{u"kpi"_s, QJsonObject{}}}}};

    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    fx->server.enqueue(CannedReply::json(
        200, QJsonObject{{u"success"_s, u"true"_s}, {u"effective"_s, effective}, {u"catalog"_s, catalog}}));
    QVERIFY(runTask(owner->loadOwnerUiLayout()).ok());
    QVERIFY(!owner->ownerUiLayoutEffective().has_value());
    QCOMPARE(spy.count(), 0);

    fx->server.enqueue(CannedReply::json(
        200, QJsonObject{{u"success"_s, true}, {u"effective"_s, effective}, {u"catalog"_s, catalog}}));
    QVERIFY(runTask(owner->loadOwnerUiLayout()).ok());
    QCOMPARE(owner->ownerUiLayoutEffective(), std::optional<QJsonObject>(effective));
    // Only the object under "modules" is kept, not the catalog around it.
    QCOMPARE(owner->ownerUiModuleCatalog(), std::optional<QJsonObject>(catalog.value(u"modules").toObject()));
    // A layout load raises a single signal for its data, with none for busy or for clearing the
    // error, unlike the list loads.
    QCOMPARE(spy.count(), 1);

    // A failure changes nothing and keeps the error text.
    owner->_setError(u"kept"_s);
    fx->server.enqueue(CannedReply::json(500, QJsonObject{}));
    QVERIFY(runTask(owner->loadOwnerUiLayout(), fx->clock).ok());
    QCOMPARE(owner->error(), std::optional<QString>(u"שגיאה: kept"_s));
    QVERIFY(owner->ownerUiLayoutEffective().has_value());
}

// Saving and resetting answer with an optional text: no value means success, otherwise it is the
// message to show. A refusal without a message gives the general error word.
void TestOwnerProvider::layoutSaveAndReset()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, false}}));
    QCOMPARE(*runTask(owner->saveOwnerUiLayout({{u"a"_s, 1}})).value, std::optional<QString>(u"שגיאה"_s));
    QCOMPARE(fx->server.last().verb, QByteArray("PUT"));

    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, 1}, {u"message"_s, u"לא נשמר"_s}}));
    // The number 1 does not count as true, so this is a refusal and the server's own message is
    // returned.
    QCOMPARE(*runTask(owner->saveOwnerUiLayout({})).value, std::optional<QString>(u"לא נשמר"_s));

    const QJsonObject saved{{u"rows"_s, QJsonArray{1}}};
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"effective"_s, saved}}));
    QCOMPARE(*runTask(owner->saveOwnerUiLayout(saved)).value, std::optional<QString>());
    // The layout in the provider comes from the reply's "effective" member, so no separate load is
    // needed after a save.
    QCOMPARE(owner->ownerUiLayoutEffective(), std::optional<QJsonObject>(saved));

    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    QCOMPARE(*runTask(owner->resetOwnerUiLayoutOwner()).value, std::optional<QString>());
    QCOMPARE(fx->server.last().apiPath(), u"/owner/ui-layout/reset"_s);
    QCOMPARE(fx->server.last().json.toObject(), QJsonObject({{u"scope"_s, u"owner"_s}}));

    // A failed call answers its own text form and touches no state.
    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    // The spy was created after the successful save and reset, so it counts only what this failing
    // call does.
    fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"bad"_s}}));
    const auto failed = runTask(owner->saveOwnerUiLayout({}), fx->clock);
    QVERIFY(failed.value->has_value());
    QVERIFY(!owner->error().has_value());
    QCOMPARE(spy.count(), 0);
}

// Long press is required unless the value clearly says no: false, 0, "no" or "FALSE" in any case
// shown here. Text is not trimmed, so " false" with a leading blank still means true, as do empty
// text, null, a list and a missing or malformed meta.
void TestOwnerProvider::longPress_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<bool>("expected");
    // The declared return type makes the concatenation a real QByteArray. With Qt's string builder
    // switched on, a deduced type could be an expression that refers to operands already gone.
    const auto with = [](const QByteArray &value) -> QByteArray {
        return "{\"meta\":{\"interaction\":{\"edit_requires_long_press\":" + value + "}}}";
    };
    QTest::newRow("no meta") << QByteArray("{}") << true;
    QTest::newRow("meta not object") << QByteArray("{\"meta\":1}") << true;
    QTest::newRow("null") << with("null") << true;
    QTest::newRow("false") << with("false") << false;
    QTest::newRow("FALSE text") << with("\"FALSE\"") << false;
    QTest::newRow("no text") << with("\"no\"") << false;
    QTest::newRow("blank false") << with("\" false\"") << true;
    QTest::newRow("empty text") << with("\"\"") << true;
    QTest::newRow("zero") << with("0") << false;
    QTest::newRow("two") << with("2") << true;
    QTest::newRow("list") << with("[]") << true;
}

void TestOwnerProvider::longPress()
{
    QFETCH(QByteArray, layout);
    QFETCH(bool, expected);
    // With no layout loaded yet, the answer is the cautious one.
    QVERIFY(owner->ownerUiLayoutEditRequiresLongPress());
    owner->setToken(u"tok"_s);
    fx->server.enqueue(rawJson("{\"success\":true,\"effective\":" + layout + "}"));
    QVERIFY(runTask(owner->loadOwnerUiLayout()).ok());
    QVERIFY(owner->ownerUiLayoutEffective().has_value());
    QCOMPARE(owner->ownerUiLayoutEditRequiresLongPress(), expected);
}

// A preview replaces the employee with the same id in the loaded list. Id 9 is not in the list, so
// nothing is added and no signal is raised.
void TestOwnerProvider::previewPatches()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"employees"_s, QJsonArray{person(1), person(2)}}}));
    QVERIFY(runTask(owner->loadEmployees()).ok());
    QSignalSpy spy(owner.get(), &OwnerProvider::changed);

    Employee other = Employee::fromJson(person(9));
    owner->applyEmployeeAttendancePreview(9, other);
    QCOMPARE(spy.count(), 0);

    // Copying a QList shares its storage until one side is written to. Holding this copy lets the
    // case check that the patch detaches, so a view that still holds the earlier list does not see
    // it change.
    const QList<Employee> before = owner->employees();
    Employee patched = Employee::fromJson(person(2));
    patched.firstName = u"נועה"_s;
    owner->applyEmployeeAttendancePreview(2, patched);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(owner->employees().at(1).firstName, u"נועה"_s);
    QCOMPARE(before.at(1).firstName, u"דנה"_s); // the earlier list is left as it was
    QVERIFY(!owner->employees().isSharedWith(before));
}

// A role swap drops the token, lists, counts, filter and settings with one signal for all of them.
// The busy flag is deliberately checked to survive it.
void TestOwnerProvider::clearData()
{
    fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    owner->setToken(u"tok"_s);
    // A queued reply is used before the default one, so the employees load gets this body and the
    // settings load after it gets the default.
    fx->server.enqueue(CannedReply::json(200,
                                         QJsonObject{{u"employees"_s, QJsonArray{person(1)}},
                                                     {u"employment_status_counts"_s, QJsonObject{{u"a"_s, 1}}}}));
    QVERIFY(runTask(owner->loadEmployees(u"left"_s)).ok());
    QVERIFY(runTask(owner->loadSettings()).ok());
    owner->_setLoading(true);
    QSignalSpy spy(owner.get(), &OwnerProvider::changed);
    owner->resetForRoleSwap();
    QCOMPARE(spy.count(), 1);
    QVERIFY(!owner->token().has_value());
    QVERIFY(owner->employees().isEmpty());
    QVERIFY(owner->employmentStatusCounts().isEmpty());
    QCOMPARE(owner->employmentStatusFilter(), u"active"_s);
    QVERIFY(!owner->settingsRaw().has_value());
    QVERIFY(owner->isLoading());
}

// Replies that arrive after the token has changed are ignored, whether they bring data or a
// failure. The busy flag must still come down at the end.
void TestOwnerProvider::lateReplyAfterResetIsDropped()
{
    owner->setToken(u"tok"_s);
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"employees"_s, QJsonArray{person(1)}}}).delayed(200));
    fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"נכשל"_s}}).delayed(200));
    bool first = false;
    bool second = false;
    // The task is taken by value and so lives in the coroutine's own frame. The flag is only a
    // reference, so the caller has to stay in scope until it is set.
    auto run = [](QCoro::Task<> task, bool &done) -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
    };
    run(owner->loadEmployees(), first);
    // The request has to reach the server before the reset, otherwise there would be no late
    // reply. It also makes sure that the first queued reply goes to the employees and the second
    // to the children.
    QTRY_COMPARE(fx->server.count(), 1);
    owner->clearData();
    owner->setToken(u"other"_s);
    run(owner->loadChildren(), second);
    QTRY_COMPARE(fx->server.count(), 2);
    owner->setToken(u"third"_s); // a new identity again: the failure is dropped too
    QTRY_VERIFY(first && second);
    QVERIFY(owner->employees().isEmpty());
    QVERIFY(!owner->error().has_value());
    QVERIFY(!owner->isLoading());
}

// Covers two limits on the sync: a call during a running sync joins it, and a later one with the
// same token sends nothing until 60 seconds have passed.
void TestOwnerProvider::tileSyncJoinsAndWaitsSixtySeconds()
{
    const QString snapshot = u"/owner/widget/snapshot"_s;
    fx->server.setApart(u"/schedule/daily"_s, CannedReply::json(200, QJsonObject{{u"ok"_s, false}}));
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"children_present"_s, 1}}).delayed(100));
    bool a = false;
    bool b = false;
    auto run = [](QCoro::Task<> task, bool &done) -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
    };
    run(tiles->sync(u"tok"_s), a);
    // Started while the first sync waits for its delayed reply. Both tasks end, but only one
    // snapshot request is sent.
    run(tiles->sync(u"tok"_s), b);
    QTRY_VERIFY(a && b);
    QCOMPARE(fx->server.countFor(snapshot), 1);

    fx->clock.advance(59'000);
    QVERIFY(runTask(tiles->sync(u"tok"_s)).ok());
    QCOMPARE(fx->server.countFor(snapshot), 1);
    fx->clock.advance(1'000);
    QVERIFY(runTask(tiles->sync(u"tok"_s)).ok());
    // 59 000 + 1 000 ms is exactly the limit, and that is already enough. It also shows that the
    // skipped call at 59 seconds did not restart the interval.
    QCOMPARE(fx->server.countFor(snapshot), 2);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here, after the definition.
NUVELA_TEST_GUILESS_MAIN(TestOwnerProvider)
#include "tst_owner_provider.moc"
