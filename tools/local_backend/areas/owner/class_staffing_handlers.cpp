/*
 * Manages who works in a class and which children belong to it, and proposes and creates classes
 * for children who have none. Links are kept twice, on the class and on the employee or child, so
 * the assigning handlers check the whole request first and then bring both sides into line. The
 * generator has two steps: analyze sorts the unassigned children by age and answers with
 * recommendations without storing anything, and generate takes recommendations from the client,
 * creates the classes and moves the children in. Staff percentages are summed from all classes of
 * the daycare whenever they are needed.
 */
#include "areas/owner/class_staffing_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::class_staffing {

namespace {

const QString kClasses = u"classes"_s;
const QString kEmployees = u"employees"_s;
const QString kChildren = u"children"_s;

// The class of the path, looked up within the caller's daycare, so a class of another daycare ends
// in the same 404 as an unknown id.
QJsonObject classOf(Backend &backend, const RouteRequest &request)
{
    const std::optional<QJsonObject> doc =
        backend.store().document(kClasses, request.idParam(), request.who().daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, u"הכיתה לא נמצאה במעון."_s);
    return *doc;
}

// A whole number sent as a JSON number or as a text of digits.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (value.isDouble()) {
        // A JSON number passes only without a fraction: 12.0 gives 12 and 12.5 gives nothing. In
        // the text branch " 12 " gives 12 and "12a" gives nothing. Ranges are left to the callers.
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::floor(number))
            return qint64(number);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// "H:mm" or "HH:mm" (seconds after the minutes are allowed) as "HH:mm".
std::optional<QString> timeOfDay(const QJsonValue &value)
{
    static const QRegularExpression pattern(u"^(\\d{1,2}):(\\d{2})(:\\d{2})?$"_s);
    const QRegularExpressionMatch match = pattern.match(value.toString().trimmed());
    // A value that is not text reads as an empty string and fails here.
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    // "7:05" and "07:05:30" both become "07:05", and "24:00" is refused above. The fixed width
    // matters: assignStaff compares two such results as plain text, and "9:00" would sort after
    // "10:00".
    return u"%1:%2"_s.arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

// Lets a client clear a time by leaving it out, sending null or sending an empty text.
bool isBlank(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull() || (value.isString() && value.toString().trimmed().isEmpty());
}

// A non-empty `status` decides alone, and `is_active` is looked at only without one. A record with
// neither counts as active.
bool isActiveChild(const QJsonObject &child)
{
    const QString status = child.value(u"status"_s).toString();
    if (!status.isEmpty())
        return status == u"active";
    return child.value(u"is_active"_s).toInt(1) != 0;
}

// An entry that is not a number becomes 0. That is harmless where it is used, since the ids it is
// compared with were checked to be above zero.
QSet<qint64> idsOf(const QJsonValue &list)
{
    QSet<qint64> ids;
    for (const QJsonValue &value : list.toArray())
        ids.insert(value.toInteger());
    return ids;
}

// The staff members of a class, in the order of its assignments, then its
// other staff by the class and by their own record.
QJsonArray staffOf(Backend &backend, qint64 daycareId, const QJsonObject &cls)
{
    const qint64 classId = cls.value(u"id"_s).toInteger();
    QList<QJsonObject> employees = backend.store().documents(kEmployees, daycareId);
    // Has to run before the index is built, because the totals read further down come from these
    // copies.
    addClassShares(backend, daycareId, employees);
    QHash<qint64, QJsonObject> byId;
    for (const QJsonObject &employee : std::as_const(employees))
        byId.insert(employee.value(u"id"_s).toInteger(), employee);

    // Three sources fill one list, and an id already in it is not added again. With assignments
    // for 5 and 3, `staff_ids` of 3 and 8, and employee 9 naming this class, the order is 5, 3, 8,
    // 9.
    QList<qint64> order;
    QHash<qint64, QJsonObject> assignments;
    for (const QJsonValue &value : cls.value(u"staff_assignments"_s).toArray()) {
        const qint64 id = value[u"employee_id"].toInteger();
        // An assignment of someone no longer in the daycare is dropped, and of two for the same
        // person the first one counts.
        if (!byId.contains(id) || assignments.contains(id))
            continue;
        order.append(id);
        assignments.insert(id, value.toObject());
    }
    for (const QJsonValue &value : cls.value(u"staff_ids"_s).toArray())
        if (byId.contains(value.toInteger()) && !order.contains(value.toInteger()))
            order.append(value.toInteger());
    for (const QJsonObject &employee : std::as_const(employees)) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        // Only this last source asks whether the employee is active; a person listed on the class
        // itself is shown either way.
        if (employee.value(u"class_id"_s).toInteger(-1) == classId && employee.value(u"is_active"_s).toInt(1) != 0
            && !order.contains(id))
            order.append(id);
    }

    QJsonArray staff;
    for (const qint64 id : std::as_const(order)) {
        const QJsonObject employee = byId.value(id);
        const QJsonObject assignment = assignments.value(id);
        const QJsonValue percent = assignment.value(u"position_percent"_s);
        const qint64 total = employee.value(u"total_assigned_percent"_s).toInteger();
        // Someone listed without an assignment has 0 percent here, though the answer shows null
        // for it. With 40 percent here and a total of 100, the other classes come to 60.
        const qint64 here = percent.isDouble() ? percent.toInteger() : 0;
        staff.append(QJsonObject{
            {u"id"_s, id},
            {u"employee_id"_s, id},
            {u"first_name"_s, employee.value(u"first_name"_s).toString()},
            {u"last_name"_s, employee.value(u"last_name"_s).toString()},
            {u"name"_s, displayName(employee)},
            {u"role"_s, employee.value(u"role"_s)},
            {u"position_percent"_s, percent.isDouble() ? percent : QJsonValue(QJsonValue::Null)},
            {u"start_time"_s,
             assignment.value(u"start_time"_s).isString() ? assignment.value(u"start_time"_s)
                                                          : QJsonValue(QJsonValue::Null)},
            {u"end_time"_s,
             assignment.value(u"end_time"_s).isString() ? assignment.value(u"end_time"_s)
                                                        : QJsonValue(QJsonValue::Null)},
            {u"total_assigned_percent"_s, total},
            {u"other_classes_percent"_s, total - here},
        });
    }
    return staff;
}

