/*
 * Builds the monthly hours reports of a daycare's staff: a board of approval states, batch moves
 * of those approvals, attendance and variance figures, and exports for the accountant. Handlers
 * check their parameters first, then read attendance or day rows from the store, and answer JSON.
 * Only batchSend and bulkSendToAccountant change approvals, and both check the whole request
 * before the first save. The period helpers, day rows and approval documents come from work_hours,
 * so these reports and the single-employee handlers work on the same records. CSV files offered
 * through offerCsv are later fetched through downloadExport, which must use the same shelf.
 */
#include "areas/owner_staff/work_hours_reports_handlers.h"

#include "areas/owner_staff/work_hours_store.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/download_links.h"
#include "core/handler_support.h"
#include "core/store/store.h"
#include "documents/export_labels.h"
#include "documents/workbook_writer.h"
#include "documents/zip_archive.h"

#include <QDate>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::work_hours_reports {

namespace {

using work_hours::Period;

// A full-time month in hours; a staff member's planned hours are their
// share of it by position percentage.
constexpr double kFullTimeMonthHours = 182.0;
// Days after sending without a signature before the board marks it overdue.
constexpr qint64 kSignatureDays = 3;
// The states bulkSendToAccountant accepts. An approval signed only by the employee passes here
// too, so the manager's signature isn't a condition of the bulk action.
const QStringList kSignedStatuses{u"employee_signed"_s, u"manager_signed"_s};
// The states batchSend may move to pending_employee. Listing pending_employee itself lets a report
// be sent again, while signed reports and those already with the accountant fall outside the list
// and are skipped.
const QStringList kUnsignedStatuses{u"none"_s, u"draft"_s, u"disputed"_s, u"pending_employee"_s};
// The channel names batchSend accepts; another value fails the request with a 400.
const QStringList kChannels{u"push"_s, u"sms"_s, u"whatsapp"_s, u"email"_s};
// Attendance statuses that count as a day present. A late arrival is still a presence, so "late"
// belongs here as well as in its own count.
const QStringList kPresentStatuses{u"arrived"_s, u"left"_s, u"late"_s, u"present"_s};

// Rounds to two decimals by scaling to hundredths. std::round takes halves away from zero, so a
// shortfall and a surplus of the same size round alike: 9.126 gives 9.13 and -9.126 gives -9.13.
double rounded(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Decides who appears in the staff reports. employment_status wins over status, which is read only
// when the first isn't a string; a missing is_active counts as 1, so a record with none of these
// fields is active.
bool isActive(const QJsonObject &employee)
{
    const QString status = employee.value(u"employment_status"_s).toString(employee.value(u"status"_s).toString());
    return employee.value(u"is_active"_s).toInt(1) != 0 && status != u"left" && status != u"inactive";
}

// Keeps the store's order, which becomes the row order of the reports built on it.
QList<QJsonObject> activeStaff(Backend &backend, qint64 daycareId)
{
    QList<QJsonObject> out;
    for (const QJsonObject &employee : backend.store().documents(u"employees"_s, daycareId)) {
        if (isActive(employee))
            out.append(employee);
    }
    return out;
}

// Reads a required ISO date such as 2024-03-05 from the query. A missing value parses as an
// invalid date, so it ends in the same 400 as a malformed one, with the parameter named in the
// reply.
QDate dateParam(const RouteRequest &request, const QString &key)
{
    const QDate date = QDate::fromString(request.query.queryItemValue(key), Qt::ISODate);
    if (!date.isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"תאריך לא תקין: "_s + key, {{u"params"_s, QJsonArray{key}}});
    return date;
}

// Reads the employee_ids of a batch action. A missing, non-array or empty list is a 400, as is an
// element that isn't a whole number; repeated ids collapse to the first, so [7, 9, 7] gives 7, 9
// and nobody is handled twice.
QList<qint64> idsOf(const QJsonObject &body)
{
    const QJsonValue given = body.value(u"employee_ids"_s);
    if (!given.isArray() || given.toArray().isEmpty())
        throw ApiError(400, u"rest_invalid_param"_s, u"יש לבחור לפחות עובד אחד."_s,
                       {{u"params"_s, QJsonArray{u"employee_ids"_s}}});
    QList<qint64> ids;
    for (const QJsonValue &value : given.toArray()) {
        // JSON numbers may carry a fraction, so 7.5 has to be refused here rather than be turned
        // into an id.
        if (!value.isDouble() || value.toDouble() != std::floor(value.toDouble()))
            throw ApiError(400, u"rest_invalid_param"_s, u"מזהה עובד לא תקין."_s,
                           {{u"params"_s, QJsonArray{u"employee_ids"_s}}});
        if (!ids.contains(value.toInteger()))
            ids.append(value.toInteger());
    }
    return ids;
}

// The staff members of the ids, each checked (404 outside the daycare)
// before anything is sent to any of them.
QList<QJsonObject> staffOf(Backend &backend, qint64 daycareId, const QList<qint64> &ids)
{
    QList<QJsonObject> staff;
    for (const qint64 id : ids)
        staff.append(work_hours::employeeOf(backend, daycareId, id));
    return staff;
}

// One line of a batch reply's skipped list: the status tells the client why the person was passed
// over.
QJsonObject skippedEntry(const QJsonObject &employee, const QString &status)
{
    return {{u"employee_id"_s, employee.value(u"id"_s)}, {u"name"_s, displayName(employee)}, {u"status"_s, status}};
}

// The stored attendance documents of staff members in [start, end].
QList<QJsonObject> staffMarks(Backend &backend, qint64 daycareId, const QDate &start, const QDate &end)
{
    QList<QJsonObject> out;
    for (const QJsonObject &mark : backend.store().documents(u"attendance"_s, daycareId)) {
        // An unreadable date gives an invalid QDate, and the validity check below drops the record
        // instead of comparing it with the range.
        const QDate day = QDate::fromString(mark.value(u"date"_s).toString(), Qt::ISODate);
        if (mark.value(u"person_type"_s).toString() == u"employee" && day.isValid() && day >= start && day <= end)
            out.append(mark);
    }
    return out;
}

// Day totals of one person. The fields overlap, so they must not be added up to a number of days:
// a late day raises both present and late.
struct Counts {
    int present = 0;
    int sick = 0;
    int vacation = 0;
    int absent = 0;
    int late = 0;
};

// Per person id, the day statuses of `personType` in [start, end].
QHash<qint64, Counts> countsOf(Backend &backend, qint64 daycareId, const QString &personType, const QDate &start,
                               const QDate &end)
{
    // The dates already counted for each person. It is kept apart from the totals because a date
    // must be remembered even when its status raises no counter.
    QHash<qint64, QSet<QString>> seen;
    QHash<qint64, Counts> out;
    for (const QJsonObject &mark : backend.store().documents(u"attendance"_s, daycareId)) {
        const QString date = mark.value(u"date"_s).toString();
        const QDate day = QDate::fromString(date, Qt::ISODate);
        if (mark.value(u"person_type"_s).toString() != personType || !day.isValid() || day < start || day > end)
            continue;
        const qint64 id = mark.value(u"person_id"_s).toInteger();
        // A day counts once, however many records it has.
        if (seen[id].contains(date))
            continue;
        // The first record in store order decides the day. With "late" followed by "sick" on the
        // same date, the day counts as present and late, and the sick record is ignored.
        seen[id].insert(date);
        const QString status = mark.value(u"status"_s).toString();
        Counts &c = out[id];
        // The comparisons add 0 or 1. "being_received" is a presence for this count only and isn't
        // in the shared list.
        c.present += kPresentStatuses.contains(status) || status == u"being_received";
        c.sick += status == u"sick";
        c.vacation += status == u"vacation";
        c.absent += status == u"absent";
        c.late += status == u"late";
    }
    return out;
}

// Counts Sunday to Thursday, both ends included. Qt numbers Monday 1 through Sunday 7, so "before
// Friday" covers Monday to Thursday and Sunday needs its own test. A full week gives 5, and a
// range whose end precedes its start gives 0. Holidays aren't considered.
int workingDays(const QDate &start, const QDate &end)
{
    int days = 0;
    for (QDate day = start; day.isValid() && day <= end; day = day.addDays(1))
        days += day.dayOfWeek() < Qt::Friday || day.dayOfWeek() == Qt::Sunday;
    return days;
}

// Takes year and month from the path and shapes them like a request body, so that periodFromBody
// applies the same checks to them as to a posted period.
Period pathPeriod(const RouteRequest &request)
{
    QJsonObject body{{u"year"_s, request.idParam(u"year"_s)}, {u"month"_s, request.idParam(u"month"_s)}};
    return work_hours::periodFromBody(body);
}

// Hours worked out from the day rows at the time of the call. An approval's stored total isn't
// consulted, so the two can differ once rows were edited or attendance changed after the approval
// was filled.
double monthHours(Backend &backend, qint64 daycareId, qint64 employeeId, const Period &period)
{
    return work_hours::monthSummary(work_hours::dayRows(backend, daycareId, employeeId, period))
        .value(u"total_hours"_s)
        .toDouble();
}

// The payroll rows of the month: a header row, then one row per active staff member.
QList<sheets::Row> payrollRows(Backend &backend, qint64 daycareId, const Period &period)
{
    // The header fixes the column order: number, name, hours, salary type, amount. The cells
    // appended below have to follow it, since nothing ties a cell to its heading but its position.
    QList<sheets::Row> rows{{u"מספר עובד"_s, u"שם"_s, u"שעות"_s, u"סוג שכר"_s, u"סכום"_s}};
    for (const QJsonObject &employee : activeStaff(backend, daycareId)) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        // The staff number is an identity: it stays a text, leading zeros and all.
        rows.append({employee.value(u"external_employee_number"_s).toString(QString::number(id)), displayName(employee),
                     sheets::Cell::number(monthHours(backend, daycareId, id, period)),
                     labels::salaryType(employee.value(u"salary_type"_s).toString()),
                     sheets::Cell::money(employee.value(u"salary_amount"_s).toDouble())});
    }
    return rows;
}

// The CSV files of the reports, fetched once by the browser from the
// address the export answers.
const download_links::Shelf kReportFiles{u"report_exports"_s, u"/exports"_s, true, 3600};

// Stores the text as UTF-8 on the report shelf and returns the address to fetch it from. The
// client gets that address in its reply, not the content.
QString offerCsv(Backend &backend, qint64 daycareId, const QString &name, const QString &csv)
{
    return download_links::offer(backend, kReportFiles, daycareId, name, "text/csv; charset=utf-8", csv.toUtf8());
}

} // namespace

