/*
 * Answers the owner's requests about the people of the caller's own daycare: correcting
 * attendance, deciding held-back marks, comparing staff with need, deleting people and running
 * invitations. A handler looks its record up under the caller's daycare, checks the request,
 * changes a JSON copy and hands that copy to the store; refusals are thrown as ApiError ahead of
 * the first write. Corrections and approvals meet in the same attendance rows, found by rowFor and
 * written by saveRow. The staffing view and the two functions that add today's state to people
 * lists read those rows back, so a status or time written here shows there too.
 */
#include "areas/owner/owner_people_handlers.h"

#include "areas/planning/schedule_week_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_people {

namespace {

// A row is found by its date, person_type and person_id together. Writers first look for that row
// and change it, so that a day corrected twice keeps one row per person.
const QString kAttendance = u"attendance"_s;
// A mark in this collection without a `status` counts as pending, both in the list and when it is
// decided.
const QString kPendingMarks = u"pending_attendance"_s;
const QString kInvitations = u"invitations"_s;
const QString kClockSettings = u"staff_clock_settings"_s;
// How far back the owner may correct a day.
constexpr int kCorrectionDaysBack = 30;
// The states an owner may set by hand. Each must also make sense to the readers of the rows: of
// these, only "arrived" and "late" count as present in the staffing figures.
const QStringList kMarkStatuses{u"arrived"_s, u"late"_s, u"not_coming"_s, u"sick"_s, u"vacation"_s, u"left"_s};
// Wider than what the owner may set: "present" and "clocked_in" are counted when a row holds them,
// though markStatus does not offer them. "left" is not here, which is how a child who went home
// drops out of the count.
const QStringList kPresentStatuses{u"arrived"_s, u"present"_s, u"late"_s, u"clocked_in"_s};
// The position is the number of days after the `week` date of the request: index 0 is that date
// itself, index 5 five days later. The names therefore fit the dates when `week` is a Sunday.
// Saturday has no entry and gets no figures.
const QStringList kWeekDays{u"sunday"_s, u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s, u"friday"_s};

// Takes the body by value and sets `success` last, so a field of that name in the body cannot
// override it.
RouteReply success(QJsonObject body = {})
{
    body.insert(u"success"_s, true);
    return RouteReply::ok(body);
}

// The backend's clock, not the machine's, decides the day. It is turned into a date in local time
// and written as yyyy-MM-dd, the form the rows' `date` is compared with as text.
QString todayOf(Backend &backend)
{
    return QDateTime::fromSecsSinceEpoch(backend.now()).date().toString(Qt::ISODate);
}

// The text after the day in "yyyy-MM-dd HH:MM:SS"; a bare time as it is.
QString timePart(const QJsonValue &value)
{
    // A missing or null value reads as an empty text, so callers can take an empty result as "no
    // time recorded".
    const QString text = value.toString().trimmed();
    const qsizetype space = text.indexOf(u' ');
    return space < 0 ? text : text.mid(space + 1);
}

// Reads a flag stored as a boolean, a number or a text. The texts "0" and "false" mean no and any
// other text means yes; a missing or null value, a list or an object gives the caller's fallback.
bool isYes(const QJsonValue &value, bool fallback)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toInt() != 0;
    if (value.isString())
        return value.toString() != u"0" && value.toString() != u"false";
    return fallback;
}

// The day of a correction: today when none is given, else a day of the
// last 30 that is not in the future.
QString correctionDate(Backend &backend, const QJsonObject &body)
{
    return recentDateField(backend, body, kCorrectionDaysBack, u"תאריך לא תקין: ניתן לתקן נוכחות עד 30 יום אחורה."_s);
}

QString markStatus(const QJsonObject &body)
{
    const QString status = requiredChoice(body, u"status"_s, kMarkStatuses, u"סטטוס לא תקין."_s);
    return status;
}

// A clock time "HH:MM:SS" of the body, or empty when not given.
QString clockTime(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    // Only a missing or null field counts as not given. An empty text goes on to the pattern and
    // is refused, so a caller that lets an empty text clear a time must test for it before
    // calling.
    if (value.isUndefined() || value.isNull())
        return {};
    // Hours 00 to 23 with two digits, minutes 00 to 59, seconds optional: "07:30" and "07:30:15"
    // pass, "7:30" and "24:00" do not.
    static const QRegularExpression kShape(u"^([01]\\d|2[0-3]):[0-5]\\d(:[0-5]\\d)?$"_s);
    const QString text = value.toString();
    if (!kShape.match(text).hasMatch())
        throw ApiError(400, u"rest_invalid_param"_s, u"שעה לא תקינה."_s, {{u"params"_s, QJsonArray{key}}});
    // "07:30" has five characters and becomes "07:30:00". With one fixed width, times can be
    // compared as plain text, which correctEmployeeDay relies on.
    return text.size() == 5 ? text + u":00"_s : text;
}

