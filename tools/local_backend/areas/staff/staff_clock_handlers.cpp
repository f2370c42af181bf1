/*
 * Clocks employees in and out and answers their questions about hours, leave and schedule. A
 * person's day is one row in the attendance collection: clocking in creates or reopens it,
 * clocking out closes it, and the history and activity handlers read it back. The direct marks
 * pass location, schedule and staffing checks before the row is saved, while recordVerifiedMark
 * writes the row for a mark checked elsewhere. Settings, schedule and rows are read anew from the
 * store on each request, and all times come from the backend's clock.
 */
#include "areas/staff/staff_clock_handlers.h"

#include "areas/owner_staff/work_hours_store.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::staff_clock {

namespace {

// Children and employees share this collection, and their ids may coincide, so each query on it
// must also test person_type.
const QString kAttendance = u"attendance"_s;
const QString kSchedules = u"staff_schedules"_s;
const QString kSettings = u"staff_clock_settings"_s;
const QString kNotifications = u"manager_notifications"_s;
const QString kScheduleRequests = u"schedule_change_requests"_s;

// The backend's clock, not the system's, is the source of time here, turned into local time. The
// date of a row, its stamps and the weekday of the schedule check all rest on it and so agree.
QDateTime nowOf(Backend &backend)
{
    return QDateTime::fromSecsSinceEpoch(backend.now());
}

QString todayOf(Backend &backend)
{
    return nowOf(backend).date().toString(Qt::ISODate);
}

// Without a settings record the result is an empty object, so each reader falls back to its own
// default, such as 4 children per staff member or a radius of 250 metres.
QJsonObject settingsOf(Backend &backend, qint64 daycareId)
{
    const QList<QJsonObject> docs = backend.store().documents(kSettings, daycareId);
    return docs.isEmpty() ? QJsonObject() : docs.first();
}

std::optional<QJsonObject> scheduleOf(Backend &backend, const Caller &who)
{
    for (const QJsonObject &doc : backend.store().documents(kSchedules, who.daycareId)) {
        if (doc.value(u"employee_id"_s).toInteger() == who.userId)
            return doc;
    }
    return std::nullopt;
}

// Clients send flags as 1, true or "1", and these three count as yes. The text "true", 0, null and
// a missing key all mean no.
bool flagField(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    return value == QJsonValue(1) || value == QJsonValue(true) || value == QJsonValue(u"1"_s);
}

bool hasShift(const QJsonValue &day)
{
    return flagField(day.toObject(), u"has_shift"_s);
}

bool scheduledOn(Backend &backend, const Caller &who, const QDate &day)
{
    const std::optional<QJsonObject> schedule = scheduleOf(backend, who);
    if (!schedule)
        return false;
    // Qt counts Monday as 1 to Sunday as 7, while the stored week starts on Sunday at index 0. The
    // remainder maps Sunday 7 to 0, Wednesday 3 to 3 and Saturday 6 to 6. A list that is too short
    // yields an undefined value, which reads as no shift.
    return hasShift(schedule->value(u"days"_s).toArray().at(day.dayOfWeek() % 7));
}

std::optional<QJsonObject> employeeRow(Backend &backend, qint64 daycareId, qint64 employeeId, const QString &date)
{
    for (const QJsonObject &row : backend.store().documents(kAttendance, daycareId)) {
        if (row.value(u"date"_s).toString() == date && row.value(u"person_type"_s) == u"employee"_s
            && row.value(u"person_id"_s).toInteger() == employeeId)
            return row;
    }
    return std::nullopt;
}

// Both fields matter: a row counts as at work with the status "arrived" and no check-out time. No
// row at all means not at work, so callers can pass the result of employeeRow directly.
bool isAtWork(const std::optional<QJsonObject> &row)
{
    return row && row->value(u"status"_s) == u"arrived"_s && row->value(u"check_out_time"_s).toString().isEmpty();
}

// Takes a JSON number or text that reads as one, so 32.5 and "32.5" are equal. Empty or other
// text, booleans and a missing key give nullopt, not 0, which would be a real coordinate.
std::optional<double> numberField(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return value.isString() && ok ? std::optional<double>(number) : std::nullopt;
}

// The kind and the employee's identity are set last and so win over same-named keys in the
// details.
void notifyManagers(Backend &backend, const Caller &who, const QString &kind, QJsonObject details)
{
    details.insert(u"kind"_s, kind);
    details.insert(u"employee_id"_s, who.userId);
    details.insert(u"employee_name"_s, displayName(who.record));
    insertCallerDocument(backend, kNotifications, who, details);
}

// The row passed in must be the one employeeRow found for this person and day: its presence
// decides between update and insert, and a wrong nullopt would create a second row for the day.
// Callers build doc from that row, so its other fields survive.
void saveRow(Backend &backend, qint64 daycareId, const std::optional<QJsonObject> &row, QJsonObject doc)
{
    if (row)
        backend.store().update(kAttendance, row->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kAttendance, daycareId, doc);
}

// Cuts the ten characters of the date and the space after it: "2025-03-04 07:45:00" becomes
// "07:45:00". Text of 11 characters or fewer is returned unchanged.
QString timePart(const QString &stamp)
{
    return stamp.size() > 11 ? stamp.mid(11) : stamp;
}

// Children present in the class today and staff of the class at work.
struct ClassStaffing {
    QString className;
    qint64 required = 0;
    qint64 atWork = 0;
};

// Gives nullopt when the caller has no numeric class_id or the class is not found in the daycare;
// clockOutFor then skips the staffing question. Otherwise the ids of the class's children and
// staff are collected first, and one pass over the attendance rows counts both.
std::optional<ClassStaffing> staffingOf(Backend &backend, const Caller &who, const QString &date)
{
    const QJsonValue classValue = who.record.value(u"class_id"_s);
    if (!classValue.isDouble())
        return std::nullopt;
    const qint64 classId = classValue.toInteger();
    const auto cls = backend.store().document(u"classes"_s, classId, who.daycareId);
    if (!cls)
        return std::nullopt;
    QList<qint64> classChildren;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, who.daycareId)) {
        if (child.value(u"class_id"_s).toInteger() == classId)
            classChildren.append(child.value(u"id"_s).toInteger());
    }
    QList<qint64> classStaff;
    for (const QJsonObject &employee : backend.store().documents(u"employees"_s, who.daycareId)) {
        if (employee.value(u"class_id"_s).toInteger() == classId)
            classStaff.append(employee.value(u"id"_s).toInteger());
    }
    // A child who came late is in the class as much as one who was on time; any other status is
    // not counted as present.
    static const QStringList kPresent{u"arrived"_s, u"present"_s, u"late"_s};
    qint64 present = 0;
    ClassStaffing staffing;
    for (const QJsonObject &row : backend.store().documents(kAttendance, who.daycareId)) {
        if (row.value(u"date"_s).toString() != date)
            continue;
        const qint64 personId = row.value(u"person_id"_s).toInteger();
        if (row.value(u"person_type"_s) == u"child"_s) {
            if (classChildren.contains(personId) && kPresent.contains(row.value(u"status"_s).toString()))
                ++present;
        } else if (row.value(u"person_type"_s) == u"employee"_s && classStaff.contains(personId) && isAtWork(row)) {
            // The person about to leave is still counted here, as their departure is not saved
            // yet. That is why clockOutFor subtracts one.
            ++staffing.atWork;
        }
    }
    // The lower limit of 1 keeps a setting of 0 or less from breaking the division below.
    const qint64 perStaff =
        std::max<qint64>(1, settingsOf(backend, who.daycareId).value(u"children_per_staff"_s).toInteger(4));
    staffing.className = cls->value(u"name"_s).toString();
    // Rounds up, since a started group needs a whole person: with 4 children per staff member, 8
    // children need (8 + 3) / 4 = 2, 9 need 12 / 4 = 3, and none need 0.
    staffing.required = (present + perStaff - 1) / perStaff;
    return staffing;
}