// Shows each active staff member's approval state for the month, including those who have no
// approval yet.
RouteReply monthBoard(RouteRequest &request, Backend &backend)
{
    const Period period = work_hours::periodFromQuery(request);
    const qint64 daycareId = request.who().daycareId;
    QJsonArray rows;
    for (const QJsonObject &employee : activeStaff(backend, daycareId)) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        const std::optional<QJsonObject> approval = work_hours::approvalOf(backend, daycareId, id, period);
        const QString status = work_hours::statusOf(approval);
        // A stored approval shows its own total, which is what the employee was asked to sign.
        // Only without one are the hours computed from the day rows.
        const QJsonValue hours =
            approval ? approval->value(u"total_hours"_s) : QJsonValue(monthHours(backend, daycareId, id, period));
        // Without an approval the time is 0, and the sentAt > 0 test below then keeps the row from
        // being marked overdue.
        const qint64 sentAt = approval
            ? QDateTime::fromString(approval->value(u"sent_to_employee_at"_s).toString(), u"yyyy-MM-dd HH:mm:ss"_s)
                  .toSecsSinceEpoch()
            : 0;
        // Overdue needs a report still waiting for the employee and more than 3 * 24 * 3600 =
        // 259200 seconds since sending. At exactly three days it isn't overdue yet, and a
        // signature clears the mark because the status changes.
        const bool overdue =
            status == u"pending_employee" && sentAt > 0 && backend.now() - sentAt > kSignatureDays * 24 * 3600;
        rows.append(QJsonObject{{u"employee_id"_s, id},
                                {u"name"_s, displayName(employee)},
                                {u"status"_s, status},
                                {u"total_hours"_s, hours},
                                {u"signature_overdue"_s, overdue}});
    }
    return RouteReply::ok(
        {{u"success"_s, true}, {u"year"_s, period.year}, {u"month"_s, period.month}, {u"rows"_s, rows}});
}

