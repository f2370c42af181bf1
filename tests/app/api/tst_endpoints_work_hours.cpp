// The owner's work-hours and report endpoints.

#include "services/api/work_hours_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_work_hours_test {

namespace {

using Api = WorkHoursEndpoints;
using Row = EndpointRow<Api>;

// The query part most calls here share. Numbers are written without padding, so month 3 would give
// "3" and not "03".
QueryList month(int year, int monthNumber)
{
    return {{u"year"_s, QString::number(year)}, {u"month"_s, QString::number(monthNumber)}};
}

// Built once for the row names and again for each run, so it must give the same rows in the same
// order each time. A row names a call, the request it must cause and, where given, how the reply
// is read.
QList<Row> rows()
{
    const QString t = kTestToken;
    // The list in the type the save calls take; rowArray below is the same content as it must
    // appear in the body. The timesheet call sends it under "timesheet", the draft call under
    // "hours_json".
    const QList<QJsonObject> rows{QJsonObject{{u"date"_s, u"2026-11-01"_s}, {u"hours"_s, 8.5}}};
    const QJsonArray rowArray{rows.at(0)};
    const QJsonObject monthJson{{u"year"_s, 2026}, {u"month"_s, 11}};
    const ReplyRule passOn = ReplyRule::objectPassOn;
    // The attendance reports name their bounds start_date and end_date, the management reports
    // from_date and to_date. The two lists cannot stand in for each other although the dates are
    // the same.
    const QueryList range{{u"start_date"_s, u"2026-11-01"_s}, {u"end_date"_s, u"2026-11-30"_s}};
    // Shared by the exportReport rows that end in a management export. There sick_days goes to the
    // path segment "sick" and performance to "comparison", while lateness keeps its name. The
    // format is csv here, but json for the attendance and employees exports.
    const QueryList management{{u"employee_id"_s, u"all"_s},
                               {u"from_date"_s, u"2026-11-01"_s},
                               {u"to_date"_s, u"2026-11-30"_s},
                               {u"format"_s, u"csv"_s}};
    // Lacks a start, a year and a month, so this one object makes the argument check fail for each
    // of the report types it is used with.
    ReportExportOptions endOnly;
    endOnly.endDate = u"2026-11-30"_s;
    // Passes the year part of the check and fails on the month. The message is the same as for a
    // missing year.
    ReportExportOptions yearOnly;
    yearOnly.year = 2026;
    // Has each option filled in, so the rows show which ones an export picks. Attendance takes
    // person type and class but not status, children takes class and status but not person type,
    // and employees takes just year and month. It also proves that an unknown type is refused for
    // its name and not for a missing option.
    ReportExportOptions all;
    all.startDate = u"2026-11-01"_s;
    all.endDate = u"2026-11-30"_s;
    all.year = 2026;
    all.month = 11;
    all.classId = 2;
    all.personType = u"child"_s;
    all.status = u"active"_s;

    // Where year and month travel differs by call: reading, saving a draft and the batch send put
    // them in the query, while sending, signing and passing to the accountant put them in the
    // body. For the variance report an id of 0 or -3 asks for everyone, just like no id, and only
    // a positive one adds employee_id. Report types are case sensitive, so "Employees" is refused.
    // The 500 probe of getAccountantReport shows that a server error is reported as it is and does
    // not start the fallback used for 404.
    return {
        Row("ownerGetEmployeeTimesheet", [=](Api &a) { return a.ownerGetEmployeeTimesheet(t, 8, 2026, 11); })
            .get(u"/owner/employees/8/timesheet"_s, month(2026, 11))
            .reads(passOn),
        Row("ownerSaveEmployeeTimesheet", [=](Api &a) { return a.ownerSaveEmployeeTimesheet(t, 8, rows); })
            .post(u"/owner/employees/8/timesheet"_s)
            .json(QJsonObject{{u"timesheet"_s, rowArray}})
            .reads(passOn),
        Row("ownerGetWorkHoursApproval", [=](Api &a) { return a.ownerGetWorkHoursApproval(t, 8, 2026, 11); })
            .get(u"/owner/employees/8/work-hours-approval"_s, month(2026, 11))
            .reads(passOn),
        Row("ownerSaveWorkHoursDraft", [=](Api &a) { return a.ownerSaveWorkHoursDraft(t, 8, 2026, 11, rows); })
            .post(u"/owner/employees/8/work-hours-approval/draft"_s, month(2026, 11))
            .json(QJsonObject{{u"hours_json"_s, rowArray}})
            .reads(passOn),
        Row("ownerSendWorkHoursForApproval bare",
            [=](Api &a) { return a.ownerSendWorkHoursForApproval(t, 8, 2026, 11, {}, QString(), QString()); })
            .post(u"/owner/employees/8/work-hours-approval/send"_s)
            .json(monthJson)
            .reads(passOn),
        Row("ownerSendWorkHoursForApproval with everything",
            [=](Api &a) {
                // The bare row before this one passes no channels and empty texts and expects year
                // and month alone, so empty values are left out instead of being sent empty. The
                // email comes before the phone in the arguments.
                return a.ownerSendWorkHoursForApproval(t, 8, 2026, 11, {u"sms"_s, u"email"_s}, u"a@b.co"_s,
                                                       u"0501234567"_s);
            })
            .post(u"/owner/employees/8/work-hours-approval/send"_s)
            .json(QJsonObject{{u"year"_s, 2026},
                              {u"month"_s, 11},
                              {u"channels"_s, QJsonArray{u"sms"_s, u"email"_s}},
                              {u"override_email"_s, u"a@b.co"_s},
                              {u"override_phone"_s, u"0501234567"_s}})
            .reads(passOn),
        Row("ownerSignWorkHours", [=](Api &a) { return a.ownerSignWorkHours(t, 8, 2026, 11); })
            .post(u"/owner/employees/8/work-hours-approval/sign"_s)
            .json(monthJson)
            .reads(passOn),
        Row("ownerSendWorkHoursToAccountant", [=](Api &a) { return a.ownerSendWorkHoursToAccountant(t, 8, 2026, 11); })
            .post(u"/owner/employees/8/work-hours-approval/send-to-accountant"_s)
            .json(monthJson)
            .reads(passOn),
        Row("ownerGetWorkHoursMonthBoard", [=](Api &a) { return a.ownerGetWorkHoursMonthBoard(t, 2026, 11); })
            .get(u"/owner/work-hours-approval/month-board"_s, month(2026, 11))
            .reads(passOn),
        Row("ownerWorkHoursBulkSendToAccountant",
            [=](Api &a) {
                // Here year and month belong in the body next to the ids, unlike in the batch send
                // that follows.
                return a.ownerWorkHoursBulkSendToAccountant(t, 2026, 11, {8, 9});
            })
            .post(u"/owner/work-hours-approval/bulk-send-to-accountant"_s)
            .json(QJsonObject{{u"year"_s, 2026}, {u"month"_s, 11}, {u"employee_ids"_s, QJsonArray{8, 9}}})
            .reads(passOn),
        Row("ownerWorkHoursBatchSend",
            [=](Api &a) {
                // The caller names no channels, yet the body must list push, sms and email in this
                // order: the call adds them itself. Year and month go in the query and the ids in
                // the body.
                return a.ownerWorkHoursBatchSend(t, 2026, 11, {8, 9});
            })
            .post(u"/owner/work-hours-approval/batch-send"_s, month(2026, 11))
            .json(QJsonObject{{u"employee_ids"_s, QJsonArray{8, 9}},
                              {u"channels"_s, QJsonArray{u"push"_s, u"sms"_s, u"email"_s}}})
            .reads(passOn),
        Row("ownerGetAttendanceAnomalies",
            [=](Api &a) { return a.ownerGetAttendanceAnomalies(t, u"2026-11-01"_s, u"2026-11-30"_s); })
            .get(u"/owner/reports/attendance-anomalies"_s, range)
            .reads(passOn),
        Row("ownerGetWorkHoursVariance for everyone", [=](Api &a) { return a.ownerGetWorkHoursVariance(t, 2026, 11); })
            .get(u"/owner/reports/work-hours-variance"_s, month(2026, 11))
            .reads(passOn),
        Row("ownerGetWorkHoursVariance with id 0", [=](Api &a) { return a.ownerGetWorkHoursVariance(t, 2026, 11, 0); })
            .get(u"/owner/reports/work-hours-variance"_s, month(2026, 11))
            .reads(passOn),
        Row("ownerGetWorkHoursVariance with a negative id",
            [=](Api &a) { return a.ownerGetWorkHoursVariance(t, 2026, 11, -3); })
            .get(u"/owner/reports/work-hours-variance"_s, month(2026, 11))
            .reads(passOn),
        Row("ownerGetWorkHoursVariance of one", [=](Api &a) { return a.ownerGetWorkHoursVariance(t, 2026, 11, 8); })
            .get(u"/owner/reports/work-hours-variance"_s, month(2026, 11) + QueryList{{u"employee_id"_s, u"8"_s}})
            .reads(passOn),
        Row("ownerGetEmployeesReport", [=](Api &a) { return a.ownerGetEmployeesReport(t, 2026, 11); })
            .get(u"/owner/reports/employees"_s, month(2026, 11)),
        Row("ownerGetAttendanceReport range only",
            [=](Api &a) { return a.ownerGetAttendanceReport(t, u"2026-11-01"_s, u"2026-11-30"_s); })
            .get(u"/owner/reports/attendance"_s, range),
        Row("ownerGetAttendanceReport with class and type",
            [=](Api &a) { return a.ownerGetAttendanceReport(t, u"2026-11-01"_s, u"2026-11-30"_s, 2, u"child"_s); })
            .get(u"/owner/reports/attendance"_s,
                 range + QueryList{{u"person_type"_s, u"child"_s}, {u"class_id"_s, u"2"_s}}),
        Row("ownerGetFinancialReport", [=](Api &a) { return a.ownerGetFinancialReport(t, 2026, 11); })
            .get(u"/owner/reports/financial"_s, month(2026, 11)),
        Row("ownerExportFinancialReport", [=](Api &a) { return a.ownerExportFinancialReport(t, 2026, 11); })
            .get(u"/owner/reports/financial/export"_s, month(2026, 11)),
        Row("getManagementReport",
            [=](Api &a) { return a.getManagementReport(t, u"2026-11-01"_s, u"lateness"_s, u"2026-11-30"_s); })
            .get(u"/owner/reports/management/lateness"_s,
                 {{u"employee_id"_s, u"all"_s}, {u"from_date"_s, u"2026-11-01"_s}, {u"to_date"_s, u"2026-11-30"_s}}),
        Row("exportManagementReport",
            [=](Api &a) { return a.exportManagementReport(t, u"2026-11-01"_s, u"absences"_s, u"2026-11-30"_s); })
            .get(u"/owner/reports/management/absences/export"_s,
                 {{u"employee_id"_s, u"all"_s},
                  {u"from_date"_s, u"2026-11-01"_s},
                  {u"to_date"_s, u"2026-11-30"_s},
                  {u"format"_s, u"csv"_s}}),
        Row("getAccountantReport", [=](Api &a) { return a.getAccountantReport(t, 2026, 11, u"detailed"_s); })
            .get(u"/owner/reports/accountant/2026/11"_s, {{u"type"_s, u"detailed"_s}})
            .reads(probesFor(ReplyRule::object)
                   + QList<Probe>{{"server error, no fallback",
                                   CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה בשרת"_s}}),
                                   appError(u"תקלה בשרת"_s)}}),
        Row("exportAccountantReport default type",
            [=](Api &a) { return a.exportAccountantReport(t, u"pdf"_s, 2026, 11); })
            .get(u"/owner/reports/accountant/2026/11/export"_s, {{u"format"_s, u"pdf"_s}, {u"type"_s, u"summary"_s}}),
        Row("exportAccountantReport hours matrix",
            [=](Api &a) { return a.exportAccountantReport(t, u"xlsx"_s, 2026, 11, u"hours_matrix"_s); })
            .get(u"/owner/reports/accountant/2026/11/export"_s,
                 {{u"format"_s, u"xlsx"_s}, {u"type"_s, u"hours_matrix"_s}}),

        // The report export checks its arguments before sending anything.
        Row("exportReport attendance without a start",
            [=](Api &a) { return a.exportReport(t, u"attendance"_s, endOnly); })
            .sendsNothing(appError(u"חסר טווח תאריכים לייצוא דוח נוכחות"_s)),
        Row("exportReport employees without a year", [=](Api &a) { return a.exportReport(t, u"employees"_s, endOnly); })
            .sendsNothing(appError(u"חסר חודש לייצוא דוח עובדים"_s)),
        Row("exportReport employees without a month",
            [=](Api &a) { return a.exportReport(t, u"employees"_s, yearOnly); })
            .sendsNothing(appError(u"חסר חודש לייצוא דוח עובדים"_s)),
        Row("exportReport financial without a year", [=](Api &a) { return a.exportReport(t, u"financial"_s, endOnly); })
            .sendsNothing(appError(u"חסר חודש לייצוא דוח כספי"_s)),
        Row("exportReport children without a year", [=](Api &a) { return a.exportReport(t, u"children"_s, endOnly); })
            .sendsNothing(appError(u"חסר חודש לייצוא דוח ילדים"_s)),
        Row("exportReport lateness without a start", [=](Api &a) { return a.exportReport(t, u"lateness"_s, endOnly); })
            .sendsNothing(appError(u"חסר טווח תאריכים לדוח ניהולי"_s)),
        Row("exportReport with a capitalised type", [=](Api &a) { return a.exportReport(t, u"Employees"_s, all); })
            .sendsNothing(appError(u"סוג דוח לא נתמך"_s)),
        Row("exportReport of an unknown type", [=](Api &a) { return a.exportReport(t, u"salaries"_s, all); })
            .sendsNothing(appError(u"סוג דוח לא נתמך"_s)),

        // Then it goes to the export of its type.
        Row("exportReport attendance", [=](Api &a) { return a.exportReport(t, u"attendance"_s, all); })
            .get(u"/owner/reports/attendance/export"_s,
                 range + QueryList{{u"format"_s, u"json"_s}, {u"person_type"_s, u"child"_s}, {u"class_id"_s, u"2"_s}}),
        Row("exportReport employees", [=](Api &a) { return a.exportReport(t, u"employees"_s, all); })
            .get(u"/owner/reports/employees/export"_s, month(2026, 11) + QueryList{{u"format"_s, u"json"_s}}),
        Row("exportReport financial", [=](Api &a) { return a.exportReport(t, u"financial"_s, all); })
            .get(u"/owner/reports/financial/export"_s, month(2026, 11)),
        Row("exportReport children", [=](Api &a) { return a.exportReport(t, u"children"_s, all); })
            .get(u"/owner/reports/children/export"_s,
                 {{u"month"_s, u"11"_s}, {u"year"_s, u"2026"_s}, {u"class_id"_s, u"2"_s}, {u"status"_s, u"active"_s}}),
        Row("exportReport sick_days", [=](Api &a) { return a.exportReport(t, u"sick_days"_s, all); })
            .get(u"/owner/reports/management/sick/export"_s, management),
        Row("exportReport performance", [=](Api &a) { return a.exportReport(t, u"performance"_s, all); })
            .get(u"/owner/reports/management/comparison/export"_s, management),
        Row("exportReport lateness", [=](Api &a) { return a.exportReport(t, u"lateness"_s, all); })
            .get(u"/owner/reports/management/lateness/export"_s, management),
    };
}

// Gives a braced list the type QJsonObject, so that it can stand as an element inside a QJsonArray
// initialiser without being taken for something else.
QJsonObject employee(QJsonObject fields)
{
    return fields;
}

} // namespace

