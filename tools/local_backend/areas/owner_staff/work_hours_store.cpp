/*
 * Turns the stored attendance rows of one staff member into a month of timesheet days, and keeps
 * the monthly hours report built from them. Reading goes from the stored rows through dayRows,
 * which the summaries, the aggregate and the report rows all take as input. Writing goes through
 * saveTimesheet, which checks the edits, stores the days and then rebuilds the report rows of each
 * touched month that is still open. A report is found by staff member and period key, and
 * signAsEmployee moves it from waiting to signed. Nothing is cached between calls: state lives in
 * the backend's store, and bad input or a wrong status leaves as an ApiError.
 */
#include "areas/owner_staff/work_hours_store.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/route_table.h"
#include "core/store/record_fields.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::work_hours {

namespace {

const QString kAttendance = u"attendance"_s;
const QString kManagerNotifications = u"manager_notifications"_s;

// The timesheet's statuses; the clock's "left" and a mark's "present" read as "arrived".
const QStringList kDayStatuses{u"arrived"_s, u"late"_s, u"vacation"_s, u"sick"_s, u"holiday"_s, u"unmarked"_s};
// The order is relied on by index: pair n has its entry at n * 2 and its exit at n * 2 + 1. The
// first two are names used in day objects only; in the store that pair sits in check_in_time and
// check_out_time.
const QStringList kPairKeys{u"check_in_1"_s,  u"check_out_1"_s, u"check_in_2"_s,
                            u"check_out_2"_s, u"check_in_3"_s,  u"check_out_3"_s};
// Reports nobody has signed yet follow the timesheet.
const QStringList kOpenStatuses{u"draft"_s, u"pending_employee"_s, u"disputed"_s};

// Starts at Monday because QDate::dayOfWeek() gives 1 for Monday and 7 for Sunday, so the index is
// dayOfWeek() - 1.
constexpr const char16_t *kDayNames[] = {u"שני", u"שלישי", u"רביעי", u"חמישי", u"שישי", u"שבת", u"ראשון"};

// Answers 400 with the offending field's name in `params`. It never returns, so callers can use
// the checked value right after the call without a further branch.
[[noreturn]] void invalidParam(const QString &param, const QString &message)
{
    throw ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{param}}});
}

// Takes a JSON number or a numeric string, since query values arrive as text and body values may
// be either. The result counts only when `ok` is true; the 0 of a failure is not a value.
int wholeNumber(const QJsonValue &value, bool *ok)
{
    *ok = false;
    // toInteger() gives 0 for a number with a fraction, so 3.5 compares as 3.5 against 0 and is
    // refused instead of being cut to 3.
    if (value.isDouble() && value.toDouble() == double(value.toInteger())) {
        *ok = true;
        return int(value.toInteger());
    }
    if (value.isString())
        return value.toString().trimmed().toInt(ok);
    return 0;
}

// The year is judged first, so when both are wrong the error names the year. The limits also keep
// the year at four digits, as the "YYYY-MM" key needs.
Period checkedPeriod(const QJsonValue &year, const QJsonValue &month)
{
    bool yearOk = false;
    bool monthOk = false;
    Period period{wholeNumber(year, &yearOk), wholeNumber(month, &monthOk)};
    if (!yearOk || period.year < 2000 || period.year > 2100)
        invalidParam(u"year"_s, u"שנה לא תקינה."_s);
    if (!monthOk || period.month < 1 || period.month > 12)
        invalidParam(u"month"_s, u"חודש לא תקין."_s);
    return period;
}

// The id is compared together with the type, because a person_id identifies a staff member only
// among rows of type "employee".
bool isEmployeeRow(const QJsonObject &row, qint64 employeeId)
{
    return row.value(u"person_type"_s) == u"employee"_s && row.value(u"person_id"_s).toInteger() == employeeId;
}

// The stored rows of one staff member by date.
QHash<QString, QJsonObject> rowsByDate(Backend &backend, qint64 daycareId, qint64 employeeId)
{
    // Keyed by the ISO date text, so lookups must use the same form. If two rows share a date, the
    // one the store lists later replaces the earlier.
    QHash<QString, QJsonObject> out;
    for (const QJsonObject &row : backend.store().documents(kAttendance, daycareId)) {
        if (isEmployeeRow(row, employeeId))
            out.insert(row.value(u"date"_s).toString(), row);
    }
    return out;
}

