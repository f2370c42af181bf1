/*
 * Carries out a staff member's own requests: profile, clocking in and out, monthly reports, leave,
 * messages and incident reports. A typical method builds a body or query, then gives call the
 * request, a reader that turns the reply into the result type and a policy for failures. The
 * readers written here differ in how strictly they treat an id, so they are not interchangeable.
 * getEmployeeWorkHoursFrame stands apart: it sends the request itself and answers with a default
 * frame when anything goes wrong.
 */
#include "services/api/employee_endpoints.h"
#include "utils/log_categories.h"

#include "services/api/json_body.h"
#include "utils/json_readers.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using nuvela::jsonbody::putIfGiven;

namespace nuvela {

namespace {

// Common root for reading, approving and disputing a report: year first, then month, as two path
// segments. Both are plain ints, so swapped arguments would compile and address a different
// report.
ApiPath monthlyReportPath(int year, int month)
{
    return ApiPath(u"/employee/monthly-report") / year / month;
}

// Each reading is independent: one that is absent leaves its key out, and with none the body is an
// empty object. The parameters run accuracy, latitude, longitude, all of one type, so callers must
// keep that order.
QJsonObject gpsBody(std::optional<double> accuracy, std::optional<double> latitude, std::optional<double> longitude)
{
    QJsonObject body;
    putIfGiven(body, u"gps_lat"_s, latitude);
    putIfGiven(body, u"gps_lng"_s, longitude);
    putIfGiven(body, u"gps_accuracy"_s, accuracy);
    return body;
}

// The frame read from a reply object. `pick` reads the first key, and the
// second only when the first is missing or null; an empty text gives the
// default without looking further.
QJsonObject workHoursFrameOf(const ApiReply &reply)
{
    // A reply that is not an object counts as no frame at all, which gives the same result as a
    // failed request.
    if (!reply.body.isObject())
        return EmployeeEndpoints::defaultWorkHoursFrame();
    const QJsonObject o = reply.body.toObject();
    // With work_start null and start "08:00" the result is "08:00". With work_start "" it is
    // "07:00", even if start holds "08:00", because an empty text still counts as present.
    auto pick = [&o](const QString &first, const QString &second, const QString &fallback) {
        QJsonValue value = o.value(first);
        if (value.isUndefined() || value.isNull())
            value = o.value(second);
        const std::optional<QString> text = safeString(value);
        return text && !text->isEmpty() ? *text : fallback;
    };
    // Anything but an array becomes an empty array, so readers of the frame can rely on the type
    // of this key.
    const QJsonValue weekly = o.value(u"weekly_schedule"_s);
    return QJsonObject{
        {u"start"_s, pick(u"work_start"_s, u"start"_s, u"07:00"_s)},
        {u"end"_s, pick(u"work_end"_s, u"end"_s, u"17:00"_s)},
        {u"auto_clock_out"_s, pick(u"auto_clock_out"_s, u"planned_end"_s, QString())},
        {u"weekly_schedule"_s, weekly.isArray() ? weekly.toArray() : QJsonArray()},
    };
}

// Tells 12 and 12.0 from 12.5. A text such as "12" is refused as well, since only JSON numbers
// pass the first test; callers that accept texts try decimalFromText afterwards.
bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::trunc(number) == number;
}

// The value's text form read as a decimal whole number.
std::optional<qint64> decimalFromText(const QJsonValue &value)
{
    // Blanks around the digits are allowed, so " 42 " gives 42. "12.5", "0x10", an empty text and
    // a number too large for 64 bits all give no value, because toLongLong must accept the whole
    // text in base 10.
    const std::optional<QString> text = safeString(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 number = text->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// For readers that cannot go on without an object. `what` only names the reply in the error text,
// as in "leave-request reply is not an object".
QJsonObject replyObject(const ApiReply &reply, const char16_t *what)
{
    if (!reply.body.isObject())
        throw ReplyShapeError(QString::fromUtf16(what) + u" reply is not an object"_s);
    return reply.body.toObject();
}

} // namespace

QCoro::Task<QJsonObject> EmployeeEndpoints::getMyData(QString token)
{
    return call(token, ApiRequest::get(u"/employee/my-data"_s), shape::object, parse());
}

QCoro::Task<QJsonObject>
EmployeeEndpoints::updateEmployeeProfile(QString token, std::optional<QString> address, std::optional<QString> city,
                                         std::optional<QString> email, std::optional<QString> phone,
                                         std::optional<QString> phoneSecondary, std::optional<QString> phoneCode)
{
    // The body is filled in its own order, not in that of the parameters. All six parameters have
    // the same type, so a mixed-up call compiles and stores a value under the wrong key. With none
    // given, the request is still sent, with an empty body.
    OrderedJson body;
    putIfGiven(body, u"email"_s, email);
    putIfGiven(body, u"phone"_s, phone);
    putIfGiven(body, u"phone_code"_s, phoneCode);
    putIfGiven(body, u"phone_secondary"_s, phoneSecondary);
    putIfGiven(body, u"address"_s, address);
    putIfGiven(body, u"city"_s, city);
    return call(token, ApiRequest::put(u"/employee/profile"_s).withBody(body), shape::object, parse());
}

QCoro::Task<QJsonObject> EmployeeEndpoints::uploadEmployeeProfilePhoto(QString token, QString imagePath)
{
    MultipartForm form;
    form.addFile(u"photo"_s, imagePath, MultipartForm::baseName(imagePath));
    return call(token, ApiRequest::post(u"/employee/profile/photo"_s).withForm(std::move(form)), shape::object,
                parse());
}

QCoro::Task<> EmployeeEndpoints::updateGpsConsent(QString token, bool consent)
{
    // The flag is sent for both answers, so withdrawing consent is an explicit false and not a
    // missing key.
    return call(token, ApiRequest::post(u"/employee/gps-consent"_s).withBody(QJsonObject{{u"consent"_s, consent}}),
                shape::nothing, parse());
}

QCoro::Task<QJsonObject> EmployeeEndpoints::employeeClockIn(QString token, std::optional<double> accuracy,
                                                            std::optional<double> latitude,
                                                            std::optional<double> longitude, bool force,
                                                            std::optional<QString> forceReason)
{
    QJsonObject body = gpsBody(accuracy, latitude, longitude);
    // The reason travels only with a forced clock-in; without force it is dropped even when the
    // caller gave one. The flag goes out as the number 1 and is absent otherwise, never 0 or
    // false.
    if (force) {
        body.insert(u"force"_s, 1);
        jsonbody::putIfNotEmpty(body, u"force_reason"_s, forceReason);
    }
    return call(token, ApiRequest::post(u"/employee/clock-in"_s).withBody(body), shape::object, parse());
}

QCoro::Task<QJsonObject> EmployeeEndpoints::employeeClockOut(QString token, std::optional<double> accuracy,
                                                             std::optional<double> latitude,
                                                             std::optional<double> longitude, bool confirmUnderstaffed)
{
    QJsonObject body = gpsBody(accuracy, latitude, longitude);
    // Same convention as the force flag of employeeClockIn: the number 1, or no key at all.
    if (confirmUnderstaffed)
        body.insert(u"confirm_understaffed"_s, 1);
    return call(token, ApiRequest::post(u"/employee/clock-out"_s).withBody(body), shape::object, parse());
}

// The one fallback for both a failed request and a reply that is not an object. workHoursFrameOf
// repeats the two times as defaults for single keys, so a change here has to be made there too.
QJsonObject EmployeeEndpoints::defaultWorkHoursFrame()
{
    return QJsonObject{{u"start"_s, u"07:00"_s},
                       {u"end"_s, u"17:00"_s},
                       {u"auto_clock_out"_s, QString()},
                       {u"weekly_schedule"_s, QJsonArray()}};
}

QCoro::Task<QJsonObject> EmployeeEndpoints::getEmployeeWorkHoursFrame(QString token)
{
    // Not mapped as other calls are: no error reaches the caller and nothing
    // goes to the local error log.
    try {
        // The token must be set before send, because this method does not go through call, which
        // takes the token as an argument elsewhere.
        setAuthToken(token);
        const ApiReply reply = co_await send(ApiRequest::get(u"/employee/work-hours-frame"_s));
        co_return workHoursFrameOf(reply);
    } catch (const TransportFailure &failure) {
        // A 404 is taken as an ordinary answer meaning no frame is set, so it returns without a
        // warning. Other transport failures are logged and fall through to the default at the end.
        if (failure.replyStatus == 404)
            co_return defaultWorkHoursFrame();
        qCWarning(lcApiEmployee).noquote() << u"getEmployeeWorkHoursFrame: "_s + failure.toString();
    } catch (const std::exception &error) {
        qCWarning(lcApiEmployee).noquote() << u"getEmployeeWorkHoursFrame: "_s + errorText(error);
    } catch (...) {
        // Catches what does not derive from std::exception, so that even such a throw cannot leave
        // the coroutine.
        qCWarning(lcApiEmployee) << "getEmployeeWorkHoursFrame: unknown failure";
    }
    co_return defaultWorkHoursFrame();
}

// Takes month before year, the reverse of the monthly report methods. Both are ints, so the
// compiler does not notice a swap.
QCoro::Task<QJsonObject> EmployeeEndpoints::getAttendanceHistory(QString token, int month, int year)
{
    return call(
        token,
        ApiRequest::get(u"/employee/attendance-history"_s).withQuery(u"year"_s, year).withQuery(u"month"_s, month),
        shape::object, parse());
}

QCoro::Task<QList<QJsonObject>> EmployeeEndpoints::getRecentActivity(QString token)
{
    // Checks the object first, so a reply of another type is an error, while an object without
    // success set to JSON true is an empty list. The comparison is strict: 1 or the text "true"
    // also gives no entries.
    auto activities = [](const ApiReply &reply) {
        const QJsonObject o = replyObject(reply, u"recent-activity");
        if (o.value(u"success"_s) != QJsonValue(true))
            return QList<QJsonObject>();
        return shape::listUnder(reply, u"activities"_s);
    };
    return call(token, ApiRequest::get(u"/employee/recent-activity"_s).withQuery(u"limit"_s, 5), activities, parse());
}

QCoro::Task<QList<QJsonObject>> EmployeeEndpoints::employeeGetWaitingAtGate(QString token)
{
    return call(token, ApiRequest::get(u"/employee/waiting-at-gate"_s), shape::list(u"children"_s), rethrow());
}

QCoro::Task<QJsonObject> EmployeeEndpoints::getMonthlyReport(QString token, int year, int month)
{
    return call(token, ApiRequest::get(monthlyReportPath(year, month)), shape::object, parse());
}

QCoro::Task<> EmployeeEndpoints::approveMonthlyReport(QString token, int year, int month)
{
    // Approval has no body: the year and month in the path say everything that is approved.
    return call(token, ApiRequest::post(monthlyReportPath(year, month) / u"approve"), shape::nothing, parse());
}

QCoro::Task<> EmployeeEndpoints::disputeMonthlyReport(QString token, int year, int month, QString message)
{
    // The message is always included, so an empty one is sent as an empty text.
    return call(
        token,
        ApiRequest::post(monthlyReportPath(year, month) / u"dispute").withBody(QJsonObject{{u"message"_s, message}}),
        shape::nothing, parse());
}

QCoro::Task<QJsonObject> EmployeeEndpoints::employeeGetWorkHoursApproval(QString token, int year, int month)
{
    return call(
        token,
        ApiRequest::get(u"/employee/work-hours-approval"_s).withQuery(u"year"_s, year).withQuery(u"month"_s, month),
        shape::object, rethrow());
}

QCoro::Task<QJsonObject> EmployeeEndpoints::employeeSignWorkHours(QString token, int year, int month)
{
    // Year and month go in the body here, whereas employeeGetWorkHoursApproval sends the same pair
    // as query parameters.
    return call(token,
                ApiRequest::post(u"/employee/work-hours-approval/sign"_s)
                    .withBody(QJsonObject{{u"year"_s, year}, {u"month"_s, month}}),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> EmployeeEndpoints::getLeaveBalance(QString token)
{
    return call(token, ApiRequest::get(u"/employee/leave-balance"_s), shape::object, parse());
}

QCoro::Task<qint64> EmployeeEndpoints::submitLeaveRequest(QString token, QString endDate, QString leaveType,
                                                          QString reason, QString startDate)
{
    // The parameters put endDate first and startDate last, with two other texts between them.
    // Check the order at each call, since all four share one type.
    const QJsonObject body{
        {u"leave_type"_s, leaveType}, {u"start_date"_s, startDate}, {u"end_date"_s, endDate}, {u"reason"_s, reason}};
    // The strictest of the three id readers: 17 is accepted, while "17", 17.5 and a missing
    // request_id all raise ReplyShapeError. A caller that gets a value therefore has an id the
    // server really named.
    auto requestId = [](const ApiReply &reply) -> qint64 {
        const QJsonValue id = replyObject(reply, u"leave-request").value(u"request_id"_s);
        if (!isWholeNumber(id))
            throw ReplyShapeError(u"request_id is not a whole number"_s);
        return *safeInt(id);
    };
    return call(token, ApiRequest::post(u"/employee/leave-requests"_s).withBody(body), requestId, parse());
}

QCoro::Task<QJsonObject> EmployeeEndpoints::getInternalMessages(QString token)
{
    // Asks for 50 messages at most and passes no offset, so there is no way to request older ones
    // through this method.
    return call(token, ApiRequest::get(u"/employee/messages"_s).withQuery(u"limit"_s, 50), shape::object, parse());
}

QCoro::Task<> EmployeeEndpoints::markMessageRead(QString token, qint64 messageId)
{
    return call(token, ApiRequest::post(ApiPath(u"/employee/messages") / messageId / u"read"), shape::nothing, parse());
}

QCoro::Task<qint64> EmployeeEndpoints::sendInternalMessage(QString token, QString content)
{
    // The lenient id reader: 42 and "42" both give 42, while a missing or null id, a text such as
    // "abc" or a reply that is not an object gives 0. The result 0 thus means that the id is
    // unknown, not that sending failed; failed requests go through parse() instead.
    auto messageId = [](const ApiReply &reply) -> qint64 {
        if (!reply.body.isObject())
            return 0;
        const QJsonValue id = reply.body.toObject().value(u"message_id"_s);
        if (id.isUndefined() || id.isNull())
            return 0;
        if (isWholeNumber(id))
            return *safeInt(id);
        return decimalFromText(id).value_or(0);
    };
    return call(token, ApiRequest::post(u"/employee/messages"_s).withBody(QJsonObject{{u"content"_s, content}}),
                messageId, parse());
}

QCoro::Task<qint64> EmployeeEndpoints::submitIncidentReport(QString token, QStringList channels,
                                                            std::optional<qint64> childId, QString description,
                                                            QString incidentType)
{
    // The type and description are always present; the child and the channels are added only when
    // they say something.
    QJsonObject body{{u"incident_type"_s, incidentType}, {u"description"_s, description}};
    jsonbody::putIfPositive(body, u"child_id"_s, childId);
    if (!channels.isEmpty())
        body.insert(u"channels"_s, jsonbody::textArray(channels));
    // Stands between the other two id readers: numbers and decimal texts are both accepted, so 77
    // and " 77 " give 77, but a value that is neither raises an error instead of giving 0.
    auto reportId = [](const ApiReply &reply) -> qint64 {
        const QJsonValue id = replyObject(reply, u"incident-report").value(u"report_id"_s);
        if (id.isDouble() && std::isfinite(id.toDouble()))
            return *safeInt(id); // a fraction is cut toward zero
        if (const std::optional<qint64> fromText = decimalFromText(id))
            return *fromText;
        throw ReplyShapeError(u"report_id is missing or not a number"_s);
    };
    return call(token, ApiRequest::post(u"/employee/incident-report"_s).withBody(body), reportId, parse());
}

QCoro::Task<QJsonObject> EmployeeEndpoints::getEmployeeUnifiedJournal(QString token, QString dateFrom, QString dateTo,
                                                                      QString listOrder)
{
    // The dates and the order are passed on as given, without a check of their format or of
    // whether the range runs forward.
    return call(token,
                ApiRequest::get(u"/employee/unified-journal"_s)
                    .withQuery(u"date_from"_s, dateFrom)
                    .withQuery(u"date_to"_s, dateTo)
                    .withQuery(u"list_order"_s, listOrder),
                shape::objectOrEmpty, rethrow());
}

// Month comes before year, as in getAttendanceHistory.
QCoro::Task<QJsonObject> EmployeeEndpoints::getEmployeeCalendarEvents(QString token, int month, int year)
{
    return call(token,
                ApiRequest::get(u"/employee/calendar/events"_s).withQuery(u"month"_s, month).withQuery(u"year"_s, year),
                shape::object, parse());
}

} // namespace nuvela
