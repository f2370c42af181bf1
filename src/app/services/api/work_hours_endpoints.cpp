#include "services/api/work_hours_endpoints.h"

#include "services/api/json_body.h"
#include "services/api/owner_people_endpoints.h"
#include "utils/json_readers.h"

#include <QJsonArray>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kParseFailureText = u"שגיאה בפענוח הנתונים מהשרת"_s;

QJsonArray idArray(const QList<qint64> &ids)
{
    QJsonArray out;
    for (const qint64 id : ids)
        out.append(id);
    return out;
}

QJsonObject monthBody(int year, int month)
{
    return QJsonObject{{u"year"_s, year}, {u"month"_s, month}};
}

ApiPath approvalPath(qint64 employeeId)
{
    return ApiPath(u"/owner/employees") / employeeId / u"work-hours-approval";
}

ApiRequest managementRequest(const QString &fromDate, const QString &reportType, const QString &toDate, bool asExport)
{
    ApiPath path = ApiPath(u"/owner/reports/management") / reportType;
    if (asExport)
        path / u"export";
    ApiRequest request = ApiRequest::get(path)
                             .withQuery(u"employee_id"_s, u"all"_s)
                             .withQuery(u"from_date"_s, fromDate)
                             .withQuery(u"to_date"_s, toDate);
    if (asExport)
        return std::move(request).withQuery(u"format"_s, u"csv"_s);
    return request;
}

// The reports' number rule: absent or null is 0, a number its value, a
// text the real number it holds (0 when none); lists, objects and flags 0.
double reportNumber(const QJsonValue &value)
{
    if (value.isDouble() || value.isString())
        return safeDouble(value).value_or(0.0);
    return 0.0;
}

// Sends `request` under the parse style, except that an HTTP 404 answers
// with what `fallback` gives (its failures pass on unchanged).
template <typename Fallback>
QCoro::Task<QJsonObject> objectOrWhenMissing(ApiCore &core, QString token, ApiRequest request, Fallback fallback)
{
    std::optional<ApiReply> reply;
    std::optional<TransportFailure> failure;
    bool missing = false;
    try {
        core.setAuthToken(token);
        reply = co_await core.send(std::move(request));
    } catch (const TransportFailure &f) {
        if (f.replyStatus == 404)
            missing = true;
        else
            failure = f;
    } catch (...) {
        ApiCore::logParseFailure(std::current_exception());
        throw AppException(kParseFailureText);
    }
    if (failure)
        std::rethrow_exception(ApiCore::handleError(*failure));
    if (missing)
        co_return co_await fallback();
    try {
        co_return shape::object(*reply);
    } catch (...) {
        ApiCore::logParseFailure(std::current_exception());
        throw AppException(kParseFailureText);
    }
}

} // namespace

WorkHoursEndpoints::WorkHoursEndpoints() = default;
WorkHoursEndpoints::~WorkHoursEndpoints() = default;

OwnerPeopleEndpoints &WorkHoursEndpoints::peopleExports()
{
    if (auto *same = dynamic_cast<OwnerPeopleEndpoints *>(this))
        return *same;
    if (!m_ownPeopleExports)
        m_ownPeopleExports = std::make_unique<OwnerPeopleEndpoints>();
    return *m_ownPeopleExports;
}