// "HH:MM:SS" of a stored "YYYY-MM-DD HH:MM:SS", or the text itself.
QString clockTime(const QString &stamp)
{
    // The date and its space take 11 characters, so "2025-03-04 08:30:00" gives "08:30:00", while
    // a bare "08:30" is too short to be cut and stays whole.
    return stamp.size() > 11 ? stamp.mid(11) : stamp;
}

// Both forms are needed: the first pair comes from the store with seconds, the others and typed
// times without. Text that fits neither gives an invalid QTime, which callers must test for.
QTime timeOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const QString &format : {u"H:mm"_s, u"H:mm:ss"_s}) {
        const QTime time = QTime::fromString(trimmed, format);
        if (time.isValid())
            return time;
    }
    return {};
}

// A day without a row also comes here with an empty status and reads as unmarked. Statuses without
// a mapping, such as "absent", pass unchanged.
QString dayStatus(const QString &stored)
{
    if (stored.isEmpty())
        return u"unmarked"_s;
    if (stored == u"left" || stored == u"present")
        return u"arrived"_s;
    return stored;
}

// Adds up the pairs one by one. A pair counts only when both times parse and the exit is later
// than the entry, so an open pair adds 0. For example 08:00 to 12:30 and 13:00 to 16:00 give 270 +
// 180 = 450; leftover seconds within a pair are dropped.
int minutesOf(const QJsonObject &day)
{
    int minutes = 0;
    for (int pair = 0; pair < 3; ++pair) {
        const QTime in = timeOf(day.value(kPairKeys.at(pair * 2)).toString());
        const QTime out = timeOf(day.value(kPairKeys.at(pair * 2 + 1)).toString());
        if (in.isValid() && out.isValid() && out > in)
            minutes += in.secsTo(out) / 60;
    }
    return minutes;
}

// Two decimals: 500 minutes are 8.333... hours and become 8.33.
double rounded(double hours)
{
    return std::round(hours * 100.0) / 100.0;
}

// Looks at any of the six times, so a lone exit is enough here, whereas isWorkedDay needs an entry
// or counted minutes.
bool hasTime(const QJsonObject &day)
{
    return std::any_of(kPairKeys.begin(), kPairKeys.end(),
                       [&day](const QString &key) { return !day.value(key).toString().isEmpty(); });
}

// A day in the report: one unmarked but with times counts as worked.
QString reportStatus(const QString &dayStatus)
{
    if (dayStatus == u"arrived" || dayStatus == u"late" || dayStatus == u"unmarked")
        return u"present"_s;
    return dayStatus;
}

// "HH:MM" of a time the owner typed; empty stays empty.
QString checkedTime(const QJsonValue &value, const QString &key)
{
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    // Must come before the empty check: a number or other wrong type has already become empty text
    // above and would otherwise clear the time without an error. A missing or null value does mean
    // empty.
    if (!value.isUndefined() && !value.isNull() && !value.isString())
        invalidParam(key, u"שעה לא תקינה."_s);
    if (text.isEmpty())
        return {};
    const QTime time = timeOf(text);
    if (!time.isValid())
        invalidParam(key, u"שעה לא תקינה: "_s + text);
    // One form for all input: "7:05" and "07:05:30" both become "07:05". writeDay relies on it
    // when it appends the seconds.
    return time.toString(u"HH:mm"_s);
}

// One checked timesheet row, ready to store. `times` follows the order of kPairKeys and has six
// entries once checkedEdit has filled it.
struct DayEdit {
    QDate date;
    QString status;
    QString notes;
    QStringList times; // the six times, "HH:MM" or empty
};

// Only reads and checks, so a caller can run it over all rows before storing any of them.
DayEdit checkedEdit(const QJsonObject &row)
{
    DayEdit edit;
    edit.date = QDate::fromString(row.value(u"date"_s).toString().trimmed(), u"yyyy-MM-dd"_s);
    if (!edit.date.isValid())
        invalidParam(u"date"_s, u"תאריך לא תקין."_s);
    edit.status = row.value(u"status"_s).toString().trimmed();
    if (edit.status.isEmpty())
        edit.status = u"unmarked"_s;
    // The clock's "left" is refused as input; writeDay derives it from the exit time instead.
    if (!kDayStatuses.contains(edit.status))
        invalidParam(u"status"_s, u"סטטוס יום לא תקין: "_s + edit.status);
    edit.notes = storedText(row.value(u"notes"_s).toString());
    for (const QString &key : kPairKeys)
        edit.times.append(checkedTime(row.value(key), key));
    return edit;
}

