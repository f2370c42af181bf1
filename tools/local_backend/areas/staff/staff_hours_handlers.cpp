/*
 * Builds a member's monthly hours report on request and records the answer to it. monthOf joins
 * the marked day rows with the stored `monthly_reports` document into one Month, from which the
 * report, approve and dispute handlers all start. Approving and disputing must pass requirePending
 * before saveAnswer writes, so a second answer is refused. Only the answer is stored: the totals
 * are worked out from the day rows at each read and follow later changes to them. Leave requests
 * are a separate path that uses no Month.
 */
#include "areas/staff/staff_hours_handlers.h"

#include "areas/owner_staff/work_hours_store.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QDate>
#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::staff_hours {

namespace {

const QString kReports = u"monthly_reports"_s;
const QString kLeaveRequests = u"leave_requests"_s;
const QString kManagerNotifications = u"manager_notifications"_s;
const QStringList kLeaveTypes{u"vacation"_s, u"sick"_s, u"personal"_s, u"other"_s};
// A day's hours beyond a full day of a five-day week count as overtime.
constexpr int kFullDayMinutes = 516;

// Passed between the helpers for the length of one request. `who` points at the request's own
// caller, so a Month must not outlive the request. `answer` stays empty until the member first
// approves or disputes.
struct Month {
    const Caller *who = nullptr;
    work_hours::Period period;
    QList<QJsonObject> days; // the days with a mark or a time
    std::optional<QJsonObject> answer; // the member's stored answer
};

// Any status other than "unmarked" is enough, even without times. A row with no status at all also
// counts, because its empty text differs from "unmarked".
bool hasMark(const QJsonObject &day)
{
    if (day.value(u"status"_s).toString() != u"unmarked")
        return true;
    return !day.value(u"check_in_1"_s).toString().isEmpty() || !day.value(u"check_out_1"_s).toString().isEmpty();
}

// Rounds to two decimals: 500 minutes are 8.333 hours and give 8.33. Dividing by 60.0 keeps the
// fraction that integer division would drop.
double roundedHours(int minutes)
{
    return std::round(minutes / 60.0 * 100) / 100;
}

QString shortDate(const QString &isoDate)
{
    return QDate::fromString(isoDate, Qt::ISODate).toString(u"dd/MM"_s);
}

// The month of the path; 404 when the member has no day rows in it.
Month monthOf(RouteRequest &request, Backend &backend)
{
    Month month;
    month.who = &request.who();
    // periodFromBody takes a JSON object, so the year and month of the path are wrapped in one.
    const QJsonObject query{{u"year"_s, request.params.value(u"year"_s)},
                            {u"month"_s, request.params.value(u"month"_s)}};
    month.period = work_hours::periodFromBody(query);
    const qint64 daycareId = month.who->daycareId;
    for (const QJsonObject &day : work_hours::dayRows(backend, daycareId, month.who->userId, month.period)) {
        if (hasMark(day))
            month.days.append(day);
    }
    // The loop runs through all documents without stopping, so if two matched the same member and
    // period, the later one would be used.
    for (const QJsonObject &doc : backend.store().documents(kReports, daycareId)) {
        if (doc.value(u"employee_id"_s).toInteger() == month.who->userId
            && doc.value(u"period"_s).toString() == month.period.key())
            month.answer = doc;
    }
    // A stored answer is enough to keep the month readable after its marks are gone. Rows that are
    // all unmarked count as no rows here.
    if (month.days.isEmpty() && !month.answer)
        throw ApiError(404, u"not_found"_s, u"אין דוח חודשי לחודש זה."_s);
    return month;
}

// No stored answer, or one without a status, reads as "pending".
QString statusOf(const Month &month)
{
    const QString status = month.answer ? month.answer->value(u"status"_s).toString() : QString();
    return status.isEmpty() ? u"pending"_s : status;
}

void requirePending(const Month &month)
{
    if (statusOf(month) != u"pending")
        throw ApiError(409, u"invalid_status"_s, u"הדוח כבר נענה ואינו ממתין לאישור."_s);
}

void saveAnswer(Backend &backend, const Month &month, const QJsonObject &fields)
{
    // A first answer starts from the two keys that monthOf searches by; without them it would not
    // be found again. A later write starts from the stored document, so fields not given in
    // `fields` are kept.
    QJsonObject doc =
        month.answer.value_or(QJsonObject{{u"employee_id"_s, month.who->userId}, {u"period"_s, month.period.key()}});
    for (auto it = fields.begin(); it != fields.end(); ++it)
        doc.insert(it.key(), it.value());
    if (month.answer)
        backend.store().update(kReports, doc.value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kReports, month.who->daycareId, doc);
}

std::optional<QDate> isoDay(const QJsonObject &body, const QString &key)
{
    // Text that is not a real calendar day, such as 2025-02-30, gives nullopt and leaves the
    // refusal to the handler.
    const QDate date = QDate::fromString(textField(body, key), u"yyyy-MM-dd"_s);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

RouteReply monthlyReport(RouteRequest &request, Backend &backend)
{
    const Month month = monthOf(request, backend);
    QJsonArray days;
    QJsonArray issues;
    int minutes = 0;
    int overtime = 0;
    int workDays = 0;
    for (const QJsonObject &day : month.days) {
        const QString in = day.value(u"check_in_1"_s).toString().left(5);
        const QString out = day.value(u"check_out_1"_s).toString().left(5);
        // The day's length comes from `total_minutes`, not from the two times shown, and a missing
        // value counts as 0.
        const int dayMinutes = day.value(u"total_minutes"_s).toInt();
        minutes += dayMinutes;
        // Overtime is counted day by day, so a short day does not offset a long one. Days of 540
        // and 480 minutes give 24 minutes of overtime, although their sum of 1020 is below two
        // full days (1032).
        overtime += std::max(0, dayMinutes - kFullDayMinutes);
        workDays += work_hours::isWorkedDay(day);
        const QString date = day.value(u"date"_s).toString();
        // A day marked by status alone has neither time and raises no issue; only a half-filled
        // pair does.
        if (!in.isEmpty() && out.isEmpty())
            issues.append(QString(u"חסרה שעת יציאה ב־"_s + shortDate(date)));
        else if (in.isEmpty() && !out.isEmpty())
            issues.append(QString(u"חסרה שעת כניסה ב־"_s + shortDate(date)));
        days.append(QJsonObject{{u"date"_s, date},
                                {u"clock_in"_s, in.isEmpty() ? QJsonValue() : QJsonValue(in)},
                                {u"clock_out"_s, out.isEmpty() ? QJsonValue() : QJsonValue(out)},
                                {u"hours"_s, roundedHours(dayMinutes)},
                                {u"status"_s, day.value(u"status"_s)}});
    }
    // Totals are rounded once, from the summed minutes. Three days of 500 minutes give 25 hours,
    // while adding their rounded 8.33 would give 24.99.
    QJsonObject reply{{u"success"_s, true},
                      {u"year"_s, month.period.year},
                      {u"month"_s, month.period.month},
                      {u"status"_s, statusOf(month)},
                      {u"summary"_s,
                       QJsonObject{{u"work_days"_s, workDays},
                                   {u"total_hours"_s, roundedHours(minutes)},
                                   {u"overtime_hours"_s, roundedHours(overtime)}}},
                      {u"days"_s, days},
                      {u"issues"_s, issues}};
    if (month.answer && month.answer->contains(u"dispute_message"_s))
        reply.insert(u"dispute_message"_s, month.answer->value(u"dispute_message"_s));
    return RouteReply::ok(reply);
}

RouteReply approveMonthlyReport(RouteRequest &request, Backend &backend)
{
    const Month month = monthOf(request, backend);
    requirePending(month);
    saveAnswer(backend, month, {{u"status"_s, u"approved"_s}, {u"approved_at"_s, Backend::formatTime(backend.now())}});
    return RouteReply::ok({{u"success"_s, true}, {u"status"_s, u"approved"_s}, {u"message"_s, u"הדוח אושר"_s}});
}

RouteReply disputeMonthlyReport(RouteRequest &request, Backend &backend)
{
    const Month month = monthOf(request, backend);
    // The message is read and the status checked before anything is written, so a refused dispute
    // changes neither the report nor the managers' notifications.
    const QString message = storedText(requiredText(request.bodyObject(), u"message"_s), u"message"_s);
    requirePending(month);
    const QString now = Backend::formatTime(backend.now());
    saveAnswer(backend, month,
               {{u"status"_s, u"disputed"_s}, {u"disputed_at"_s, now}, {u"dispute_message"_s, message}});
    const QJsonObject &member = month.who->record;
    // The notification carries its own copy of the name, period and message, and the same
    // timestamp as the stored answer.
    backend.store().insert(kManagerNotifications, month.who->daycareId,
                           {{u"kind"_s, u"monthly_report_disputed"_s},
                            {u"employee_id"_s, month.who->userId},
                            {u"employee_name"_s, displayName(member)},
                            {u"period"_s, month.period.key()},
                            {u"content"_s, message},
                            {u"created_at"_s, now}});
    return RouteReply::ok({{u"success"_s, true}, {u"status"_s, u"disputed"_s}, {u"message"_s, u"הערעור נשלח"_s}});
}

RouteReply submitLeaveRequest(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString type = requiredChoice(body, u"leave_type"_s, kLeaveTypes, u"סוג חופשה לא מוכר."_s);
    const std::optional<QDate> start = isoDay(body, u"start_date"_s);
    const std::optional<QDate> end = isoDay(body, u"end_date"_s);
    // Equal dates are accepted as a one-day leave. The error names both fields, whichever of them
    // is wrong.
    if (!start || !end || *end < *start)
        throw ApiError(400, u"rest_invalid_param"_s, u"תאריכי החופשה אינם תקינים."_s,
                       {{u"params"_s, QJsonArray{u"start_date"_s, u"end_date"_s}}});
    const QString now = Backend::formatTime(backend.now());
    // The member's id and name come from the caller, not from the body, so a request cannot be
    // filed under someone else. The request starts as "pending".
    const qint64 id = backend.store().insert(kLeaveRequests, who.daycareId,
                                             {{u"employee_id"_s, who.userId},
                                              {u"employee_name"_s, displayName(who.record)},
                                              {u"leave_type"_s, type},
                                              {u"start_date"_s, start->toString(Qt::ISODate)},
                                              {u"end_date"_s, end->toString(Qt::ISODate)},
                                              {u"reason"_s, storedText(textField(body, u"reason"_s), u"reason"_s)},
                                              {u"status"_s, u"pending"_s},
                                              {u"created_at"_s, now}});
    return RouteReply::ok({{u"success"_s, true}, {u"request_id"_s, id}, {u"message"_s, u"הבקשה נשלחה"_s}}, 201);
}

} // namespace nuvela::backend::staff_hours