// The tests share one fixture, so each test that counts requests clears them first. Replies are
// queued before the call and are used up in that order, which is what lets a 404 be followed by
// the answer to the fallback.
class TstEndpointsWorkHours : public QObject {
    Q_OBJECT

    ApiTestFixture fx;

private Q_SLOTS:
    void table_data() { addRows(rows()); }
    void table() { runRow(fx, rows()); }

    // Without an accountant endpoint the report is built from the employees
    // report of the same month.
    void accountantReportFallsBackOn404()
    {
        Api api;
        fx.server.clearRequests();
        // Answers the accountant endpoint. The reply queued after it is the one the fallback gets,
        // so the order of the two must not change.
        fx.server.enqueue(CannedReply::json(404, QJsonObject{{u"message"_s, u"No route"_s}}));
        // Each element tests a different rule. The first has a padded name, hours given as text
        // and a zero vacation_days beside a leave_days of 3. The 7 is no object. The last has no
        // usable name, no work_days and both kinds of leave filled in.
        const QJsonArray employees{
            QJsonObject{{u"first_name"_s, u"  רות "_s},
                        {u"total_hours"_s, u"160.5"_s},
                        {u"work_days"_s, 20},
                        {u"overtime_hours"_s, 4},
                        {u"vacation_days"_s, 0},
                        {u"leave_days"_s, 3},
                        {u"sick_days"_s, 1}},
            7,
            QJsonObject{{u"last_name"_s, QJsonValue::Null},
                        {u"total_hours"_s, 10},
                        {u"vacation_days"_s, u"2"_s},
                        {u"leave_days"_s, 5}},
        };
        // The extra key "other" is there to show that the report is built from scratch and does
        // not copy the reply.
        fx.server.enqueue(CannedReply::json(200, QJsonObject{{u"employees"_s, employees}, {u"other"_s, 1}}));

        const CallOutcome got = outcomeOf(api.getAccountantReport(kTestToken, 2026, 11, u"hours_matrix"_s));
        // Request 0 is the one answered with 404 and request 1 is the fallback, which the next
        // lines examine.
        QCOMPARE(fx.server.count(), 2);
        QCOMPARE(fx.server.at(1).verb, QByteArray("GET"));
        QCOMPARE(fx.server.at(1).apiPath(), u"/owner/reports/employees"_s);
        QCOMPARE(fx.server.at(1).query, month(2026, 11));
        // The token is given to the call as an argument and the instance has none, so the call
        // must hand it on to the second request as well.
        QCOMPARE(fx.server.at(1).header("Authorization"), QByteArray("Bearer " + kTestToken.toUtf8()));
        QVERIFY2(got.kind == CallOutcome::Kind::value, qPrintable(describe(got)));

        const QJsonObject report = got.value.toObject();
        QCOMPARE(report.value(u"success"_s), QJsonValue(true));
        QCOMPARE(report.value(u"source"_s).toString(), u"employees_report"_s);
        // The type asked for is kept in the report even though the figures come from the employees
        // report; "source" tells the two origins apart.
        QCOMPARE(report.value(u"report_type"_s).toString(), u"hours_matrix"_s);
        QVERIFY(!report.contains(u"other"_s));
        const QJsonArray rows = report.value(u"employees"_s).toArray();
        // Three elements went in and two rows come out: the 7 is skipped and does not become an
        // empty row or an error.
        QCOMPARE(rows.size(), 2);
        const QJsonObject ruth = rows.at(0).toObject();
        // The blanks around the first name are trimmed, and the missing last name leaves no
        // trailing space.
        QCOMPARE(ruth.value(u"name"_s).toString(), u"רות"_s);
        QCOMPARE(ruth.value(u"work_days"_s), QJsonValue(20));
        QCOMPARE(ruth.value(u"total_hours"_s).toDouble(), 160.5);
        QCOMPARE(ruth.value(u"overtime"_s).toDouble(), 4.0);
        // vacation_days is 0, so leave_days is used instead: 3.
        QCOMPARE(ruth.value(u"vacation"_s).toDouble(), 3.0);
        QCOMPARE(ruth.value(u"sick"_s).toDouble(), 1.0);
        const QJsonObject nameless = rows.at(1).toObject();
        // With no first name and a null last name the row gets a dash, so the name is never empty
        // here.
        QCOMPARE(nameless.value(u"name"_s).toString(), u"—"_s);
        // A missing work_days stays null, which keeps "not known" apart from 0 days.
        QCOMPARE(nameless.value(u"work_days"_s), QJsonValue(QJsonValue::Null));
        // A vacation_days that is not zero wins: the text "2" is read as 2, and the leave_days of
        // 5 is ignored, not added.
        QCOMPARE(nameless.value(u"vacation"_s).toDouble(), 2.0);
        // The employees report has no separate net figure, so both columns must carry the same
        // hours.
        for (const QJsonValue &r : rows)
            QCOMPARE(r.toObject().value(u"net_hours"_s), r.toObject().value(u"total_hours"_s));

        const QJsonObject summary = report.value(u"summary"_s).toObject();
        QCOMPARE(summary.value(u"total_employees"_s), QJsonValue(2));
        // 160.5, read from text, plus 10 gives 170.5. The skipped element adds nothing.
        QCOMPARE(summary.value(u"total_hours"_s).toDouble(), 170.5);
        // Only the first employee has overtime. The missing value of the second counts as 0 in the
        // sum.
        QCOMPARE(summary.value(u"total_overtime"_s).toDouble(), 4.0);
        // Sums the days as chosen for each row, 3 and 2, and not the raw vacation_days, which
        // would give 2.
        QCOMPARE(summary.value(u"total_vacation_days"_s).toDouble(), 5.0);
        QCOMPARE(summary.value(u"total_sick_days"_s).toDouble(), 1.0);
    }

