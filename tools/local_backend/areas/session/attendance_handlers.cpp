/*
 * Lists a daycare's children, classes and day rows, and records arrivals, departures and absences.
 * A row belongs to a date, a person type and a person id; record and reportAbsence look it up with
 * rowFor and then update it or insert a new one. visibleChildren narrows what a caller sees, and
 * markablePerson decides whom a caller may mark. Staff marks sent to mark, and a staff member's
 * own door scan, go on to the staff clock instead of record. qrMark compares a scanned signature
 * with doorSignature, the function doorCodes and doorCodeText sign with, and puts a mismatch in a
 * separate collection of pending marks.
 */
#include "areas/session/attendance_handlers.h"

#include "areas/parent/parent_tabs_handlers.h"

#include "areas/staff/staff_children_handlers.h"
#include "areas/staff/staff_clock_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::attendance {

namespace {

const QString kAttendance = u"attendance"_s;
// The refusal text in markDate also says 30 days, so the two have to change together.
constexpr int kChildMarkDaysBack = 30;

// The date is in the machine's local time zone, so the day turns at local midnight. The text form
// matches the `date` field of the rows, which is compared as text.
QString today(Backend &backend)
{
    return QDateTime::fromSecsSinceEpoch(backend.now()).date().toString(Qt::ISODate);
}

// Children the caller may see: a parent's own, a class tablet's class, else
// the whole daycare.
QList<QJsonObject> visibleChildren(const Caller &who, Backend &backend)
{
    QList<QJsonObject> out;
    // The value is a number only for a tablet tied to a class. For other callers, and for a tablet
    // without a class, isDouble() below is false and the class test is skipped.
    const QJsonValue tabletClass = who.type == UserType::Tablet ? who.record.value(u"class_id"_s) : QJsonValue();
    for (const QJsonObject &child : backend.store().documents(u"children"_s, who.daycareId)) {
        // The comparison is between JSON values, so parent_ids has to hold numbers; an id stored
        // as text would not match.
        if (who.type == UserType::Parent && !child.value(u"parent_ids"_s).toArray().contains(QJsonValue(who.userId)))
            continue;
        if (tabletClass.isDouble() && child.value(u"class_id"_s) != tabletClass)
            continue;
        // A registered child who has not started yet is not on the day's lists.
        if (!child.value(u"is_active"_s).toInt(1))
            continue;
        out.append(child);
    }
    return out;
}

// The rows of one day, one per person (the last mark wins).
QList<QJsonObject> rowsOf(Backend &backend, qint64 daycareId, const QString &date)
{
    // Rows are returned as the store gives them, with no removal of duplicates here. For marks
    // written in this area, one row per person holds because the writers ask rowFor first.
    QList<QJsonObject> rows;
    for (const QJsonObject &row : backend.store().documents(kAttendance, daycareId)) {
        if (row.value(u"date"_s).toString() == date)
            rows.append(row);
    }
    return rows;
}

// The type is part of the match because children and employees are separate collections, so a
// child and an employee could carry the same id.
std::optional<QJsonObject> rowFor(Backend &backend, qint64 daycareId, const QString &date, const QString &personType,
                                  qint64 personId)
{
    for (const QJsonObject &row : rowsOf(backend, daycareId, date)) {
        if (row.value(u"person_type"_s).toString() == personType && row.value(u"person_id"_s).toInteger() == personId)
            return row;
    }
    return std::nullopt;
}

// Accepts an id sent as a number or as text: 12 and "12" both give 12. A missing value or text
// that is no number gives 0, which the lookups treat as nobody.
qint64 intOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().toLongLong();
    return value.toInteger();
}