// Moves the chosen staff's approvals to pending_employee. The period comes from the query and the
// ids and channels from the body. Bad input throws before the loop, so it leaves nothing half
// sent, while a status that can't be sent only puts that person in skipped.
RouteReply batchSend(RouteRequest &request, Backend &backend)
{
    const Period period = work_hours::periodFromQuery(request);
    const QJsonObject body = request.bodyObject();
    const QList<qint64> ids = idsOf(body);
    QJsonArray channels;
    // A missing or non-array value yields an empty array, so it passes the loop and ends in the
    // no_channels error below.
    for (const QJsonValue &value : body.value(u"channels"_s).toArray()) {
        if (!kChannels.contains(value.toString()))
            throw ApiError(400, u"rest_invalid_param"_s, u"ערוץ לא מוכר: "_s + value.toString(),
                           {{u"params"_s, QJsonArray{u"channels"_s}}});
        channels.append(value);
    }
    if (channels.isEmpty())
        throw ApiError(400, u"no_channels"_s, u"יש לבחור לפחות ערוץ אחד."_s);
    const qint64 daycareId = request.who().daycareId;
    const QList<QJsonObject> staff = staffOf(backend, daycareId, ids);
    QJsonArray sent;
    QJsonArray skipped;
    // Taken once, so the reports of one batch carry the same sending time.
    const QString now = Backend::formatTime(backend.now());
    for (const QJsonObject &employee : std::as_const(staff)) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        const std::optional<QJsonObject> approval = work_hours::approvalOf(backend, daycareId, id, period);
        const QString status = work_hours::statusOf(approval);
        if (!kUnsignedStatuses.contains(status)) {
            skipped.append(skippedEntry(employee, status));
            continue;
        }
        // Works on a copy of the stored approval, or on a new one for staff who had none. Nothing
        // reaches the store until saveApproval.
        QJsonObject doc = approval.value_or(work_hours::newApproval(id, period));
        // Rows already in the approval are kept, so hours edited in a draft survive the sending.
        // Only an approval with no rows is filled from the attendance days.
        if (doc.value(u"hours_json"_s).toArray().isEmpty())
            work_hours::setRows(doc, work_hours::reportRows(work_hours::dayRows(backend, daycareId, id, period)));
        doc.insert(u"status"_s, u"pending_employee"_s);
        // Sending again overwrites the time, which restarts the three days monthBoard waits before
        // marking the signature overdue.
        doc.insert(u"sent_to_employee_at"_s, now);
        doc.insert(u"sent_channels"_s, channels);
        work_hours::saveApproval(backend, daycareId, doc);
        sent.append(id);
    }
    return RouteReply::ok({{u"success"_s, true},
                           {u"sent"_s, sent},
                           {u"skipped"_s, skipped},
                           {u"message"_s, u"נשלחו %1 דוחות לחתימה"_s.arg(sent.size())}});
}