// The class is taken by value, so the staff list goes into the answer and not into the caller's
// object. The total share is read from the store while the share here comes from the given class,
// so a changed class must be stored before this is called.
RouteReply detailReply(Backend &backend, qint64 daycareId, QJsonObject cls)
{
    const QJsonArray staff = staffOf(backend, daycareId, cls);
    cls.insert(u"staff"_s, staff);
    return RouteReply::ok({{u"success"_s, true}, {u"class"_s, cls}, {u"staff"_s, staff}});
}

// ---- the generator ----

struct AgeRow {
    QString group;
    QString label;
    QString ageLabel;
    // The group size limit, used together with the limit that the room's area sets.
    int maxGroup;
    int perStaffStandard;
    double areaPerChild;
    // Both bounds are in months, as in rowOfAge.
    int minAge;
    int maxAge;
};

// Ordered from youngest to oldest. The positions are used as indexes by rowOfAge and by the groups
// in generatorAnalyze, so a change of order or number must be made in all of them.
const AgeRow kRows[] = {
    {u"0_15"_s, u"תינוקות"_s, u"לידה עד 15 חודשים"_s, 20, 6, 2.8, 0, 15},
    {u"15_24"_s, u"פעוטות"_s, u"15 עד 24 חודשים"_s, 24, 9, 2.6, 15, 24},
    {u"24_plus"_s, u"בוגרים"_s, u"מעל 24 חודשים"_s, 30, 11, 2.2, 24, 72},
};

// Both extended types mean one child fewer per staff member in the analysis, and both are stored
// as "extended" on a generated class.
bool extendedType(const QString &daycareType)
{
    return daycareType == u"extended" || daycareType == u"semel_extended";
}

// A type that is missing or not text counts as standard; any other unknown text is refused with
// 400.
QString daycareTypeOf(const QJsonObject &body)
{
    const QString type = body.value(u"daycare_type"_s).toString(u"standard"_s);
    static const QStringList kTypes{u"standard"_s, u"extended"_s, u"semel_extended"_s};
    if (!kTypes.contains(type))
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג מעון לא מוכר."_s,
                       {{u"params"_s, QJsonArray{u"daycare_type"_s}}});
    return type;
}