// The person a mark is for, when the caller may mark them: a child or a
// staff member of the caller's daycare; a parent only their own children.
QJsonObject markablePerson(Backend &backend, const Caller &who, const QString &personType, qint64 personId)
{
    if (personType != u"child" && personType != u"employee")
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג אדם לא תקין."_s,
                       {{u"params"_s, QJsonArray{u"person_type"_s}}});
    const QString collection = personType == u"employee" ? u"employees"_s : u"children"_s;
    // The lookup is limited to the caller's daycare, so a person of another daycare answers 404
    // just like an unknown id. An id of 0 or less is not looked up at all.
    const auto person = personId > 0 ? backend.store().document(collection, personId, who.daycareId) : std::nullopt;
    if (!person)
        throw ApiError(404, u"not_found"_s, u"האדם לא נמצא במעון."_s);
    // Here the child does exist in the daycare, so a parent who is not among its parent_ids gets
    // 403 and not 404.
    if (personType == u"child" && who.type == UserType::Parent
        && !person->value(u"parent_ids"_s).toArray().contains(QJsonValue(who.userId)))
        throw ApiError(403, u"rest_forbidden"_s, u"אין הרשאה לרשום נוכחות לילד זה."_s);
    if (personType == u"employee" && who.type == UserType::Parent)
        throw ApiError(403, u"rest_forbidden"_s, u"אין הרשאה."_s);
    return *person;
}

// Records one check-in or check-out and answers the new status.
RouteReply record(Backend &backend, const Caller &who, const QString &personType, qint64 personId,
                  const QString &action, const QString &date)
{
    if (action != u"check_in" && action != u"check_out")
        throw ApiError(400, u"rest_invalid_param"_s, u"פעולה לא תקינה."_s, {{u"params"_s, QJsonArray{u"action"_s}}});
    // Called for its refusals only; the person it returns is not needed. It runs before the row is
    // read or written.
    markablePerson(backend, who, personType, personId);

    const QString status = action == u"check_in" ? u"arrived"_s : u"left"_s;
    const QString time = Backend::formatTime(backend.now());
    std::optional<QJsonObject> row = rowFor(backend, who.daycareId, date, personType, personId);
    // Only a standing "arrived" blocks a check-in. A child reported "late" or "sick", or one who
    // has left, can be checked in, and the same row is changed. A check-out has no such test: it
    // may be repeated, and without a row it creates one.
    if (action == u"check_in" && row && row->value(u"status"_s) == u"arrived"_s)
        throw ApiError(409, u"already_marked"_s, u"כבר נרשמה כניסה היום."_s);
    // Starting from the existing row keeps the fields this call does not set, such as the notes of
    // an absence report or the check-in time when the person leaves.
    QJsonObject doc =
        row.value_or(QJsonObject{{u"date"_s, date}, {u"person_type"_s, personType}, {u"person_id"_s, personId}});
    if (personType == u"child")
        doc.insert(u"child_id"_s, personId);
    doc.insert(u"status"_s, status);
    // One of the two times is written per call, so a check-out leaves check_in_time in place.
    doc.insert(action == u"check_in" ? u"check_in_time"_s : u"check_out_time"_s, time);
    if (row)
        backend.store().update(kAttendance, row->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kAttendance, who.daycareId, doc);
    return RouteReply::ok({{u"success"_s, true},
                           {u"status"_s, status},
                           {u"date"_s, date},
                           {u"message"_s, action == u"check_in" ? u"הכניסה נרשמה"_s : u"היציאה נרשמה"_s}});
}

// The day a mark is for: `date` ("YYYY-MM-DD") from `daysBack` days ago up
// to today; today when none is sent. Anything else is refused with 400.
QString markDate(Backend &backend, const QJsonObject &body, int daysBack)
{
    // recentDateField does the checking; only the refusal text is chosen here. Zero days back
    // means a staff mark, so that text says staff are marked for today only.
    return recentDateField(backend, body, daysBack,
                           daysBack == 0 ? u"נוכחות של איש צוות נרשמת להיום בלבד."_s
                                         : u"תאריך לא תקין: ניתן לרשום נוכחות עד 30 יום אחורה."_s);
}