// Marks signed approvals as sent to the accountant. Unlike batchSend it takes the period from the
// body. A daycare without an accountant address gets a 409 before any approval is touched.
RouteReply bulkSendToAccountant(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const Period period = work_hours::periodFromBody(body);
    const QList<qint64> ids = idsOf(body);
    const qint64 daycareId = request.who().daycareId;
    // Trimmed so that an address of blanks counts as not configured.
    const QString accountant = daycareOf(backend, daycareId).value(u"accountant_email"_s).toString().trimmed();
    if (accountant.isEmpty())
        throw ApiError(409, u"accountant_not_configured"_s, u"לא הוגדרה כתובת רואה חשבון בהגדרות המעון."_s);
    const QList<QJsonObject> staff = staffOf(backend, daycareId, ids);
    QJsonArray sent;
    QJsonArray skipped;
    const QString now = Backend::formatTime(backend.now());
    for (const QJsonObject &employee : std::as_const(staff)) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        const std::optional<QJsonObject> approval = work_hours::approvalOf(backend, daycareId, id, period);
        const QString status = work_hours::statusOf(approval);
        // The test for a missing approval also protects the dereference below. Unlike batchSend,
        // this action never creates an approval: without a signature there is nothing to pass on.
        if (!approval || !kSignedStatuses.contains(status)) {
            skipped.append(skippedEntry(employee, status));
            continue;
        }
        QJsonObject doc = *approval;
        doc.insert(u"status"_s, u"sent_to_accountant"_s);
        doc.insert(u"sent_to_accountant_at"_s, now);
        // The address is kept with the approval, so a later change in the daycare's settings
        // doesn't alter the record of where this report went.
        doc.insert(u"sent_to"_s, accountant);
        work_hours::saveApproval(backend, daycareId, doc);
        sent.append(id);
    }
    QJsonObject reply{{u"success"_s, true}, {u"sent"_s, sent}, {u"skipped"_s, skipped}, {u"sent_to"_s, accountant}};
    // When everyone was skipped the reply is still a success with an empty sent list, but without
    // the message that reports went out.
    if (!sent.isEmpty())
        reply.insert(u"message"_s, u"נשלח מייל מאוחד לרואה החשבון (%1 דוחות)"_s.arg(sent.size()));
    return RouteReply::ok(reply);
}

// Compares planned hours with hours from attendance. A positive variance means more hours than
// planned, a negative one fewer.
RouteReply variance(RouteRequest &request, Backend &backend)
{
    const Period period = work_hours::periodFromQuery(request);
    const qint64 daycareId = request.who().daycareId;
    // A missing or non-numeric employee_id converts to 0, which means no filter. An id that
    // matches no active staff member gives an empty list, not an error.
    const qint64 only = request.query.queryItemValue(u"employee_id"_s).toLongLong();
    QJsonArray rows;
    for (const QJsonObject &employee : activeStaff(backend, daycareId)) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        if (only > 0 && id != only)
            continue;
        // A position of 50 percent plans 182 * 50 / 100 = 91 hours; with 100.5 hours worked the
        // variance is 9.5. A missing percentage counts as full time.
        const double planned = rounded(kFullTimeMonthHours * employee.value(u"position_percent"_s).toDouble(100) / 100);
        const double actual = monthHours(backend, daycareId, id, period);
        rows.append(QJsonObject{{u"employee_id"_s, id},
                                {u"name"_s, displayName(employee)},
                                {u"planned_monthly_hours"_s, planned},
                                {u"actual_hours_from_attendance"_s, actual},
                                {u"variance_hours"_s, rounded(actual - planned)}});
    }
    return RouteReply::ok({{u"success"_s, true}, {u"rows"_s, rows}});
}

// Counts irregular staff attendance records in a date range. The figures are over records, not
// people, and include records of staff who are no longer active.
RouteReply anomalies(RouteRequest &request, Backend &backend)
{
    const QDate start = dateParam(request, u"start_date"_s);
    const QDate end = dateParam(request, u"end_date"_s);
    const QDate today = backend.today();
    int late = 0;
    int missingExit = 0;
    int outside = 0;
    // Records per person and date, under a key such as "12|2024-03-05". The separator keeps the id
    // and the date from running together.
    QHash<QString, int> perDay;
    for (const QJsonObject &mark : staffMarks(backend, request.who().daycareId, start, end)) {
        const QString date = mark.value(u"date"_s).toString();
        late += mark.value(u"status"_s).toString() == u"late";
        // Today's open record is a staff member still at work.
        missingExit += !mark.value(u"check_in_time"_s).toString().isEmpty()
            && mark.value(u"check_out_time"_s).toString().isEmpty() && QDate::fromString(date, Qt::ISODate) < today;
        outside += mark.value(u"gps_out_of_fence"_s).toBool();
        ++perDay[QString::number(mark.value(u"person_id"_s).toInteger()) + u'|' + date];
    }
    int duplicates = 0;
    // Counts the days that have duplicates, not the surplus records: three records of one person
    // on one date add 1.
    for (const int n : std::as_const(perDay))
        duplicates += n > 1;
    // The count field sums late and missing exits only. A late record that also lacks an exit adds
    // 2 to it, while duplicate days and out-of-fence marks are reported just in their own fields.
    return RouteReply::ok({{u"success"_s, true},
                           {u"start_date"_s, start.toString(Qt::ISODate)},
                           {u"end_date"_s, end.toString(Qt::ISODate)},
                           {u"count"_s, late + missingExit},
                           {u"late_count"_s, late},
                           {u"missing_exit_count"_s, missingExit},
                           {u"duplicate_days_count"_s, duplicates},
                           {u"gps_out_of_fence_count"_s, outside}});
}