// The lower bound belongs to the older group: 14 months gives row 0, 15 gives row 1 and 24 gives
// row 2. An unknown age goes to the oldest row, so the child still appears in a recommendation.
int rowOfAge(std::optional<qint64> months)
{
    if (!months || *months >= 24)
        return 2;
    return *months >= 15 ? 1 : 0;
}

// Completed months on the given day. Born on 31 January and seen on 28 February, the difference of
// 1 drops to 0 because day 31 has not been reached. No readable birth date, or one in the future,
// gives nothing.
std::optional<qint64> monthsSince(const QJsonObject &child, const QDate &day)
{
    const QDate born = birthDate(child);
    if (!born.isValid() || born > day)
        return std::nullopt;
    qint64 months = qint64(day.year() - born.year()) * 12 + day.month() - born.month();
    if (day.day() < born.day())
        --months;
    return std::max<qint64>(0, months);
}

// The daycare's active children without a class of the daycare.
QList<QJsonObject> unassignedChildren(Backend &backend, qint64 daycareId, qint64 *total = nullptr)
{
    QSet<qint64> classIds;
    for (const QJsonObject &cls : backend.store().documents(kClasses, daycareId))
        classIds.insert(cls.value(u"id"_s).toInteger());
    QList<QJsonObject> out;
    qint64 active = 0;
    for (const QJsonObject &child : backend.store().documents(kChildren, daycareId)) {
        if (!isActiveChild(child))
            continue;
        ++active;
        // A child who still names a deleted class counts as unassigned, because the id is looked
        // up among the classes that exist. A missing or null class reads as -1.
        if (!classIds.contains(child.value(u"class_id"_s).toInteger(-1)))
            out.append(child);
    }
    // Counts the active children with and without a class, so the analysis can subtract the
    // waiting ones to get the assigned ones.
    if (total)
        *total = active;
    return out;
}

// The keys are the ones generatorGenerate reads back, so a client can return a recommendation as
// it got it. A key renamed here must be renamed there, or the default is used silently.
QJsonObject recommendation(const QString &name, const QString &ageLabel, const QString &group,
                           const QList<qint64> &childIds, int capacity, int perStaff, int minAge, int maxAge,
                           double roomSize)
{
    QJsonArray ids;
    for (const qint64 id : childIds)
        ids.append(id);
    const qint64 count = childIds.size();
    return {{u"suggested_name"_s, name},
            {u"age_label"_s, ageLabel},
            {u"age_group"_s, group},
            {u"children_count"_s, count},
            {u"capacity"_s, capacity},
            {u"licensed_staff"_s, std::max<qint64>(1, (count + perStaff - 1) / perStaff)},
            {u"children_per_staff"_s, perStaff},
            {u"min_age"_s, minAge},
            {u"max_age"_s, maxAge},
            {u"room_size_sqm"_s, roomSize},
            {u"child_ids"_s, ids}};
}

} // namespace

// Reads the assignments of all classes once and adds each employee's sum and class list to the
// given copies; the store is not changed. Shares of 60 and 30 in two classes give a total of 90.
// An employee without assignments gets 0 and an empty list.
void addClassShares(Backend &backend, qint64 daycareId, QList<QJsonObject> &employees)
{
    QHash<qint64, qint64> totals;
    QHash<qint64, QJsonArray> classes;
    for (const QJsonObject &cls : backend.store().documents(kClasses, daycareId)) {
        for (const QJsonValue &value : cls.value(u"staff_assignments"_s).toArray()) {
            const qint64 id = value[u"employee_id"].toInteger();
            const qint64 percent = value[u"position_percent"].toInteger();
            totals[id] += percent;
            classes[id].append(QJsonObject{{u"class_id"_s, cls.value(u"id"_s).toInteger()},
                                           {u"class_name"_s, cls.value(u"name"_s).toString()},
                                           {u"percent"_s, percent}});
        }
    }
    for (QJsonObject &employee : employees) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        employee.insert(u"total_assigned_percent"_s, totals.value(id));
        employee.insert(u"assigned_classes"_s, classes.value(id));
    }
}

RouteReply classDetail(RouteRequest &request, Backend &backend)
{
    return detailReply(backend, request.who().daycareId, classOf(backend, request));
}