// Counts both ends: the 10th to the 12th is 3 days. A missing or earlier end date counts as a
// single day, and an unreadable start date as none. Weekends inside the span are counted like
// other days.
qint64 daysOf(const QJsonObject &leave)
{
    const QDate start = QDate::fromString(leave.value(u"start_date"_s).toString(), Qt::ISODate);
    const QDate end = QDate::fromString(leave.value(u"end_date"_s).toString(), Qt::ISODate);
    if (!start.isValid())
        return 0;
    return end.isValid() && end >= start ? start.daysTo(end) + 1 : 1;
}

} // namespace

// Refuses a location that lies outside the daycare's range (the fix's
// accuracy counts in its favour): the centre and radius of the daycare's
// settings while they are set, else the clock's site. No location: nothing
// to check.
void checkLocation(Backend &backend, const Caller &who, const QJsonObject &body)
{
    const std::optional<double> lat = numberField(body, u"gps_lat"_s);
    const std::optional<double> lng = numberField(body, u"gps_lng"_s);
    if (!lat || !lng)
        return;
    // The centre and radius the owner set in the daycare's settings, else
    // the clock's own site.
    const QJsonObject daycare = backend.store().document(u"daycares"_s, who.daycareId).value_or(QJsonObject());
    // A local copy: the daycare's values are laid over it for this check and are not saved. The
    // centre is replaced as a pair or not at all, and the clock's own radius stays in force when
    // the daycare has a centre but no positive radius.
    QJsonObject settings = settingsOf(backend, who.daycareId);
    if (daycare.value(u"gps_center_lat"_s).isDouble() && daycare.value(u"gps_center_lng"_s).isDouble()) {
        settings.insert(u"site_lat"_s, daycare.value(u"gps_center_lat"_s));
        settings.insert(u"site_lng"_s, daycare.value(u"gps_center_lng"_s));
        if (daycare.value(u"gps_radius"_s).toDouble() > 0)
            settings.insert(u"site_radius_m"_s, daycare.value(u"gps_radius"_s));
    }
    // With no site configured there is nothing to measure against, so the mark goes through.
    if (!settings.value(u"site_lat"_s).isDouble() || !settings.value(u"site_lng"_s).isDouble())
        return;
    constexpr double kEarthRadiusM = 6371000.0;
    constexpr double kRad = M_PI / 180.0;
    const double lat1 = settings.value(u"site_lat"_s).toDouble() * kRad;
    const double lat2 = *lat * kRad;
    const double dLat = lat2 - lat1;
    const double dLng = (*lng - settings.value(u"site_lng"_s).toDouble()) * kRad;
    // The haversine formula for the distance between two points on a sphere, with all angles in
    // radians.
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1) * std::cos(lat2) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can push the root a hair above 1, where asin gives NaN. A comparison with NaN is
    // false, so without the cap such a distance would pass the range test.
    const double distance = 2 * kEarthRadiusM * std::asin(std::min(1.0, std::sqrt(a)));
    const double accuracy = std::max(0.0, numberField(body, u"gps_accuracy"_s).value_or(0.0));
    const double radius = settings.value(u"site_radius_m"_s).toDouble(250);
    // The accuracy counts in the member's favour up to one radius at most. With radius 250 and
    // accuracy 100, a distance of 340 passes (240) and 360 is refused (260). An accuracy of 2000
    // counts as 250, so anything beyond 500 is refused.
    if (distance - std::min(accuracy, radius) > radius) {
        throw ApiError(400, u"gps_out_of_range"_s, u"המיקום שלך מחוץ לטווח המעון."_s,
                       {{u"distance_m"_s, int(std::lround(distance))}, {u"radius_m"_s, radius}});
    }
}