// Day totals per person for staff and children in a date range. An empty person_type gives both
// lists; "employees" or "children" gives one and leaves the other empty, and another value leaves
// both empty without an error.
RouteReply attendanceReport(RouteRequest &request, Backend &backend)
{
    const QDate start = dateParam(request, u"start_date"_s);
    const QDate end = dateParam(request, u"end_date"_s);
    const QString type = request.query.queryItemValue(u"person_type"_s);
    const QString classText = request.query.queryItemValue(u"class_id"_s);
    bool classOk = true;
    // An absent class_id becomes 0, which inClass reads as every class. Text that isn't a number
    // clears classOk and ends in the 400 below.
    const qint64 classId = classText.isEmpty() ? 0 : classText.toLongLong(&classOk);
    if (!classOk)
        throw ApiError(400, u"rest_invalid_param"_s, u"כיתה לא תקינה."_s, {{u"params"_s, QJsonArray{u"class_id"_s}}});
    const qint64 daycareId = request.who().daycareId;
    QHash<qint64, QString> classNames;
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, daycareId))
        classNames.insert(cls.value(u"id"_s).toInteger(), cls.value(u"name"_s).toString());
    // Shared by staff and children so both lists have the same shape. The class fields are added
    // only for a person whose class_id is a number; an id with no class document gets an empty
    // name.
    const auto rowOf = [&](const QJsonObject &person, const Counts &c) {
        QJsonObject row{{u"id"_s, person.value(u"id"_s)},
                        {u"first_name"_s, person.value(u"first_name"_s)},
                        {u"last_name"_s, person.value(u"last_name"_s)},
                        {u"days_present"_s, c.present},
                        {u"sick_days"_s, c.sick},
                        {u"vacation_days"_s, c.vacation},
                        {u"absent_days"_s, c.absent}};
        if (person.value(u"class_id"_s).isDouble()) {
            row.insert(u"class_id"_s, person.value(u"class_id"_s));
            row.insert(u"class_name"_s, classNames.value(person.value(u"class_id"_s).toInteger()));
        }
        return row;
    };
    // With a filter set, a person without a class_id reads as 0 and is left out, so staff not tied
    // to a class disappear from a report of one class.
    const auto inClass = [classId](const QJsonObject &person) {
        return classId == 0 || person.value(u"class_id"_s).toInteger() == classId;
    };
    QJsonArray employees;
    if (type.isEmpty() || type == u"employees") {
        const QHash<qint64, Counts> counts = countsOf(backend, daycareId, u"employee"_s, start, end);
        for (const QJsonObject &employee : activeStaff(backend, daycareId)) {
            // People without records in the range still get a row: value() returns a default
            // Counts, all zeros.
            if (inClass(employee))
                employees.append(rowOf(employee, counts.value(employee.value(u"id"_s).toInteger())));
        }
    }
    QJsonArray children;
    if (type.isEmpty() || type == u"children") {
        const QHash<qint64, Counts> counts = countsOf(backend, daycareId, u"child"_s, start, end);
        for (const QJsonObject &child : backend.store().documents(u"children"_s, daycareId)) {
            // Children switched off or still only registered are left out, whatever attendance
            // records they have. A missing is_active counts as active, as it does for staff.
            if (child.value(u"is_active"_s).toInt(1) == 0 || child.value(u"status"_s).toString() == u"registered"
                || !inClass(child))
                continue;
            children.append(rowOf(child, counts.value(child.value(u"id"_s).toInteger())));
        }
    }
    // The two counts are the people listed after the filters, not the daycare's full numbers. The
    // working days depend on the range alone.
    const QJsonObject summary{{u"start_date"_s, start.toString(Qt::ISODate)},
                              {u"end_date"_s, end.toString(Qt::ISODate)},
                              {u"total_working_days"_s, workingDays(start, end)},
                              {u"employees_count"_s, employees.size()},
                              {u"children_count"_s, children.size()}};
    return RouteReply::ok(
        {{u"success"_s, true},
         {u"report"_s, QJsonObject{{u"summary"_s, summary}, {u"employees"_s, employees}, {u"children"_s, children}}}});
}

