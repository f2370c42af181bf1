/*
 * Turns attendance, child and staffing data into what the owner's screens show and builds the
 * bodies their actions send, in free functions that take values and return new ones. The state
 * keys tie the attendance part together: the button lists carry them, employeeButtonKey and
 * childUiKey map a stored status onto them, and patchEmployee and employeeMarkBody branch on the
 * same six. Children can pass from listedChildren, which runs filterChildren first, to
 * sortChildren and groupChildrenByClass. An inviteTarget result feeds invitationBody, and
 * staffingFromReply picks its day through dayKey. The only state kept is constant tables inside
 * functions, while dates and times come in as arguments.
 */
#include "services/owner/owner_people_rules.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_people {

// ---- Attendance state buttons ----

const QList<MarkButton> &employeeMarkButtons()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The keys must match the branches of patchEmployee and employeeMarkBody: a key added
    // only here would leave the record unchanged and give no body.
    static const QList<MarkButton> buttons{
        {u"arrived"_s, u"הגיע"_s, u"successGreen"_s, u"tick_circle"_s},
        {u"late"_s, u"מאחר"_s, u"dashAmber"_s, u"timer_1"_s},
        {u"not_coming"_s, u"לא מגיע"_s, u"dashRed"_s, u"close"_s},
        {u"sick"_s, u"חולה"_s, u"channelEmail"_s, u"health"_s},
        {u"vacation"_s, u"חופשה"_s, u"dashBlue"_s, u"calendar"_s},
        {u"left"_s, u"יצא"_s, u"placeholderText"_s, u"logout"_s},
    };
    return buttons;
}

const QList<MarkButton> &childMarkButtons()
{
    // Late and sick share one colour token here, so only the label and icon tell these two buttons
    // apart.
    static const QList<MarkButton> buttons{
        {u"arrived"_s, u"הגיע"_s, u"successGreen"_s, u"tick_circle"_s},
        {u"late"_s, u"מאחר"_s, u"channelEmail"_s, u"clock"_s},
        {u"not_coming"_s, u"לא מגיע"_s, u"dashRed"_s, u"close"_s},
        {u"sick"_s, u"חולה"_s, u"channelEmail"_s, u"health"_s},
        {u"vacation"_s, u"חופשה"_s, u"dashBlue"_s, u"calendar"_s},
        {u"left"_s, u"יצא"_s, u"muted"_s, u"logout"_s},
    };
    return buttons;
}

// ---- Staff ----

QString roleLabel(const QString &role)
{
    if (role == u"manager")
        return u"מנהל/ת"_s;
    if (role == u"teacher")
        return u"גננת"_s;
    if (role == u"caregiver" || role == u"educator")
        return u"מטפל/ת / מחנך/ת"_s;
    if (role == u"assistant")
        return u"סייעת"_s;
    // An unknown code stays visible as text instead of vanishing behind a general label.
    return role;
}

QString roleColorToken(const QString &role)
{
    // The codes are grouped as in roleLabel, so a new role needs a branch in both. The fallback
    // differs: a role code is no colour name, so unknown roles get a neutral token rather than the
    // code itself.
    if (role == u"manager")
        return u"dashPurple"_s;
    if (role == u"teacher")
        return u"dashBlue"_s;
    if (role == u"caregiver" || role == u"educator")
        return u"dashTeal"_s;
    if (role == u"assistant")
        return u"dashGreen"_s;
    return u"muted"_s;
}

QString todayAttendanceLabel(const std::optional<QString> &todayStatus)
{
    // A missing status becomes an empty text, which matches no branch below and so reaches the
    // "not marked" label, as does an unknown code.
    const QString status = todayStatus.value_or(QString());
    if (status == u"arrived" || status == u"clocked_in" || status == u"present")
        return u"הגיע"_s;
    if (status == u"late")
        return u"מאחר"_s;
    if (status == u"not_coming")
        return u"לא מגיע"_s;
    if (status == u"clocked_out" || status == u"left")
        return u"יצא"_s;
    if (status == u"sick")
        return u"חולה"_s;
    if (status == u"vacation")
        return u"חופשה"_s;
    return u"לא מסומן"_s;
}