void refuseUnlessDirectClock(const Caller &member)
{
    // A member the owner put on the verified route marks only through it.
    const QJsonValue hardened = member.record.value(u"force_hardened"_s);
    // The flag may be stored as true or as 1. clockInFor does not repeat this test, so it has to
    // run before that call, as clockIn does.
    if (hardened == QJsonValue(true) || hardened.toInt() == 1)
        throw ApiError(403, u"hardened_required"_s, u"נדרש סימון במסלול המאומת (קודים וצילום)."_s);
}

RouteReply clockIn(RouteRequest &request, Backend &backend)
{
    refuseUnlessDirectClock(request.who());
    return clockInFor(backend, request.who(), request.bodyObject());
}

// Writes the mark without looking at location, schedule or staffing, so the caller must have
// verified it beforehand. What it does insist on is the order of marks: no exit without an open
// entry, and no second entry while one is open.
RouteReply recordVerifiedMark(Backend &backend, const Caller &member, const QString &action, const QJsonObject &extra)
{
    const QString date = todayOf(backend);
    const std::optional<QJsonObject> row = employeeRow(backend, member.daycareId, member.userId, date);
    const QString stamp = Backend::formatTime(backend.now());
    // Starts from the day's existing row if there is one, so someone who comes back after leaving
    // reopens it and does not get a second row.
    QJsonObject doc = row.value_or(
        QJsonObject{{u"date"_s, date}, {u"person_type"_s, u"employee"_s}, {u"person_id"_s, member.userId}});
    if (action == u"check_out") {
        if (!isAtWork(row))
            throw ApiError(409, u"not_clocked_in"_s, u"לא נרשמה כניסה היום."_s);
        doc.insert(u"status"_s, u"left"_s);
        doc.insert(u"check_out_time"_s, stamp);
    } else {
        // Any action other than "check_out" lands here and is treated as an entry.
        if (isAtWork(row))
            throw ApiError(409, u"already_clocked_in"_s, u"כבר נרשמה כניסה היום."_s);
        doc.insert(u"status"_s, u"arrived"_s);
        doc.insert(u"check_in_time"_s, stamp);
        // Must be emptied on a return the same day: isAtWork takes a filled check-out time as
        // having left.
        doc.insert(u"check_out_time"_s, QString());
    }
    // Applied last, so a key in extra replaces a field set above. It should not carry status or
    // the time fields, because the reply is built from the values above, not from the saved row.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        doc.insert(it.key(), it.value());
    saveRow(backend, member.daycareId, row, doc);
    const bool out = action == u"check_out";
    return RouteReply::ok({{u"success"_s, true},
                           {u"status"_s, out ? u"left"_s : u"arrived"_s},
                           {out ? u"check_out_time"_s : u"check_in_time"_s, timePart(stamp)}});
}

