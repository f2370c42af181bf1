// The local backend's staff clock: the schedule check and the forced
// clock-in, the daycare's location range, the class's supervision ratio on
// clock-out, the month's history, the leave balance and the week's slots;
// staff and child marks through the attendance routes.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

// Runs one backend for the whole class and brings it back to the seed before each test function or
// data row, then signs in three staff members who differ in schedule and role. Clock actions go
// through post(), and later requests confirm what an earlier one stored, such as a second clock-in
// answered with 409. Member ids in the bodies follow the seed: 1 is ronit, 2 is dana, 3 is shira.
class TstStaffClockRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // The three tokens are replaced in init() after each reset, so they must not be copied into
    // data rows or kept from one test to the next.
    QString dana; // scheduled every day, class 1
    QString shira; // not in the schedule
    QString ronit; // manager, class 1

    // A refused sign-in has no token and gives an empty string here; init() checks for that, so a
    // failed sign-in does not show up later as a puzzling 401.
    QString tokenOf(const QString &phone) { return backend->signIn(phone, u"employee"_s).value(u"token"_s).toString(); }
    BackendReply post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", path, body, token);
    }

private Q_SLOTS:
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(nuvela::test::demoBackendOptions());
        // Stops the run at once if the backend did not come up; init() and the tests use the
        // pointer without checking it.
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
    }
    void init()
    {
        // The reset comes before the sign-ins, because tokens issued earlier do not outlive it.
        QVERIFY(backend->reset());
        dana = tokenOf(u"0503456789"_s);
        shira = tokenOf(u"0504567890"_s);
        ronit = tokenOf(u"0502345678"_s);
        QVERIFY(!dana.isEmpty() && !shira.isEmpty() && !ronit.isEmpty());
    }
    // Ends the backend after the last test function instead of leaving it to the destruction of
    // the test object.
    void cleanupTestCase() { backend.reset(); }

    void unscheduledNeedsAForcedClockIn()
    {
        // shira has no shift, so a plain clock-in is stopped with a code the client can act on,
        // and nothing is recorded: the forced attempt below still succeeds.
        BackendReply reply = post(u"/employee/clock-in"_s, {}, shira);
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"not_on_schedule"_s);
        QVERIFY(reply.json().value(u"message"_s).toString().contains(u"סידור העבודה"_s));
        // Forcing needs an acceptable reason as well: "other" by itself gives 400, while
        // "schedule_missing" goes through.
        QCOMPARE(post(u"/employee/clock-in"_s, {{u"force"_s, 1}, {u"force_reason"_s, u"other"_s}}, shira).status, 400);
        reply = post(u"/employee/clock-in"_s, {{u"force"_s, 1}, {u"force_reason"_s, u"schedule_missing"_s}}, shira);
        QCOMPARE(reply.status, 200);
        // The forced entry is accepted right away but flagged as still needing approval of the
        // schedule.
        QCOMPARE(reply.json().value(u"pending_schedule_approval_required"_s).toInt(), 1);
        QCOMPARE(post(u"/employee/clock-in"_s, {}, shira).status, 409); // already in
    }

    void locationRange_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<int>("status");
        // The two points are about 54 km apart, roughly 35 km in latitude and 41 km in longitude,
        // so the result does not hinge on the exact radius. Someone testing the edge of the range
        // needs closer points.
        QTest::newRow("at the daycare") << 32.0855 << 34.7820 << 200;
        QTest::newRow("in another city") << 31.7683 << 35.2137 << 400;
    }
    void locationRange()
    {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(int, status);
        // dana is scheduled, so the schedule check cannot be what refuses her, and the accuracy is
        // the same in both rows; position alone decides.
        const BackendReply reply =
            post(u"/employee/clock-in"_s, {{u"gps_lat"_s, lat}, {u"gps_lng"_s, lng}, {u"gps_accuracy"_s, 20}}, dana);
        QCOMPARE(reply.status, status);
        if (status == 400)
            QCOMPARE(reply.json().value(u"code"_s).toString(), u"gps_out_of_range"_s);
    }

    void understaffedClockOutWaitsForTheConfirmation()
    {
        // Makes dana the only one of these staff members on the clock; ronit belongs to the same
        // class but has not come in, so she does not count towards the ratio.
        QCOMPARE(post(u"/employee/clock-in"_s, {}, dana).status, 200);
        QCOMPARE(post(u"/employee/clock-out"_s, {}, ronit).status, 409); // not in yet
        // Five children of class 1 need two staff members (four per staff member).
        for (int child : {1, 2, 3, 5, 6})
            QCOMPARE(post(u"/attendance"_s,
                          {{u"person_type"_s, u"child"_s}, {u"person_id"_s, child}, {u"action"_s, u"check_in"_s}}, dana)
                         .status,
                     200);
        // The reply is 200 but carries a warning instead of clocking out. Five children at four
        // per staff member round up to 2 required, and with dana gone 1 - 1 = 0 would remain.
        BackendReply reply = post(u"/employee/clock-out"_s, {}, dana);
        QCOMPARE(reply.status, 200);
        const QJsonObject warning = reply.json().value(u"understaffed_warning"_s).toObject();
        QCOMPARE(warning.value(u"required"_s).toInt(), 2);
        QCOMPARE(warning.value(u"will_be"_s).toInt(), 0);
        QCOMPARE(warning.value(u"class_name"_s).toString(), u"כיתת החצבים"_s);
        // That this second attempt succeeds and reports "left" shows the first one had left her
        // clocked in. A client must therefore look for the warning and not rely on the status 200.
        reply = post(u"/employee/clock-out"_s, {{u"confirm_understaffed"_s, 1}}, dana);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value(u"status"_s).toString(), u"left"_s);
        // Now there is no open entry left to close.
        QCOMPARE(post(u"/employee/clock-out"_s, {}, dana).status, 409);
    }

    void historyLeaveAndWeek()
    {
        // Gives today a row in the history and an entry in the recent activity, both of which are
        // read below.
        QCOMPARE(post(u"/employee/clock-in"_s, {}, dana).status, 200);
        const QDate today = QDate::currentDate();
        BackendReply reply = backend->send(
            "GET", u"/employee/attendance-history?year=%1&month=%2"_s.arg(today.year()).arg(today.month()), {}, dana);
        QCOMPARE(reply.status, 200);
        const QJsonObject row = reply.json().value(u"days"_s).toArray().first().toObject();
        QCOMPARE(row.value(u"attendance_date"_s).toString(), today.toString(Qt::ISODate));
        // The time itself depends on when the test runs, so only its form is checked: eight
        // characters, as in 07:30:00.
        QCOMPARE(row.value(u"check_in_1"_s).toString().size(), 8);
        // A missing key would be undefined and fail isNull(), so the field has to be present with
        // a null value while the member is still in.
        QVERIFY(row.value(u"check_out_1"_s).isNull());

        reply = backend->send("GET", u"/employee/leave-balance"_s, {}, dana);
        QCOMPARE(reply.json().value(u"vacation_days_total"_s).toInt(), 12);
        QCOMPARE(reply.json().value(u"sick_days_total"_s).toInt(), 18);

        reply = backend->send("GET", u"/employee/work-hours-frame"_s, {}, dana);
        // One slot for each day of the week, including days without a shift, which are marked by
        // has_shift instead of being left out.
        QCOMPARE(reply.json().value(u"weekly_schedule"_s).toArray().size(), 7);
        // No automatic clock-out of its own: the banner names the frame's end.
        QCOMPARE(reply.json().value(u"work_end"_s).toString(), u"16:00"_s);
        QCOMPARE(reply.json().value(u"auto_clock_out"_s).toString(), QString());
        reply = backend->send("GET", u"/employee/work-hours-frame"_s, {}, shira);
        QCOMPARE(reply.json().value(u"weekly_schedule"_s).toArray().first().toObject().value(u"has_shift"_s).toInt(),
                 0);

        reply = backend->send("GET", u"/employee/recent-activity?limit=5"_s, {}, dana);
        // The clock-in from the start of this test must come first in the list; the title is the
        // Hebrew for arriving at work.
        QCOMPARE(reply.json().value(u"activities"_s).toArray().first().toObject().value(u"title"_s).toString(),
                 u"כניסה לעבודה"_s);
    }

    // A staff arrival marked through the attendance routes goes through the
    // clock and its checks; a member's own arrival only through the clock.
    void staffMarksGoThroughTheClock_data()
    {
        // Rows name the caller and not a token, because QtTest runs the data function before
        // init() and each row gets new tokens after its reset.
        QTest::addColumn<QString>("who"); // "dana", "ronit" (manager), "owner", "tablet"
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("member");
        QTest::addColumn<QJsonValue>("date");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QJsonValue none;
        const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        // Member 2 is dana herself. Her own arrival is sent to the clock with "use_staff_clock",
        // whereas marking someone else is plainly "rest_forbidden", so the code tells the two
        // refusals apart.
        QTest::newRow("own arrival") << u"dana"_s << u"/attendance"_s << qint64(2) << none << 403
                                     << u"use_staff_clock"_s;
        // The second path must apply the same rule, or it would be a way round the clock.
        QTest::newRow("own arrival, queued path")
            << u"dana"_s << u"/attendance/mark"_s << qint64(2) << none << 403 << u"use_staff_clock"_s;
        QTest::newRow("another member, not a manager")
            << u"dana"_s << u"/attendance"_s << qint64(3) << none << 403 << u"rest_forbidden"_s;
        // Being a manager allows marks for others, not for oneself.
        QTest::newRow("manager's own arrival")
            << u"ronit"_s << u"/attendance"_s << qint64(1) << none << 403 << u"use_staff_clock"_s;
        // A mark by a manager meets the same schedule check as the member's own clock-in, with the
        // same 409 and code.
        QTest::newRow("manager, member off the schedule")
            << u"ronit"_s << u"/attendance"_s << qint64(3) << none << 409 << u"not_on_schedule"_s;
        QTest::newRow("manager, scheduled member")
            << u"ronit"_s << u"/attendance"_s << qint64(2) << none << 200 << QString();
        // The member is scheduled and the owner may mark, so only the date stands in the way:
        // staff arrivals are not marked for a past day.
        QTest::newRow("owner, yesterday")
            << u"owner"_s << u"/attendance"_s << qint64(2) << QJsonValue(yesterday) << 400 << u"rest_invalid_param"_s;
        QTest::newRow("owner, no such member")
            << u"owner"_s << u"/attendance"_s << qint64(99) << none << 404 << u"not_found"_s;
        QTest::newRow("kiosk, member off the schedule")
            << u"tablet"_s << u"/attendance"_s << qint64(3) << none << 409 << u"not_on_schedule"_s;
        QTest::newRow("kiosk, scheduled member")
            << u"tablet"_s << u"/attendance"_s << qint64(2) << none << 200 << QString();
    }
    void staffMarksGoThroughTheClock()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(qint64, member);
        QFETCH(QJsonValue, date);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Starts from ronit's token unless the row says dana; the owner and the tablet then
        // replace it, as their tokens are needed only in a few rows.
        QString token = who == u"dana"_s ? dana : ronit;
        if (who == u"owner"_s)
            token = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        // The tablet signs in with the seed's device key and no token; the token in the reply then
        // serves like any other.
        if (who == u"tablet"_s)
            token = backend->send("POST", u"/tablet/connect"_s, QJsonObject{{u"device_key"_s, u"DEMO-TABL-0001"_s}})
                        .json()
                        .value(u"token"_s)
                        .toString();
        QJsonObject body{{u"person_type"_s, u"employee"_s}, {u"person_id"_s, member}, {u"action"_s, u"check_in"_s}};
        if (!date.isUndefined())
            body.insert(u"date"_s, date);
        const BackendReply reply = post(path, body, token);
        QCOMPARE(reply.status, status);
        // A reply without a code reads as an empty string, which is what the successful rows
        // expect.
        QCOMPARE(reply.json().value(u"code"_s).toString(), code);
        // What was marked is the member's own clock: their clock-in finds it.
        const QString memberToken = member == 2 ? dana : member == 3 ? shira : QString();
        // The manager's own row (member 1) and the unknown member 99 have no token here, so the
        // follow-up is skipped for them.
        if (!memberToken.isEmpty()) {
            const BackendReply own = post(u"/employee/clock-in"_s,
                                          {{u"force"_s, 1}, {u"force_reason"_s, u"employee_mistake"_s}}, memberToken);
            // Turns the result round: after an accepted mark the member is already in and gets
            // 409, after a refused one the clock-in works with 200, which shows the refusal stored
            // nothing. The clock-in is forced so that shira is not stopped by the schedule first.
            QCOMPARE(own.status, status == 200 ? 409 : 200);
        }
    }

    // A child's day: a real date from 30 days back to today; a class
    // tablet marks only its own class.
    void childMarks_data()
    {
        QTest::addColumn<QJsonValue>("date");
        QTest::addColumn<qint64>("child");
        QTest::addColumn<bool>("classTablet");
        QTest::addColumn<int>("status");
        const QDate today = QDate::currentDate();
        QTest::newRow("today") << QJsonValue(today.toString(Qt::ISODate)) << qint64(1) << false << 200;
        // This row and the next one pin the edge of the range: 30 days back is still accepted, 31
        // is not.
        QTest::newRow("30 days back") << QJsonValue(today.addDays(-30).toString(Qt::ISODate)) << qint64(1) << false
                                      << 200;
        QTest::newRow("31 days back") << QJsonValue(today.addDays(-31).toString(Qt::ISODate)) << qint64(1) << false
                                      << 400;
        QTest::newRow("tomorrow") << QJsonValue(today.addDays(1).toString(Qt::ISODate)) << qint64(1) << false << 400;
        // Has the right form but names a day February does not have, so checking the pattern alone
        // would let it through.
        QTest::newRow("no such day") << QJsonValue(u"2025-02-30"_s) << qint64(1) << false << 400;
        QTest::newRow("another form") << QJsonValue(today.toString(u"dd/MM/yyyy"_s)) << qint64(1) << false << 400;
        QTest::newRow("a number") << QJsonValue(20250101) << qint64(1) << false << 400;
        QTest::newRow("class tablet, its class") << QJsonValue() << qint64(1) << true << 200;
        // Child 4 is outside class 1, for which the tablet is registered, hence 403 and not 404:
        // the child exists but is not this tablet's to mark.
        QTest::newRow("class tablet, another class") << QJsonValue() << qint64(4) << true << 403;
    }
    void childMarks()
    {
        QFETCH(QJsonValue, date);
        QFETCH(qint64, child);
        QFETCH(bool, classTablet);
        QFETCH(int, status);
        QString token = dana;
        if (classTablet) {
            // The tablet is created anew in each row that needs it, since the reset removes it.
            // Only the owner's token is used for creating it.
            const QString owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
            const BackendReply made = post(
                u"/owner/tablets"_s,
                {{u"device_name"_s, u"טאבלט החצבים"_s}, {u"tablet_type"_s, u"class"_s}, {u"class_id"_s, 1}}, owner);
            QCOMPARE(made.status, 201);
            // The device key from the creation reply is exchanged for the token that the mark is
            // sent with.
            token = backend
                        ->send("POST", u"/tablet/connect"_s,
                               QJsonObject{{u"device_key"_s, made.json().value(u"device_key"_s)}})
                        .json()
                        .value(u"token"_s)
                        .toString();
            QVERIFY(!token.isEmpty());
        }
        QJsonObject body{{u"person_type"_s, u"child"_s}, {u"person_id"_s, child}, {u"action"_s, u"check_in"_s}};
        if (!date.isUndefined())
            body.insert(u"date"_s, date);
        const BackendReply reply = post(u"/attendance"_s, body, token);
        QCOMPARE(reply.status, status);
        // A refusal over the date names exactly that parameter, so a 400 for some other field
        // would not pass as the expected one.
        if (status == 400)
            QCOMPARE(reply.json().value(u"data"_s).toObject().value(u"params"_s).toArray(), QJsonArray{u"date"_s});
    }

    void onlyStaffMembersClock()
    {
        const QString owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        // The owner is known but has no clock of her own, so 403; without any token the request
        // fails earlier with 401.
        QCOMPARE(post(u"/employee/clock-in"_s, {}, owner).status, 403);
        QCOMPARE(post(u"/employee/clock-in"_s, {}, QString()).status, 401);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstStaffClockRoutes)
#include "tst_staff_clock_routes.moc"