// A staff member's arrival or departure marked by someone else: the owner,
// a manager for another member, or the kiosk. It goes through the staff
// clock with its checks; a member's own marks go only through the clock
// routes.
RouteReply markStaffMember(RouteRequest &request, Backend &backend, qint64 personId, const QString &action)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    if (who.type == UserType::Parent)
        throw ApiError(403, u"rest_forbidden"_s, u"אין הרשאה."_s);
    // Employees face two tests, in this order: a manager marking themselves is sent to the clock
    // routes too, and only then must the caller be a manager. Callers who are neither parents nor
    // employees skip both.
    if (who.type == UserType::Employee) {
        if (personId == who.userId)
            throw ApiError(403, u"use_staff_clock"_s, u"כניסה ויציאה שלך נרשמות בשעון הנוכחות."_s);
        if (!isManagerRecord(who.record))
            throw ApiError(403, u"rest_forbidden"_s, u"רק מנהל/ת רושם/ת נוכחות של איש צוות אחר."_s);
    }
    const auto member = personId > 0 ? backend.store().document(u"employees"_s, personId, who.daycareId) : std::nullopt;
    if (!member)
        throw ApiError(404, u"not_found"_s, u"האדם לא נמצא במעון."_s);
    markDate(backend, body, 0); // the clock keeps today only
    // The clock functions act on a Caller, so one is built for the member being marked. The body
    // is still the one sent by the person who marks.
    const Caller marked{UserType::Employee, personId, who.daycareId, QString(), *member};
    if (action == u"check_in")
        return staff_clock::clockInFor(backend, marked, body);
    if (action == u"check_out")
        return staff_clock::clockOutFor(backend, marked, body);
    // Reached only after the permission, the member and the date were accepted, so an unknown
    // action is the last thing to be refused.
    throw ApiError(400, u"rest_invalid_param"_s, u"פעולה לא תקינה."_s, {{u"params"_s, QJsonArray{u"action"_s}}});
}

} // namespace

// Marks a child for today on behalf of other areas. It goes straight to record, so markablePerson
// still applies, but the location check and the gate alert of mark do not.
RouteReply recordChildMark(Backend &backend, const Caller &who, qint64 childId, const QString &action)
{
    return record(backend, who, u"child"_s, childId, action, today(backend));
}

