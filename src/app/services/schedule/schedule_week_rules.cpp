/*
 * Turns the backend's weekly replies into a grid of cells and the edited grid back into rows to
 * send, along with the figures and Hebrew texts shown around it. Reading runs from cellsOf through
 * coerceShift and cellFromShift; saveRows walks the same map in the other direction. Staffing
 * replies go through staffingOf into daySummary, and staff records through empPrefFor into
 * preferencesJson. The functions hold no state apart from constant tables, so no order of calls is
 * needed beyond passing one result to the next. Malformed input is mostly dropped or replaced by a
 * default, while messageList throws when its list has the wrong type.
 */
#include "services/schedule/schedule_week_rules.h"

#include "utils/json_readers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::schedule_week {

namespace {

// Cuts "07:00:00" to "07:00"; a shorter text such as "7:00" passes unchanged, without padding.
QString firstFive(const QString &text)
{
    return text.size() >= 5 ? text.left(5) : text;
}

QString padMinutes(int minutes)
{
    // Hours are not wrapped at a day: 450 gives "07:30" and 1500 gives "25:00".
    return u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

// Reads the first two colon-separated parts and ignores the rest, so "07:30" and "07:30:00" both
// give 450. Ranges are not checked here; the result is none only when a part is missing or not an
// integer.
std::optional<int> minutesOf(const QString &text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() < 2)
        return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts.at(0).toInt(&hourOk);
    const int minute = parts.at(1).toInt(&minuteOk);
    if (!hourOk || !minuteOk)
        return std::nullopt;
    return hour * 60 + minute;
}

} // namespace

const QStringList &dayKeys()
{
    static const QStringList keys{u"sunday"_s,   u"monday"_s, u"tuesday"_s, u"wednesday"_s,
                                  u"thursday"_s, u"friday"_s, u"saturday"_s};
    return keys;
}

QString dayLabel(const QString &key)
{
    // The labels must stay in the order of dayKeys(), since the index found there picks the label
    // here.
    static const QStringList labels{u"ראשון"_s, u"שני"_s, u"שלישי"_s, u"רביעי"_s, u"חמישי"_s, u"שישי"_s, u"שבת"_s};
    const qsizetype index = dayKeys().indexOf(key);
    return index < 0 ? key : labels.at(index);
}

QStringList visibleDayKeys(const std::optional<DaycareSettings> &settings)
{
    // The first six keys are Sunday to Friday. Saturday is added only when settings are present
    // and say so, so while there are none the week shows six days.
    QStringList keys = dayKeys().mid(0, 6);
    if (settings && settings->isOpenSaturday)
        keys.append(u"saturday"_s);
    return keys;
}

QDate sundayOf(const QDate &day)
{
    // Qt numbers Monday 1 to Sunday 7. The remainder by 7 turns Sunday into 0, so a Sunday stays
    // where it is, while a Wednesday (3) goes back three days.
    return day.addDays(-(day.dayOfWeek() % 7));
}

QDate dayOfWeek(const QDate &sunday, int index)
{
    return sunday.addDays(index);
}

QString weekRangeText(const QDate &sunday)
{
    return sunday.toString(u"dd/MM"_s) + u" - "_s + sunday.addDays(5).toString(u"dd/MM/yyyy"_s);
}