// Replaces the class's whole staff list; an empty list is valid and clears it. The stored order is
// the order of the request.
RouteReply assignStaff(RouteRequest &request, Backend &backend)
{
    const qint64 daycareId = request.who().daycareId;
    QJsonObject cls = classOf(backend, request);
    const qint64 classId = cls.value(u"id"_s).toInteger();
    // A missing key and a value that is not a list get the same reply, so a forgotten key cannot
    // empty the class.
    const QJsonValue list = request.bodyObject().value(u"assignments"_s);
    if (!list.isArray())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסרה רשימת שיבוצים."_s,
                       {{u"params"_s, QJsonArray{u"assignments"_s}}});
    const auto invalid = [](const QString &message) {
        return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{u"assignments"_s}}});
    };

    // Every entry is checked before anything is kept.
    QJsonArray assignments;
    QList<qint64> ids;
    for (const QJsonValue &value : list.toArray()) {
        const QJsonObject entry = value.toObject();
        const std::optional<qint64> id = wholeNumber(entry.value(u"employee_id"_s));
        if (!value.isObject() || !id || *id <= 0 || !backend.store().document(kEmployees, *id, daycareId))
            throw invalid(u"העובד לא נמצא במעון."_s);
        // One entry per person keeps `staff_ids` and the assignments in step, and the shares from
        // being added twice.
        if (ids.contains(*id))
            throw invalid(u"עובד מופיע יותר מפעם אחת."_s);
        const std::optional<qint64> percent = wholeNumber(entry.value(u"position_percent"_s));
        if (!percent || *percent < 1 || *percent > 100)
            throw invalid(u"אחוז משרה חייב להיות בין 1 ל-100."_s);
        QJsonObject kept{{u"employee_id"_s, *id}, {u"position_percent"_s, *percent}};
        const bool noStart = isBlank(entry.value(u"start_time"_s));
        const bool noEnd = isBlank(entry.value(u"end_time"_s));
        // Either both times are given or neither; without them the entry is kept with no time keys
        // at all.
        if (noStart != noEnd)
            throw invalid(u"יש להזין שעת התחלה וסיום יחד."_s);
        if (!noStart) {
            const std::optional<QString> start = timeOfDay(entry.value(u"start_time"_s));
            const std::optional<QString> end = timeOfDay(entry.value(u"end_time"_s));
            if (!start || !end)
                throw invalid(u"שעה לא תקינה."_s);
            // Text comparison works because timeOfDay pads to "HH:mm". Equal times are refused,
            // and so is a shift that runs past midnight.
            if (*end <= *start)
                throw invalid(u"שעת הסיום חייבת להיות אחרי שעת ההתחלה."_s);
            kept.insert(u"start_time"_s, *start);
            kept.insert(u"end_time"_s, *end);
        }
        ids.append(*id);
        assignments.append(kept);
    }

    QJsonArray staffIds;
    for (const qint64 id : std::as_const(ids))
        staffIds.append(id);
    // `staff_ids` is derived from the checked assignments, so the two lists name the same people
    // in the same order.
    cls.insert(u"staff_assignments"_s, assignments);
    cls.insert(u"staff_ids"_s, staffIds);
    backend.store().update(kClasses, classId, cls);
    // A staff member taken out of the class no longer names it as hers.
    for (QJsonObject employee : backend.store().documents(kEmployees, daycareId)) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        // Without this step staffOf would find the removed person through her own record and list
        // her again. Employees who name another class are left alone, and newly assigned ones do
        // not get a `class_id` here.
        if (employee.value(u"class_id"_s).toInteger(-1) == classId && !ids.contains(id)) {
            employee.insert(u"class_id"_s, QJsonValue::Null);
            backend.store().update(kEmployees, id, employee);
        }
    }
    // Comes after the writes above, because the staff list and the totals are read from the store
    // again.
    RouteReply reply = detailReply(backend, daycareId, cls);
    QJsonObject body = reply.body.toObject();
    body.insert(u"assignments"_s, assignments);
    return RouteReply::ok(body);
}