// Replaces the day's status, notes and times as a whole: a time missing from the edit is cleared,
// not kept. Depending on the edit and on `stored`, the row is removed, updated or inserted.
void writeDay(Backend &backend, qint64 daycareId, qint64 employeeId, const DayEdit &edit,
              const std::optional<QJsonObject> &stored)
{
    const QString date = edit.date.toString(Qt::ISODate);
    const bool empty = edit.status == u"unmarked" && edit.notes.trimmed().isEmpty()
        && std::all_of(edit.times.begin(), edit.times.end(), [](const QString &t) { return t.isEmpty(); });
    // An unmarked day without notes or times is represented by having no row, which dayRows reads
    // back as the same empty day.
    if (empty) {
        if (stored)
            backend.store().remove(kAttendance, stored->value(u"id"_s).toInteger());
        return;
    }
    // Starting from the stored document keeps fields this function does not set, including the id.
    QJsonObject doc = stored.value_or(
        QJsonObject{{u"date"_s, date}, {u"person_type"_s, u"employee"_s}, {u"person_id"_s, employeeId}});
    // The clock's own fields hold the first pair; "left" once it is closed.
    const QString &in = edit.times.at(0);
    const QString &out = edit.times.at(1);
    QString status = edit.status;
    // Only "arrived" turns into "left"; a late day with an exit stays "late", so aggregateOf still
    // counts it. dayStatus turns "left" back into "arrived" on reading.
    if (status == u"arrived" && !out.isEmpty())
        status = u"left"_s;
    doc.insert(u"status"_s, status);
    doc.insert(u"check_in_time"_s, in.isEmpty() ? QString() : date + u' ' + in + u":00"_s);
    doc.insert(u"check_out_time"_s, out.isEmpty() ? QString() : date + u' ' + out + u":00"_s);
    // The second and third pairs are stored as plain "HH:MM" under their own keys, without the
    // date that the first pair carries.
    for (int i = 2; i < kPairKeys.size(); ++i)
        doc.insert(kPairKeys.at(i), edit.times.at(i));
    doc.insert(u"notes"_s, edit.notes);
    if (stored)
        backend.store().update(kAttendance, stored->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kAttendance, daycareId, doc);
}

} // namespace

// Zero-padded, such as "2025-03". Reports are stored and matched by this text, so changing its
// form would orphan the stored ones.
QString Period::key() const
{
    return u"%1-%2"_s.arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
}

QDate Period::first() const
{
    return QDate(year, month, 1);
}

// Stepping back from the first of the next month handles month lengths and the turn of the year:
// for February 2024 it is 1 March less a day, the 29th.
QDate Period::last() const
{
    return first().addMonths(1).addDays(-1);
}

// A missing parameter arrives as empty text, fails the number check and is answered with 400.
Period periodFromQuery(const RouteRequest &request)
{
    return checkedPeriod(QJsonValue(request.query.queryItemValue(u"year"_s)),
                         QJsonValue(request.query.queryItemValue(u"month"_s)));
}

Period periodFromBody(const QJsonObject &body)
{
    return checkedPeriod(body.value(u"year"_s), body.value(u"month"_s));
}

// The daycare id is part of the lookup, so callers get either a staff member of that daycare or a
// 404.
QJsonObject employeeOf(Backend &backend, qint64 daycareId, qint64 employeeId)
{
    const std::optional<QJsonObject> employee = backend.store().document(u"employees"_s, employeeId, daycareId);
    if (!employee)
        throw ApiError(404, u"not_found"_s, u"העובד/ת לא נמצא/ה במעון."_s);
    return *employee;
}