RouteReply clockOut(RouteRequest &request, Backend &backend)
{
    return clockOutFor(backend, request.who(), request.bodyObject());
}

// The checks run from location through open entry to schedule, and each can end the call by
// throwing before the attendance row is touched.
RouteReply clockInFor(Backend &backend, const Caller &who, const QJsonObject &body)
{
    const QString date = todayOf(backend);
    checkLocation(backend, who, body);
    const std::optional<QJsonObject> row = employeeRow(backend, who.daycareId, who.userId, date);
    if (isAtWork(row))
        throw ApiError(409, u"already_clocked_in"_s, u"כבר נרשמה כניסה היום."_s);

    const bool force = flagField(body, u"force"_s);
    const QString reason = textField(body, u"force_reason"_s);
    bool pendingApproval = false;
    // Someone not on today's schedule, which includes having no schedule at all, is first refused
    // with 409. The client can then ask for a reason and repeat the request with force set.
    if (!scheduledOn(backend, who, nowOf(backend).date())) {
        if (!force)
            throw ApiError(409, u"not_on_schedule"_s, u"לא משובצ/ת בסידור העבודה להיום."_s);
        if (reason == u"schedule_missing") {
            // The entry is still recorded below; the pending request and the notification leave
            // the schedule question to the managers.
            insertCallerDocument(backend, kScheduleRequests, who,
                                 {{u"employee_id"_s, who.userId}, {u"date"_s, date}, {u"status"_s, u"pending"_s}});
            notifyManagers(backend, who, u"schedule_change_request"_s, {{u"date"_s, date}});
            pendingApproval = true;
        } else if (reason == u"employee_mistake") {
            notifyManagers(backend, who, u"clock_in_possible_mistake"_s, {{u"date"_s, date}});
        } else {
            // Being forced is not enough off schedule: a reason other than the two above is
            // refused, and nothing has been stored by then.
            throw ApiError(400, u"rest_invalid_param"_s, u"סיבה לא תקינה."_s,
                           {{u"params"_s, QJsonArray{u"force_reason"_s}}});
        }
    }

    const QString stamp = Backend::formatTime(backend.now());
    QJsonObject doc =
        row.value_or(QJsonObject{{u"date"_s, date}, {u"person_type"_s, u"employee"_s}, {u"person_id"_s, who.userId}});
    doc.insert(u"status"_s, u"arrived"_s);
    doc.insert(u"check_in_time"_s, stamp);
    doc.insert(u"check_out_time"_s, QString());
    if (force)
        doc.insert(u"force_reason"_s, reason);
    saveRow(backend, who.daycareId, row, doc);
    QJsonObject reply{{u"success"_s, true},
                      {u"status"_s, u"arrived"_s},
                      {u"check_in_time"_s, timePart(stamp)},
                      {u"message"_s, u"הכניסה נרשמה"_s}};
    // Present in the reply just for forced entries: 1 when a schedule request was filed, 0 for a
    // possible mistake or when the person was on the schedule after all.
    if (force)
        reply.insert(u"pending_schedule_approval_required"_s, pendingApproval ? 1 : 0);
    return RouteReply::ok(reply);
}