// Makes the given children the whole membership of the class: new ones move in, others move out.
// The link sits on the child and in the class's `child_ids`, and both are written here.
RouteReply assignChildren(RouteRequest &request, Backend &backend)
{
    const qint64 daycareId = request.who().daycareId;
    QJsonObject cls = classOf(backend, request);
    const qint64 classId = cls.value(u"id"_s).toInteger();
    const QJsonValue list = request.bodyObject().value(u"child_ids"_s);
    if (!list.isArray())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסרה רשימת ילדים."_s,
                       {{u"params"_s, QJsonArray{u"child_ids"_s}}});
    QList<qint64> ids;
    for (const QJsonValue &value : list.toArray()) {
        const std::optional<qint64> id = wholeNumber(value);
        if (!id || *id <= 0 || !backend.store().document(kChildren, *id, daycareId))
            throw ApiError(400, u"invalid_child"_s, u"הילד לא נמצא במעון."_s,
                           {{u"params"_s, QJsonArray{u"child_ids"_s}}});
        // Repeated ids are merged here, while assignStaff refuses them: 4, 4, 7 is kept as 4, 7
        // and counted as two.
        if (!ids.contains(*id))
            ids.append(*id);
    }

    const QString className = cls.value(u"name"_s).toString();
    const QString stamp = Backend::formatTime(backend.now());
    const QSet<qint64> chosen(ids.cbegin(), ids.cend());
    for (QJsonObject child : backend.store().documents(kChildren, daycareId)) {
        const qint64 id = child.value(u"id"_s).toInteger();
        const bool here = child.value(u"class_id"_s).toInteger(-1) == classId;
        // Only children whose membership changes are written. One who is chosen and already here,
        // or neither, keeps the old `updated_at`.
        if (chosen.contains(id) && !here) {
            child.insert(u"class_id"_s, classId);
            child.insert(u"class_name"_s, className);
        } else if (!chosen.contains(id) && here) {
            // The keys are removed, not set to null; readers treat a missing class as -1, which
            // matches no class.
            child.remove(u"class_id"_s);
            child.remove(u"class_name"_s);
        } else {
            continue;
        }
        child.insert(u"updated_at"_s, stamp);
        backend.store().update(kChildren, id, child);
    }
    // The class lists of the other classes let go of the children moved here.
    for (QJsonObject other : backend.store().documents(kClasses, daycareId)) {
        const qint64 otherId = other.value(u"id"_s).toInteger();
        // This class is skipped because its new list is written from `cls` after the loop.
        if (otherId == classId)
            continue;
        const QSet<qint64> before = idsOf(other.value(u"child_ids"_s));
        // Classes that listed none of the chosen children are not rewritten.
        if (!before.intersects(chosen))
            continue;
        QJsonArray kept;
        for (const QJsonValue &value : other.value(u"child_ids"_s).toArray())
            if (!chosen.contains(value.toInteger()))
                kept.append(value);
        other.insert(u"child_ids"_s, kept);
        backend.store().update(kClasses, otherId, other);
    }
    QJsonArray childIds;
    for (const qint64 id : std::as_const(ids))
        childIds.append(id);
    cls.insert(u"child_ids"_s, childIds);
    backend.store().update(kClasses, classId, cls);
    return RouteReply::ok({{u"success"_s, true},
                           {u"class_id"_s, classId},
                           {u"child_ids"_s, childIds},
                           {u"children_count"_s, ids.size()}});
}