RouteReply listChildren(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    // Classes, parents and marks are read into maps once, so that the loop over the children needs
    // no store lookup for them.
    QHash<qint64, QString> classNames;
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, who.daycareId))
        classNames.insert(cls.value(u"id"_s).toInteger(), cls.value(u"name"_s).toString());
    const QString date = today(backend);
    // Empty when the query has no class_id, which means no filter. A given value is compared as
    // text with the child's class id.
    const QString classFilter = request.query.queryItemValue(u"class_id"_s);
    QHash<qint64, QJsonObject> parents;
    for (const QJsonObject &parent : backend.store().documents(u"parents"_s, who.daycareId))
        parents.insert(parent.value(u"id"_s).toInteger(), parent);
    const bool withPhones = staff_children::maySeeParentPhones(who);

    // Today's marks of the children, read once for the whole list.
    QHash<qint64, QString> marks;
    for (const QJsonObject &row : rowsOf(backend, who.daycareId, date)) {
        const qint64 person = row.value(u"person_id"_s).toInteger();
        // The first row of a child is kept, the same choice rowFor makes, so the list shows the
        // row that the next mark would change.
        if (row.value(u"person_type"_s).toString() == u"child"_s && !marks.contains(person))
            marks.insert(person, row.value(u"status"_s).toString());
    }
    // The day's detailed state: the gate hand-over while it runs
    // ("waiting_at_gate", "being_received"), "present" once received, else
    // the mark itself.
    QHash<qint64, QString> fullStatus = marks;
    for (const QJsonObject &arrival : backend.store().documents(u"gate_arrivals"_s, who.daycareId)) {
        if (arrival.value(u"date"_s).toString() != date)
            continue;
        // Under the combined model the entry itself is already the child's day.
        const qint64 arrivedChild = arrival.value(u"child_id"_s).toInteger();
        if (arrival.value(u"flow_source"_s).toString() == u"combined"_s && marks.value(arrivedChild) == u"arrived"_s)
            continue;
        const QString state = arrival.value(u"status"_s).toString(u"waiting_at_gate"_s);
        // A missing status was read as "waiting_at_gate" above. A child with the mark "arrived"
        // and a separate gate arrival "being_received" gets attendance_status "arrived" and
        // today_attendance_full_status "being_received"; once the gate says "received", the latter
        // becomes "present".
        fullStatus.insert(arrival.value(u"child_id"_s).toInteger(), state == u"received"_s ? u"present"_s : state);
    }

    QJsonArray children;
    for (QJsonObject child : visibleChildren(who, backend)) {
        const qint64 classId = child.value(u"class_id"_s).toInteger();
        if (!classFilter.isEmpty() && QString::number(classId) != classFilter)
            continue;
        const qint64 id = child.value(u"id"_s).toInteger();
        child.insert(u"class_name"_s, classNames.value(classId));
        child.insert(u"status"_s, child.value(u"is_active"_s).toInt(1) ? u"active"_s : u"inactive"_s);
        // A child without a row today gets "not_marked" here, while today_attendance_full_status
        // is left out altogether when there is neither a mark nor a gate arrival.
        child.insert(u"attendance_status"_s, marks.value(id, u"not_marked"_s));
        if (fullStatus.contains(id))
            child.insert(u"today_attendance_full_status"_s, fullStatus.value(id));
        staff_children::addParentContacts(child, parents, withPhones);
        // Removed last, after visibleChildren and addParentContacts have had the whole record, so
        // that the ids do not go out in the answer.
        child.remove(u"parent_ids"_s);
        children.append(child);
    }
    const auto daycare = backend.store().document(u"daycares"_s, who.daycareId);
    // "combined" is the default twice over: for a daycare that is not found and for one that
    // stores no model.
    const QString model = daycare ? daycare->value(u"attendance_model"_s).toString(u"combined"_s) : u"combined"_s;
    return RouteReply::ok({{u"success"_s, true},
                           {u"children"_s, children},
                           {u"daycare_preferences"_s, QJsonObject{{u"attendance_model"_s, model}}}});
}

RouteReply listClasses(RouteRequest &request, Backend &backend)
{
    // Children are counted per class in a single pass before the classes are read, so the number
    // on each class covers the whole daycare's children and not just those listed to the caller.
    QHash<qint64, qint64> counts;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, request.who().daycareId)) {
        // A missing is_active counts as 1, that is active, as in visibleChildren; a stored 0
        // leaves the child out.
        if (child.value(u"is_active"_s).toInt(1))
            ++counts[child.value(u"class_id"_s).toInteger()];
    }
    QJsonArray classes;
    const std::optional<qint64> tabletClass = tabletClassOf(request.who());
    for (QJsonObject cls : backend.store().documents(u"classes"_s, request.who().daycareId)) {
        if (tabletClass && cls.value(u"id"_s).toInteger() != *tabletClass)
            continue;
        // value() gives 0 for a class that has no active children.
        cls.insert(u"children_count"_s, counts.value(cls.value(u"id"_s).toInteger()));
        classes.append(cls);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"classes"_s, classes}});
}