// Finds the person's row of one day by going through the daycare's attendance; the first match
// wins. The row carries its `id`, which saveRow needs later. The person type is part of the search
// because a child and an employee may share a number.
std::optional<QJsonObject> rowFor(Backend &backend, qint64 daycareId, const QString &date, const QString &personType,
                                  qint64 personId)
{
    for (const QJsonObject &row : backend.store().documents(kAttendance, daycareId)) {
        if (row.value(u"date"_s).toString() == date && row.value(u"person_type"_s).toString() == personType
            && row.value(u"person_id"_s).toInteger() == personId)
            return row;
    }
    return std::nullopt;
}

// Collects one day's rows in a single pass, for callers that need many people at once. A person
// without a row is not in the hash, and reading one with value() gives an empty object whose
// status is an empty text.
QHash<qint64, QJsonObject> rowsOfDay(Backend &backend, qint64 daycareId, const QString &personType, const QString &date)
{
    QHash<qint64, QJsonObject> rows;
    for (const QJsonObject &row : backend.store().documents(kAttendance, daycareId))
        if (row.value(u"date"_s).toString() == date && row.value(u"person_type"_s).toString() == personType)
            rows.insert(row.value(u"person_id"_s).toInteger(), row);
    return rows;
}

// `row` must be what rowFor returned for the same person and day: its presence chooses between
// update and insert, and its `id` names the record to update. `doc` is the whole row, begun as a
// copy of `row`, so fields the handler did not touch are handed over with it.
void saveRow(Backend &backend, qint64 daycareId, const std::optional<QJsonObject> &row, const QJsonObject &doc)
{
    if (row)
        backend.store().update(kAttendance, row->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kAttendance, daycareId, doc);
}

// Looks the record up with the daycare's id, so a person of another daycare is answered with the
// same 404 as one who does not exist. Some callers drop the result and use the call for that check
// alone.
QJsonObject personOf(Backend &backend, const QString &collection, qint64 id, qint64 daycareId, const QString &notFound)
{
    const std::optional<QJsonObject> doc = backend.store().document(collection, id, daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, notFound);
    return *doc;
}

// A missing field or one that is no list gives an empty set. An id listed twice is kept once,
// which matters because the staffing figures count these sets.
QSet<qint64> idsOf(const QJsonValue &list)
{
    QSet<qint64> ids;
    for (const QJsonValue &value : list.toArray())
        ids.insert(value.toInteger());
    return ids;
}

// The first entry time of a held-back mark (check_in_1 … 4) and its last
// exit time (check_out_4 … 1); empty when none.
QString firstOf(const QJsonObject &mark, const QString &prefix, bool fromLast)
{
    // Goes by slot number and does not compare the times. With check_out_1 at 12:00, check_out_2
    // at 16:00 and the rest empty, the search from the last slot tries 4, 3 and then 2, and
    // returns 16:00.
    for (int i = 0; i < 4; ++i) {
        const int n = fromLast ? 4 - i : i + 1;
        const QString value = timePart(mark.value(prefix + QString::number(n)));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// The gate for both decisions: 404 when the caller's daycare has no such mark, 409 when it was
// already approved or rejected. Without the second check a settled mark could be decided again and
// overwrite the day's row.
QJsonObject openMark(Backend &backend, const RouteRequest &request)
{
    std::optional<QJsonObject> mark =
        backend.store().document(kPendingMarks, request.idParam(), request.who().daycareId);
    if (!mark)
        throw ApiError(404, u"not_found"_s, u"הסימון לא נמצא."_s);
    if (mark->value(u"status"_s).toString(u"pending"_s) != u"pending")
        throw ApiError(409, u"not_pending"_s, u"הסימון כבר טופל."_s);
    return *mark;
}

} // namespace

// Completes the children in place with today's state, class name, photo address and parents'
// contact. Rows, parents and classes are read once ahead of the loop, so the store is not searched
// again for each child. The additions go into the caller's list only and are not saved.
void addTodayToChildren(Backend &backend, qint64 daycareId, QList<QJsonObject> &children)
{
    static const QStringList kOwnParentKeys{u"father_name"_s, u"father_phone"_s, u"mother_name"_s, u"mother_phone"_s};
    const QHash<qint64, QJsonObject> rows = rowsOfDay(backend, daycareId, u"child"_s, todayOf(backend));
    QHash<qint64, QJsonObject> parents;
    for (const QJsonObject &parent : backend.store().documents(u"parents"_s, daycareId))
        parents.insert(parent.value(u"id"_s).toInteger(), parent);
    QHash<qint64, QString> classNames;
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, daycareId))
        classNames.insert(cls.value(u"id"_s).toInteger(), cls.value(u"name"_s).toString());
    for (QJsonObject &child : children) {
        const qint64 id = child.value(u"id"_s).toInteger();
        const qint64 classId = child.value(u"class_id"_s).toInteger();
        // A photo kept among the uploaded files (the seed's), at the address it is served at now.
        if (child.value(u"profile_photo_url"_s).toString().isEmpty() && child.contains(u"photo_file_id"_s)) {
            const QString url = fileAddress(backend, child.value(u"photo_file_id"_s).toInteger(), daycareId);
            if (!url.isEmpty())
                child.insert(u"profile_photo_url"_s, url);
        }
        // A name already on the record is kept, and a class id the daycare does not know adds no
        // name.
        if (!child.contains(u"class_name"_s) && classNames.contains(classId))
            child.insert(u"class_name"_s, classNames.value(classId));
        // The day as the owner's filters read it: in is "present", no mark
        // yet is "absent", any other state as marked.
        const QString status = rows.value(id).value(u"status"_s).toString();
        child.insert(u"attendance_status"_s,
                     status.isEmpty()           ? u"absent"_s
                         : status == u"arrived" ? u"present"_s
                                                : status);
        // The parents' contact as the child's own record gives it (its
        // father and mother, as the child form writes them), else from the
        // first two parents' accounts.
        const QJsonArray parentIds = child.value(u"parent_ids"_s).toArray();
        // The position in `parent_ids` chooses the prefix: the first id fills the parent_ fields,
        // the second the second_parent_ fields.
        const QStringList prefixes{u"parent_"_s, u"second_parent_"_s};
        // One of these keys on the record is enough, even with an empty value, to keep the
        // accounts' contact out, so that details from two sources are not mixed.
        const bool ownParents = std::any_of(kOwnParentKeys.begin(), kOwnParentKeys.end(),
                                            [&child](const QString &key) { return child.contains(key); });
        // Ids after the second are ignored. With ids 7, 9 and 12, where 7 is no parent of the
        // daycare, the parent_ fields stay unset, 9 still fills second_parent_ and 12 is not used.
        for (qsizetype i = 0; i < std::min<qsizetype>(2, parentIds.size()); ++i) {
            const QJsonObject parent = parents.value(parentIds.at(i).toInteger());
            if (parent.isEmpty() || ownParents || child.contains(prefixes.at(i) + u"phone"_s))
                continue;
            child.insert(prefixes.at(i) + u"name"_s, displayName(parent));
            child.insert(prefixes.at(i) + u"phone"_s, parent.value(u"phone"_s).toString());
            child.insert(prefixes.at(i) + u"email"_s, parent.value(u"email"_s).toString());
        }
    }
}

