/*
 * Runs AttendanceProvider against a fake HTTP server and, in the last test, against a local
 * backend. Marking takes one of three paths: an online call, an action put in the offline queue,
 * or a report that nothing was saved. The two marking methods differ in how they tell of a
 * refusal: markAttendance() returns false and sets error(), while the QR method passes the
 * server's exception on to its caller. Tests that mark set the online check first, and the queue
 * is either the platform's own, which keeps nothing on desktop, or a KeepingQueue that records
 * what it receives.
 */
#include "providers/attendance_provider.h"
#include "providers/children_provider.h"
#include "services/api/api_core.h"
#include "services/shell/offline_queue_service.h"

#include "support/api_test_fixture.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// A queue that keeps what it is given (as a mobile device would).
class KeepingQueue final : public OfflineQueueService {
public:
    // Installing itself here makes OfflineQueueService::instance() reach this object, so a test
    // only has to keep one in scope. The destructor takes it out again; without that the service
    // would point at a dead object.
    KeepingQueue() { OfflineQueueService::setInstance(this); }
    ~KeepingQueue() override { OfflineQueueService::setInstance(nullptr); }

    QCoro::Task<> init() override
    {
        ++inits;
        co_return;
    }
    // Takes its arguments by value, so they stay alive in the coroutine. Returns the new number of
    // kept actions: the first gives 1.
    QCoro::Task<int> enqueue(QString kind, QString path, QJsonObject body) override
    {
        kept.append({kind, path, body});
        co_return int(kept.size());
    }
    QCoro::Task<> syncPending() override
    {
        ++syncs;
        co_return;
    }

    struct Action {
        QString kind;
        QString path;
        QJsonObject body;
    };
    QList<Action> kept;
    int inits = 0;
    int syncs = 0;
};

} // namespace

// Qt Test calls init() before and cleanup() after each test and each data row, so canned replies
// and request counts do not carry over from one to the next.
class TestAttendanceProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loadReadsRows();
    void failedLoadKeepsStatuses();
    void lateLoadAfterResetIsDropped();
    void markOnline();
    void markOnlineFailure();
    void markOfflineOnDesktopIsNotSaved();
    void markOfflineKept();
    void qrRefusalReachesCaller();
    void qrFallbackQueued_data();
    void qrFallbackQueued();
    void qrOfflineOnDesktopIsNotSaved();
    void queuePreparedPerToken();
    void localBackendRoundTrip();

private:
    // Held by pointer so that it can be rebuilt for each test and dropped early by
    // localBackendRoundTrip().
    std::unique_ptr<ApiTestFixture> fx;
};

void TestAttendanceProvider::init()
{
    fx = std::make_unique<ApiTestFixture>();
}

void TestAttendanceProvider::cleanup()
{
    // Requests of clients destroyed in the test are aborted on the next
    // event-loop pass, still on the fake clock's timers.
    QTest::qWait(20);
    fx.reset();
}

void TestAttendanceProvider::loadReadsRows()
{
    AttendanceProvider holder;
    // Six rows leave two statuses. The second has no child id, the fourth a null one, and the
    // third has a null status for child 2, so all three are skipped. Child 3 comes twice and the
    // later row wins: left replaces arrived.
    fx->server.enqueue(
        CannedReply::json(200,
                          QJsonObject{{u"attendance"_s,
                                       QJsonArray{
                                           QJsonObject{{u"child_id"_s, 1}, {u"status"_s, u"arrived"_s}},
                                           QJsonObject{{u"status"_s, u"late"_s}},
                                           QJsonObject{{u"child_id"_s, 2}, {u"status"_s, QJsonValue::Null}},
                                           QJsonObject{{u"child_id"_s, QJsonValue::Null}, {u"status"_s, u"late"_s}},
                                           QJsonObject{{u"child_id"_s, 3}, {u"status"_s, u"arrived"_s}},
                                           QJsonObject{{u"child_id"_s, 3}, {u"status"_s, u"left"_s}},
                                       }}}));
    QSignalSpy spy(&holder, &AttendanceProvider::changed);
    QVERIFY(runTask(holder.loadTodayAttendance(u"tok"_s)).ok());
    QCOMPARE(fx->server.last().apiPath(), u"/attendance"_s);
    // The day asked for comes from the fixture's fake clock, which is what makes a fixed date
    // possible here.
    QCOMPARE(fx->server.last().queryValue(u"date"_s), u"2026-12-15"_s);
    QCOMPARE(holder.todayStatuses(), (QHash<qint64, QString>{{1, u"arrived"_s}, {3, u"left"_s}}));
    QVERIFY(!holder.error());
    QCOMPARE(spy.count(), 2);
}