// A departure that would leave the class short takes two calls: the first answers with a warning
// and leaves the row open, the second carries confirm_understaffed and goes through.
RouteReply clockOutFor(Backend &backend, const Caller &who, const QJsonObject &body)
{
    const QString date = todayOf(backend);
    const std::optional<QJsonObject> row = employeeRow(backend, who.daycareId, who.userId, date);
    if (!isAtWork(row))
        throw ApiError(409, u"not_clocked_in"_s, u"לא נרשמה כניסה היום."_s);
    checkLocation(backend, who, body);

    const bool confirmed = flagField(body, u"confirm_understaffed"_s);
    if (const std::optional<ClassStaffing> staffing = staffingOf(backend, who, date)) {
        const qint64 willBe = staffing->atWork - 1;
        // Takes the class as it would be after the departure. With 9 children present, 4 per staff
        // member and 3 staff at work, 3 are required and 2 would remain, so the warning applies.
        if (willBe < staffing->required) {
            const QJsonObject warning{
                {u"class_name"_s, staffing->className}, {u"required"_s, staffing->required}, {u"will_be"_s, willBe}};
            if (!confirmed) {
                // The managers are told of each unconfirmed attempt, so a repeated request without
                // the confirmation notifies them again.
                notifyManagers(backend, who, u"understaffed_departure_request"_s, warning);
                // Not an error status: the reply is ok() with success false, so clients must read
                // that field to know the exit was not recorded.
                return RouteReply::ok({{u"success"_s, false},
                                       {u"understaffed_warning"_s, warning},
                                       {u"message"_s, u"היציאה תפגע בתקן הפיקוח."_s}});
            }
            // The kind differs from the one above so that managers can tell an actual departure
            // from an attempt.
            notifyManagers(backend, who, u"understaffed_departure"_s, warning);
        }
    }

    const QString stamp = Backend::formatTime(backend.now());
    QJsonObject doc = *row;
    doc.insert(u"status"_s, u"left"_s);
    doc.insert(u"check_out_time"_s, stamp);
    saveRow(backend, who.daycareId, row, doc);
    return RouteReply::ok({{u"success"_s, true},
                           {u"status"_s, u"left"_s},
                           {u"check_out_time"_s, timePart(stamp)},
                           {u"message"_s, u"היציאה נרשמה"_s}});
}