// The staff counterpart of addTodayToChildren, also changing the list in place. The row's status
// is passed on as stored, without the rewording the children get.
void addTodayToEmployees(Backend &backend, qint64 daycareId, QList<QJsonObject> &employees)
{
    const QHash<qint64, QJsonObject> rows = rowsOfDay(backend, daycareId, u"employee"_s, todayOf(backend));
    for (QJsonObject &employee : employees) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        // Without a row today there are no clock fields at all; with a row both are present, and
        // either may be an empty text.
        if (!rows.contains(id)) {
            employee.insert(u"today_status"_s, u"not_clocked_in"_s);
            continue;
        }
        const QJsonObject row = rows.value(id);
        employee.insert(u"today_status"_s, row.value(u"status"_s).toString());
        employee.insert(u"clock_in"_s, timePart(row.value(u"check_in_time"_s)));
        employee.insert(u"clock_out"_s, timePart(row.value(u"check_out_time"_s)));
    }
}

// Sets a child's status for today or a recent day. The child must belong to the caller's daycare
// and must not be locked; the row of that day is then changed, or begun when there is none, and
// stamped with who corrected it and when.
RouteReply childAttendance(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 id = request.idParam();
    const QJsonObject child = personOf(backend, u"children"_s, id, who.daycareId, u"הילד לא נמצא במעון."_s);
    // A child record without this field may be marked; only a stored "no" locks it.
    if (!isYes(child.value(u"can_mark_attendance"_s), true))
        throw ApiError(403, u"attendance_locked"_s, u"לא ניתן לסמן נוכחות לילד זה."_s);
    const QJsonObject body = request.bodyObject();
    const QString status = markStatus(body);
    const QString date = correctionDate(backend, body);
    const std::optional<QJsonObject> row = rowFor(backend, who.daycareId, date, u"child"_s, id);
    // An existing row is the starting point, so its other fields stay. A new row gets the three
    // fields rowFor searches by, and the child's id a second time as `child_id`.
    QJsonObject doc = row.value_or(
        QJsonObject{{u"date"_s, date}, {u"person_type"_s, u"child"_s}, {u"person_id"_s, id}, {u"child_id"_s, id}});
    const QString now = Backend::formatTime(backend.now());
    doc.insert(u"status"_s, status);
    // An entry time already recorded is kept: changing "arrived" to "late" does not move the time
    // the child came in.
    if ((status == u"arrived" || status == u"late") && doc.value(u"check_in_time"_s).toString().isEmpty())
        doc.insert(u"check_in_time"_s, now);
    if (status == u"left")
        doc.insert(u"check_out_time"_s, now);
    doc.insert(u"corrected_by_type"_s, userTypeText(who.type));
    doc.insert(u"corrected_at"_s, now);
    saveRow(backend, who.daycareId, row, doc);
    return success({{u"status"_s, status}, {u"date"_s, date}});
}