qint64 intFromJson(const QJsonValue &value)
{
    // The cast drops the fraction toward zero, so 2.9 gives 2. A text must be a whole integer once
    // trimmed: "12" gives 12, but "2.9" gives 0, as do booleans and null.
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

// A day's shift may arrive as an object or as a list of them; from a list only the first element
// is taken, and later ones are ignored. An empty list, or one that starts with something else,
// gives none.
std::optional<QJsonObject> coerceShift(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject();
    if (value.isArray() && !value.toArray().isEmpty() && value.toArray().first().isObject())
        return value.toArray().first().toObject();
    return std::nullopt;
}

std::optional<Cell> cellFromShift(const QJsonObject &shift)
{
    Cell cell;
    // The default hour stands in only for a missing or null time. A time present but empty stays
    // empty in the cell, and saveRows puts the default in when the row is sent.
    cell.start = shift.contains(u"shift_start"_s) && !shift.value(u"shift_start"_s).isNull()
        ? firstFive(safeString(shift.value(u"shift_start"_s)).value_or(QString()))
        : u"07:00"_s;
    cell.end = shift.contains(u"shift_end"_s) && !shift.value(u"shift_end"_s).isNull()
        ? firstFive(safeString(shift.value(u"shift_end"_s)).value_or(QString()))
        : u"16:00"_s;
    // The order decides which role wins: an opening or closing flag comes before the class, so a
    // shift with is_opening_staff 1 and class_id 4 becomes "opening" and the 4 is not kept.
    // "floating" is tried last, when there is no positive class id. A shift that matches nothing
    // yields no cell at all.
    if (intFromJson(shift.value(u"is_opening_staff"_s)) == 1)
        cell.classId = u"opening"_s;
    else if (intFromJson(shift.value(u"is_closing_staff"_s)) == 1)
        cell.classId = u"closing"_s;
    else if (const qint64 classId = intFromJson(shift.value(u"class_id"_s)); classId > 0)
        cell.classId = QString::number(classId);
    else if (safeString(shift.value(u"role_in_shift"_s)).value_or(QString()).toLower() == u"floating")
        cell.classId = u"floating"_s;
    else
        return std::nullopt;
    return cell;
}

Cells cellsOf(const QJsonObject &reply)
{
    Cells cells;
    const QJsonValue schedule = reply.value(u"schedule"_s);
    if (!schedule.isArray())
        return cells;
    for (const QJsonValue &entry : schedule.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        const qint64 id = intFromJson(object.value(u"employee_id"_s));
        const QJsonObject shifts = object.value(u"shifts"_s).toObject();
        for (auto it = shifts.begin(); it != shifts.end(); ++it) {
            const std::optional<QJsonObject> shift = coerceShift(it.value());
            if (!shift)
                continue;
            // The staff member's entry is created only here, so someone without a usable shift is
            // absent from the map. If the same id and day come twice, the later cell replaces the
            // earlier one.
            if (const std::optional<Cell> cell = cellFromShift(*shift))
                cells[id].insert(it.key(), *cell);
        }
    }
    return cells;
}

QList<QJsonObject> annotationsOf(const QJsonObject &reply)
{
    QList<QJsonObject> notes;
    // toArray() gives an empty array for a missing or non-array value, so no separate check is
    // needed.
    for (const QJsonValue &value : reply.value(u"week_annotations"_s).toArray())
        if (value.isObject())
            notes.append(value.toObject());
    return notes;
}

// Counts cells, not staff members: two members with 5 and 3 days give 8.
qsizetype cellCount(const Cells &cells)
{
    qsizetype count = 0;
    for (const QMap<QString, Cell> &days : cells)
        count += days.size();
    return count;
}

SetupCheck setupCheckOf(const QJsonObject &reply)
{
    SetupCheck check;
    const QJsonValue value = reply.value(u"setup_check"_s);
    // Without a setup_check object the defaults stand, and ok is true. Once the object is there,
    // ok must be the JSON value true; a missing ok or the number 1 gives false.
    if (!value.isObject())
        return check;
    const QJsonObject object = value.toObject();
    check.ok = object.value(u"ok"_s) == QJsonValue(true);
    for (const QJsonValue &item : object.value(u"items"_s).toArray())
        if (item.isObject() && !item.toObject().isEmpty())
            check.items.append(item.toObject());
    return check;
}

QString setupActionLabel(const QString &target)
{
    if (target == u"settings")
        return u"הגדרות מעון"_s;
    if (target == u"classes")
        return u"ניהול כיתות"_s;
    if (target == u"new_employee")
        return u"הוספת עובד/ת"_s;
    if (target == u"employee")
        return u"כרטיס עובד/ת"_s;
    return u"המשך"_s;
}

// Unlike intFromJson, unreadable input gives none instead of 0, so the caller can tell a missing
// id from a number.
std::optional<qint64> setupEmployeeId(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(value.toDouble());
    bool ok = false;
    const qint64 id = safeString(value).value_or(QString()).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

StaffingByDay staffingOf(const QJsonObject &reply)
{
    StaffingByDay staffing;
    const QJsonValue days = reply.value(u"days"_s);
    if (!days.isObject())
        return staffing;
    const QJsonObject byDay = days.toObject();
    for (auto it = byDay.begin(); it != byDay.end(); ++it) {
        // A day without a per_class object gets no entry. One whose object is empty gets an empty
        // list, which daySummary treats the same as no entry.
        const QJsonValue perClass = it.value().toObject().value(u"per_class"_s);
        if (!perClass.isObject())
            continue;
        QList<ClassStaffing> entries;
        const QJsonObject classes = perClass.toObject();
        for (auto c = classes.begin(); c != classes.end(); ++c) {
            if (!c.value().isObject())
                continue;
            const QJsonObject figures = c.value().toObject();
            bool ok = false;
            const qint64 id = c.key().toLongLong(&ok);
            // A class key that is not an integer gets id 0, but its figures are kept and still
            // count in the day's sums.
            entries.append({ok ? id : 0, intFromJson(figures.value(u"required"_s)),
                            intFromJson(figures.value(u"planned_open"_s)),
                            intFromJson(figures.value(u"planned_close"_s))});
        }
        staffing.insert(it.key(), entries);
    }
    return staffing;
}

// Adds up the day's classes. Each class has a single required figure that applies at both ends of
// the day, so classes requiring 2 and 3 give 5 for opening and 5 for closing, while the planned
// figures are summed separately. No classes gives none, not zeros.
std::optional<DaySummary> daySummary(const StaffingByDay &staffing, const QString &day)
{
    const QList<ClassStaffing> entries = staffing.value(day);
    if (entries.isEmpty())
        return std::nullopt;
    DaySummary summary;
    for (const ClassStaffing &entry : entries) {
        summary.reqOpen += entry.required;
        summary.reqClose += entry.required;
        summary.plannedOpen += entry.plannedOpen;
        summary.plannedClose += entry.plannedClose;
    }
    return summary;
}

DayHours daycareHoursForDay(const std::optional<DaycareSettings> &settings, const QString &day)
{
    // Until settings are there, a standard week applies: Saturday closed, Friday to 13:00 and the
    // other days to 17:00.
    if (!settings) {
        if (day == u"saturday")
            return {true, {}, {}};
        return {false, u"07:00"_s, day == u"friday" ? u"13:00"_s : u"17:00"_s};
    }
    if (day == u"saturday" && !settings->isOpenSaturday)
        return {true, {}, {}};
    // The closing flag is looked up in the raw settings under a key built from the day, such as
    // "closed_monday", and counts as set when it is true or the number 1. It is tested before the
    // hours, so a closed day returns none even if times are stored.
    const QJsonValue closed = settings->raw.value(u"closed_"_s + day);
    if ((closed.isBool() && closed.toBool()) || (closed.isDouble() && closed.toDouble() == 1))
        return {true, {}, {}};
    // The fallbacks carry seconds like "07:00:00"; firstFive below brings them and the stored
    // times to the same "07:00" form.
    const QString start = settings->openTimes.value(day).value_or(u"07:00:00"_s);
    const QString end = settings->closeTimes.value(day).value_or(day == u"friday" ? u"13:00:00"_s : u"17:00:00"_s);
    return {false, firstFive(start), firstFive(end)};
}

QJsonArray saveRows(const Cells &cells)
{
    QJsonArray rows;
    // QMap iterates by ascending key, so rows come by staff id and then by day key alphabetically:
    // "friday" precedes "monday", which is not week order.
    for (auto staff = cells.cbegin(); staff != cells.cend(); ++staff) {
        for (auto day = staff.value().cbegin(); day != staff.value().cend(); ++day) {
            const Cell &cell = day.value();
            // A cell without an assignment sends no row, so a cleared cell is left out of the save
            // instead of being sent as empty.
            if (cell.classId.isEmpty())
                continue;
            QJsonObject row{{u"employee_id"_s, staff.key()},
                            {u"day"_s, day.key()},
                            {u"class_id"_s, cell.classId},
                            {u"shift_start"_s, cell.start.isEmpty() ? u"07:00"_s : cell.start},
                            {u"shift_end"_s, cell.end.isEmpty() ? u"16:00"_s : cell.end}};
            // The manager's approval of an exception goes with its row.
            if (cell.overrideAvailability.value_or(false)) {
                // The key is written only for a true approval; unset and false look alike in the
                // row. The note depends on the approval: without it a note is not sent, and a
                // blank one is left out.
                row.insert(u"override_availability"_s, true);
                if (cell.overrideNote && !cell.overrideNote->trimmed().isEmpty())
                    row.insert(u"override_note"_s, cell.overrideNote->trimmed());
            }
            rows.append(row);
        }
    }
    return rows;
}

// Either sign is enough: the flag equal to 1, or the role "manager" in any letter case.
bool isManagerEmployee(const Employee &employee)
{
    return employee.isManager == 1 || employee.role.value_or(QString()).toLower() == u"manager";
}

// Sorts its own copy, managers first and then by first and last name. The sort is stable, so
// people with equal names keep the order they came in. Names compare by character code, not by
// locale rules.
QList<Employee> sortedForSchedule(QList<Employee> employees)
{
    std::stable_sort(employees.begin(), employees.end(), [](const Employee &a, const Employee &b) {
        const bool managerA = isManagerEmployee(a);
        const bool managerB = isManagerEmployee(b);
        if (managerA != managerB)
            return managerA;
        return QString(a.firstName + u' ' + a.lastName) < QString(b.firstName + u' ' + b.lastName);
    });
    return employees;
}

QString statusLabel(const QString &status)
{
    if (status == u"on_vacation")
        return u"בחופשה"_s;
    if (status == u"sick_leave")
        return u"במחלה"_s;
    if (status == u"suspended")
        return u"מושעה"_s;
    return status;
}

// Gives an empty text for a class id in decimal, which tells the caller that it is not one of the
// special roles.
QString specialLabel(const QString &classId)
{
    if (classId == u"opening")
        return u"פתיחה"_s;
    if (classId == u"closing")
        return u"סגירה"_s;
    if (classId == u"floating")
        return u"עובר/ת"_s;
    return {};
}

std::optional<QString> availabilityText(const Employee &employee, const QString &day)
{
    if (day == u"sunday")
        return employee.workHoursSunday;
    if (day == u"monday")
        return employee.workHoursMonday;
    if (day == u"tuesday")
        return employee.workHoursTuesday;
    if (day == u"wednesday")
        return employee.workHoursWednesday;
    if (day == u"thursday")
        return employee.workHoursThursday;
    if (day == u"friday")
        return employee.workHoursFriday;
    // Saturday has no hours field on the employee, so it ends up here, and checkAvailability then
    // raises no objection.
    return std::nullopt;
}

// Compares a shift with the hours written on the employee's record. Availability that is empty or
// in an unknown form, or a shift time that cannot be read, counts as fitting; only an explicit day
// off or a readable window that the shift exceeds gives a message.
AvailabilityCheck checkAvailability(const Employee &employee, const QString &day, const QString &start,
                                    const QString &end)
{
    // Accepts a form like "7:00 - 15:00", with one or two hour digits and optional spaces around a
    // plain hyphen. The anchors reject extra text, seconds included. Being static, the pattern is
    // built once.
    static const QRegularExpression kWindow(u"^(\\d{1,2}):(\\d{2})\\s*-\\s*(\\d{1,2}):(\\d{2})$"_s);
    const QString text = availabilityText(employee, day).value_or(QString()).trimmed();
    if (text.isEmpty())
        return {};
    if (text.toLower() == u"-" || text.toLower() == u"off")
        return {false, u"העובד/ת אינו/ה עובד/ת ב"_s + dayLabel(day) + u" לפי הגדרת הזמינות בכרטיס."_s};
    const QRegularExpressionMatch window = kWindow.match(text);
    if (!window.hasMatch())
        return {};
    const std::optional<int> from = minutesOf(start);
    const std::optional<int> to = minutesOf(end);
    if (!from || !to)
        return {};
    const int windowStart = window.captured(1).toInt() * 60 + window.captured(2).toInt();
    const int windowEnd = window.captured(3).toInt() * 60 + window.captured(4).toInt();
    // Both limits are inclusive. For a window of 07:00-15:00 (420 to 900), a shift of 07:00 to
    // 15:00 fits, while one ending at 15:30 (930) does not.
    if (*from >= windowStart && *to <= windowEnd)
        return {};
    return {false,
            u"חלון השעות ("_s + padMinutes(*from) + u"–"_s + padMinutes(*to) + u") חורג מזמינות העובד/ת ב"_s
                + dayLabel(day) + u" ("_s + padMinutes(windowStart) + u"–"_s + padMinutes(windowEnd)
                + u"). דרוש אישור מנהל לחריגה."_s};
}

// Always returns a valid time for the picker. "08:xx" becomes 08:00 and "abc" 07:00, since each
// part falls back by itself; numbers out of range, as in "25:10", replace the whole time with
// 07:00.
QTime pickerTime(const QString &text)
{
    const QStringList parts = text.split(u':');
    bool ok = false;
    int hour = parts.value(0).toInt(&ok);
    if (!ok)
        hour = 7;
    int minute = parts.size() > 1 ? parts.at(1).toInt(&ok) : 0;
    if (!ok)
        minute = 0;
    const QTime time(hour, minute);
    return time.isValid() ? time : QTime(7, 0);
}

// Fills gaps in the record with the generator's defaults: hours that are not positive become 42,
// and days outside 1 to 6 become 5. An unset permission or preference means no, except
// canSubstitute, where unset means yes.
EmpPref empPrefFor(const Employee &employee)
{
    EmpPref pref;
    pref.weeklyHours = employee.weeklyHours.value_or(0) > 0 ? *employee.weeklyHours : 42;
    const qint64 days = employee.workDaysPerWeek.value_or(0);
    pref.daysPerWeek = days >= 1 && days <= 6 ? int(days) : 5;
    pref.dayOff = employee.dayOff.value_or(QString()).trimmed();
    pref.canOpen = employee.canOpen.value_or(0) == 1;
    pref.canClose = employee.canClose.value_or(0) == 1;
    pref.prefersMorning = employee.prefersMorning.value_or(0) == 1;
    pref.prefersAfternoon = employee.prefersAfternoon.value_or(0) == 1;
    pref.canSubstitute = !employee.canSubstitute || *employee.canSubstitute == 1;
    // A manager with neither permission gets both. If one of them is set, the record is taken as
    // it stands and the other stays off.
    if (isManagerEmployee(employee) && !pref.canOpen && !pref.canClose) {
        pref.canOpen = true;
        pref.canClose = true;
    }
    return pref;
}

// For example, 21 hours give 50, and 30 hours give 71 (71.43 rounded).
int scopePercent(double weeklyHours)
{
    return int(std::lround(weeklyHours / 42.0 * 100.0));
}

QJsonObject preferencesJson(const QMap<qint64, EmpPref> &prefs)
{
    QJsonObject out;
    for (auto it = prefs.cbegin(); it != prefs.cend(); ++it) {
        const EmpPref &p = it.value();
        // JSON object keys are texts, so the staff id is written in decimal.
        out.insert(QString::number(it.key()),
                   QJsonObject{{u"weekly_hours"_s, p.weeklyHours},
                               {u"days_per_week"_s, p.daysPerWeek},
                               {u"day_off"_s, p.dayOff},
                               {u"can_open"_s, p.canOpen},
                               {u"can_close"_s, p.canClose},
                               {u"prefers_morning"_s, p.prefersMorning},
                               {u"prefers_afternoon"_s, p.prefersAfternoon},
                               {u"can_substitute"_s, p.canSubstitute}});
    }
    return out;
}

QString scheduleHint(const Employee &employee)
{
    QStringList parts;
    if (employee.isManager == 1)
        parts.append(u"מסומן/ת כמנהל/ת — עדיפות לתפקיד ראש קבוצה בכיתה במחולל"_s);
    // Here an unset canSubstitute adds no hint, although empPrefFor treats it as yes; the hint
    // needs an explicit 1.
    if (employee.canSubstitute.value_or(0) == 1)
        parts.append(u"מחליף, סדר שיבוץ אחרי שורה קבועה"_s);
    if (employee.prefersMorning.value_or(0) == 1)
        parts.append(u"העדפת בוקר — עדיפות בבחירת פתיחה יומית במחולל"_s);
    if (employee.prefersAfternoon.value_or(0) == 1)
        parts.append(u"העדפת אחר־הצהריים — עדיפות בבחירת סגירה יומית במחולל"_s);
    return parts.join(u" · "_s);
}

QString staffingStandardLabel(const std::optional<QString> &standard)
{
    if (standard == u"expanded"_s)
        return u"מורחב"_s;
    if (standard == u"custom"_s)
        return u"מותאם"_s;
    // An absent standard and an unknown one both read as the minimum.
    return u"מינימום (רישיון)"_s;
}

QString messagesBarText(qsizetype warnings, qsizetype notices)
{
    if (warnings > 0 && notices > 0)
        return u"אזהרות ומידע (%1+%2) — לחץ לפתיחה"_s.arg(warnings).arg(notices);
    if (warnings > 0)
        return u"אזהרות (%1) — לחץ לפתיחה"_s.arg(warnings);
    // Also reached when both counts are zero, giving a text with 0.
    return u"מידע (%1) — לחץ לפתיחה"_s.arg(notices);
}

QString messagesSheetTitle(qsizetype warnings, qsizetype notices)
{
    if (warnings > 0)
        return u"הודעות מהמחולל ("_s + QString::number(warnings) + u" אזהרות"_s
            + (notices > 0 ? u" + "_s + QString::number(notices) + u" מידע"_s : QString()) + u")"_s;
    return u"מידע מהלוח ("_s + QString::number(notices) + u")"_s;
}

// Builds a numbered section for each kind, each starting again at 1. An empty kind loses its
// heading too, and the blank line appears only between two sections.
QString messagesClipboardText(const QStringList &warnings, const QStringList &notices)
{
    QStringList lines;
    if (!warnings.isEmpty()) {
        lines.append(u"אזהרות ("_s + QString::number(warnings.size()) + u"):"_s);
        for (qsizetype i = 0; i < warnings.size(); ++i)
            lines.append(QString::number(i + 1) + u". "_s + warnings.at(i));
    }
    if (!notices.isEmpty()) {
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(u"מידע ("_s + QString::number(notices.size()) + u"):"_s);
        for (qsizetype i = 0; i < notices.size(); ++i)
            lines.append(QString::number(i + 1) + u". "_s + notices.at(i));
    }
    return lines.join(u'\n').trimmed();
}

QStringList messageList(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    // A missing or null list means no messages, while another type throws, so a malformed reply is
    // not mistaken for one without messages.
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw std::runtime_error("a generator message list is not a list");
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out.append(safeString(item).value_or(QString()));
    return out;
}

} // namespace nuvela::schedule_week