// Folds the stored codes in the same groups as todayAttendanceLabel, so the lit button and the
// label agree: "clocked_in" gives the arrived key here and the arrived label there. Keep the two
// in step when adding a status.
QString employeeButtonKey(const std::optional<QString> &todayStatus)
{
    const QString status = todayStatus.value_or(QString());
    if (status == u"arrived" || status == u"clocked_in" || status == u"present")
        return u"arrived"_s;
    if (status == u"left" || status == u"clocked_out")
        return u"left"_s;
    // These four codes are themselves button keys, so the status can be returned as it is.
    if (status == u"late" || status == u"not_coming" || status == u"sick" || status == u"vacation")
        return status;
    return {};
}

QList<Employee> filterEmployees(const QList<Employee> &employees, const QString &query)
{
    // The query is normalised once, before the loop. A query of blanks only becomes empty and
    // returns the whole list in its order.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return employees;
    QList<Employee> out;
    for (const Employee &employee : employees) {
        const QString role = employee.role.value_or(QString());
        // The role is matched both as code and as Hebrew label, so "teach" and "גננ" both find a
        // teacher. The phone is compared as stored, separators included: "0501" does not find
        // "050-1234567".
        if (employee.fullName().toLower().contains(q) || employee.phone.value_or(QString()).toLower().contains(q)
            || role.toLower().contains(q) || roleLabel(role).toLower().contains(q))
            out.append(employee);
    }
    return out;
}

Employee patchEmployee(const Employee &record, const QString &key, const QString &now)
{
    Employee::DayAttendance change;
    // Coming in sets the entry time and asks for the exit time to be cleared, so that someone
    // marked as left and then as arrived does not keep the earlier exit.
    if (key == u"arrived" || key == u"late") {
        change.clockIn = now;
        change.clearClockOut = true;
    } else if (key == u"not_coming" || key == u"sick" || key == u"vacation") {
        // A day not worked has neither time, so both are cleared, including those left by an
        // earlier tap.
        change.clearClockIn = true;
        change.clearClockOut = true;
    } else if (key == u"left") {
        // Leaving touches only the exit time; no clear flag is set, so the change asks nothing of
        // the entry time.
        change.clockOut = now;
    } else {
        // An unknown key returns before withDayAttendance, so it cannot end up as the record's
        // status.
        return record;
    }
    return record.withDayAttendance(key, change);
}

std::optional<QJsonObject> employeeMarkBody(const QString &key, const QString &date, const QString &now)
{
    // Holds the date first and gains at most one time. For "late" at "08:10:00" the body has date,
    // clock_in and status; for "sick" it has just date and status. Unlike patchEmployee, it
    // carries no request to clear a time.
    QJsonObject body{{u"date"_s, date}};
    if (key == u"arrived" || key == u"late")
        body.insert(u"clock_in"_s, now);
    else if (key == u"left")
        body.insert(u"clock_out"_s, now);
    else if (key != u"not_coming" && key != u"sick" && key != u"vacation")
        return std::nullopt;
    body.insert(u"status"_s, key);
    return body;
}

const QList<EmploymentChip> &employmentChips()
{
    // The keys double as lookup keys into the counts given to employmentChipText. "all" is no
    // status but a marker that function handles apart.
    static const QList<EmploymentChip> chips{
        {u"active"_s, u"פעילים"_s, u"🟢"_s},    {u"on_vacation"_s, u"בחופשה"_s, u"🔵"_s},
        {u"sick_leave"_s, u"במחלה"_s, u"🟡"_s}, {u"suspended"_s, u"מושעים"_s, u"🟠"_s},
        {u"left"_s, u"עזבו"_s, u"🔴"_s},           {u"inactive"_s, u"לא פעילים"_s, u"⚫"_s},
        {u"all"_s, u"הכל"_s, QString()},
    };
    return chips;
}

QString employmentChipText(const EmploymentChip &chip, const QMap<QString, qint64> &counts)
{
    qint64 count = 0;
    // The total is summed from the map, so it also includes statuses that have no chip. With
    // active 5 and left 2, "all" shows 7, "left" shows 2 and "suspended", absent from the map,
    // shows 0.
    if (chip.key == u"all") {
        for (const qint64 value : counts)
            count += value;
    } else {
        count = counts.value(chip.key, 0);
    }
    const QString tail = chip.label + u" ("_s + QString::number(count) + u')';
    // A chip without a mark skips the separating space too, so its text does not start with a
    // blank.
    return chip.mark.isEmpty() ? tail : chip.mark + u' ' + tail;
}

