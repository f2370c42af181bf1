// The local backend's staff side of the monthly hours: the monthly
// attendance report with its approval and dispute, the member's signature
// over the approvals the owner writes, a new leave request as the owner's
// list and the leave balance see it, the history's records, and the role
// checks.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

namespace {

// Holds a year and month and writes them in the three forms the routes take: path, query and JSON
// body. Numbers are not padded, so March 2026 gives /employee/monthly-report/2026/3 and
// ?year=2026&month=3.
struct Month {
    int year;
    int month;
    QString report() const { return u"/employee/monthly-report/%1/%2"_s.arg(year).arg(month); }
    QString query() const { return u"?year=%1&month=%2"_s.arg(year).arg(month); }
    QJsonObject body() const { return {{u"year"_s, year}, {u"month"_s, month}}; }
};

// The seed's months count back from the day the backend starts.
Month monthsBack(int n)
{
    // Only year and month of this date are used; its day stays today's. addMonths() shortens the
    // day where needed, so 31 March less one month is the end of February and not a day in March,
    // and January less one month falls in the year before.
    const QDate first = QDate::currentDate().addMonths(-n);
    return {first.year(), first.month()};
}

} // namespace

// Checks the monthly hours from both ends: a staff member acts through her routes, and the result
// is read back through her report, the owner's routes or the backend's data file. One backend
// serves the class and is reset to the seed before each test function or data row. The seed gives
// dana months in different states, addressed by distance from today: 1 and 3 back are pending
// reports, 2 is approved and signed, 4 waits for her signature, 8 has no days.
class TstStaffHoursRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    QString owner;
    QString dana;
    QString shira;

    BackendReply get(const QString &path, const QString &token) { return backend->send("GET", path, {}, token); }
    BackendReply post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", path, body, token);
    }
    // Reads a collection straight from the backend's SQLite file, for records a test wants to see
    // as stored. If the file cannot be opened the list is empty, so callers check for that before
    // taking a row.
    QList<QJsonObject> stored(const QString &collection)
    {
        QList<QJsonObject> rows;
        {
            // The connection and the query live in this inner block because they must be destroyed
            // before removeDatabase() below; otherwise Qt warns that the connection is still in
            // use.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"staff_hours"_s);
            db.setDatabaseName(backend->dataFile());
            if (db.open()) {
                QSqlQuery query(db);
                // Ordered by id so that last() in a caller is the row with the highest id.
                query.prepare(u"SELECT doc FROM documents WHERE collection = ? ORDER BY id"_s);
                query.addBindValue(collection);
                query.exec();
                while (query.next())
                    rows.append(QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object());
                db.close();
            }
        }
        // Frees the connection name, so the next call can add it again.
        QSqlDatabase::removeDatabase(u"staff_hours"_s);
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(nuvela::test::demoBackendOptions());
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
    }
    void init()
    {
        QVERIFY(backend->reset());
        owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        dana = backend->signIn(u"0503456789"_s, u"employee"_s).value(u"token"_s).toString();
        shira = backend->signIn(u"0504567890"_s, u"employee"_s).value(u"token"_s).toString();
        // An empty token would turn every later check into a 401, so a failed sign-in is caught
        // here.
        QVERIFY(!owner.isEmpty() && !dana.isEmpty() && !shira.isEmpty());
    }
    void cleanupTestCase() { backend.reset(); }

    void ownerTokenIsRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // Last month has a report in the seed, so a refusal cannot be put down to a missing one.
        const Month m = monthsBack(1);
        QTest::newRow("report") << QByteArray("GET") << m.report();
        QTest::newRow("approve") << QByteArray("POST") << m.report() + u"/approve"_s;
        QTest::newRow("dispute") << QByteArray("POST") << m.report() + u"/dispute"_s;
        QTest::newRow("leave") << QByteArray("POST") << u"/employee/leave-requests"_s;
        QTest::newRow("hours") << QByteArray("GET") << u"/employee/work-hours-approval"_s + m.query();
        QTest::newRow("sign") << QByteArray("POST") << u"/employee/work-hours-approval/sign"_s;
    }
    void ownerTokenIsRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // One body serves all the POST rows although most routes expect other fields: the role is
        // checked first, so the content does not come into it.
        const QJsonObject body{{u"message"_s, u"x"_s}};
        // The same request is sent twice, with the owner's token for 403 and with none for 401,
        // which keeps "not allowed" apart from "not signed in". GET rows go out without a body.
        QCOMPARE(backend->send(method, path, method == "POST" ? QJsonValue(body) : QJsonValue(), owner).status, 403);
        QCOMPARE(backend->send(method, path, method == "POST" ? QJsonValue(body) : QJsonValue(), QString()).status,
                 401);
    }

    // Last month is pending with its days and figures; the month before was
    // approved; four months back a day without an exit is an issue; a
    // month without any day row is not found.
    void reportOfTheSeedMonths()
    {
        BackendReply reply = get(monthsBack(1).report(), dana);
        QCOMPARE(reply.status, 200);
        QJsonObject report = reply.json();
        QCOMPARE(report.value(u"status"_s).toString(), u"pending"_s);
        const QJsonArray days = report.value(u"days"_s).toArray();
        // Counts the day rows, not the worked days: the sick day is among these six, while the
        // summary below has only four work days.
        QCOMPARE(days.size(), 6);
        QCOMPARE(days.at(0).toObject().value(u"clock_in"_s).toString(), u"07:30"_s);
        // From 07:30 to 15:30, eight hours.
        QCOMPARE(days.at(0).toObject().value(u"hours"_s).toDouble(), 8.0);
        QVERIFY(days.at(3).toObject().value(u"clock_in"_s).isNull()); // the sick day
        const QJsonObject summary = report.value(u"summary"_s).toObject();
        QCOMPARE(summary.value(u"work_days"_s).toInt(), 4);
        // Hours are rounded to two decimals: 26 hours and 50 minutes are 26.833 and appear as
        // 26.83.
        QCOMPARE(summary.value(u"total_hours"_s).toDouble(), 26.83);
        QVERIFY(report.value(u"issues"_s).toArray().isEmpty());

        QCOMPARE(get(monthsBack(2).report(), dana).json().value(u"status"_s).toString(), u"approved"_s);
        // The same variable now holds the month with the missing exit; the checks on issues and
        // overtime below refer to this one.
        report = get(monthsBack(4).report(), dana).json();
        QCOMPARE(report.value(u"issues"_s).toArray().size(), 1);
        // Only the start of the text is compared, the Hebrew for a missing exit time.
        QVERIFY(report.value(u"issues"_s).toArray().at(0).toString().startsWith(u"חסרה שעת יציאה"_s));
        // 10.25 hours on one day: 1.65 above a full day.
        QCOMPARE(report.value(u"summary"_s).toObject().value(u"overtime_hours"_s).toDouble(), 1.65);

        reply = get(monthsBack(8).report(), dana);
        QCOMPARE(reply.status, 404);
        QCOMPARE(get(monthsBack(1).report(), shira).status, 404); // no day rows of her own
        // Month 13 is refused as a bad parameter with 400, unlike a real month without rows, which
        // gives 404.
        QCOMPARE(get(u"/employee/monthly-report/2026/13"_s, dana).status, 400);
    }

    void approveAndDisputeOnlyWhilePending()
    {
        const Month last = monthsBack(1);
        QCOMPARE(post(last.report() + u"/approve"_s, {}, dana).status, 200);
        QCOMPARE(get(last.report(), dana).json().value(u"status"_s).toString(), u"approved"_s);
        // Approving is not repeatable: the status has left "pending", so a second call gets a
        // conflict and not a silent 200.
        BackendReply reply = post(last.report() + u"/approve"_s, {}, dana);
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"invalid_status"_s);

        // A different month is needed because the one above is approved by now and could no longer
        // be disputed.
        const Month third = monthsBack(3);
        // A message of spaces counts as empty. The refusal leaves the report pending, as the
        // proper dispute on the next line still goes through.
        QCOMPARE(post(third.report() + u"/dispute"_s, {{u"message"_s, u"   "_s}}, dana).status, 400);
        QCOMPARE(post(third.report() + u"/dispute"_s, {{u"message"_s, u"חסר יום 12"_s}}, dana).status, 200);
        QCOMPARE(get(third.report(), dana).json().value(u"status"_s).toString(), u"disputed"_s);
        // A dispute closes the way to approval just as an approval does.
        QCOMPARE(post(third.report() + u"/approve"_s, {}, dana).status, 409);
        // Looks into the data file for the notice to the manager, which must carry the member's
        // own words.
        const QList<QJsonObject> notes = stored(u"manager_notifications"_s);
        QVERIFY(!notes.isEmpty());
        QCOMPARE(notes.last().value(u"kind"_s).toString(), u"monthly_report_disputed"_s);
        QCOMPARE(notes.last().value(u"content"_s).toString(), u"חסר יום 12"_s);
        QCOMPARE(post(monthsBack(8).report() + u"/approve"_s, {}, dana).status, 404);
    }

    // The member signs only the month waiting for it; the owner's record shows it.
    void signingOnlyAMonthWaitingForIt()
    {
        // The signature belongs to a record separate from the report's approval, with its own
        // states: this month is "pending_employee", the only one of the three tried here that can
        // be signed.
        const Month waiting = monthsBack(4);
        const QJsonObject own = get(u"/employee/work-hours-approval"_s + waiting.query(), dana).json();
        QCOMPARE(own.value(u"approval"_s).toObject().value(u"status"_s).toString(), u"pending_employee"_s);
        QCOMPARE(own.value(u"employee"_s).toObject().value(u"fixed_monthly_bonus_amount"_s).toInt(), 300);

        BackendReply reply = post(u"/employee/work-hours-approval/sign"_s, monthsBack(2).body(), dana);
        QCOMPARE(reply.status, 409); // already signed
        QCOMPARE(post(u"/employee/work-hours-approval/sign"_s, monthsBack(1).body(), dana).status, 409); // a draft
        reply = post(u"/employee/work-hours-approval/sign"_s, waiting.body(), dana);
        QCOMPARE(reply.status, 200);
        QVERIFY(!reply.json().value(u"employee_signed_at"_s).toString().isEmpty());
        // Read through the owner's route, where dana is employee 2, to show that both sides look
        // at the same record.
        const QJsonObject record = get(u"/owner/employees/2/work-hours-approval"_s + waiting.query(), owner).json();
        QCOMPARE(record.value(u"approval"_s).toObject().value(u"status"_s).toString(), u"employee_signed"_s);
        // Signing moved the status on, so the same request that just succeeded is now a conflict.
        QCOMPARE(post(u"/employee/work-hours-approval/sign"_s, waiting.body(), dana).status, 409);
    }

    void leaveRequestReachesTheOwnerAndTheBalance()
    {
        // Two days are requested, because the end date counts too: ten days from now and the day
        // after.
        const QDate start = QDate::currentDate().addDays(10);
        const QJsonObject body{{u"leave_type"_s, u"personal"_s},
                               {u"start_date"_s, start.toString(Qt::ISODate)},
                               {u"end_date"_s, start.addDays(1).toString(Qt::ISODate)},
                               {u"reason"_s, u"אירוע משפחתי"_s}};
        // Taken before the request, so the check below measures the change and does not depend on
        // what the seed already has pending.
        const qint64 before =
            get(u"/employee/leave-balance"_s, dana).json().value(u"personal_days_pending"_s).toInteger();
        BackendReply reply = post(u"/employee/leave-requests"_s, body, dana);
        QCOMPARE(reply.status, 201);
        const qint64 id = reply.json().value(u"request_id"_s).toInteger();
        QVERIFY(id > 0);
        bool listed = false;
        // The request is found by the id from the reply, since the owner's list also holds others.
        // Name, status and reason must be right in that same row.
        for (const QJsonValue &leave :
             get(u"/owner/leave-requests"_s, owner).json().value(u"leave_requests"_s).toArray()) {
            const QJsonObject row = leave.toObject();
            if (row.value(u"id"_s).toInteger() == id) {
                listed = row.value(u"employee_name"_s).toString() == u"דנה אברהם"_s
                    && row.value(u"status"_s).toString() == u"pending"_s
                    && row.value(u"reason"_s).toString() == u"אירוע משפחתי"_s;
            }
        }
        QVERIFY(listed);
        // The balance is for the current year. From 22 December on, ten days ahead lies in the
        // next year, so the comparison is left out then.
        if (start.year() == QDate::currentDate().year()) {
            // Pending days rise as soon as the request is made, before the owner decides: with 0
            // before, 2 are expected.
            QCOMPARE(get(u"/employee/leave-balance"_s, dana).json().value(u"personal_days_pending"_s).toInteger(),
                     before + 2);
        }
    }

    void leaveRequestRefusals_data()
    {
        QTest::addColumn<QJsonObject>("body");
        // Each row has a single thing wrong; here the dates are fine and the type is unknown.
        QTest::newRow("unknown type") << QJsonObject{
            {u"leave_type"_s, u"party"_s}, {u"start_date"_s, u"2030-01-01"_s}, {u"end_date"_s, u"2030-01-01"_s}};
        // The end is one day before the start. The row above, with both on the same day, is
        // therefore refused for its type and not for its dates.
        QTest::newRow("end before start") << QJsonObject{
            {u"leave_type"_s, u"sick"_s}, {u"start_date"_s, u"2030-01-02"_s}, {u"end_date"_s, u"2030-01-01"_s}};
        QTest::newRow("no date") << QJsonObject{{u"leave_type"_s, u"sick"_s}, {u"end_date"_s, u"2030-01-01"_s}};
    }
    void leaveRequestRefusals()
    {
        QFETCH(QJsonObject, body);
        QCOMPARE(post(u"/employee/leave-requests"_s, body, dana).status, 400);
    }

    // Each entry and exit, an exit with the pair's hours, and the figures.
    void historyRecordsCarryTimesAndFigures()
    {
        const QJsonObject history = get(u"/employee/attendance-history"_s + monthsBack(1).query(), dana).json();
        // The history lists events, not days: record 0 is the first day's entry, record 1 its exit
        // with the hours of the pair, record 2 the entry of the next day, which was late.
        const QJsonArray records = history.value(u"records"_s).toArray();
        QCOMPARE(records.at(0).toObject().value(u"clock_in"_s).toString(), u"07:30"_s);
        QCOMPARE(records.at(1).toObject().value(u"clock_out"_s).toString(), u"15:30"_s);
        QCOMPARE(records.at(1).toObject().value(u"worked_hours"_s).toDouble(), 8.0);
        QCOMPARE(records.at(2).toObject().value(u"status"_s).toString(), u"late"_s);
        const QJsonObject summary = history.value(u"summary"_s).toObject();
        // The same four work days the monthly report gives for this month.
        QCOMPARE(summary.value(u"work_days"_s).toInt(), 4);
        QCOMPARE(summary.value(u"late_count"_s).toInt(), 1);
    }

    // The history and the monthly report count the same days: a day is
    // worked from its entry on, however short it was and before its exit.
    void historyAndReportCountTheSameDays()
    {
        const Month now = monthsBack(0);
        // Both replies keep the figure under the same summary key, so one reader serves the report
        // and the history.
        const auto workDays = [&](const QString &path) {
            return get(path, dana).json().value(u"summary"_s)[u"work_days"_s].toInt();
        };
        // The two routes are compared with each other and not with a fixed number. Four months
        // back is included because its day without an exit is where two ways of counting could
        // part.
        for (const Month &month : {monthsBack(1), monthsBack(4)})
            QCOMPARE(workDays(month.report()), workDays(u"/employee/attendance-history"_s + month.query()));
        // Today's entry and an exit the same minute: a worked day of no hours.
        QCOMPARE(post(u"/employee/clock-in"_s, {}, dana).status, 200);
        // The day counts as worked while it is still open, and the 1 also shows that the seed puts
        // no worked day into the current month.
        QCOMPARE(workDays(u"/employee/attendance-history"_s + now.query()), 1);
        QCOMPARE(workDays(now.report()), 1);
        // The confirmation lets the clock-out go through even if it would leave the class
        // understaffed; without it a warning could come back with 200 and the day would stay open.
        QCOMPARE(post(u"/employee/clock-out"_s, {{u"confirm_understaffed"_s, true}}, dana).status, 200);
        QCOMPARE(workDays(u"/employee/attendance-history"_s + now.query()), 1);
        // Still 1 after the exit: an entry and exit within the same minute add no hours but do not
        // remove the day.
        QCOMPARE(workDays(now.report()), 1);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstStaffHoursRoutes)
#include "tst_staff_hours_routes.moc"