// Monthly hours, leave and overtime of each active staff member, with contact and salary fields.
RouteReply employeesReport(RouteRequest &request, Backend &backend)
{
    const Period period = work_hours::periodFromQuery(request);
    const qint64 daycareId = request.who().daycareId;
    QJsonArray rows;
    for (const QJsonObject &employee : activeStaff(backend, daycareId)) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        const QList<QJsonObject> days = work_hours::dayRows(backend, daycareId, id, period);
        double overtime = 0;
        // Overtime is taken day by day over 9 hours, and a short day doesn't offset a long one:
        // days of 600 and 480 minutes give 1 hour, although together they make only 18 hours. The
        // sum is rounded once, in the row.
        for (const QJsonObject &day : days)
            overtime += std::max(0, day.value(u"total_minutes"_s).toInt() - 9 * 60) / 60.0;
        const QJsonObject summary = work_hours::monthSummary(days);
        QJsonObject row{{u"id"_s, id},
                        {u"first_name"_s, employee.value(u"first_name"_s)},
                        {u"last_name"_s, employee.value(u"last_name"_s)},
                        {u"total_hours"_s, summary.value(u"total_hours"_s)},
                        {u"leave_days"_s, summary.value(u"vacation_count"_s)},
                        {u"overtime_hours"_s, rounded(overtime)},
                        {u"phone"_s, employee.value(u"phone"_s)},
                        {u"email"_s, employee.value(u"email"_s)},
                        {u"role"_s, employee.value(u"role"_s)}};
        // Salary fields are copied only when the document has them, so the client can tell a
        // missing one from a zero.
        for (const QString &key : {u"salary_type"_s, u"salary_amount"_s, u"monthly_salary"_s, u"hourly_rate"_s}) {
            if (employee.contains(key))
                row.insert(key, employee.value(key));
        }
        rows.append(row);
    }
    return RouteReply::ok(
        {{u"success"_s, true}, {u"year"_s, period.year}, {u"month"_s, period.month}, {u"employees"_s, rows}});
}

// Answers one of four reports, chosen by the path. "comparison" fills employees with totals per
// person; the other three fill records with one entry per matching attendance record. Both arrays
// are in the reply, the unused one empty.
RouteReply managementReport(RouteRequest &request, Backend &backend)
{
    const QString type = request.params.value(u"type"_s);
    static const QStringList kTypes{u"lateness"_s, u"absences"_s, u"sick"_s, u"comparison"_s};
    if (!kTypes.contains(type))
        throw ApiError(404, u"not_found"_s, u"סוג דוח לא מוכר."_s);
    const QDate from = dateParam(request, u"from_date"_s);
    const QDate to = dateParam(request, u"to_date"_s);
    const qint64 daycareId = request.who().daycareId;
    // Names are taken from all employee documents, active or not, so past records of someone who
    // has left still show a name. An id without a document is shown as the number.
    QHash<qint64, QString> names;
    for (const QJsonObject &employee : backend.store().documents(u"employees"_s, daycareId))
        names.insert(employee.value(u"id"_s).toInteger(), displayName(employee));
    QJsonArray records;
    QJsonArray employees;
    QJsonObject summary;
    if (type == u"comparison") {
        const QHash<qint64, Counts> counts = countsOf(backend, daycareId, u"employee"_s, from, to);
        for (const QJsonObject &employee : activeStaff(backend, daycareId)) {
            const Counts c = counts.value(employee.value(u"id"_s).toInteger());
            // The Hebrew keys double as column headings. managementExport looks the values up by
            // the same texts, so a key changed here must be changed there too, or its column comes
            // out empty.
            employees.append(QJsonObject{{u"עובד"_s, displayName(employee)},
                                         {u"נוכחות"_s, c.present},
                                         {u"איחורים"_s, c.late},
                                         {u"מחלה"_s, c.sick},
                                         {u"היעדרות"_s, c.absent}});
        }
        summary.insert(u"עובדים"_s, employees.size());
    } else {
        // The last branch is "absences": kTypes has refused unknown types and "comparison" is
        // handled above.
        const QString wanted = type == u"lateness" ? u"late"_s : type == u"sick" ? u"sick"_s : u"absent"_s;
        QList<QJsonObject> marks = staffMarks(backend, daycareId, from, to);
        // ISO dates sort by time when compared as text. The stable sort leaves records of the same
        // date in store order.
        std::stable_sort(marks.begin(), marks.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(u"date"_s).toString() < b.value(u"date"_s).toString();
        });
        QSet<qint64> people;
        for (const QJsonObject &mark : std::as_const(marks)) {
            if (mark.value(u"status"_s).toString() != wanted)
                continue;
            const qint64 id = mark.value(u"person_id"_s).toInteger();
            people.insert(id);
            QJsonObject record{{u"עובד"_s, names.value(id, QString::number(id))}, {u"תאריך"_s, mark.value(u"date"_s)}};
            // Characters 11 to 15 of a date and time are the hour and minute: "2024-03-05
            // 08:15:00" gives "08:15". A text with nothing from position 11 on gives an empty
            // entry.
            if (wanted == u"late")
                record.insert(u"כניסה"_s, mark.value(u"check_in_time"_s).toString().mid(11, 5));
            records.append(record);
        }
        // Records and distinct people differ when someone appears more than once: three late
        // records of two people give 3 and 2. Unlike countsOf, two matching records on one day are
        // both listed here.
        summary.insert(u"סה\"כ"_s, records.size());
        summary.insert(u"עובדים"_s, people.size());
    }
    return RouteReply::ok(
        {{u"success"_s, true},
         {u"type"_s, type},
         {u"data"_s, QJsonObject{{u"summary"_s, summary}, {u"records"_s, records}, {u"employees"_s, employees}}}});
}