QString employmentStatusLabel(const QString &status)
{
    // Singular forms for one person's card, where the chips mostly use plurals for a group; the
    // two tables are separate and need separate edits.
    static const QMap<QString, QString> labels{
        {u"on_vacation"_s, u"בחופשה"_s}, {u"sick_leave"_s, u"במחלה"_s}, {u"suspended"_s, u"מושעה"_s},
        {u"left"_s, u"עזב"_s},           {u"inactive"_s, u"לא פעיל"_s}, {u"active"_s, u"פעיל"_s},
    };
    return labels.value(status, status);
}

// ---- Children ----

QString childUiKey(const QString &status)
{
    // childMarkButtons has no "present" key, so without this mapping a child stored as present
    // would light no button.
    return status == u"present" ? u"arrived"_s : status;
}

QString statusLabel(const QString &status)
{
    // Takes both the stored "present" and the button key "arrived", so it works before or after
    // childUiKey. The staff codes "clocked_in" and "clocked_out" are not in it and read as not
    // marked.
    static const QMap<QString, QString> labels{
        {u"arrived"_s, u"הגיע"_s}, {u"present"_s, u"הגיע"_s},   {u"late"_s, u"מאחר"_s}, {u"not_coming"_s, u"לא מגיע"_s},
        {u"sick"_s, u"חולה"_s},    {u"vacation"_s, u"חופשה"_s}, {u"left"_s, u"יצא"_s},
    };
    return labels.value(status, u"לא מסומן"_s);
}

QString attendanceFilterLabel(const QString &filter)
{
    static const QMap<QString, QString> labels{
        {u"present"_s, u"הגיעו"_s}, {u"absent"_s, u"חסרים"_s}, {u"sick"_s, u"חולים"_s}, {u"vacation"_s, u"חופשה"_s}};
    return labels.value(filter, filter);
}

QList<Child> filterChildren(const QList<Child> &children, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return children;
    QList<Child> out;
    for (const Child &child : children) {
        // Each field is searched on its own, so a query cannot match across the end of one and the
        // start of the next. A missing optional becomes an empty text, which a non-empty query
        // never matches.
        const QStringList lowered{child.fullName(), child.className.value_or(QString()),
                                  child.fatherName.value_or(QString()), child.motherName.value_or(QString())};
        const QStringList exact{child.fatherPhone.value_or(QString()), child.motherPhone.value_or(QString()),
                                child.personalId.value_or(QString())};
        const bool hit = std::any_of(lowered.cbegin(), lowered.cend(),
                                     [&q](const QString &text) { return text.toLower().contains(q); })
            || std::any_of(exact.cbegin(), exact.cend(), [&q](const QString &text) { return text.contains(q); });
        if (hit)
            out.append(child);
    }
    return out;
}

QList<Child> listedChildren(const QList<Child> &children, const QString &query, const std::optional<QString> &filter)
{
    QList<Child> out = filterChildren(children, query);
    // Removes from this function's own list, so the caller's stays whole. The comparison uses the
    // raw status, without childUiKey: the filter "present" keeps only children whose status is
    // exactly that.
    if (filter)
        out.removeIf([&filter](const Child &child) { return child.attendanceStatus != *filter; });
    return out;
}

QList<Child> sortChildren(const QList<Child> &children, const QString &sortBy)
{
    QList<Child> out = children;
    // Any sort name other than the two tested falls back to the first name, so an unknown choice
    // still gives a defined order.
    const auto keyOf = [&sortBy](const Child &child) {
        if (sortBy == u"last_name")
            return child.lastName;
        if (sortBy == u"class")
            return child.className.value_or(QString());
        return child.firstName;
    };
    // Stability keeps children with equal keys in their incoming order, so sorting by class
    // preserves an earlier order by name within each class. Children without a class compare as
    // empty and come first.
    std::stable_sort(out.begin(), out.end(),
                     [&keyOf](const Child &a, const Child &b) { return keyOf(a).compare(keyOf(b)) < 0; });
    return out;
}