// Only reads. The room size applies to each recommended class, and the children of each age row
// are split into as many classes as that room requires.
RouteReply generatorAnalyze(RouteRequest &request, Backend &backend)
{
    const qint64 daycareId = request.who().daycareId;
    const QJsonObject body = request.bodyObject();
    const QString type = daycareTypeOf(body);
    const bool mixed = body.value(u"allow_mixed"_s).toBool(false);
    const QString method = body.value(u"calc_method"_s).toString(u"weighted"_s);
    if (method != u"weighted" && method != u"average")
        throw ApiError(400, u"rest_invalid_param"_s, u"שיטת חישוב לא מוכרת."_s,
                       {{u"params"_s, QJsonArray{u"calc_method"_s}}});
    const QJsonValue roomValue = body.value(u"room_size"_s);
    // A missing size or one sent as text becomes 0 and is refused below; valid sizes are above 0
    // and up to 10000.
    const double room = roomValue.isDouble() ? roomValue.toDouble() : 0;
    if (!std::isfinite(room) || room <= 0 || room > 10000)
        throw ApiError(400, u"rest_invalid_param"_s, u"יש להזין שטח חדר חיובי."_s,
                       {{u"params"_s, QJsonArray{u"room_size"_s}}});

    qint64 total = 0;
    const QList<QJsonObject> waiting = unassignedChildren(backend, daycareId, &total);
    QList<qint64> groups[3];
    for (const QJsonObject &child : waiting)
        groups[rowOfAge(monthsSince(child, backend.today()))].append(child.value(u"id"_s).toInteger());

    QJsonArray recommendations;
    // An extended type lowers the figures 6, 9 and 11 to 5, 8 and 10.
    const auto perStaffOf = [&type](const AgeRow &row) { return row.perStaffStandard - (extendedType(type) ? 1 : 0); };
    // With mixed classes allowed, age groups too small for a class of their
    // own (fewer than four children) share one.
    QList<int> small;
    if (mixed)
        for (int i = 0; i < 3; ++i)
            if (!groups[i].isEmpty() && groups[i].size() < 4)
                small.append(i);
    // Sharing needs at least two small groups. With sizes 2, 10 and 3 the first and last share a
    // class; with 2, 10 and 12 the group of two gets its own.
    if (small.size() < 2)
        small.clear();
    for (int i = 0; i < 3; ++i) {
        if (groups[i].isEmpty() || small.contains(i))
            continue;
        const AgeRow &row = kRows[i];
        // The smaller of the size limit and what the area allows. For 50 square metres and 2.6 per
        // child, 19 fit, below the limit of 24. At least 1 is kept, or a very small room would
        // make the next line divide by zero.
        const int capacity = std::max(1, std::min(row.maxGroup, int(std::floor(room / row.areaPerChild))));
        // Rounds up: 40 children at a capacity of 19 give (40 + 18) / 19 = 3 classes, filled with
        // 19, 19 and 2. Names are numbered only when there is more than one part.
        const qsizetype parts = (groups[i].size() + capacity - 1) / capacity;
        for (qsizetype part = 0; part < parts; ++part) {
            const QList<qint64> ids = groups[i].mid(part * capacity, capacity);
            const QString name = u"כיתת "_s + row.label + (parts > 1 ? u" "_s + QString::number(part + 1) : QString());
            recommendations.append(recommendation(name, row.ageLabel, row.group, ids, capacity, perStaffOf(row),
                                                  row.minAge, row.maxAge, room));
        }
    }
    if (!small.isEmpty()) {
        QList<qint64> ids;
        double area = 0, weight = 0;
        int maxGroup = kRows[0].maxGroup, perStaff = perStaffOf(kRows[0]);
        for (const int i : std::as_const(small)) {
            ids += groups[i];
            // "weighted" counts each group's area by its number of children, "average" counts the
            // groups equally. One child at 2.8 and three at 2.2 give 9.4 / 4 = 2.35 when weighted
            // and 2.5 on average, so a room of 40 allows 17 or 16 children.
            const double w = method == u"weighted" ? double(groups[i].size()) : 1.0;
            area += kRows[i].areaPerChild * w;
            weight += w;
            maxGroup = std::min(maxGroup, kRows[i].maxGroup);
            perStaff = std::min(perStaff, perStaffOf(kRows[i]));
        }
        const int capacity = std::max(1, std::min(maxGroup, int(std::floor(room / (area / weight)))));
        recommendations.append(recommendation(u"כיתה מעורבת"_s, u"גילאים מעורבים"_s, u"mixed"_s, ids.mid(0, capacity),
                                              capacity, perStaff, kRows[small.first()].minAge,
                                              kRows[small.last()].maxAge, room));
    }
    return RouteReply::ok({{u"success"_s, true},
                           {u"daycare_type"_s, type},
                           {u"total_children"_s, total},
                           {u"assigned_children"_s, total - waiting.size()},
                           {u"unassigned_children"_s, waiting.size()},
                           {u"existing_classes"_s, backend.store().documents(kClasses, daycareId).size()},
                           {u"recommendations"_s, recommendations}});
}