RouteReply dayAttendance(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString date = request.query.queryItemValue(u"date"_s);
    // A missing date and one that cannot be read give the same refusal. Unlike the lists of today,
    // this route has no default day.
    if (QDate::fromString(date, Qt::ISODate).isNull())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר תאריך."_s, {{u"params"_s, QJsonArray{u"date"_s}}});
    const QString childFilter = request.query.queryItemValue(u"child_id"_s);
    const QString typeFilter = request.query.queryItemValue(u"person_type"_s);
    // A parent sees their own children's rows, a class tablet its class's.
    const bool someChildren = who.type == UserType::Parent || tabletClassOf(who).has_value();
    // Filled only for callers limited to some children. For the others it stays empty and is not
    // consulted, so empty does not mean "none allowed" for them.
    QList<qint64> allowedChildren;
    if (someChildren) {
        for (const QJsonObject &child : visibleChildren(who, backend))
            allowedChildren.append(child.value(u"id"_s).toInteger());
    }
    QJsonArray rows;
    for (const QJsonObject &row : rowsOf(backend, who.daycareId, date)) {
        const QString type = row.value(u"person_type"_s).toString();
        const qint64 personId = row.value(u"person_id"_s).toInteger();
        if (!typeFilter.isEmpty() && type != typeFilter)
            continue;
        // The filter names a child, so staff rows are dropped too; otherwise an employee with the
        // same number would pass.
        if (!childFilter.isEmpty() && (type != u"child" || QString::number(personId) != childFilter))
            continue;
        if (who.type == UserType::Parent && (type != u"child" || !allowedChildren.contains(personId)))
            continue;
        // Parents were already held to child rows by the test before. For a class tablet this one
        // drops children of other classes, while staff rows go through.
        if (someChildren && type == u"child" && !allowedChildren.contains(personId))
            continue;
        rows.append(row);
    }
    // A parent sees the gate hand-over of their children on the day's rows.
    if (who.type == UserType::Parent) {
        // The child filter is applied again because withGateHandOver takes the ids apart from the
        // rows; without it the ids of the parent's other children would be passed along.
        QList<qint64> shown;
        for (const qint64 id : std::as_const(allowedChildren)) {
            if (childFilter.isEmpty() || QString::number(id) == childFilter)
                shown.append(id);
        }
        QList<QJsonObject> own;
        for (const QJsonValue &row : std::as_const(rows))
            own.append(row.toObject());
        // The rows were copied to `own` first; the hand-over result replaces them and is not added
        // to them, which would list the same rows twice.
        rows = QJsonArray();
        for (const QJsonObject &row : parent_tabs::withGateHandOver(backend, who.daycareId, date, own, shown))
            rows.append(row);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"date"_s, date}, {u"attendance"_s, rows}});
}

RouteReply mark(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString personType = body.value(u"person_type"_s).toString();
    const qint64 personId = intOf(body.value(u"person_id"_s));
    const QString action = body.value(u"action"_s).toString();
    // Staff marks branch off before the date is read, because markStaffMember accepts today only
    // and the range below is meant for children.
    if (personType == u"employee")
        return markStaffMember(request, backend, personId, action);

    // A child's day may be marked up to 30 days back (the attendance tab's range).
    const QString date = markDate(backend, body, kChildMarkDaysBack);
    // A parent marks from wherever they are: a sent location must lie
    // within the daycare's range.
    if (who.type == UserType::Parent) {
        // record makes this check again. Here it comes first so that a parent naming someone
        // else's child is refused for that, before the location is looked at.
        markablePerson(backend, who, personType, personId);
        staff_clock::checkLocation(backend, who, body);
    }
    if (personType == u"child" && who.type == UserType::Tablet) {
        const QJsonValue tabletClass = who.record.value(u"class_id"_s);
        const auto child = backend.store().document(u"children"_s, personId, who.daycareId);
        // A child that is not found passes this test on purpose: record then answers it with 404.
        // A tablet without a class number is not limited here.
        if (tabletClass.isDouble() && child && child->value(u"class_id"_s) != tabletClass)
            throw ApiError(403, u"rest_forbidden"_s, u"טאבלט של כיתה רושם רק את ילדי הכיתה."_s);
    }
    // Runs before the gate arrival is stored. If it throws, for example because the child is
    // already marked as arrived, no alert is left behind.
    RouteReply reply = record(backend, who, personType, personId, action, date);
    // A parent's arrival under the combined model also alerts the staff at the gate.
    if (who.type == UserType::Parent && personType == u"child" && action == u"check_in"
        && body.value(u"flow_source"_s).toString() == u"combined"_s && date == today(backend)) {
        // Only a mark for today gets this far, so a day filled in later does not alert the gate.
        // The flow_source value is what lets listChildren keep showing "arrived" while this
        // document is still "waiting_at_gate".
        backend.store().insert(u"gate_arrivals"_s, who.daycareId,
                               {{u"child_id"_s, personId},
                                {u"date"_s, date},
                                {u"arrived_at"_s, QDateTime::fromSecsSinceEpoch(backend.now()).toString(u"HH:mm"_s)},
                                {u"status"_s, u"waiting_at_gate"_s},
                                {u"acknowledged_by_name"_s, QString()},
                                {u"rung_by_parent_id"_s, who.userId},
                                {u"flow_source"_s, u"combined"_s}});
    }
    return reply;
}