namespace {

// A day of the work log corrected by its times alone (no status): each time
// sent replaces the day's, an empty one clears it, and the day reads as
// left, arrived or not coming by the times it then has.
RouteReply correctEmployeeDay(Backend &backend, const Caller &who, qint64 id, const QJsonObject &body)
{
    const QString date = correctionDate(backend, body);
    const std::optional<QJsonObject> row = rowFor(backend, who.daycareId, date, u"employee"_s, id);
    QJsonObject doc =
        row.value_or(QJsonObject{{u"date"_s, date}, {u"person_type"_s, u"employee"_s}, {u"person_id"_s, id}});
    // Pairs the request's field names with the stored ones, so both times go through the same
    // steps.
    for (const auto &[key, stored] :
         {std::pair{u"clock_in"_s, u"check_in_time"_s}, std::pair{u"clock_out"_s, u"check_out_time"_s}}) {
        // A field left out and a field sent empty differ: the first keeps the stored time, the
        // second clears it. Sending only `clock_out` therefore leaves the entry time alone.
        if (!body.contains(key))
            continue;
        const bool empty = body.value(key).isNull() || body.value(key).toString().trimmed().isEmpty();
        // The empty case is settled before clockTime is called, since that would refuse an empty
        // text. A given "07:30" is stored as the corrected day, a space and "07:30:00".
        doc.insert(stored, empty ? QString() : QString(date + u' ' + clockTime(body, key)));
    }
    // Read from the row after the changes, so a time just sent is judged together with one stored
    // earlier.
    const bool in = !doc.value(u"check_in_time"_s).toString().isEmpty();
    const bool out = !doc.value(u"check_out_time"_s).toString().isEmpty();
    // Compared as text, which follows clock order because both are HH:MM:SS: "16:00:00" is not
    // before "07:30:00". Equal times pass. The refusal comes before saveRow, so the stored day
    // stays as it was.
    if (in && out && timePart(doc.value(u"check_out_time"_s)) < timePart(doc.value(u"check_in_time"_s)))
        throw ApiError(400, u"rest_invalid_param"_s, u"שעת היציאה לפני שעת הכניסה."_s,
                       {{u"params"_s, QJsonArray{u"clock_out"_s}}});
    doc.insert(u"status"_s, in && out ? u"left"_s : in ? u"arrived"_s : u"not_coming"_s);
    // The hours follow the corrected times.
    doc.remove(u"total_hours"_s);
    doc.insert(u"corrected_by_type"_s, userTypeText(who.type));
    doc.insert(u"corrected_at"_s, Backend::formatTime(backend.now()));
    saveRow(backend, who.daycareId, row, doc);
    // The reply gives the times of the row, not those of the request, so the caller also sees a
    // time that was kept or cleared.
    return success({{u"status"_s, doc.value(u"status"_s)},
                    {u"date"_s, date},
                    {u"clock_in"_s, timePart(doc.value(u"check_in_time"_s))},
                    {u"clock_out"_s, timePart(doc.value(u"check_out_time"_s))}});
}

} // namespace

// Corrects a staff member's day in one of two ways. Without a `status` field the times decide the
// state, in correctEmployeeDay; with one, the given status decides which times are kept, replaced
// or cleared.
RouteReply employeeAttendance(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 id = request.idParam();
    // Called for its 404 only; the employee's record itself is not needed.
    personOf(backend, u"employees"_s, id, who.daycareId, u"העובד לא נמצא במעון."_s);
    const QJsonObject body = request.bodyObject();
    if (!body.contains(u"status"_s))
        return correctEmployeeDay(backend, who, id, body);
    const QString status = markStatus(body);
    const QString date = correctionDate(backend, body);
    // Both times are checked whatever the status is, so a badly formed time is refused even where
    // the status makes no use of it.
    const QString clockIn = clockTime(body, u"clock_in"_s);
    const QString clockOut = clockTime(body, u"clock_out"_s);
    const std::optional<QJsonObject> row = rowFor(backend, who.daycareId, date, u"employee"_s, id);
    QJsonObject doc =
        row.value_or(QJsonObject{{u"date"_s, date}, {u"person_type"_s, u"employee"_s}, {u"person_id"_s, id}});
    doc.insert(u"status"_s, status);
    // Someone who is in has no exit yet. A given entry time replaces the stored one, otherwise the
    // stored one stays.
    if (status == u"arrived" || status == u"late") {
        if (!clockIn.isEmpty())
            doc.insert(u"check_in_time"_s, QString(date + u' ' + clockIn));
        // The exit has to be cleared: the staffing view counts a staff member as present only
        // while `check_out_time` is empty.
        doc.insert(u"check_out_time"_s, QString());
    } else if (status == u"left") {
        // Only the exit may change here; the entry time stays as the row has it.
        if (!clockOut.isEmpty())
            doc.insert(u"check_out_time"_s, QString(date + u' ' + clockOut));
    } else {
        // A day off has no hours.
        doc.insert(u"check_in_time"_s, QString());
        doc.insert(u"check_out_time"_s, QString());
    }
    doc.insert(u"corrected_by_type"_s, userTypeText(who.type));
    doc.insert(u"corrected_at"_s, Backend::formatTime(backend.now()));
    saveRow(backend, who.daycareId, row, doc);
    return success({{u"status"_s, status},
                    {u"date"_s, date},
                    {u"clock_in"_s, timePart(doc.value(u"check_in_time"_s))},
                    {u"clock_out"_s, timePart(doc.value(u"check_out_time"_s))}});
}