    // A failing fallback reaches the caller as its own error.
    void accountantFallbackFailurePassesOn()
    {
        Api api;
        fx.server.clearRequests();
        // An empty object is enough as the body: the status 404 alone starts the fallback, with no
        // message or code needed.
        fx.server.enqueue(CannedReply::json(404, QJsonObject()));
        fx.server.enqueue(
            CannedReply::json(403, QJsonObject{{u"code"_s, u"rest_forbidden"_s}, {u"message"_s, u"x"_s}}));
        const CallOutcome got = outcomeOf(api.getAccountantReport(kTestToken, 2026, 11, u"summary"_s));
        // The 403 is not tried again, and there is no further fallback after the first.
        QCOMPARE(fx.server.count(), 2);
        QCOMPARE(int(got.kind), int(CallOutcome::Kind::apiError));
        // The code comes from the second reply. The caller learns why the fallback failed and sees
        // nothing of the 404 that led to it.
        QCOMPARE(got.code, u"rest_forbidden"_s);
    }

    // The export falls back on 404 too, but hands the second reply over as it is, without building
    // a report from it.
    void accountantExportFallsBackToEmployeesJson()
    {
        Api api;
        fx.server.clearRequests();
        fx.server.enqueue(CannedReply::json(404, QJsonObject()));
        fx.server.enqueue(CannedReply::json(200, QJsonObject{{u"url"_s, u"x"_s}}));
        const CallOutcome got = outcomeOf(api.exportAccountantReport(kTestToken, u"pdf"_s, 2026, 11, u"detailed"_s));
        QCOMPARE(fx.server.count(), 2);
        QCOMPARE(fx.server.at(1).apiPath(), u"/owner/reports/employees/export"_s);
        // The fallback asks for json although the caller wanted a pdf, and the type "detailed" is
        // dropped. A caller must therefore be ready to get an object in place of the format it
        // asked for.
        QCOMPARE(fx.server.at(1).query, (month(2026, 11) + QueryList{{u"format"_s, u"json"_s}}));
        QVERIFY(matches(got, valueOf(QJsonObject{{u"url"_s, u"x"_s}})));
    }