// Gives one row per calendar day in date order, stored or not, with statuses already mapped by
// dayStatus. The summary and report functions count on that form.
QList<QJsonObject> dayRows(Backend &backend, qint64 daycareId, qint64 employeeId, const Period &period)
{
    const QHash<QString, QJsonObject> stored = rowsByDate(backend, daycareId, employeeId);
    QList<QJsonObject> days;
    for (QDate date = period.first(); date <= period.last(); date = date.addDays(1)) {
        const QString key = date.toString(Qt::ISODate);
        const QJsonObject row = stored.value(key);
        QJsonObject day{{u"date"_s, key},
                        {u"day_name"_s, QString::fromUtf16(kDayNames[date.dayOfWeek() - 1])},
                        {u"is_weekend"_s, date.dayOfWeek() >= Qt::Friday},
                        {u"status"_s, dayStatus(row.value(u"status"_s).toString())},
                        {u"notes"_s, row.value(u"notes"_s).toString()}};
        day.insert(kPairKeys.at(0), clockTime(row.value(u"check_in_time"_s).toString()));
        day.insert(kPairKeys.at(1), clockTime(row.value(u"check_out_time"_s).toString()));
        for (int i = 2; i < kPairKeys.size(); ++i)
            day.insert(kPairKeys.at(i), row.value(kPairKeys.at(i)).toString());
        // Has to follow the six inserts above, since the minutes are computed from the day object
        // itself and not from the stored row.
        day.insert(u"total_minutes"_s, minutesOf(day));
        days.append(day);
    }
    return days;
}

bool isWorkedDay(const QJsonObject &day)
{
    if (day.value(u"total_minutes"_s).toInt() > 0)
        return true;
    // An entry without an exit has no minutes yet but still makes the day a worked one; a lone
    // exit does not.
    for (int pair = 0; pair < 3; ++pair) {
        if (!day.value(kPairKeys.at(pair * 2)).toString().trimmed().isEmpty())
            return true;
    }
    return false;
}

// Sums whole minutes and rounds once at the end. Three days of 500 minutes give 1500 / 60 = 25
// hours, where adding three rounded 8.33 would give 24.99.
QJsonObject monthSummary(const QList<QJsonObject> &days)
{
    int minutes = 0;
    int workDays = 0;
    for (const QJsonObject &day : days) {
        minutes += day.value(u"total_minutes"_s).toInt();
        workDays += isWorkedDay(day);
    }
    QJsonObject summary = aggregateOf(days);
    summary.insert(u"total_hours"_s, rounded(minutes / 60.0));
    summary.insert(u"work_days"_s, workDays);
    return summary;
}

// Expects days from dayRows. Each day adds to at most one status count, and a holiday is also
// counted as worked when it has minutes.
QJsonObject aggregateOf(const QList<QJsonObject> &days)
{
    int late = 0, sick = 0, vacation = 0, absent = 0, holidayWorked = 0, holidays = 0;
    for (const QJsonObject &day : days) {
        const QString status = day.value(u"status"_s).toString();
        late += status == u"late";
        sick += status == u"sick";
        vacation += status == u"vacation";
        absent += status == u"absent";
        if (status == u"holiday") {
            ++holidays;
            holidayWorked += day.value(u"total_minutes"_s).toInt() > 0;
        }
    }
    return {{u"late_count"_s, late},
            {u"sick_count"_s, sick},
            {u"vacation_count"_s, vacation},
            {u"absent_count"_s, absent},
            {u"holiday_worked_days"_s, holidayWorked},
            {u"holiday_total_days"_s, holidays}};
}

QJsonArray reportRows(const QList<QJsonObject> &days)
{
    QJsonArray rows;
    for (const QJsonObject &day : days) {
        const QString status = day.value(u"status"_s).toString();
        // Days with nothing to report are left out, including an unmarked day that has only a
        // note.
        if (status == u"unmarked" && !hasTime(day))
            continue;
        rows.append(QJsonObject{{u"date"_s, day.value(u"date"_s)},
                                {u"check_in_1"_s, day.value(u"check_in_1"_s).toString().left(5)},
                                {u"check_out_1"_s, day.value(u"check_out_1"_s).toString().left(5)},
                                {u"check_in_2"_s, day.value(u"check_in_2"_s)},
                                {u"check_out_2"_s, day.value(u"check_out_2"_s)},
                                {u"hours"_s, rounded(day.value(u"total_minutes"_s).toInt() / 60.0)},
                                {u"status"_s, reportStatus(status)}});
    }
    return rows;
}