QList<QPair<QString, QList<Child>>> groupChildrenByClass(const QList<Child> &sorted)
{
    QMap<QString, QList<Child>> groups; // QMap orders its keys by plain comparison
    for (const Child &child : sorted) {
        const QString name = child.className.value_or(QString());
        // A missing and an empty class name share one group. Its title is sorted like any other,
        // so the group may stand between real classes. Appending is what keeps the given order
        // inside a group.
        groups[name.isEmpty() ? kNoClassTitle.toString() : name].append(child);
    }
    QList<QPair<QString, QList<Child>>> out;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

InviteTarget inviteTarget(const Child &child)
{
    // Blank text counts as missing. Name and phone are picked separately, so a father with a name
    // but a blank phone yields his name with the mother's phone. With nothing usable on either
    // side the result is empty.
    const auto pick = [](const std::optional<QString> &first, const std::optional<QString> &second) {
        if (first && !first->trimmed().isEmpty())
            return first->trimmed();
        if (second && !second->trimmed().isEmpty())
            return second->trimmed();
        return QString();
    };
    // The e-mail has no second choice; one of blanks only is trimmed to empty, and invitationBody
    // then leaves the key out.
    return {pick(child.fatherName, child.motherName), pick(child.fatherPhone, child.motherPhone),
            child.fatherEmail.value_or(QString()).trimmed()};
}

OrderedJson invitationBody(const Child &child, const InviteTarget &target)
{
    OrderedJson body;
    body.insert(u"entity_type"_s, u"parent"_s);
    // Name and phone are written even when empty; of the five keys, only the e-mail is optional.
    body.insert(u"name"_s, target.name);
    body.insert(u"phone"_s, target.phone);
    if (!target.email.isEmpty())
        body.insert(u"email"_s, target.email);
    body.insert(u"child_id"_s, child.id);
    return body;
}

OrderedJson invitationRequest(const QJsonObject &fields)
{
    // QJsonObject hands out its keys sorted, not as inserted, so the sending order has to be
    // restored from this list. Fields in the order child_id, email, entity_type, name, phone go
    // out with entity_type first and child_id last.
    static const QStringList kOrder{u"entity_type"_s, u"name"_s, u"phone"_s, u"email"_s, u"child_id"_s};
    OrderedJson body;
    for (const QString &key : kOrder) {
        if (fields.contains(key))
            body.insert(key, fields.value(key));
    }
    // Adds what the fixed list does not name, in the object's own key order. The check keeps the
    // known keys from being inserted a second time.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!kOrder.contains(it.key()))
            body.insert(it.key(), it.value());
    }
    return body;
}

// ---- Staffing ----

QDate weekSunday(const QDate &day)
{
    // Monday = 1 … Sunday = 7; Sunday starts the week.
    return day.addDays(-(day.dayOfWeek() % 7));
}

std::optional<QString> dayKey(const QDate &day)
{
    static const QStringList keys{u"sunday"_s, u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s, u"friday"_s};
    // Qt counts Monday as 1 and Sunday as 7, so the remainder makes Sunday 0 and Friday 5.
    // Saturday gives 6, one past the last of the six names, and so has no key.
    const int index = day.dayOfWeek() % 7;
    if (index >= keys.size())
        return std::nullopt;
    return keys.at(index);
}

