// The owner's work-hours and report endpoints.

#include "services/api/work_hours_endpoints.h"

#include "family_table.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = WorkHoursEndpoints;
using Query = QList<QPair<QString, QString>>;

const std::nullopt_t none = std::nullopt;

Query month(int year, int monthNumber)
{
    return {{u"year"_s, QString::number(year)}, {u"month"_s, QString::number(monthNumber)}};
}

QList<FamilyCase<Api>> cases()
{
    const QString t = kTestToken;
    const QList<QJsonObject> rows{QJsonObject{{u"date"_s, u"2026-11-01"_s}, {u"hours"_s, 8.5}}};
    const QJsonArray rowArray{rows.at(0)};
    const QJsonObject monthJson{{u"year"_s, 2026}, {u"month"_s, 11}};
    const ReplyRule passOn = ReplyRule::objectPassOn;
    const Query range{{u"start_date"_s, u"2026-11-01"_s}, {u"end_date"_s, u"2026-11-30"_s}};

    return {
        row<Api>("ownerGetEmployeeTimesheet",
                 invoking<Api>([=](Api &a) { return a.ownerGetEmployeeTimesheet(t, 8, 2026, 11); }), "GET",
                 u"/owner/employees/8/timesheet"_s, month(2026, 11), none, passOn),
        row<Api>("ownerSaveEmployeeTimesheet",
                 invoking<Api>([=](Api &a) { return a.ownerSaveEmployeeTimesheet(t, 8, rows); }), "POST",
                 u"/owner/employees/8/timesheet"_s, {}, QJsonObject{{u"timesheet"_s, rowArray}}, passOn),
        row<Api>("ownerGetWorkHoursApproval",
                 invoking<Api>([=](Api &a) { return a.ownerGetWorkHoursApproval(t, 8, 2026, 11); }), "GET",
                 u"/owner/employees/8/work-hours-approval"_s, month(2026, 11), none, passOn),
        row<Api>("ownerSaveWorkHoursDraft",
                 invoking<Api>([=](Api &a) { return a.ownerSaveWorkHoursDraft(t, 8, 2026, 11, rows); }), "POST",
                 u"/owner/employees/8/work-hours-approval/draft"_s, month(2026, 11),
                 QJsonObject{{u"hours_json"_s, rowArray}}, passOn),
        row<Api>("ownerSendWorkHoursForApproval bare",
                 invoking<Api>([=](Api &a) {
                     return a.ownerSendWorkHoursForApproval(t, 8, 2026, 11, {}, QString(), QString());
                 }),
                 "POST", u"/owner/employees/8/work-hours-approval/send"_s, {}, monthJson, passOn),
        row<Api>("ownerSendWorkHoursForApproval with everything",
                 invoking<Api>([=](Api &a) {
                     return a.ownerSendWorkHoursForApproval(t, 8, 2026, 11, {u"sms"_s, u"email"_s}, u"a@b.co"_s,
                                                            u"0501234567"_s);
                 }),
                 "POST", u"/owner/employees/8/work-hours-approval/send"_s, {},
                 QJsonObject{{u"year"_s, 2026}, {u"month"_s, 11}, {u"channels"_s, QJsonArray{u"sms"_s, u"email"_s}},
                             {u"override_email"_s, u"a@b.co"_s}, {u"override_phone"_s, u"0501234567"_s}},
                 passOn),
        row<Api>("ownerSignWorkHours", invoking<Api>([=](Api &a) { return a.ownerSignWorkHours(t, 8, 2026, 11); }),
                 "POST", u"/owner/employees/8/work-hours-approval/sign"_s, {}, monthJson, passOn),
        row<Api>("ownerSendWorkHoursToAccountant",
                 invoking<Api>([=](Api &a) { return a.ownerSendWorkHoursToAccountant(t, 8, 2026, 11); }), "POST",
                 u"/owner/employees/8/work-hours-approval/send-to-accountant"_s, {}, monthJson, passOn),
        row<Api>("ownerGetWorkHoursMonthBoard",
                 invoking<Api>([=](Api &a) { return a.ownerGetWorkHoursMonthBoard(t, 2026, 11); }), "GET",
                 u"/owner/work-hours-approval/month-board"_s, month(2026, 11), none, passOn),
        row<Api>("ownerWorkHoursBulkSendToAccountant",
                 invoking<Api>([=](Api &a) { return a.ownerWorkHoursBulkSendToAccountant(t, 2026, 11, {8, 9}); }),
                 "POST", u"/owner/work-hours-approval/bulk-send-to-accountant"_s, {},
                 QJsonObject{{u"year"_s, 2026}, {u"month"_s, 11}, {u"employee_ids"_s, QJsonArray{8, 9}}}, passOn),
        row<Api>("ownerWorkHoursBatchSend",
                 invoking<Api>([=](Api &a) { return a.ownerWorkHoursBatchSend(t, 2026, 11, {8, 9}); }), "POST",
                 u"/owner/work-hours-approval/batch-send"_s, month(2026, 11),
                 QJsonObject{{u"employee_ids"_s, QJsonArray{8, 9}},
                             {u"channels"_s, QJsonArray{u"push"_s, u"sms"_s, u"email"_s}}},
                 passOn),
        row<Api>("ownerGetAttendanceAnomalies",
                 invoking<Api>([=](Api &a) { return a.ownerGetAttendanceAnomalies(t, u"2026-11-01"_s, u"2026-11-30"_s); }),
                 "GET", u"/owner/reports/attendance-anomalies"_s, range, none, passOn),
        row<Api>("ownerGetWorkHoursVariance for everyone",
                 invoking<Api>([=](Api &a) { return a.ownerGetWorkHoursVariance(t, 2026, 11); }), "GET",
                 u"/owner/reports/work-hours-variance"_s, month(2026, 11), none, passOn),
        row<Api>("ownerGetWorkHoursVariance with id 0",
                 invoking<Api>([=](Api &a) { return a.ownerGetWorkHoursVariance(t, 2026, 11, 0); }), "GET",
                 u"/owner/reports/work-hours-variance"_s, month(2026, 11), none, passOn),
        row<Api>("ownerGetWorkHoursVariance with a negative id",
                 invoking<Api>([=](Api &a) { return a.ownerGetWorkHoursVariance(t, 2026, 11, -3); }), "GET",
                 u"/owner/reports/work-hours-variance"_s, month(2026, 11), none, passOn),
        row<Api>("ownerGetWorkHoursVariance of one",
                 invoking<Api>([=](Api &a) { return a.ownerGetWorkHoursVariance(t, 2026, 11, 8); }), "GET",
                 u"/owner/reports/work-hours-variance"_s, month(2026, 11) + Query{{u"employee_id"_s, u"8"_s}}, none,
                 passOn),
        row<Api>("ownerGetEmployeesReport",
                 invoking<Api>([=](Api &a) { return a.ownerGetEmployeesReport(t, 2026, 11); }), "GET",
                 u"/owner/reports/employees"_s, month(2026, 11)),
        row<Api>("ownerGetAttendanceReport range only",
                 invoking<Api>([=](Api &a) { return a.ownerGetAttendanceReport(t, u"2026-11-01"_s, u"2026-11-30"_s); }),
                 "GET", u"/owner/reports/attendance"_s, range),
        row<Api>("ownerGetAttendanceReport with class and type",
                 invoking<Api>([=](Api &a) {
                     return a.ownerGetAttendanceReport(t, u"2026-11-01"_s, u"2026-11-30"_s, 2, u"child"_s);
                 }),
                 "GET", u"/owner/reports/attendance"_s,
                 range + Query{{u"person_type"_s, u"child"_s}, {u"class_id"_s, u"2"_s}}),
        row<Api>("ownerGetFinancialReport",
                 invoking<Api>([=](Api &a) { return a.ownerGetFinancialReport(t, 2026, 11); }), "GET",
                 u"/owner/reports/financial"_s, month(2026, 11)),
        row<Api>("ownerExportFinancialReport",
                 invoking<Api>([=](Api &a) { return a.ownerExportFinancialReport(t, 2026, 11); }), "GET",
                 u"/owner/reports/financial/export"_s, month(2026, 11)),
        row<Api>("getManagementReport",
                 invoking<Api>([=](Api &a) {
                     return a.getManagementReport(t, u"2026-11-01"_s, u"lateness"_s, u"2026-11-30"_s);
                 }),
                 "GET", u"/owner/reports/management/lateness"_s,
                 Query{{u"employee_id"_s, u"all"_s}, {u"from_date"_s, u"2026-11-01"_s}, {u"to_date"_s, u"2026-11-30"_s}}),
        row<Api>("exportManagementReport",
                 invoking<Api>([=](Api &a) {
                     return a.exportManagementReport(t, u"2026-11-01"_s, u"absences"_s, u"2026-11-30"_s);
                 }),
                 "GET", u"/owner/reports/management/absences/export"_s,
                 Query{{u"employee_id"_s, u"all"_s}, {u"from_date"_s, u"2026-11-01"_s},
                       {u"to_date"_s, u"2026-11-30"_s}, {u"format"_s, u"csv"_s}}),
        row<Api>("getAccountantReport",
                 invoking<Api>([=](Api &a) { return a.getAccountantReport(t, 2026, 11, u"detailed"_s); }), "GET",
                 u"/owner/reports/accountant/2026/11"_s, Query{{u"type"_s, u"detailed"_s}}),
        row<Api>("exportAccountantReport default type",
                 invoking<Api>([=](Api &a) { return a.exportAccountantReport(t, u"pdf"_s, 2026, 11); }), "GET",
                 u"/owner/reports/accountant/2026/11/export"_s,
                 Query{{u"format"_s, u"pdf"_s}, {u"type"_s, u"summary"_s}}),
        row<Api>("exportAccountantReport hours matrix",
                 invoking<Api>([=](Api &a) { return a.exportAccountantReport(t, u"xlsx"_s, 2026, 11, u"hours_matrix"_s); }),
                 "GET", u"/owner/reports/accountant/2026/11/export"_s,
                 Query{{u"format"_s, u"xlsx"_s}, {u"type"_s, u"hours_matrix"_s}}),
    };
}