// Scans the daycare's reports and returns the first match, so the caller must handle a month that
// has none.
std::optional<QJsonObject> approvalOf(Backend &backend, qint64 daycareId, qint64 employeeId, const Period &period)
{
    for (const QJsonObject &doc : backend.store().documents(QString::fromUtf16(kApprovals), daycareId)) {
        if (doc.value(u"employee_id"_s).toInteger() == employeeId && doc.value(u"period"_s).toString() == period.key())
            return doc;
    }
    return std::nullopt;
}

// No report and a report with a blank status both read as "none", which lets callers compare
// without testing the optional first.
QString statusOf(const std::optional<QJsonObject> &approval)
{
    const QString status = approval ? approval->value(u"status"_s).toString() : QString();
    return status.isEmpty() ? u"none"_s : status;
}

// Builds the document without storing it. Having no id, it is inserted when passed to
// saveApproval.
QJsonObject newApproval(qint64 employeeId, const Period &period)
{
    return {{u"employee_id"_s, employeeId},  {u"period"_s, period.key()}, {u"status"_s, u"none"_s},
            {u"hours_json"_s, QJsonArray()}, {u"total_hours"_s, 0},       {u"total_days"_s, 0}};
}

// A positive id decides between update and insert. The document is read back so that the caller
// holds what the store has; the passed one is returned only if that read finds nothing.
QJsonObject saveApproval(Backend &backend, qint64 daycareId, QJsonObject approval)
{
    const QString collection = QString::fromUtf16(kApprovals);
    const qint64 id = approval.value(u"id"_s).toInteger();
    if (id > 0) {
        backend.store().update(collection, id, approval);
        return backend.store().document(collection, id).value_or(approval);
    }
    const qint64 newId = backend.store().insert(collection, daycareId, approval);
    return backend.store().document(collection, newId).value_or(approval);
}

// Stores the rows together with totals derived from them, so the two cannot drift apart. A row
// with 0 hours, such as a sick day, adds nothing to total_days.
void setRows(QJsonObject &approval, const QJsonArray &rows)
{
    double hours = 0;
    int days = 0;
    for (const QJsonValue &row : rows) {
        const QJsonValue value = row.toObject().value(u"hours"_s);
        // Hours may be a number or text; text that is not a number counts as 0.
        const double dayHours = value.isString() ? value.toString().toDouble() : value.toDouble();
        hours += dayHours;
        days += dayHours > 0;
    }
    approval.insert(u"hours_json"_s, rows);
    approval.insert(u"total_hours"_s, rounded(hours));
    approval.insert(u"total_days"_s, days);
}

// The aggregate is computed from the current day rows, while the approval shows the rows saved in
// it, so for a signed report the two can differ after a later timesheet change.
QJsonObject approvalReply(Backend &backend, const QJsonObject &employee, const Period &period, bool staffSide)
{
    const qint64 daycareId = employee.value(u"daycare_id"_s).toInteger();
    const qint64 employeeId = employee.value(u"id"_s).toInteger();
    static const QStringList kTerms{u"external_employee_number"_s,
                                    u"employee_number"_s,
                                    u"address_street"_s,
                                    u"address_house_number"_s,
                                    u"address_entrance"_s,
                                    u"address_floor"_s,
                                    u"address_apartment"_s,
                                    u"address"_s,
                                    u"city"_s,
                                    u"travel_calc_mode"_s,
                                    u"travel_distance_meters"_s,
                                    u"travel_daily_round_trip_cost"_s,
                                    u"travel_monthly_pass_cost"_s,
                                    u"travel_monthly_fixed_amount"_s,
                                    u"fixed_monthly_bonus_amount"_s,
                                    u"fixed_monthly_bonus_type"_s,
                                    u"fixed_monthly_bonus_label"_s};
    QJsonObject terms{{u"id"_s, employeeId}, {u"name"_s, displayName(employee)}};
    for (const QString &key : kTerms) {
        // Terms the staff member's record lacks are left out of the reply, not sent as null.
        if (employee.contains(key))
            terms.insert(key, employee.value(key));
    }
    std::optional<QJsonObject> approval = approvalOf(backend, daycareId, employeeId, period);
    const QString status = statusOf(approval);
    // The staff member sees a report once it was sent.
    if (staffSide && (status == u"none" || status == u"draft"))
        approval.reset();
    QJsonObject reply{{u"success"_s, true},
                      {u"employee"_s, terms},
                      {u"aggregate"_s, aggregateOf(dayRows(backend, daycareId, employeeId, period))}};
    if (approval) {
        QJsonObject shown = *approval;
        // Puts in the normalized status, so a blank one shows as "none". Year and month are added
        // to the reply's copy only and are not saved.
        shown.insert(u"status"_s, status);
        shown.insert(u"year"_s, period.year);
        shown.insert(u"month"_s, period.month);
        reply.insert(u"approval"_s, shown);
    } else {
        reply.insert(u"approval"_s, QJsonValue::Null);
        reply.insert(u"message"_s, staffSide ? u"אין דוח שעות לחתימה לחודש זה"_s : u"טרם נשלח דוח לחודש זה"_s);
    }
    return reply;
}