namespace {

// Kept apart from the attendance collection, which rowsOf reads, so a pending mark does not change
// the day's status.
const QString kPendingMarks = u"pending_attendance"_s;

// The signature of a door code: HMAC-SHA256 of "<daycare id>:<direction>"
// under the daycare's `qr_secret`, in hexadecimal.
QByteArray doorSignature(qint64 daycareId, const QString &direction, const QString &secret)
{
    // For daycare 12 and arrival the signed text is "12:in". As the direction is part of it, the
    // signature of an "in" code does not fit "out". The result is 64 lowercase hexadecimal
    // characters, and a new secret makes earlier prints stop matching.
    return QMessageAuthenticationCode::hash(QString::number(daycareId).toUtf8() + ':' + direction.toUtf8(),
                                            secret.toUtf8(), QCryptographicHash::Sha256)
        .toHex();
}

// Who a door mark is for: the person the body names, else the staff member
// who scanned, else a parent's one child. A parent with several children is
// asked which (409 `multiple_children` with the children in `data`).
std::pair<QString, qint64> doorMarkPerson(Backend &backend, const Caller &who, const QJsonObject &body)
{
    QString personType = body.value(u"person_type"_s).toString();
    qint64 personId = intOf(body.value(u"person_id"_s));
    // One of the two fields is enough to count as naming a person. The pair is returned as sent
    // and markablePerson judges it: an id without a type, for instance, is refused there with 400.
    if (!personType.isEmpty() || personId != 0) {
        // Naming an employee is allowed only for one's own id; marking a colleague goes through
        // mark, not through the door code.
        if (personType == u"employee" && personId != who.userId)
            throw ApiError(403, u"rest_forbidden"_s, u"אין הרשאה."_s);
        return {personType, personId};
    }
    // A staff member who scans without naming anyone marks themselves. To mark a child they have
    // to send person_type and person_id.
    if (who.type == UserType::Employee)
        return {u"employee"_s, who.userId};
    const QList<QJsonObject> children = visibleChildren(who, backend);
    if (children.isEmpty())
        throw ApiError(404, u"not_found"_s, u"לא נמצאו ילדים לסימון."_s);
    // Nothing is recorded in this case. The ids in the list are what the client can send as
    // person_id, with person_type "child", in a second call.
    if (children.size() > 1) {
        QJsonArray list;
        for (const QJsonObject &child : children)
            list.append(QJsonObject{{u"id"_s, child.value(u"id"_s)},
                                    {u"first_name"_s, child.value(u"first_name"_s)},
                                    {u"last_name"_s, child.value(u"last_name"_s)}});
        throw ApiError(409, u"multiple_children"_s, u"יש לבחור את הילד/ה לסימון."_s, {{u"children"_s, list}});
    }
    return {u"child"_s, children.first().value(u"id"_s).toInteger()};
}

} // namespace