// Builds three things per class: the staff required for its children, the staff and children
// present now, and the staff planned at opening and closing for each of six days. The first two
// are worked out once; the plan is then laid over a copy of the per-class figures for each day.
RouteReply staffingStatus(RouteRequest &request, Backend &backend)
{
    const qint64 daycare = request.who().daycareId;
    const QString weekText = request.query.queryItemValue(u"week"_s);
    const QDate week = QDate::fromString(weekText, Qt::ISODate);
    // A missing `week` is refused too, as an empty text is no date.
    if (!week.isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"שבוע לא תקין."_s, {{u"params"_s, QJsonArray{u"week"_s}}});
    const QList<QJsonObject> settings = backend.store().documents(kClockSettings, daycare);
    // The ratio is looked for in steps: the class's own figure, else that of the daycare's first
    // settings record, else 4 children per staff member.
    const qint64 daycarePerStaff =
        settings.isEmpty() ? 4 : settings.first().value(u"children_per_staff"_s).toInteger(4);
    // Presence is always today's, whatever week is asked for.
    const QHash<qint64, QJsonObject> staffRows = rowsOfDay(backend, daycare, u"employee"_s, todayOf(backend));
    const QHash<qint64, QJsonObject> childRows = rowsOfDay(backend, daycare, u"child"_s, todayOf(backend));

    QJsonArray classes;
    QJsonObject perClass;
    QJsonObject presentNow;
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, daycare)) {
        const qint64 id = cls.value(u"id"_s).toInteger();
        const QString key = QString::number(id);
        classes.append(QJsonObject{{u"class_id"_s, id}, {u"class_name"_s, cls.value(u"name"_s).toString()}});
        // A class's staff are those it lists and those whose own record names the class. The set
        // counts someone found both ways once.
        QSet<qint64> staff = idsOf(cls.value(u"staff_ids"_s));
        for (const QJsonObject &employee : backend.store().documents(u"employees"_s, daycare))
            if (employee.value(u"class_id"_s).toInteger() == id)
                staff.insert(employee.value(u"id"_s).toInteger());
        const QSet<qint64> children = idsOf(cls.value(u"child_ids"_s));
        // At least 1, because the next step divides by it and a stored 0 would otherwise fail.
        const qint64 perStaff = std::max<qint64>(1, cls.value(u"children_per_staff"_s).toInteger(daycarePerStaff));
        // Rounds up in whole numbers. With 4 children per staff member, 12 children give 15 / 4 =
        // 3, 13 give 16 / 4 = 4, and an empty class gives 3 / 4 = 0.
        const qint64 required = (children.size() + perStaff - 1) / perStaff;
        // Nothing is planned until the week's shifts say so.
        perClass.insert(key, QJsonObject{{u"required"_s, required}, {u"planned_open"_s, 0}, {u"planned_close"_s, 0}});
        qint64 staffPresent = 0, childrenPresent = 0;
        for (const qint64 member : staff) {
            const QJsonObject row = staffRows.value(member);
            // Adds 1 or 0. The exit time is tested beside the status, so a row that still reads
            // "arrived" but has an exit is not counted.
            staffPresent += kPresentStatuses.contains(row.value(u"status"_s).toString())
                && row.value(u"check_out_time"_s).toString().isEmpty();
        }
        // Children are judged by their status alone; a child without a row today has an empty
        // status and is not counted.
        for (const qint64 child : children)
            childrenPresent += kPresentStatuses.contains(childRows.value(child).value(u"status"_s).toString());
        presentNow.insert(key,
                          QJsonObject{{u"staff_present"_s, staffPresent}, {u"children_present"_s, childrenPresent}});
    }
    // The planned figures are the class's shifts that day that start by the
    // opening time and end by the closing time (a shift of the opening or
    // closing role counts for its member's own class); a week without a
    // saved schedule has none.
    const std::optional<QList<QJsonObject>> saved = schedule_week::savedRows(backend, daycare, weekStart(week));
    const QJsonObject settingsDoc = daycareOf(backend, daycare);
    // Each employee's own class, needed for shifts that name a role instead of a class.
    QHash<qint64, qint64> homeClass;
    for (const QJsonObject &employee : backend.store().documents(u"employees"_s, daycare))
        homeClass.insert(employee.value(u"id"_s).toInteger(), employee.value(u"class_id"_s).toInteger());
    QJsonObject days;
    for (int i = 0; i < kWeekDays.size(); ++i) {
        // A fresh copy for each day, so one day's planned figures do not reach the next. Without a
        // saved schedule the zeros set above remain.
        QJsonObject dayClasses = perClass;
        if (saved) {
            const QString day = kWeekDays.at(i);
            // Cut to HH:MM so that it can be compared as text with the shifts' times. With an
            // opening at "07:00", a shift from "06:45" counts and one from "07:30" does not.
            const QString opens = settingsDoc.value(u"open_time_"_s + day).toString(u"07:00"_s).left(5);
            const QString closes = settingsDoc.value(u"close_time_"_s + day)
                                       .toString(day == u"friday"_s ? u"13:00"_s : u"16:00"_s)
                                       .left(5);
            QHash<QString, qint64> open, close;
            for (const QJsonObject &row : *saved) {
                if (row.value(u"day"_s).toString() != day)
                    continue;
                // Here `class_id` is a text: a class's number or one of the three role words. A
                // role word is replaced by the member's own class; a member without one ends up
                // under "0", a key that matches no class numbered from 1.
                QString place = row.value(u"class_id"_s).toString();
                if (place == u"opening"_s || place == u"closing"_s || place == u"floating"_s)
                    place = QString::number(homeClass.value(row.value(u"employee_id"_s).toInteger()));
                // The role is read from the row again because `place` may have been replaced by
                // now. A floating shift counts by its times only, and one long enough to cover
                // both ends of the day counts in both figures.
                if (row.value(u"shift_start"_s).toString() <= opens
                    || row.value(u"class_id"_s).toString() == u"opening"_s)
                    ++open[place];
                if (row.value(u"shift_end"_s).toString() >= closes
                    || row.value(u"class_id"_s).toString() == u"closing"_s)
                    ++close[place];
            }
            for (auto it = dayClasses.begin(); it != dayClasses.end(); ++it) {
                QJsonObject figures = it.value().toObject();
                // A class without a matching shift reads as 0 here, since value() gives 0 for a
                // key the hash lacks.
                figures.insert(u"planned_open"_s, open.value(it.key()));
                figures.insert(u"planned_close"_s, close.value(it.key()));
                // toObject() gave a copy, so the changed figures must be put back or they would be
                // lost.
                it.value() = figures;
            }
        }
        days.insert(kWeekDays.at(i),
                    QJsonObject{{u"date"_s, week.addDays(i).toString(Qt::ISODate)}, {u"per_class"_s, dayClasses}});
    }
    return success({{u"week"_s, weekText}, {u"classes"_s, classes}, {u"days"_s, days}, {u"present_now"_s, presentNow}});
}