void TestAttendanceProvider::failedLoadKeepsStatuses()
{
    AttendanceProvider holder;
    fx->server.enqueue(CannedReply::json(
        200, QJsonObject{{u"attendance"_s, QJsonArray{QJsonObject{{u"child_id"_s, 1}, {u"status"_s, u"arrived"_s}}}}}));
    QVERIFY(runTask(holder.loadTodayAttendance(u"tok"_s)).ok());
    // Status 200 with a body that is not JSON. The task itself still finishes without an
    // exception; the failure goes to error(), with a text saying that the server's data could not
    // be decoded, and child 1 stays arrived from the first load.
    fx->server.enqueue(CannedReply::text(200, "<html>"));
    QVERIFY(runTask(holder.loadTodayAttendance(u"tok"_s), fx->clock).ok());
    QCOMPARE(holder.todayStatuses().value(1), u"arrived"_s);
    QCOMPARE(holder.error(), std::optional<QString>(u"שגיאה בפענוח הנתונים מהשרת"_s));
}

void TestAttendanceProvider::lateLoadAfterResetIsDropped()
{
    AttendanceProvider holder;
    fx->server.enqueue(
        CannedReply::json(
            200,
            QJsonObject{{u"attendance"_s, QJsonArray{QJsonObject{{u"child_id"_s, 1}, {u"status"_s, u"arrived"_s}}}}})
            .delayed(150));
    // startTask() leaves the load running, and the wait makes sure the request has reached the
    // server before the reset. The 150 ms delay gives the reset time to come before the reply.
    auto load = startTask(holder.loadTodayAttendance(u"tok"_s));
    QVERIFY(QTest::qWaitFor([&] { return fx->server.count() >= 1; }, 10000));
    holder.resetForRoleSwap();
    // The load must have finished before the check, or an empty map would only show that the reply
    // was still on its way.
    QVERIFY(QTest::qWaitFor([&] { return load->finished; }, 10000));
    QVERIFY(holder.todayStatuses().isEmpty());
}

void TestAttendanceProvider::markOnline()
{
    AttendanceProvider holder;
    holder.setOnlineCheck([] { return true; });
    fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    QSignalSpy spy(&holder, &AttendanceProvider::changed);
    auto out = runTask(holder.markAttendance(u"tok"_s, 5, u"child"_s));
    QVERIFY(out.ok() && *out.value);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(fx->server.last().apiPath(), u"/attendance"_s);
    QCOMPARE(fx->server.last().json.toObject(),
             (QJsonObject{{u"person_type"_s, u"child"_s}, {u"person_id"_s, 5}, {u"action"_s, u"check_in"_s}}));

    // A person without an id is never sent.
    auto missing = runTask(holder.markAttendance(u"tok"_s, 0, u"child"_s));
    QVERIFY(missing.ok() && !*missing.value);
    QCOMPARE(fx->server.count(), 1);
    QVERIFY(holder.error());
}

void TestAttendanceProvider::markOnlineFailure()
{
    AttendanceProvider holder;
    holder.setOnlineCheck([] { return true; });
    fx->server.enqueue(
        CannedReply::json(400, QJsonObject{{u"code"_s, u"already_marked"_s}, {u"message"_s, u"כבר נרשם"_s}}));
    QSignalSpy spy(&holder, &AttendanceProvider::changed);
    auto out = runTask(holder.markAttendance(u"tok"_s, 5, u"child"_s));
    QVERIFY(out.ok() && !*out.value);
    QCOMPARE(holder.error(), std::optional<QString>(u"כבר נרשם"_s));
    QCOMPARE(spy.count(), 1);
}

void TestAttendanceProvider::markOfflineOnDesktopIsNotSaved()
{
    // Qt Test fails the test if this message does not come, so it also proves that the platform's
    // own queue was reached.
    QTest::ignoreMessage(QtDebugMsg, "[OfflineQueue] Desktop platform — offline queue disabled (online-only mode)");
    AttendanceProvider holder;
    holder.setOnlineCheck([] { return false; });
    QSignalSpy spy(&holder, &AttendanceProvider::changed);
    auto out = runTask(holder.markAttendance(u"tok"_s, 5, u"child"_s));
    QVERIFY(out.ok());
    QVERIFY(!*out.value);
    QCOMPARE(fx->server.count(), 0);
    QVERIFY(holder.error() && holder.error()->contains(u"לא נשמר"_s));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(OfflineQueueService::instance().pendingCount(), 0);
}