// The code on the daycare's wall carries its id, the direction and the
// signature. A mark by it is for now: the day is always today. A code whose
// signature does not match (an old print after the secret changed, a
// forged one) records nothing at once: the mark waits for a manager's
// approval with the reason "qr_signature_invalid".
RouteReply qrMark(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const qint64 daycareId = intOf(body.value(u"daycare_id"_s));
    const QString direction = body.value(u"direction"_s).toString();
    if (direction != u"in" && direction != u"out")
        throw ApiError(400, u"rest_invalid_param"_s, u"כיוון לא תקין."_s, {{u"params"_s, QJsonArray{u"direction"_s}}});
    // Comes before the signature test, so a code of another daycare is refused outright and does
    // not become a pending mark.
    if (daycareId != who.daycareId)
        throw ApiError(403, u"wrong_daycare"_s, u"הקוד שייך למעון אחר."_s);
    const auto daycare = backend.store().document(u"daycares"_s, daycareId);
    const QString secret = daycare ? daycare->value(u"qr_secret"_s).toString() : QString();
    // No stored secret means that door codes are not in use here. doorCodes and doorCodeText
    // produce no code in that case either.
    if (secret.isEmpty())
        throw ApiError(403, u"qr_not_configured"_s, u"רישום בקוד QR לא הופעל במעון."_s);

    // The person is settled and permission checked before the signature is compared, so a pending
    // mark too is stored only for someone the caller may mark.
    const auto [personType, personId] = doorMarkPerson(backend, who, body);
    const QJsonObject person = markablePerson(backend, who, personType, personId);
    const QString date = today(backend);
    const QString action = direction == u"in" ? u"check_in"_s : u"check_out"_s;
    // A staff member's own arrival or departure by the door code keeps the
    // rules of the clock's own routes: an arrival the verified route (when
    // the owner set it) and the schedule, a departure the class's staffing.
    const bool ownClock = who.type == UserType::Employee && personType == u"employee";
    // Placed before the signature test, so a member refused here leaves no pending mark either.
    if (ownClock && action == u"check_in"_s)
        staff_clock::refuseUnlessDirectClock(who);

    // An exact comparison with the lowercase text from doorSignature; a missing signature reads as
    // empty and so takes this branch too.
    if (body.value(u"signature"_s).toString().toLatin1() != doorSignature(daycareId, direction, secret)) {
        // Stores what is needed to judge the mark later: the person, the day, the moment of the
        // scan and who scanned. The time goes to check_in_1 for direction "in" and to check_out_1
        // for "out".
        backend.store().insert(
            kPendingMarks, who.daycareId,
            {{u"person_type"_s, personType},
             {u"person_id"_s, personId},
             {u"person_name"_s, displayName(person)},
             {u"attendance_date"_s, date},
             {action == u"check_in" ? u"check_in_1"_s : u"check_out_1"_s, Backend::formatTime(backend.now())},
             {u"direction"_s, direction},
             {u"pending_reason"_s, u"qr_signature_invalid"_s},
             {u"status"_s, u"pending"_s},
             {u"marked_by_type"_s, userTypeText(who.type)},
             {u"marked_by_id"_s, who.userId}});
        // Answered as a success, not an error; `pending` is what tells the client that the day's
        // row has not changed yet.
        return RouteReply::ok({{u"success"_s, true},
                               {u"pending"_s, true},
                               {u"direction"_s, direction},
                               {u"pending_reason"_s, u"qr_signature_invalid"_s},
                               {u"message"_s, u"הסימון נקלט וממתין לאישור מנהל/ת."_s}});
    }

    // Children, and marks by callers who are not employees, go through record. A staff member's
    // own scan goes to the clock with the caller as the marked person, where markStaffMember has
    // to build one.
    RouteReply reply = !ownClock  ? record(backend, who, personType, personId, action, date)
        : action == u"check_in"_s ? staff_clock::clockInFor(backend, who, body)
                                  : staff_clock::clockOutFor(backend, who, body);
    // toObject() returns a copy, so the changed object has to be put back into the reply.
    QJsonObject answer = reply.body.toObject();
    answer.insert(u"direction"_s, direction);
    reply.body = answer;
    return reply;
}