QJsonObject employee(QJsonObject fields)
{
    return fields;
}

} // namespace

Q_DECLARE_METATYPE(nuvela::ReportExportOptions)

class TstEndpointsWorkHours : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;

private Q_SLOTS:
    FAMILY_TABLE_SLOTS(Api, cases())

    // Without an accountant endpoint the report is built from the employees
    // report of the same month.
    void accountantReportFallsBackOn404()
    {
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::json(404, QJsonObject{{u"message"_s, u"No route"_s}}));
        const QJsonArray employees{
            QJsonObject{{u"first_name"_s, u"  רות "_s}, {u"total_hours"_s, u"160.5"_s}, {u"work_days"_s, 20},
                        {u"overtime_hours"_s, 4}, {u"vacation_days"_s, 0}, {u"leave_days"_s, 3},
                        {u"sick_days"_s, 1}},
            7,
            QJsonObject{{u"last_name"_s, QJsonValue::Null}, {u"total_hours"_s, 10}, {u"vacation_days"_s, u"2"_s},
                        {u"leave_days"_s, 5}},
        };
        m_server.enqueue(CannedReply::json(200, QJsonObject{{u"employees"_s, employees}, {u"other"_s, 1}}));

        const Outcome got = outcomeOf(api.getAccountantReport(kTestToken, 2026, 11, u"hours_matrix"_s));
        QCOMPARE(m_server.count(), 2);
        QCOMPARE(m_server.at(1).verb, QByteArray("GET"));
        QCOMPARE(m_server.at(1).apiPath(), u"/owner/reports/employees"_s);
        QCOMPARE(m_server.at(1).query, month(2026, 11));
        QCOMPARE(m_server.at(1).header("Authorization"), QByteArray("Bearer " + kTestToken.toUtf8()));
        QVERIFY2(got.kind == Outcome::Kind::value, qPrintable(describe(got)));

        const QJsonObject report = got.value.toObject();
        QCOMPARE(report.value(u"success"_s), QJsonValue(true));
        QCOMPARE(report.value(u"source"_s).toString(), u"employees_report"_s);
        QCOMPARE(report.value(u"report_type"_s).toString(), u"hours_matrix"_s);
        QVERIFY(!report.contains(u"other"_s));
        const QJsonArray rows = report.value(u"employees"_s).toArray();
        QCOMPARE(rows.size(), 2);
        const QJsonObject ruth = rows.at(0).toObject();
        QCOMPARE(ruth.value(u"name"_s).toString(), u"רות"_s);
        QCOMPARE(ruth.value(u"work_days"_s), QJsonValue(20));
        QCOMPARE(ruth.value(u"total_hours"_s).toDouble(), 160.5);
        QCOMPARE(ruth.value(u"overtime"_s).toDouble(), 4.0);
        QCOMPARE(ruth.value(u"vacation"_s).toDouble(), 3.0);
        QCOMPARE(ruth.value(u"sick"_s).toDouble(), 1.0);
        const QJsonObject nameless = rows.at(1).toObject();
        QCOMPARE(nameless.value(u"name"_s).toString(), u"—"_s);
        QCOMPARE(nameless.value(u"work_days"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(nameless.value(u"vacation"_s).toDouble(), 2.0);
        for (const QJsonValue &r : rows)
            QCOMPARE(r.toObject().value(u"net_hours"_s), r.toObject().value(u"total_hours"_s));

        const QJsonObject summary = report.value(u"summary"_s).toObject();
        QCOMPARE(summary.value(u"total_employees"_s), QJsonValue(2));
        QCOMPARE(summary.value(u"total_hours"_s).toDouble(), 170.5);
        QCOMPARE(summary.value(u"total_overtime"_s).toDouble(), 4.0);
        QCOMPARE(summary.value(u"total_vacation_days"_s).toDouble(), 5.0);
        QCOMPARE(summary.value(u"total_sick_days"_s).toDouble(), 1.0);
    }

    void accountantReportServerErrorHasNoFallback()
    {
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה בשרת"_s}}));
        const Outcome got = outcomeOf(api.getAccountantReport(kTestToken, 2026, 11, u"summary"_s));
        QCOMPARE(m_server.count(), 1);
        QCOMPARE(int(got.kind), int(Outcome::Kind::appError));
        QCOMPARE(got.message, u"תקלה בשרת"_s);
    }

    // A failing fallback reaches the caller as its own error.
    void accountantFallbackFailurePassesOn()
    {
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::json(404, QJsonObject()));
        m_server.enqueue(CannedReply::json(403, QJsonObject{{u"code"_s, u"rest_forbidden"_s}, {u"message"_s, u"x"_s}}));
        const Outcome got = outcomeOf(api.getAccountantReport(kTestToken, 2026, 11, u"summary"_s));
        QCOMPARE(m_server.count(), 2);
        QCOMPARE(int(got.kind), int(Outcome::Kind::apiError));
        QCOMPARE(got.code, u"rest_forbidden"_s);
    }

    void accountantExportFallsBackToEmployeesJson()
    {
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::json(404, QJsonObject()));
        m_server.enqueue(CannedReply::json(200, QJsonObject{{u"url"_s, u"x"_s}}));
        const Outcome got = outcomeOf(api.exportAccountantReport(kTestToken, u"pdf"_s, 2026, 11, u"detailed"_s));
        QCOMPARE(m_server.count(), 2);
        QCOMPARE(m_server.at(1).apiPath(), u"/owner/reports/employees/export"_s);
        QCOMPARE(m_server.at(1).query, (month(2026, 11) + Query{{u"format"_s, u"json"_s}}));
        QVERIFY(matches(got, valueOf(QJsonObject{{u"url"_s, u"x"_s}})));
    }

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

    void buildFromEmployees()
    {
        QFETCH(QJsonValue, totalHours);
        QFETCH(double, read);
        const QJsonObject report = Api::buildAccountantReportFromEmployees(
            QJsonObject{{u"employees"_s, QJsonArray{employee({{u"total_hours"_s, totalHours}})}}}, u"summary"_s);
        const QJsonObject row = report.value(u"employees"_s).toArray().at(0).toObject();
        QCOMPARE(row.value(u"total_hours"_s).toDouble(), read);
        QCOMPARE(row.value(u"net_hours"_s).toDouble(), read);
        QCOMPARE(report.value(u"summary"_s).toObject().value(u"total_hours"_s).toDouble(), read);
    }

    void buildFromNoEmployees()
    {
        const QJsonObject report = Api::buildAccountantReportFromEmployees(QJsonObject(), u"detailed"_s);
        QCOMPARE(report.value(u"employees"_s), QJsonValue(QJsonArray()));
        const QJsonObject summary = report.value(u"summary"_s).toObject();
        QCOMPARE(summary.value(u"total_employees"_s), QJsonValue(0));
        QCOMPARE(summary.value(u"total_hours"_s).toDouble(), 0.0);
        QCOMPARE(summary.value(u"total_sick_days"_s).toDouble(), 0.0);
    }

    void exportReportChecksFirst_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<ReportExportOptions>("options");
        QTest::addColumn<QString>("message");
        ReportExportOptions endOnly;
        endOnly.endDate = u"2026-11-30"_s;
        ReportExportOptions yearOnly;
        yearOnly.year = 2026;
        ReportExportOptions full;
        full.startDate = u"2026-11-01"_s;
        full.year = 2026;
        full.month = 11;
        QTest::newRow("attendance without a start") << u"attendance"_s << endOnly
                                                    << u"חסר טווח תאריכים לייצוא דוח נוכחות"_s;
        QTest::newRow("employees without a year") << u"employees"_s << endOnly << u"חסר חודש לייצוא דוח עובדים"_s;
        QTest::newRow("employees without a month") << u"employees"_s << yearOnly << u"חסר חודש לייצוא דוח עובדים"_s;
        QTest::newRow("financial without a year") << u"financial"_s << endOnly << u"חסר חודש לייצוא דוח כספי"_s;
        QTest::newRow("children without a year") << u"children"_s << endOnly << u"חסר חודש לייצוא דוח ילדים"_s;
        QTest::newRow("lateness without a start") << u"lateness"_s << endOnly << u"חסר טווח תאריכים לדוח ניהולי"_s;
        QTest::newRow("capitalised type") << u"Employees"_s << full << u"סוג דוח לא נתמך"_s;
        QTest::newRow("unknown type") << u"salaries"_s << full << u"סוג דוח לא נתמך"_s;
    }

    void exportReportChecksFirst()
    {
        QFETCH(QString, type);
        QFETCH(ReportExportOptions, options);
        QFETCH(QString, message);
        Api api;
        m_server.clearRequests();
        const Outcome got = outcomeOf(api.exportReport(kTestToken, type, options));
        QCOMPARE(int(got.kind), int(Outcome::Kind::appError));
        QCOMPARE(got.message, message);
        QTest::qWait(20);
        QCOMPARE(m_server.count(), 0);
    }

    void exportReportDispatches_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Query>("query");
        const Query management{{u"employee_id"_s, u"all"_s}, {u"from_date"_s, u"2026-11-01"_s},
                               {u"to_date"_s, u"2026-11-30"_s}, {u"format"_s, u"csv"_s}};
        QTest::newRow("attendance") << u"attendance"_s << u"/owner/reports/attendance/export"_s
                                    << Query{{u"start_date"_s, u"2026-11-01"_s}, {u"end_date"_s, u"2026-11-30"_s},
                                             {u"format"_s, u"json"_s}, {u"person_type"_s, u"child"_s},
                                             {u"class_id"_s, u"2"_s}};
        QTest::newRow("employees") << u"employees"_s << u"/owner/reports/employees/export"_s
                                   << month(2026, 11) + Query{{u"format"_s, u"json"_s}};
        QTest::newRow("financial") << u"financial"_s << u"/owner/reports/financial/export"_s << month(2026, 11);
        QTest::newRow("children") << u"children"_s << u"/owner/reports/children/export"_s
                                  << Query{{u"month"_s, u"11"_s}, {u"year"_s, u"2026"_s}, {u"class_id"_s, u"2"_s},
                                           {u"status"_s, u"active"_s}};
        QTest::newRow("sick_days") << u"sick_days"_s << u"/owner/reports/management/sick/export"_s << management;
        QTest::newRow("performance") << u"performance"_s << u"/owner/reports/management/comparison/export"_s
                                     << management;
        QTest::newRow("lateness") << u"lateness"_s << u"/owner/reports/management/lateness/export"_s << management;
    }

    void exportReportDispatches()
    {
        QFETCH(QString, type);
        QFETCH(QString, path);
        QFETCH(Query, query);
        ReportExportOptions o;
        o.startDate = u"2026-11-01"_s;
        o.endDate = u"2026-11-30"_s;
        o.year = 2026;
        o.month = 11;
        o.classId = 2;
        o.personType = u"child"_s;
        o.status = u"active"_s;
        Api api;
        m_server.clearRequests();
        const Outcome got = outcomeOf(api.exportReport(kTestToken, type, o));
        QVERIFY2(got.kind == Outcome::Kind::value, qPrintable(describe(got)));
        QCOMPARE(m_server.count(), 1);
        QCOMPARE(m_server.last().apiPath(), path);
        QCOMPARE(m_server.last().query, query);
        QCOMPARE(m_server.last().header("Authorization"), QByteArray("Bearer " + kTestToken.toUtf8()));
    }

    // A report type from the caller stays one path segment.
    void managementTypeIsOneSegment()
    {
        Api api;
        m_server.clearRequests();
        (void)outcomeOf(api.getManagementReport(kTestToken, u"2026-11-01"_s, u"../employees?x=1"_s, u"2026-11-30"_s));
        QCOMPARE(m_server.count(), 1);
        QVERIFY2(m_server.last().rawPath.endsWith("/owner/reports/management/..%2Femployees%3Fx%3D1"),
                 m_server.last().rawPath.constData());
    }
};

QTEST_GUILESS_MAIN(TstEndpointsWorkHours)
#include "tst_endpoints_work_hours.moc"