void TestAttendanceProvider::markOfflineKept()
{
    KeepingQueue queue;
    AttendanceProvider holder;
    holder.setOnlineCheck([] { return false; });
    auto out = runTask(holder.markAttendance(u"tok"_s, 5, u"employee"_s));
    QVERIFY(out.ok() && *out.value);
    QCOMPARE(fx->server.count(), 0);
    QCOMPARE(queue.kept.size(), 1);
    QCOMPARE(queue.kept[0].kind, u"mark_attendance"_s);
    // Online marking goes to /attendance, but the kept action is addressed to /attendance/mark and
    // carries the three GPS fields even when they are null.
    QCOMPARE(queue.kept[0].path, u"/attendance/mark"_s);
    QCOMPARE(queue.kept[0].body,
             (QJsonObject{{u"person_type"_s, u"employee"_s},
                          {u"person_id"_s, 5},
                          {u"action"_s, u"check_in"_s},
                          {u"gps_lat"_s, QJsonValue::Null},
                          {u"gps_lng"_s, QJsonValue::Null},
                          {u"gps_accuracy"_s, QJsonValue::Null}}));
}

void TestAttendanceProvider::qrRefusalReachesCaller()
{
    KeepingQueue queue;
    AttendanceProvider holder;
    holder.setOnlineCheck([] { return true; });
    // A 403 is an answer, so the fallback stays out of it: status, code and message reach the
    // caller, and nothing is queued that the server has already refused.
    fx->server.enqueue(
        CannedReply::json(403, QJsonObject{{u"code"_s, u"invalid_signature"_s}, {u"message"_s, u"קוד לא תקף"_s}}));
    auto out = runTask(holder.qrMarkAttendanceWithOfflineFallback(u"tok"_s, 1, u"in"_s, u"sig"_s));
    const auto *refused = out.errorAs<NuvelaApiException>();
    QVERIFY(refused);
    QCOMPARE(refused->statusCode, std::optional<int>(403));
    QCOMPARE(refused->code, u"invalid_signature"_s);
    QCOMPARE(refused->message(), u"קוד לא תקף"_s);
    QVERIFY(queue.kept.isEmpty());
}

void TestAttendanceProvider::qrFallbackQueued_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("message");
    QTest::newRow("out") << u"out"_s << u"יציאה נשמרה — תסונכרן כשתחזור הקליטה"_s;
    QTest::newRow("in") << u"in"_s << u"כניסה נשמרה — תסונכרן כשתחזור הקליטה"_s;
    // The match is case-sensitive. OUT is not out, so it gets the text for an entry, while the
    // direction itself is passed on unchanged.
    QTest::newRow("OUT") << u"OUT"_s << u"כניסה נשמרה — תסונכרן כשתחזור הקליטה"_s;
}

void TestAttendanceProvider::qrFallbackQueued()
{
    QFETCH(QString, direction);
    QFETCH(QString, message);
    KeepingQueue queue;
    AttendanceProvider holder;
    holder.setOnlineCheck([] { return true; });
    fx->server.stop(); // the call fails without a reply
    // The check says online, so the call is tried first, and its failure without a reply leads to
    // the queue. The std::nullopt person id is left out of the body below rather than written as
    // null.
    auto out =
        runTask(holder.qrMarkAttendanceWithOfflineFallback(u"tok"_s, 1, direction, u"sig"_s, std::nullopt, u"child"_s),
                fx->clock);
    QVERIFY(out.ok());
    QCOMPARE(
        *out.value,
        (QJsonObject{{u"success"_s, true}, {u"queued"_s, true}, {u"direction"_s, direction}, {u"message"_s, message}}));
    QCOMPARE(queue.kept.size(), 1);
    QCOMPARE(queue.kept[0].kind, u"qr_mark_attendance"_s);
    QCOMPARE(queue.kept[0].path, u"/attendance/qr-mark"_s);
    QCOMPARE(queue.kept[0].body,
             (QJsonObject{{u"daycare_id"_s, 1},
                          {u"direction"_s, direction},
                          {u"signature"_s, u"sig"_s},
                          {u"person_type"_s, u"child"_s}}));
}

void TestAttendanceProvider::qrOfflineOnDesktopIsNotSaved()
{
    AttendanceProvider holder;
    holder.setOnlineCheck([] { return false; });
    QSignalSpy spy(&holder, &AttendanceProvider::changed);
    // The failure is told in the returned object: unlike markAttendance(), this path raises no
    // changed.
    auto out = runTask(holder.qrMarkAttendanceWithOfflineFallback(u"tok"_s, 1, u"in"_s, u"sig"_s));
    QVERIFY(out.ok());
    QCOMPARE(out.value->value(u"success"_s), QJsonValue(false));
    QCOMPARE(out.value->value(u"queued"_s), QJsonValue(false));
    QVERIFY(out.value->value(u"message"_s).toString().contains(u"לא נשמר"_s));
    QCOMPARE(fx->server.count(), 0);
    QCOMPARE(spy.count(), 0);

    // Online, a failed call that nothing kept reaches the caller as it failed.
    holder.setOnlineCheck([] { return true; });
    fx->server.stop();
    auto failed = runTask(holder.qrMarkAttendanceWithOfflineFallback(u"tok"_s, 1, u"in"_s, u"sig"_s), fx->clock);
    QVERIFY(failed.error);
    // There is an error but no NuvelaApiException, since no reply came that could carry a status
    // or a code.
    QVERIFY(!failed.errorAs<NuvelaApiException>());
}