RouteReply attendanceHistory(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QDate today = nowOf(backend).date();
    bool yearOk = false;
    bool monthOk = false;
    // A year or month that is missing or not a number falls back to the current one, each on its
    // own. So month=3 alone means March of this year.
    const int year = request.query.queryItemValue(u"year"_s).toInt(&yearOk);
    const int month = request.query.queryItemValue(u"month"_s).toInt(&monthOk);
    const QDate first(yearOk ? year : today.year(), monthOk ? month : today.month(), 1);
    // A number outside the calendar, such as month 13, makes the date invalid and ends here; it
    // does not fall back to today.
    if (!first.isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"חודש לא תקין."_s, {{u"params"_s, QJsonArray{u"month"_s}}});
    // The stored dates are ISO text, so a month is selected by its first seven characters, such as
    // "2025-03". Sorting them as text below gives calendar order for the same reason.
    const QString prefix = first.toString(u"yyyy-MM"_s);

    QList<QJsonObject> rows;
    for (const QJsonObject &row : backend.store().documents(kAttendance, who.daycareId)) {
        if (row.value(u"person_type"_s) == u"employee"_s && row.value(u"person_id"_s).toInteger() == who.userId
            && row.value(u"date"_s).toString().startsWith(prefix))
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"date"_s).toString() < b.value(u"date"_s).toString();
    });
    QJsonArray days;
    // Each entry and exit of the month, in the order of the days; an entry
    // also as `clock_in`, an exit as `clock_out` with the pair's `worked_hours`.
    QJsonArray records;
    for (const QJsonObject &row : rows) {
        const QString in = row.value(u"check_in_time"_s).toString();
        const QString out = row.value(u"check_out_time"_s).toString();
        const QString status = row.value(u"status"_s).toString();
        // Stays unset when a stamp is missing or unreadable, or when the exit is not later than
        // the entry; the exit record then carries no worked_hours, which is not the same as 0
        // hours.
        std::optional<qint64> pairMinutes;
        if (!in.isEmpty() && !out.isEmpty()) {
            const QDateTime from = QDateTime::fromString(in, u"yyyy-MM-dd HH:mm:ss"_s);
            const QDateTime to = QDateTime::fromString(out, u"yyyy-MM-dd HH:mm:ss"_s);
            if (from.isValid() && to.isValid() && to > from)
                pairMinutes = from.secsTo(to) / 60;
        }
        // One row gives up to two records, the entry before the exit; an empty stamp gives none,
        // so a day still open shows just its entry.
        for (const auto &[action, stamp] : {std::pair{u"in"_s, in}, std::pair{u"out"_s, out}}) {
            if (stamp.isEmpty())
                continue;
            const QString time = timePart(stamp).left(5);
            QJsonObject record{{u"date"_s, row.value(u"date"_s)},
                               {u"action"_s, action},
                               {u"time"_s, time},
                               {u"status"_s, status},
                               {action == u"in" ? u"clock_in"_s : u"clock_out"_s, time}};
            // From 07:45:00 to 16:05:30 are 30030 seconds, cut to 500 whole minutes; 500 / 60 =
            // 8.333... is rounded to 8.33.
            if (action == u"out" && pairMinutes)
                record.insert(u"worked_hours"_s, std::round(*pairMinutes / 60.0 * 100) / 100);
            records.append(record);
        }
        days.append(QJsonObject{{u"attendance_date"_s, row.value(u"date"_s)},
                                {u"check_in_1"_s, in.isEmpty() ? QJsonValue() : QJsonValue(timePart(in))},
                                {u"check_out_1"_s, out.isEmpty() ? QJsonValue() : QJsonValue(timePart(out))},
                                {u"status"_s, row.value(u"status"_s)}});
    }
    // The month's figures from the day rows the monthly report reads, so
    // that both count the same days and hours.
    const QList<QJsonObject> dayRows =
        work_hours::dayRows(backend, who.daycareId, who.userId, {first.year(), first.month()});
    qint64 minutes = 0;
    int workDays = 0;
    for (const QJsonObject &day : dayRows) {
        minutes += day.value(u"total_minutes"_s).toInt();
        workDays += work_hours::isWorkedDay(day);
    }
    const QJsonObject aggregate = work_hours::aggregateOf(dayRows);
    // The minutes are padded and the hours do not wrap at 24: 485 minutes give "8:05" and 10000
    // give "166:40".
    const QString hoursText =
        QString::number(minutes / 60) + u":"_s + QString::number(minutes % 60).rightJustified(2, u'0');
    // days_present counts the attendance rows listed above, whatever their status, while work_days
    // counts what isWorkedDay accepts in the report's rows, so the two may differ.
    return RouteReply::ok({{u"success"_s, true},
                           {u"year"_s, first.year()},
                           {u"month"_s, first.month()},
                           {u"days"_s, days},
                           {u"records"_s, records},
                           {u"summary"_s,
                            QJsonObject{{u"days_present"_s, days.size()},
                                        {u"total_minutes"_s, minutes},
                                        {u"total_hours"_s, hoursText},
                                        {u"work_days"_s, workDays},
                                        {u"late_count"_s, aggregate.value(u"late_count"_s)},
                                        {u"absent_count"_s, aggregate.value(u"absent_count"_s)}}}});
}