    // Values as they may stand in total_hours, with the number each must be read as. Numbers and
    // decimal text count; whatever else is listed gives 0 and no error. The flag is not turned
    // into 1, and the list [3] is not read as 3.
    void buildFromEmployees_data()
    {
        QTest::addColumn<QJsonValue>("totalHours");
        QTest::addColumn<double>("read");
        QTest::newRow("number") << QJsonValue(7.25) << 7.25;
        QTest::newRow("decimal text") << QJsonValue(u"12.5"_s) << 12.5;
        QTest::newRow("text no number") << QJsonValue(u"abc"_s) << 0.0;
        QTest::newRow("list") << QJsonValue(QJsonArray{3}) << 0.0;
        QTest::newRow("flag") << QJsonValue(true) << 0.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
    }

    // Calls the builder directly, without a server or an instance, as it is static and works on
    // its arguments alone.
    void buildFromEmployees()
    {
        QFETCH(QJsonValue, totalHours);
        QFETCH(double, read);
        const QJsonObject report = Api::buildAccountantReportFromEmployees(
            QJsonObject{{u"employees"_s, QJsonArray{employee({{u"total_hours"_s, totalHours}})}}}, u"summary"_s);
        // The row must exist even when its hours cannot be read: a bad value costs the figure, not
        // the employee.
        const QJsonObject row = report.value(u"employees"_s).toArray().at(0).toObject();
        QCOMPARE(row.value(u"total_hours"_s).toDouble(), read);
        QCOMPARE(row.value(u"net_hours"_s).toDouble(), read);
        // With a single employee the sum equals that employee's hours, so a value read differently
        // for the row and for the summary would show here.
        QCOMPARE(report.value(u"summary"_s).toObject().value(u"total_hours"_s).toDouble(), read);
    }