// Lists the marks still undecided, optionally between two days. Both limits are included, and
// either may be left out.
RouteReply pendingAttendance(RouteRequest &request, Backend &backend)
{
    const QString start = request.query.queryItemValue(u"start_date"_s);
    const QString end = request.query.queryItemValue(u"end_date"_s);
    QJsonArray pending;
    for (const QJsonObject &mark : backend.store().documents(kPendingMarks, request.who().daycareId)) {
        if (mark.value(u"status"_s).toString(u"pending"_s) != u"pending")
            continue;
        const QString date = mark.value(u"attendance_date"_s).toString();
        // Compared as text, which follows the calendar as long as the dates are written
        // yyyy-MM-dd.
        if ((!start.isEmpty() && date < start) || (!end.isEmpty() && date > end))
            continue;
        pending.append(mark);
    }
    return success({{u"pending"_s, pending}, {u"count"_s, pending.size()}});
}

// Turns a held-back mark into the person's attendance row and closes the mark. Up to four entries
// and exits become one span, from the first entry slot in use to the last exit slot in use. The
// note is optional here, unlike in rejectPending.
RouteReply approvePending(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonObject mark = openMark(backend, request);
    const QString note = storedText(textField(request.bodyObject(), u"note"_s), u"note"_s);
    const QString personType = mark.value(u"person_type"_s).toString();
    const qint64 personId = mark.value(u"person_id"_s).toInteger();
    const QString date = mark.value(u"attendance_date"_s).toString();
    const QString in = firstOf(mark, u"check_in_"_s, false);
    const QString out = firstOf(mark, u"check_out_"_s, true);
    // The approved times become the person's row of that day.
    const std::optional<QJsonObject> row = rowFor(backend, who.daycareId, date, personType, personId);
    QJsonObject doc =
        row.value_or(QJsonObject{{u"date"_s, date}, {u"person_type"_s, personType}, {u"person_id"_s, personId}});
    if (personType == u"child")
        doc.insert(u"child_id"_s, personId);
    // Only times the mark really has are written, so a mark with an exit alone leaves the row's
    // entry time in place.
    if (!in.isEmpty())
        doc.insert(u"check_in_time"_s, QString(date + u' ' + in));
    if (!out.isEmpty())
        doc.insert(u"check_out_time"_s, QString(date + u' ' + out));
    doc.insert(u"status"_s, out.isEmpty() ? u"arrived"_s : u"left"_s);
    // The row is written before the mark is closed. If the second write does not happen the mark
    // stays open, and approving it again finds this row and updates it instead of adding another.
    saveRow(backend, who.daycareId, row, doc);
    mark.insert(u"status"_s, u"approved"_s);
    mark.insert(u"note"_s, note);
    mark.insert(u"resolved_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kPendingMarks, mark.value(u"id"_s).toInteger(), mark);
    return success({{u"status"_s, u"approved"_s}});
}

// Closes the mark without touching the attendance rows. A note is required, and it is read before
// the mark is looked up, so the request's own fault is reported first.
RouteReply rejectPending(RouteRequest &request, Backend &backend)
{
    const QString note = storedText(requiredText(request.bodyObject(), u"note"_s), u"note"_s);
    QJsonObject mark = openMark(backend, request);
    mark.insert(u"status"_s, u"rejected"_s);
    mark.insert(u"note"_s, note);
    mark.insert(u"resolved_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kPendingMarks, mark.value(u"id"_s).toInteger(), mark);
    return success({{u"status"_s, u"rejected"_s}});
}

RouteReply deleteChild(RouteRequest &request, Backend &backend)
{
    const qint64 id = request.idParam();
    // This check must stay ahead of the removal: remove() is given only the id, so it is this
    // lookup that keeps an owner to the children of their own daycare.
    personOf(backend, u"children"_s, id, request.who().daycareId, u"הילד לא נמצא במעון."_s);
    backend.store().remove(u"children"_s, id);
    return success({{u"deleted"_s, true}, {u"id"_s, id}});
}

RouteReply deleteEmployee(RouteRequest &request, Backend &backend)
{
    const qint64 id = request.idParam();
    // As for children, the lookup ties the id to the caller's daycare before remove(), which is
    // not told the daycare.
    personOf(backend, u"employees"_s, id, request.who().daycareId, u"העובד לא נמצא במעון."_s);
    backend.store().remove(u"employees"_s, id);
    // A deleted employee may still be signed in; ending the sessions keeps that sign-in from
    // outliving the record.
    backend.tokens().endSessionsOf(UserType::Employee, id);
    return success({{u"deleted"_s, true}, {u"id"_s, id}});
}

// Lists the daycare's invitations, narrowed by type and status when given. The status "all" means
// the same as leaving it out, and closed invitations are listed too.
RouteReply invitations(RouteRequest &request, Backend &backend)
{
    const QString type = request.query.queryItemValue(u"entity_type"_s);
    const QString status = request.query.queryItemValue(u"status"_s);
    QJsonArray out;
    for (const QJsonObject &doc : backend.store().documents(kInvitations, request.who().daycareId)) {
        if (!type.isEmpty() && doc.value(u"entity_type"_s).toString() != type)
            continue;
        if (!status.isEmpty() && status != u"all" && doc.value(u"status"_s).toString() != status)
            continue;
        out.append(doc);
    }
    return success({{u"invitations"_s, out}});
}

namespace {

// The daycare another than the caller's where the invitee already is a
// staff member or a parent (by the phone's digits); none when there is none.
std::optional<QJsonObject> otherDaycareOf(Backend &backend, const QString &type, const QString &phone, qint64 daycareId)
{
    // Any type but "employee" is looked up among parents, so the caller has to leave contacts out
    // itself.
    const UserType role = type == u"employee" ? UserType::Employee : UserType::Parent;
    for (const QJsonObject &person : peopleWithPhone(backend, role, phone)) {
        const qint64 other = person.value(u"daycare_id"_s).toInteger();
        // People of the caller's own daycare, and records without a daycare number, are no
        // conflict. The first other daycare found is the one reported.
        if (other != daycareId && other > 0)
            return daycareOf(backend, other);
    }
    return std::nullopt;
}

// One invitation of the caller's daycare; 404 for any other.
QJsonObject ownInvitation(RouteRequest &request, Backend &backend)
{
    const qint64 id = request.idParam();
    const std::optional<QJsonObject> doc = backend.store().document(kInvitations, id, request.who().daycareId);
    if (!doc)
        throw ApiError(404, u"invitation_not_found"_s, u"ההזמנה לא נמצאה."_s);
    return *doc;
}

// The states in which the invitee's answer is awaited. "conflict" is not one of them, as there the
// owner has to decide first; cancelInvitation therefore asks for it separately.
bool isWaiting(const QJsonObject &doc)
{
    const QString status = doc.value(u"status"_s).toString();
    return status == u"pending_invitee" || status == u"pending_both";
}

} // namespace

// Checks the request, then stores an invitation in one of two states: waiting for the invitee, or
// in conflict when the person already belongs to another daycare.
RouteReply sendInvitation(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString type = requiredText(body, u"entity_type"_s);
    if (type != u"parent" && type != u"employee" && type != u"contact")
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג הזמנה לא תקין."_s,
                       {{u"params"_s, QJsonArray{u"entity_type"_s}}});
    // Spaces, dashes and brackets are dropped before the length is checked: "12 345-67 89" becomes
    // nine digits and passes, while eight are refused. The digits alone are stored.
    const QString phone = digitsOnly(requiredText(body, u"phone"_s));
    if (phone.size() < 9 || phone.size() > 15)
        throw ApiError(400, u"rest_invalid_param"_s, u"מספר טלפון לא תקין."_s, {{u"params"_s, QJsonArray{u"phone"_s}}});
    QJsonObject doc{{u"entity_type"_s, type},
                    {u"invite_name"_s, storedText(textField(body, u"name"_s), u"name"_s)},
                    {u"invite_phone"_s, phone},
                    {u"invite_email"_s, storedText(textField(body, u"email"_s), u"email"_s)},
                    {u"status"_s, u"pending_invitee"_s},
                    {u"daycare_name"_s, daycareOf(backend, who.daycareId).value(u"name"_s).toString()},
                    {u"invited_by_type"_s, userTypeText(who.type)},
                    {u"invited_by_id"_s, who.userId},
                    {u"sent_count"_s, 1},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    // A staff member or parent who already belongs to another daycare: the
    // owner decides first. A contact joins no one's list.
    if (const std::optional<QJsonObject> other =
            type == u"contact" ? std::nullopt : otherDaycareOf(backend, type, phone, who.daycareId)) {
        // In this state resendInvitation refuses the invitation; it moves on through
        // resolveInvitation or is cancelled.
        doc.insert(u"status"_s, u"conflict"_s);
        doc.insert(u"source_daycare_name"_s, other->value(u"name"_s).toString());
    }
    const QJsonValue child = body.value(u"child_id"_s);
    // The child is optional, but one that is named must be in the caller's daycare. This runs
    // before the insert, so a wrong child leaves no invitation behind.
    if (!child.isUndefined() && !child.isNull()) {
        const qint64 childId = requiredId(body, u"child_id"_s);
        personOf(backend, u"children"_s, childId, who.daycareId, u"הילד לא נמצא במעון."_s);
        doc.insert(u"child_id"_s, childId);
    }
    // The record gets its id from the store, so the id and the daycare are added to the copy
    // afterwards, for the answer only.
    const qint64 id = backend.store().insert(kInvitations, who.daycareId, doc);
    doc.insert(u"id"_s, id);
    doc.insert(u"daycare_id"_s, who.daycareId);
    return success({{u"invitation"_s, doc}, {u"message"_s, u"ההזמנה נשלחה."_s}});
}

RouteReply resolveInvitation(RouteRequest &request, Backend &backend)
{
    // The owner's word on a conflict: the person moves here (a child's
    // transfer, a staff member leaving the other daycare) and the invitation
    // waits for the invitee again, or it was a mistake and is cancelled.
    static const QHash<QString, QString> kOutcome{{u"child_transfer"_s, u"pending_invitee"_s},
                                                  {u"employee_leaving"_s, u"pending_invitee"_s},
                                                  {u"mistake"_s, u"cancelled"_s}};
    // Only the invitation itself is changed below: the new status and the chosen word are
    // recorded, and no child's or employee's record is moved by this handler.
    QJsonObject doc = ownInvitation(request, backend);
    const QString resolution = requiredText(request.bodyObject(), u"resolution"_s);
    if (!kOutcome.contains(resolution))
        throw ApiError(400, u"rest_invalid_param"_s, u"פתרון לא תקין להזמנה."_s,
                       {{u"params"_s, QJsonArray{u"resolution"_s}}});
    // Each outcome leaves "conflict", so a second decision on the same invitation is refused with
    // 409.
    if (doc.value(u"status"_s).toString() != u"conflict")
        throw ApiError(409, u"invitation_closed"_s, u"ההזמנה אינה בקונפליקט."_s);
    doc.insert(u"status"_s, kOutcome.value(resolution));
    doc.insert(u"inviter_resolution"_s, resolution);
    doc.insert(u"resolved_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kInvitations, doc.value(u"id"_s).toInteger(), doc);
    return success({{u"invitation"_s, doc}});
}

// Closes an invitation that is waiting or in conflict. The record is kept with its new status, so
// it still appears in the list; cancelling it again gives 409.
RouteReply cancelInvitation(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = ownInvitation(request, backend);
    if (!isWaiting(doc) && doc.value(u"status"_s).toString() != u"conflict")
        throw ApiError(409, u"invitation_closed"_s, u"לא ניתן לבטל הזמנה שנסגרה."_s);
    doc.insert(u"status"_s, u"cancelled"_s);
    doc.insert(u"cancelled_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kInvitations, doc.value(u"id"_s).toInteger(), doc);
    return success({{u"invitation"_s, doc}});
}

// Counts another sending of a waiting invitation and notes its time; the status stays as it is.
RouteReply resendInvitation(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = ownInvitation(request, backend);
    if (!isWaiting(doc))
        throw ApiError(409, u"invitation_closed"_s, u"ניתן לשלוח שוב רק הזמנה ממתינה."_s);
    // A record without a count is taken as sent once, so its first resend makes it 2.
    doc.insert(u"sent_count"_s, doc.value(u"sent_count"_s).toInt(1) + 1);
    doc.insert(u"last_sent_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kInvitations, doc.value(u"id"_s).toInteger(), doc);
    return success({{u"invitation"_s, doc}, {u"message"_s, u"ההזמנה נשלחה שוב."_s}});
}

} // namespace nuvela::backend::owner_people