void TestAttendanceProvider::queuePreparedPerToken()
{
    KeepingQueue queue;
    AttendanceProvider holder;
    holder.setOnlineCheck([] { return false; });
    QVERIFY(runTask(holder.markAttendance(u"a"_s, 5, u"child"_s)).ok());
    QVERIFY(runTask(holder.markAttendance(u"a"_s, 6, u"child"_s)).ok());
    // Two marks with token a prepare the queue once. Token b prepares it again, which gives 2. The
    // role-swap reset does not forget b, so the next mark with b leaves the count at 2.
    QCOMPARE(queue.inits, 1);
    QCOMPARE(queue.syncs, 1);
    QVERIFY(runTask(holder.qrMarkAttendanceWithOfflineFallback(u"b"_s, 1, u"in"_s, u"s"_s)).ok());
    QCOMPARE(queue.inits, 2);
    holder.resetForRoleSwap();
    QVERIFY(runTask(holder.markAttendance(u"b"_s, 5, u"child"_s)).ok());
    QCOMPARE(queue.inits, 2);
}

void TestAttendanceProvider::localBackendRoundTrip()
{
    fx.reset(); // the real clock: the backend keeps its own day
    // Qt's test mode moves the standard paths to test locations, away from the user's own files,
    // and is set before the backend starts.
    QStandardPaths::setTestModeEnabled(true);
    LocalBackend backend;
    QVERIFY2(backend.isRunning(), qPrintable(backend.errorString()));
    ApiCore::setSiteUrl(backend.siteUrl());
    const QJsonObject session = backend.signIn(u"0541000003"_s, u"parent"_s);
    const QString token = session.value(u"token"_s).toString();
    QVERIFY(!token.isEmpty());

    // A parent sees only their own children, with real ids.
    ChildrenProvider children;
    const ChildrenCacheOwner owner{u"parent"_s, session.value(u"user_id"_s).toInteger(), 1};
    QVERIFY(runTask(children.loadChildren(token, owner)).ok());
    QVERIFY(!children.error());
    QCOMPARE(children.children().size(), 2);
    // The first child is unmarked and so fit for the check-in; the second is already arrived,
    // which is why two statuses come back after the load.
    const qint64 childId = children.children().first().id;
    QVERIFY(childId > 0);
    QCOMPARE(children.children().first().attendanceStatus, u"not_marked"_s);
    QVERIFY(children.children().first().className);

    AttendanceProvider holder;
    holder.setOnlineCheck([] { return true; });
    auto marked = runTask(holder.markAttendance(token, childId, u"child"_s));
    QVERIFY(marked.ok() && *marked.value);
    QVERIFY(runTask(holder.loadTodayAttendance(token)).ok());
    QVERIFY(!holder.error());
    // The seed marks the parent's other child arrived today.
    const qint64 seededArrival = children.children().at(1).id;
    QCOMPARE(holder.todayStatuses(), (QHash<qint64, QString>{{childId, u"arrived"_s}, {seededArrival, u"arrived"_s}}));

    // Someone else's child is refused.
    auto refused = runTask(holder.markAttendance(token, 1, u"child"_s));
    // The task ends normally; false and error() carry the refusal, whereas the QR call below hands
    // over the exception.
    QVERIFY(refused.ok() && !*refused.value);
    QVERIFY(holder.error());

    // A QR code of another daycare is refused by the backend, and the
    // refusal reaches the caller.
    auto qr = runTask(holder.qrMarkAttendanceWithOfflineFallback(token, 2, u"in"_s, u"x"_s, childId, u"child"_s));
    const auto *qrRefused = qr.errorAs<NuvelaApiException>();
    QVERIFY(qrRefused);
    QCOMPARE(qrRefused->statusCode, std::optional<int>(403));
    QCOMPARE(qrRefused->code, u"wrong_daycare"_s);
    ChildrenProvider::clearCache();
}

NUVELA_TEST_GUILESS_MAIN(TestAttendanceProvider)
#include "tst_attendance_provider.moc"