// All rows are checked before the first write, so one bad row throws with nothing stored. Rows
// without a date are skipped and not counted in the returned number.
int saveTimesheet(Backend &backend, qint64 daycareId, qint64 employeeId, const QJsonArray &rows)
{
    QList<DayEdit> edits;
    for (const QJsonValue &value : rows) {
        if (!value.isObject())
            invalidParam(u"timesheet"_s, u"שורת גיליון לא תקינה."_s);
        const QJsonObject row = value.toObject();
        if (row.value(u"date"_s).toString().trimmed().isEmpty())
            continue;
        edits.append(checkedEdit(row));
    }
    const QHash<QString, QJsonObject> stored = rowsByDate(backend, daycareId, employeeId);
    QSet<QString> months;
    for (const DayEdit &edit : std::as_const(edits)) {
        const QString date = edit.date.toString(Qt::ISODate);
        writeDay(backend, daycareId, employeeId, edit,
                 stored.contains(date) ? std::optional<QJsonObject>(stored.value(date)) : std::nullopt);
        months.insert(date.left(7));
    }
    // Runs after all days are written, because dayRows reads the store again and must see the new
    // times. Each month is rebuilt once, however many of its days were edited.
    for (const QString &month : std::as_const(months)) {
        const Period period{month.left(4).toInt(), month.mid(5, 2).toInt()};
        std::optional<QJsonObject> approval = approvalOf(backend, daycareId, employeeId, period);
        // Past the open statuses the saved rows stay as they are, so an edit does not change what
        // was signed.
        if (!approval || !kOpenStatuses.contains(statusOf(approval)))
            continue;
        setRows(*approval, reportRows(dayRows(backend, daycareId, employeeId, period)));
        saveApproval(backend, daycareId, *approval);
    }
    return int(edits.size());
}

// Needs a report in "pending_employee" and moves it to "employee_signed", so signing a second time
// gets the 409.
QJsonObject signAsEmployee(Backend &backend, const QJsonObject &employee, const Period &period, const QString &note)
{
    const qint64 daycareId = employee.value(u"daycare_id"_s).toInteger();
    const qint64 employeeId = employee.value(u"id"_s).toInteger();
    std::optional<QJsonObject> approval = approvalOf(backend, daycareId, employeeId, period);
    // A missing report reads as "none" and is refused here too, which is what makes using
    // `approval` below valid.
    if (statusOf(approval) != u"pending_employee")
        throw ApiError(409, u"invalid_status"_s, u"אין דוח שעות שממתין לחתימתך בחודש זה."_s);
    const QString now = Backend::formatTime(backend.now());
    approval->insert(u"status"_s, u"employee_signed"_s);
    approval->insert(u"employee_signed_at"_s, now);
    approval->insert(u"employee_signature_note"_s, storedText(note));
    // Saved before the notification is inserted, so the managers' entry is written only after the
    // signature. Both carry the same time.
    const QJsonObject saved = saveApproval(backend, daycareId, *approval);
    backend.store().insert(kManagerNotifications, daycareId,
                           {{u"kind"_s, u"work_hours_employee_signed"_s},
                            {u"employee_id"_s, employeeId},
                            {u"employee_name"_s, displayName(employee)},
                            {u"period"_s, period.key()},
                            {u"created_at"_s, now}});
    return saved;
}

} // namespace nuvela::backend::work_hours