RouteReply managementExport(RouteRequest &request, Backend &backend)
{
    // The report's own checks and rows, then the address its CSV is served at.
    const QJsonObject data = managementReport(request, backend).body[u"data"_s].toObject();
    const QString type = request.params.value(u"type"_s);
    // Column order of the CSV. These texts must equal the keys managementReport writes, as each
    // cell is found by its heading.
    const QStringList columns = type == u"comparison"
        ? QStringList{u"עובד"_s, u"נוכחות"_s, u"איחורים"_s, u"מחלה"_s, u"היעדרות"_s}
        : type == u"lateness" ? QStringList{u"עובד"_s, u"תאריך"_s, u"כניסה"_s}
                              : QStringList{u"עובד"_s, u"תאריך"_s};
    QList<QStringList> rows{columns};
    for (const QJsonValue &record : data.value(type == u"comparison" ? u"employees"_s : u"records"_s).toArray()) {
        QStringList row;
        // Going through QVariant turns numbers into text as well; toString on a JSON number would
        // give an empty cell for the counts of the comparison.
        for (const QString &column : columns)
            row.append(record[column].toVariant().toString());
        rows.append(row);
    }
    // Gives names such as management_lateness_2024-03-01_2024-03-31.csv. The dates are formatted
    // again from parsed values, so the name doesn't carry raw query text.
    const QString name =
        u"management_%1_%2_%3.csv"_s.arg(type, dateParam(request, u"from_date"_s).toString(Qt::ISODate),
                                         dateParam(request, u"to_date"_s).toString(Qt::ISODate));
    return RouteReply::ok({{u"success"_s, true},
                           {u"filename"_s, name},
                           {u"url"_s, offerCsv(backend, request.who().daycareId, name, csvText(rows))}});
}

// The month's hours for the accountant: a row per active staff member, totals over all of them,
// and the formats accountantExport can be asked for.
RouteReply accountantReport(RouteRequest &request, Backend &backend)
{
    const Period period = pathPeriod(request);
    const qint64 daycareId = request.who().daycareId;
    QJsonArray rows;
    double hours = 0, overtime = 0, vacation = 0, sick = 0;
    bool anyDay = false;
    for (const QJsonObject &employee : activeStaff(backend, daycareId)) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        const QList<QJsonObject> days = work_hours::dayRows(backend, daycareId, id, period);
        double extra = 0;
        for (const QJsonObject &day : days) {
            // One day with a status other than "unmarked", for any active staff member, is enough
            // for the month to have a report.
            anyDay = anyDay || day.value(u"status"_s).toString() != u"unmarked"_s;
            // The same rule as in employeesReport, minutes beyond 9 hours a day. The two must
            // change together, or the reports show different overtime for one month.
            extra += std::max(0, day.value(u"total_minutes"_s).toInt() - 9 * 60) / 60.0;
        }
        const QJsonObject summary = work_hours::monthSummary(days);
        const double total = summary.value(u"total_hours"_s).toDouble();
        hours += total;
        // The unrounded overtime is summed and rounded only in the summary, so the total may
        // differ by a few hundredths from the sum of the rounded rows.
        overtime += extra;
        vacation += summary.value(u"vacation_count"_s).toDouble();
        sick += summary.value(u"sick_count"_s).toDouble();
        // Net hours are the total less overtime: 170.5 hours with 4.25 of overtime leave 166.25.
        // The approval status is information only; unsigned months are listed too.
        rows.append(QJsonObject{
            {u"employee_id"_s, id},
            {u"name"_s, displayName(employee)},
            {u"work_days"_s, summary.value(u"work_days"_s)},
            {u"total_hours"_s, total},
            {u"overtime"_s, rounded(extra)},
            {u"vacation"_s, summary.value(u"vacation_count"_s)},
            {u"sick"_s, summary.value(u"sick_count"_s)},
            {u"net_hours"_s, rounded(total - extra)},
            {u"approval_status"_s, work_hours::statusOf(work_hours::approvalOf(backend, daycareId, id, period))}});
    }
    // Without day rows there is no report of the month; the client builds
    // one from the employees report.
    if (!anyDay)
        throw ApiError(404, u"not_found"_s, u"אין נתוני שעות לחודש זה."_s);
    // The keys are values of accountantExport's format parameter and the texts are their labels. A
    // format added here also has to be in kKnown there, or choosing it ends in a 400.
    const QJsonObject formats{{u"makpel"_s, u"מכפל (מערכת שכר)"_s},
                              {u"oketz"_s, u"עוקץ (מתומצת)"_s},
                              {u"oketz_extended"_s, u"עוקץ מורחב"_s},
                              {u"csv_accountant"_s, u"CSV לרואה חשבון"_s},
                              {u"hashavshevet"_s, u"חשבשבת"_s},
                              {u"priority"_s, u"Priority"_s},
                              {u"detailed_timesheet"_s, u"דוח שעות מפורט"_s},
                              {u"hilan"_s, u"חילן"_s},
                              {u"michpal"_s, u"מיכפל"_s},
                              {u"bituach_leumi"_s, u"ביטוח לאומי"_s}};
    return RouteReply::ok({{u"success"_s, true},
                           {u"year"_s, period.year},
                           {u"month"_s, period.month},
                           {u"type"_s, request.query.queryItemValue(u"type"_s)},
                           {u"summary"_s,
                            QJsonObject{{u"total_employees"_s, rows.size()},
                                        {u"total_hours"_s, rounded(hours)},
                                        {u"total_overtime"_s, rounded(overtime)},
                                        {u"total_vacation_days"_s, vacation},
                                        {u"total_sick_days"_s, sick}}},
                           {u"employees"_s, rows},
                           {u"export_formats"_s, formats}});
}