// Gives two lines, "in" and "out", for a daycare that has a secret and a positive id; other
// daycares are skipped.
QStringList doorCodes(Backend &backend)
{
    QStringList lines;
    for (const QJsonObject &daycare : backend.store().documents(u"daycares"_s)) {
        const QString secret = daycare.value(u"qr_secret"_s).toString();
        const qint64 id = daycare.value(u"id"_s).toInteger();
        if (secret.isEmpty() || id <= 0)
            continue;
        for (const QString &direction : {u"in"_s, u"out"_s}) {
            // The id is written as text, which intOf in qrMark accepts. qrMark expects the names
            // daycare_id, direction and signature, so whoever scans the code has to carry d, a and
            // s over to them. doorCodeText builds the same payload, and the two must stay alike.
            const QJsonObject payload{{u"v"_s, u"1"_s},
                                      {u"d"_s, QString::number(id)},
                                      {u"a"_s, direction},
                                      {u"s"_s, QString::fromLatin1(doorSignature(id, direction, secret))}};
            // The three-argument arg() fills the markers in one pass, so a percent sign inside an
            // inserted text is not taken for a marker.
            lines.append(u"[qr] daycare %1 %2: %3"_s.arg(
                QString::number(id), direction,
                QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))));
        }
    }
    return lines;
}

// Returns empty text for an unknown daycare or one without a secret, so callers have to test for
// it. The direction is not checked here: text other than "in" or "out" would yield a code that
// qrMark refuses.
QString doorCodeText(Backend &backend, qint64 daycareId, const QString &direction)
{
    const auto daycare = backend.store().document(u"daycares"_s, daycareId);
    const QString secret = daycare ? daycare->value(u"qr_secret"_s).toString() : QString();
    if (secret.isEmpty() || daycareId <= 0)
        return {};
    const QJsonObject payload{{u"v"_s, u"1"_s},
                              {u"d"_s, QString::number(daycareId)},
                              {u"a"_s, direction},
                              {u"s"_s, QString::fromLatin1(doorSignature(daycareId, direction, secret))}};
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

RouteReply reportAbsence(RouteRequest &request, Backend &backend)
{
    static const QStringList kStatuses{u"not_coming"_s, u"late"_s, u"sick"_s, u"vacation"_s};
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const qint64 childId = requiredId(body, u"child_id"_s);
    const QString status = requiredChoice(body, u"status"_s, kStatuses, u"סטטוס לא תקין."_s);
    if (!backend.store().document(u"children"_s, childId, who.daycareId))
        throw ApiError(404, u"not_found"_s, u"הילד לא נמצא במעון."_s);
    const QString date = markDate(backend, body, kChildMarkDaysBack);
    const std::optional<QJsonObject> row = rowFor(backend, who.daycareId, date, u"child"_s, childId);
    // The report goes on the same row that record uses. After "sick" is reported, a later check-in
    // finds this row, passes because its status is not "arrived", and changes the status while the
    // notes stay.
    QJsonObject doc = row.value_or(QJsonObject{
        {u"date"_s, date}, {u"person_type"_s, u"child"_s}, {u"person_id"_s, childId}, {u"child_id"_s, childId}});
    doc.insert(u"status"_s, status);
    // Written on every report, so a second report for the same day replaces the notes of the
    // first, even when it sends none.
    doc.insert(u"notes"_s, storedText(textField(body, u"notes"_s), u"notes"_s));
    doc.insert(u"reported_at"_s, Backend::formatTime(backend.now()));
    // Updating the found row instead of inserting keeps one row per child and day, which the
    // first-match lookup in rowFor relies on.
    if (row)
        backend.store().update(kAttendance, row->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kAttendance, who.daycareId, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"status"_s, status}, {u"date"_s, date}});
}

} // namespace nuvela::backend::attendance