// One staff member's month.

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerGetEmployeeTimesheet(QString token, qint64 employeeId, int year,
                                                                       int month)
{
    return call(token,
                ApiRequest::get(ApiPath(u"/owner/employees") / employeeId / u"timesheet")
                    .withQuery(u"year"_s, year)
                    .withQuery(u"month"_s, month),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerSaveEmployeeTimesheet(QString token, qint64 employeeId,
                                                                        QList<QJsonObject> rows)
{
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/employees") / employeeId / u"timesheet")
                    .withBody(QJsonObject{{u"timesheet"_s, jsonbody::objectArray(rows)}}),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerGetWorkHoursApproval(QString token, qint64 employeeId, int year,
                                                                       int month)
{
    return call(token,
                ApiRequest::get(approvalPath(employeeId)).withQuery(u"year"_s, year).withQuery(u"month"_s, month),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerSaveWorkHoursDraft(QString token, qint64 employeeId, int year,
                                                                     int month, QList<QJsonObject> rows)
{
    return call(token,
                ApiRequest::post(approvalPath(employeeId) / u"draft")
                    .withQuery(u"year"_s, year)
                    .withQuery(u"month"_s, month)
                    .withBody(QJsonObject{{u"hours_json"_s, jsonbody::objectArray(rows)}}),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerSendWorkHoursForApproval(QString token, qint64 employeeId, int year,
                                                                           int month, QStringList channels,
                                                                           std::optional<QString> overrideEmail,
                                                                           std::optional<QString> overridePhone)
{
    QJsonObject body = monthBody(year, month);
    if (!channels.isEmpty())
        body.insert(u"channels"_s, jsonbody::textArray(channels));
    jsonbody::putIfNotEmpty(body, u"override_email"_s, overrideEmail);
    jsonbody::putIfNotEmpty(body, u"override_phone"_s, overridePhone);
    return call(token, ApiRequest::post(approvalPath(employeeId) / u"send").withBody(body), shape::object, rethrow());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerSignWorkHours(QString token, qint64 employeeId, int year, int month)
{
    return call(token, ApiRequest::post(approvalPath(employeeId) / u"sign").withBody(monthBody(year, month)),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerSendWorkHoursToAccountant(QString token, qint64 employeeId, int year,
                                                                            int month)
{
    return call(token,
                ApiRequest::post(approvalPath(employeeId) / u"send-to-accountant").withBody(monthBody(year, month)),
                shape::object, rethrow());
}

// The month board.

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerGetWorkHoursMonthBoard(QString token, int year, int month)
{
    return call(token,
                ApiRequest::get(u"/owner/work-hours-approval/month-board"_s)
                    .withQuery(u"year"_s, year)
                    .withQuery(u"month"_s, month),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerWorkHoursBulkSendToAccountant(QString token, int year, int month,
                                                                                QList<qint64> employeeIds)
{
    QJsonObject body = monthBody(year, month);
    body.insert(u"employee_ids"_s, idArray(employeeIds));
    return call(token, ApiRequest::post(u"/owner/work-hours-approval/bulk-send-to-accountant"_s).withBody(body),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerWorkHoursBatchSend(QString token, int year, int month,
                                                                     QList<qint64> employeeIds)
{
    return call(token,
                ApiRequest::post(u"/owner/work-hours-approval/batch-send"_s)
                    .withQuery(u"year"_s, year)
                    .withQuery(u"month"_s, month)
                    .withBody(QJsonObject{{u"employee_ids"_s, idArray(employeeIds)},
                                          {u"channels"_s, QJsonArray{u"push"_s, u"sms"_s, u"email"_s}}}),
                shape::object, rethrow());
}

// Reports.

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerGetAttendanceAnomalies(QString token, QString startDate,
                                                                         QString endDate)
{
    return call(token,
                ApiRequest::get(u"/owner/reports/attendance-anomalies"_s)
                    .withQuery(u"start_date"_s, startDate)
                    .withQuery(u"end_date"_s, endDate),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerGetWorkHoursVariance(QString token, int year, int month,
                                                                       std::optional<qint64> employeeId)
{
    return call(token,
                ApiRequest::get(u"/owner/reports/work-hours-variance"_s)
                    .withQuery(u"year"_s, year)
                    .withQuery(u"month"_s, month)
                    .withOptionalQuery(u"employee_id"_s, jsonbody::positiveOrNone(employeeId)),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerGetEmployeesReport(QString token, int year, int month)
{
    return call(token,
                ApiRequest::get(u"/owner/reports/employees"_s).withQuery(u"year"_s, year).withQuery(u"month"_s, month),
                shape::object, parse());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerGetAttendanceReport(QString token, QString startDate, QString endDate,
                                                                      std::optional<qint64> classId,
                                                                      std::optional<QString> personType)
{
    return call(token,
                ApiRequest::get(u"/owner/reports/attendance"_s)
                    .withQuery(u"start_date"_s, startDate)
                    .withQuery(u"end_date"_s, endDate)
                    .withOptionalQuery(u"person_type"_s, personType)
                    .withOptionalQuery(u"class_id"_s, classId),
                shape::object, parse());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerGetFinancialReport(QString token, int year, int month)
{
    return call(token,
                ApiRequest::get(u"/owner/reports/financial"_s).withQuery(u"year"_s, year).withQuery(u"month"_s, month),
                shape::object, parse());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::ownerExportFinancialReport(QString token, int year, int month)
{
    return call(
        token,
        ApiRequest::get(u"/owner/reports/financial/export"_s).withQuery(u"year"_s, year).withQuery(u"month"_s, month),
        shape::object, parse());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::getManagementReport(QString token, QString fromDate, QString reportType,
                                                                 QString toDate)
{
    return call(token, managementRequest(fromDate, reportType, toDate, false), shape::object, parse());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::exportManagementReport(QString token, QString fromDate, QString reportType,
                                                                    QString toDate)
{
    return call(token, managementRequest(fromDate, reportType, toDate, true), shape::object, parse());
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::getAccountantReport(QString token, int year, int month, QString reportType)
{
    ApiRequest request =
        ApiRequest::get(ApiPath(u"/owner/reports/accountant") / year / month).withQuery(u"type"_s, reportType);
    co_return co_await objectOrWhenMissing(
        *this, token, std::move(request), [this, token, year, month, reportType]() -> QCoro::Task<QJsonObject> {
            const QJsonObject employees = co_await ownerGetEmployeesReport(token, year, month);
            co_return buildAccountantReportFromEmployees(employees, reportType);
        });
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::exportAccountantReport(QString token, QString format, int year, int month,
                                                                    QString type)
{
    ApiRequest request = ApiRequest::get(ApiPath(u"/owner/reports/accountant") / year / month / u"export")
                             .withQuery(u"format"_s, format)
                             .withQuery(u"type"_s, type);
    co_return co_await objectOrWhenMissing(*this, token, std::move(request), [this, token, year, month]() {
        return peopleExports().ownerExportEmployeesReport(token, month, year);
    });
}

QCoro::Task<QJsonObject> WorkHoursEndpoints::exportReport(QString token, QString reportType, ReportExportOptions o)
{
    const auto require = [](bool given, const QString &text) {
        if (!given)
            throw AppException(text);
    };
    if (reportType == u"attendance"_s) {
        require(o.startDate.has_value(), u"חסר טווח תאריכים לייצוא דוח נוכחות"_s);
        co_return co_await peopleExports().ownerExportAttendanceReport(
            token, *o.startDate, o.endDate.value_or(QString()), o.classId, u"json"_s, o.personType);
    }
    // The month reports need the month as well as the year.
    const bool monthGiven = o.year.has_value() && o.month.has_value();
    if (reportType == u"employees"_s) {
        require(monthGiven, u"חסר חודש לייצוא דוח עובדים"_s);
        co_return co_await peopleExports().ownerExportEmployeesReport(token, *o.month, *o.year);
    }
    if (reportType == u"financial"_s) {
        require(monthGiven, u"חסר חודש לייצוא דוח כספי"_s);
        co_return co_await ownerExportFinancialReport(token, *o.year, *o.month);
    }
    if (reportType == u"children"_s) {
        require(monthGiven, u"חסר חודש לייצוא דוח ילדים"_s);
        co_return co_await peopleExports().ownerExportChildrenReport(token, o.classId, *o.month, o.status, *o.year);
    }
    static const QStringList management{u"lateness"_s,  u"absences"_s,   u"sick"_s,
                                        u"sick_days"_s, u"comparison"_s, u"performance"_s};
    if (management.contains(reportType)) {
        require(o.startDate.has_value(), u"חסר טווח תאריכים לדוח ניהולי"_s);
        QString segment = reportType;
        if (segment == u"sick_days"_s)
            segment = u"sick"_s;
        else if (segment == u"performance"_s)
            segment = u"comparison"_s;
        co_return co_await exportManagementReport(token, *o.startDate, segment, o.endDate.value_or(QString()));
    }
    throw AppException(u"סוג דוח לא נתמך"_s);
}

QJsonObject WorkHoursEndpoints::buildAccountantReportFromEmployees(const QJsonObject &employeesReport,
                                                                   const QString &reportType)
{
    const QJsonValue list = employeesReport.value(u"employees"_s);
    if (!list.isUndefined() && !list.isNull() && !list.isArray())
        throw AppException(kParseFailureText);

    QJsonArray rows;
    double totalHours = 0.0;
    double totalOvertime = 0.0;
    double totalVacation = 0.0;
    double totalSick = 0.0;
    for (const QJsonObject &e : safeObjectList(list)) {
        const QString fullName = safeString(e.value(u"first_name"_s)).value_or(QString()) + u' '
            + safeString(e.value(u"last_name"_s)).value_or(QString());
        QString name = fullName.trimmed();
        if (name.isEmpty())
            name = u"\u2014"_s;
        const double hours = reportNumber(e.value(u"total_hours"_s));
        const QJsonValue vacationDays = e.value(u"vacation_days"_s);
        const bool exactlyZero = vacationDays.isDouble() && vacationDays.toDouble() == 0.0;
        const double vacation = exactlyZero ? reportNumber(e.value(u"leave_days"_s)) : reportNumber(vacationDays);
        const double overtime = reportNumber(e.value(u"overtime_hours"_s));
        const double sick = reportNumber(e.value(u"sick_days"_s));
        const QJsonValue workDays = e.value(u"work_days"_s);
        rows.append(QJsonObject{{u"name"_s, name},
                                {u"work_days"_s, workDays.isUndefined() ? QJsonValue(QJsonValue::Null) : workDays},
                                {u"total_hours"_s, hours},
                                {u"overtime"_s, overtime},
                                {u"vacation"_s, vacation},
                                {u"sick"_s, sick},
                                {u"net_hours"_s, hours}});
        totalHours += hours;
        totalOvertime += overtime;
        totalVacation += vacation;
        totalSick += sick;
    }
    return QJsonObject{
        {u"success"_s, true},
        {u"source"_s, u"employees_report"_s},
        {u"report_type"_s, reportType},
        {u"summary"_s,
         QJsonObject{{u"total_employees"_s, rows.size()},
                     {u"total_hours"_s, totalHours},
                     {u"total_overtime"_s, totalOvertime},
                     {u"total_vacation_days"_s, totalVacation},
                     {u"total_sick_days"_s, totalSick}}},
        {u"employees"_s, rows},
    };
}

} // namespace nuvela