    // Without an "employees" key the report keeps its full shape: an empty list, not a missing
    // one, and sums of 0. Code that shows the report need not handle this case apart.
    void buildFromNoEmployees()
    {
        const QJsonObject report = Api::buildAccountantReportFromEmployees(QJsonObject(), u"detailed"_s);
        QCOMPARE(report.value(u"employees"_s), QJsonValue(QJsonArray()));
        const QJsonObject summary = report.value(u"summary"_s).toObject();
        QCOMPARE(summary.value(u"total_employees"_s), QJsonValue(0));
        QCOMPARE(summary.value(u"total_hours"_s).toDouble(), 0.0);
        QCOMPARE(summary.value(u"total_sick_days"_s).toDouble(), 0.0);
    }

    // A report type from the caller stays one path segment.
    void managementTypeIsOneSegment()
    {
        // The type here contains a slash, a question mark and an equals sign. Put into the path
        // unescaped, it would leave the management folder and start a query of its own.
        Api api;
        fx.server.clearRequests();
        (void)outcomeOf(api.getManagementReport(kTestToken, u"2026-11-01"_s, u"../employees?x=1"_s, u"2026-11-30"_s));
        // The outcome of the call is ignored, since only the address matters, but the request must
        // have been sent for the path to be examined.
        QCOMPARE(fx.server.count(), 1);
        // Compares the raw path because a decoded one would show the slash again and hide the
        // difference. The slash must arrive as %2F, the question mark as %3F and the equals sign
        // as %3D, while the dots stay as they are.
        QVERIFY2(fx.server.last().rawPath.endsWith("/owner/reports/management/..%2Femployees%3Fx%3D1"),
                 fx.server.last().rawPath.constData());
    }
};

// Stands inside the namespace, where the class can be named without a qualifier.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsWorkHours)
} // namespace endpoints_work_hours_test
#include "tst_endpoints_work_hours.moc"