// Exports the month's payroll in the requested format. The rows are the same for the formats that
// carry data; what differs is the packing: an address to fetch, base64 content, or the CSV text
// inside the reply.
RouteReply accountantExport(RouteRequest &request, Backend &backend)
{
    const Period period = pathPeriod(request);
    const QString format = request.query.queryItemValue(u"format"_s);
    // Checked before the payroll is built. Being listed means the name is recognised, not that a
    // file follows, as the next check shows.
    static const QStringList kKnown{
        u"makpel"_s,   u"csv_accountant"_s, u"oketz"_s,      u"oketz_extended"_s,     u"hashavshevet"_s,
        u"priority"_s, u"payroll"_s,        u"zip"_s,        u"detailed_timesheet"_s, u"template_xlsx"_s,
        u"hilan"_s,    u"michpal"_s,        u"sachar_net"_s, u"hashavim"_s,           u"bituach_leumi"_s,
        u"csv"_s,      u"generic_payroll"_s};
    if (!kKnown.contains(format))
        throw ApiError(400, u"invalid_format"_s, u"פורמט לא נתמך"_s);
    // This format has no export of its own here: the client falls back to
    // the employees export.
    if (format == u"michpal")
        throw ApiError(404, u"rest_no_route"_s, u"אין ייצוא בפורמט זה"_s);
    const qint64 daycareId = request.who().daycareId;
    // The month is padded to two digits, so March 2024 gives a base such as hilan_2024_03.
    const QString base = u"%1_%2_%3"_s.arg(format).arg(period.year).arg(period.month, 2, 10, QChar(u'0'));
    const QList<sheets::Row> payroll = payrollRows(backend, daycareId, period);
    const QString csv = csvText(sheets::rowTexts(payroll));
    // This format is answered by an address: the file waits on the report shelf and the browser
    // fetches it through downloadExport.
    if (format == u"hilan") {
        const QString name = base + u".csv"_s;
        return RouteReply::ok(
            {{u"success"_s, true}, {u"filename"_s, name}, {u"url"_s, offerCsv(backend, daycareId, name, csv)}});
    }
    // Answers a message and a file name only; there is no content for the client to save.
    if (format == u"bituach_leumi")
        return RouteReply::ok({{u"message"_s, u"הדוח לביטוח לאומי יישלח במייל לרואה החשבון"_s},
                               {u"filename"_s, QString(base + u".xml"_s)}});
    // Both entries hold the same CSV under different names. The file name is sent without an
    // extension, unlike that of the workbook below.
    if (format == u"zip") {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(backend.now());
        const QByteArray zip = zip::storedArchive({{u"payroll_"_s + base + u".csv"_s, csv.toUtf8(), now},
                                                   {u"hours_"_s + base + u".csv"_s, csv.toUtf8(), now}});
        return RouteReply::ok({{u"success"_s, true},
                               {u"filename"_s, QString(u"accountant_"_s + base)},
                               {u"export_zip_base64"_s, QString::fromLatin1(zip.toBase64())}});
    }
    // The CSV text goes out as base64 with its extension in a separate field, so the client has to
    // join it to the file name.
    if (format == u"detailed_timesheet")
        return RouteReply::ok({{u"success"_s, true},
                               {u"filename"_s, base},
                               {u"export_file_base64"_s, QString::fromLatin1(csv.toUtf8().toBase64())},
                               {u"export_extension"_s, u"txt"_s}});
    // The workbook takes the typed rows rather than the CSV text, so hours and amounts reach it as
    // number and money cells. An empty result is a failed build and becomes a 500 instead of an
    // empty file.
    if (format == u"template_xlsx") {
        const QByteArray book = sheets::workbook(u"שכר"_s, u"דוח שכר "_s + base, payroll);
        if (book.isEmpty())
            throw ApiError(500, u"export_failed"_s, u"יצירת קובץ ה-Excel נכשלה."_s);
        return RouteReply::ok({{u"success"_s, true},
                               {u"filename"_s, QString(base + u".xlsx"_s)},
                               {u"export_xlsx_base64"_s, QString::fromLatin1(book.toBase64())}});
    }
    // The name a client must not take as a path.
    const QString name = format == u"oketz" ? u"../"_s + base : base;
    // The remaining formats end here, with the CSV text placed directly in the reply and a name
    // without an extension.
    return RouteReply::ok({{u"success"_s, true}, {u"filename"_s, name}, {u"export_csv"_s, csv}});
}

// Serves what offerCsv stored. Both name kReportFiles, and a file offered on one shelf has to be
// looked up on the same one.
RouteReply downloadExport(RouteRequest &request, Backend &backend)
{
    return download_links::serve(request, backend, kReportFiles);
}

} // namespace nuvela::backend::work_hours_reports