qint64 lenientInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Cuts toward zero rather than rounding: 3.9 gives 3 and -3.9 gives -3.
        return std::isfinite(number) ? qint64(std::trunc(number)) : 0;
    }
    if (value.isString()) {
        bool ok = false;
        // The whole text must be an integer: " 12 " gives 12, but "3.5" gives 0, unlike the number
        // 3.5, which gives 3.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

std::optional<QList<StaffingEntry>> staffingFromReply(const QJsonObject &reply, const QDate &today)
{
    // Both early returns mean there is nothing to replace the current entries with. That differs
    // from an empty `classes` list, which returns an empty result.
    const QJsonValue classes = reply.value(u"classes"_s);
    if (!classes.isArray())
        return std::nullopt;
    const std::optional<QString> key = dayKey(today);
    if (!key)
        return std::nullopt;
    // Any misfit on the way, such as a missing key or a value that is no object, gives an empty
    // object. Lookups can therefore be chained, and lenientInt turns the absent figures into 0.
    const auto objectAt = [](const QJsonValue &parent, const QString &name) {
        const QJsonValue value = parent.isObject() ? parent.toObject().value(name) : QJsonValue();
        return value.isObject() ? value.toObject() : QJsonObject();
    };
    // The plan lies under days, then the day's key, then per_class, while present_now is keyed by
    // class directly and has no day level.
    const QJsonObject plan = objectAt(objectAt(reply.value(u"days"_s), *key), u"per_class"_s);
    const QJsonValue presentNow = reply.value(u"present_now"_s);
    QList<StaffingEntry> out;
    for (const QJsonValue &element : classes.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject cls = element.toObject();
        const QJsonValue id = cls.value(u"class_id"_s);
        // The id may come as number or text, but keys of a JSON object are texts, so 12 must
        // become "12" to find its plan and presence.
        const QString classKey =
            id.isDouble() ? QString::number(id.toInteger()) : (id.isString() ? id.toString() : QString());
        const QJsonObject classPlan = objectAt(plan, classKey);
        const QJsonObject presence = objectAt(presentNow, classKey);
        StaffingEntry entry;
        // Keeps the id in its received JSON type, not the text made for the lookup.
        entry.classId = id;
        entry.className = cls.value(u"class_name"_s).toString();
        // A class without a plan stays in the list with 0 required, which StaffingEntry::met()
        // counts as met.
        entry.required = lenientInt(classPlan.value(u"required"_s));
        entry.plannedOpen = lenientInt(classPlan.value(u"planned_open"_s));
        entry.plannedClose = lenientInt(classPlan.value(u"planned_close"_s));
        entry.staffPresent = lenientInt(presence.value(u"staff_present"_s));
        entry.childrenPresent = lenientInt(presence.value(u"children_present"_s));
        out.append(entry);
    }
    return out;
}

// ---- Pending marks ----

QPair<QDate, QDate> pendingRange(const QDate &opened)
{
    // Opened on 31 March, the range starts on 1 March; with both ends counted it spans 31 days.
    return {opened.addDays(-30), opened};
}

QList<QJsonObject> pendingItems(const QJsonObject &reply)
{
    QList<QJsonObject> out;
    const QJsonValue pending = reply.value(u"pending"_s);
    // A missing or malformed list gives an empty result, so callers cannot tell it from a reply
    // with nothing pending.
    if (!pending.isArray())
        return out;
    for (const QJsonValue &element : pending.toArray())
        if (element.isObject())
            out.append(element.toObject());
    return out;
}

QString humanReason(const QString &code)
{
    static const QMap<QString, QString> reasons{
        {u"qr_disabled"_s, u"סריקת QR כבויה במעון"_s},
        {u"qr_signature_invalid"_s, u"קוד QR פג (כנראה נעשה rotate)"_s},
        {u"photo_missing"_s, u"תמונה לא נשלחה"_s},
        {u"photo_too_large"_s, u"תמונה > 8MB"_s},
        {u"photo_bad_type"_s, u"סוג קובץ לא נתמך"_s},
        {u"photo_upload_failed"_s, u"העלאה נכשלה (קליטה?)"_s},
        {u"photo_attachment_failed"_s, u"יצירת attachment נכשלה"_s},
    };
    if (code.isEmpty())
        return u"לא ידוע"_s;
    // An unlisted code is shown as it came, so a new reason still tells the reader something; only
    // an empty code reads as unknown.
    return reasons.value(code, code);
}

namespace {

// Reads one slot as text, where empty means no time and lets the callers' loops go on to the next
// slot. Null, absent, list and object values all give empty; numbers and booleans are written out
// as text.
QString markTime(const QJsonObject &mark, const QString &key)
{
    const QJsonValue value = mark.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return {};
}

} // namespace

QString firstCheckIn(const QJsonObject &mark)
{
    // The slot number decides, not the time of day: with check_in_1 null and check_in_2 "08:05"
    // the result is "08:05", and later slots are not read.
    for (int i = 1; i <= 4; ++i) {
        const QString time = markTime(mark, u"check_in_"_s + QString::number(i));
        if (!time.isEmpty())
            return time;
    }
    return u"—"_s;
}

QString lastCheckOut(const QJsonObject &mark)
{
    // Runs downward so that the highest filled slot wins: with check_out_1 "12:00" and check_out_3
    // "16:30" the result is "16:30".
    for (int i = 4; i >= 1; --i) {
        const QString time = markTime(mark, u"check_out_"_s + QString::number(i));
        if (!time.isEmpty())
            return time;
    }
    return u"—"_s;
}

} // namespace nuvela::owner_people