// Creates one class for each recommendation. The numbers come from the client and not from a new
// analysis, so they are clamped before they are stored.
RouteReply generatorGenerate(RouteRequest &request, Backend &backend)
{
    const qint64 daycareId = request.who().daycareId;
    const QJsonObject body = request.bodyObject();
    const QString type = daycareTypeOf(body);
    const QJsonArray list = body.value(u"recommendations"_s).toArray();
    if (list.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נבחרו המלצות ליצירה."_s,
                       {{u"params"_s, QJsonArray{u"recommendations"_s}}});
    // A separate pass, so a wrong entry at the end of the list is refused before the first class
    // has been created.
    for (const QJsonValue &value : list)
        if (!value.isObject())
            throw ApiError(400, u"rest_invalid_param"_s, u"המלצה לא תקינה."_s,
                           {{u"params"_s, QJsonArray{u"recommendations"_s}}});

    static const QStringList kGroups{u"0_15"_s, u"15_24"_s, u"24_plus"_s, u"mixed"_s};
    qint64 sortOrder = 0;
    // New classes go after the existing ones: with a highest `sort_order` of 4 the first gets 5,
    // and without classes it gets 0.
    for (const QJsonObject &cls : backend.store().documents(kClasses, daycareId))
        sortOrder = std::max(sortOrder, cls.value(u"sort_order"_s).toInteger() + 1);
    // Worked out again at this point, since children may have been given a class after the
    // analysis.
    QSet<qint64> waiting;
    for (const QJsonObject &child : unassignedChildren(backend, daycareId))
        waiting.insert(child.value(u"id"_s).toInteger());

    QJsonArray created;
    const QString stamp = Backend::formatTime(backend.now());
    for (const QJsonValue &value : list) {
        const QJsonObject rec = value.toObject();
        // Falls back from the suggested name to the age label and then to a fixed name, so a class
        // is not stored without one.
        QString name = rec.value(u"suggested_name"_s).toString().trimmed();
        if (name.isEmpty())
            name = rec.value(u"age_label"_s).toString().trimmed();
        if (name.isEmpty())
            name = u"כיתה חדשה"_s;
        const QString group = rec.value(u"age_group"_s).toString();
        QJsonObject cls{
            {u"name"_s, name},
            {u"age_group_type"_s, kGroups.contains(group) ? group : u"mixed"_s},
            {u"regulation_type"_s, extendedType(type) ? u"extended"_s : u"standard"_s},
            {u"capacity"_s, std::clamp<qint64>(wholeNumber(rec.value(u"capacity"_s)).value_or(0), 0, 100)},
            {u"min_age"_s, std::clamp<qint64>(wholeNumber(rec.value(u"min_age"_s)).value_or(0), 0, 120)},
            {u"max_age"_s, std::clamp<qint64>(wholeNumber(rec.value(u"max_age"_s)).value_or(72), 0, 120)},
            {u"licensed_staff"_s, std::clamp<qint64>(wholeNumber(rec.value(u"licensed_staff"_s)).value_or(1), 0, 20)},
            {u"min_staff"_s, 1},
            {u"children_per_staff"_s,
             std::clamp<qint64>(wholeNumber(rec.value(u"children_per_staff"_s)).value_or(8), 1, 40)},
            {u"room_size_sqm"_s, rec.value(u"room_size_sqm"_s).toDouble(0)},
            {u"sort_order"_s, sortOrder++},
            {u"notes"_s, QString()},
            {u"override_compliance"_s, false},
            {u"staff_ids"_s, QJsonArray()},
        };
        // The class is stored first because the children need its id; its own list of children
        // follows in a second write.
        const qint64 classId = backend.store().insert(kClasses, daycareId, cls);
        QJsonArray childIds;
        for (const QJsonValue &idValue : rec.value(u"child_ids"_s).toArray()) {
            const qint64 childId = idValue.toInteger();
            // Removing the id both checks and claims the child. An id that is not waiting is
            // skipped, and a child named in two recommendations goes to the first.
            if (!waiting.remove(childId))
                continue;
            std::optional<QJsonObject> child = backend.store().document(kChildren, childId, daycareId);
            if (!child)
                continue;
            child->insert(u"class_id"_s, classId);
            child->insert(u"class_name"_s, name);
            child->insert(u"updated_at"_s, stamp);
            backend.store().update(kChildren, childId, *child);
            childIds.append(childId);
        }
        // Lists only the children who were really moved, which can be fewer than the
        // recommendation named.
        cls.insert(u"child_ids"_s, childIds);
        backend.store().update(kClasses, classId, cls);
        // Read back from the store, so the answer shows the document as it is kept.
        created.append(backend.store().document(kClasses, classId).value_or(QJsonObject()));
    }
    return RouteReply::ok({{u"success"_s, true}, {u"created"_s, created.size()}, {u"classes"_s, created}});
}

} // namespace nuvela::backend::class_staffing