RouteReply leaveBalance(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject settings = settingsOf(backend, who.daycareId);
    struct Kind {
        QString key;
        QString setting;
        qint64 fallback;
        qint64 used = 0;
        qint64 pending = 0;
    };
    // The order is fixed: the loop below reaches the kinds by index, vacation 0, sick 1, personal
    // 2. The last number is the yearly allowance used when the settings name none.
    QList<Kind> kinds{{u"vacation"_s, u"vacation_days_per_year"_s, 12},
                      {u"sick"_s, u"sick_days_per_year"_s, 18},
                      {u"personal"_s, u"personal_days_per_year"_s, 3}};
    const QString year = QString::number(nowOf(backend).date().year());
    for (const QJsonObject &leave : backend.store().documents(u"leave_requests"_s, who.daycareId)) {
        // A request belongs as a whole to the year it starts in: 30 December to 2 January puts all
        // 4 days on the old year.
        if (leave.value(u"employee_id"_s).toInteger() != who.userId
            || !leave.value(u"start_date"_s).toString().startsWith(year))
            continue;
        const QString type = leave.value(u"leave_type"_s).toString();
        // A type that is neither vacation nor sick counts as personal. The reference matters,
        // since the sums must land in the list and not in a copy.
        Kind &kind = type == u"vacation" ? kinds[0] : type == u"sick" ? kinds[1] : kinds[2];
        const QString status = leave.value(u"status"_s).toString();
        if (status == u"approved")
            kind.used += daysOf(leave);
        else if (status == u"pending")
            kind.pending += daysOf(leave);
    }
    QJsonObject reply{{u"success"_s, true}};
    for (const Kind &kind : kinds) {
        const qint64 total = settings.value(kind.setting).toInteger(kind.fallback);
        reply.insert(kind.key + u"_days_used"_s, kind.used);
        reply.insert(kind.key + u"_days_pending"_s, kind.pending);
        reply.insert(kind.key + u"_days_total"_s, total);
        // Pending days already reduce what is left, so they cannot be planned twice: 12 days with
        // 5 used and 3 pending leave 4. An overdrawn balance shows as 0, not as a negative number.
        reply.insert(kind.key + u"_days_remaining"_s, std::max<qint64>(0, total - kind.used - kind.pending));
    }
    return RouteReply::ok(reply);
}

RouteReply workHoursFrame(RouteRequest &request, Backend &backend)
{
    const std::optional<QJsonObject> schedule = scheduleOf(backend, request.who());
    QJsonArray weekly;
    if (schedule) {
        weekly = schedule->value(u"days"_s).toArray();
    } else {
        // Without a schedule the client still gets seven days, all without a shift, so it can draw
        // the week. The index has the meaning scheduledOn gives it, Sunday first.
        for (int i = 0; i < 7; ++i)
            weekly.append(QJsonObject{{u"has_shift"_s, 0}, {u"hours_display"_s, QString()}});
    }
    return RouteReply::ok(
        {{u"success"_s, true},
         {u"work_start"_s, schedule ? schedule->value(u"work_start"_s).toString(u"07:00"_s) : u"07:00"_s},
         {u"work_end"_s, schedule ? schedule->value(u"work_end"_s).toString(u"17:00"_s) : u"17:00"_s},
         {u"auto_clock_out"_s, schedule ? schedule->value(u"auto_clock_out"_s).toString() : QString()},
         {u"weekly_schedule"_s, weekly}});
}

RouteReply recentActivity(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    // A missing or unreadable limit reads as 0 and is raised to 1, so the caller must name a limit
    // to see more than one entry; 200 is cut to 50.
    const int limit = std::clamp(request.query.queryItemValue(u"limit"_s).toInt(), 1, 50);
    struct Entry {
        QString stamp;
        bool in;
    };
    QList<Entry> entries;
    for (const QJsonObject &row : backend.store().documents(kAttendance, who.daycareId)) {
        if (row.value(u"person_type"_s) != u"employee"_s || row.value(u"person_id"_s).toInteger() != who.userId)
            continue;
        // Each row can give two entries, so the limit must be applied to the sorted entries below
        // and not to the rows.
        if (!row.value(u"check_in_time"_s).toString().isEmpty())
            entries.append({row.value(u"check_in_time"_s).toString(), true});
        if (!row.value(u"check_out_time"_s).toString().isEmpty())
            entries.append({row.value(u"check_out_time"_s).toString(), false});
    }
    // Newest first; a departure in the second of its arrival still comes first.
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.stamp != b.stamp ? a.stamp > b.stamp : (!a.in && b.in); });
    QJsonArray activities;
    for (const Entry &entry : entries.mid(0, limit)) {
        // A stamp that does not parse is shown as stored, so the entry is not dropped from the
        // list.
        const QDateTime at = QDateTime::fromString(entry.stamp, u"yyyy-MM-dd HH:mm:ss"_s);
        activities.append(QJsonObject{{u"icon"_s, entry.in ? u"tick_circle"_s : u"logout"_s},
                                      {u"color"_s, entry.in ? u"success"_s : u"info"_s},
                                      {u"title"_s, entry.in ? u"כניסה לעבודה"_s : u"יציאה מהעבודה"_s},
                                      {u"time"_s, at.isValid() ? at.toString(u"dd/MM HH:mm"_s) : entry.stamp}});
    }
    return RouteReply::ok({{u"success"_s, true}, {u"activities"_s, activities}});
}

} // namespace nuvela::backend::staff_clock
