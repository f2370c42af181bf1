/*
 * Answers the owner's screens with dashboard counts, staff, children, classes, the registration
 * pipeline, contracts, messages to parents and the screen layout. The list handlers read the
 * documents of the caller's daycare, filter them, add computed fields to the copies and reply, so
 * those fields are not written back here. Direct store changes are made by `deleteClass`,
 * `sendToChildParents`, `saveUiLayout` and `resetUiLayout`. `isRegistered` and `statusOf` hold the
 * rules on status that the counts and filters share. The layout handlers treat a missing stored
 * layout as the default one and answer through `layoutReply`.
 */
#include "areas/owner/owner_data_handlers.h"

#include "areas/owner/class_staffing_handlers.h"
#include "areas/owner/owner_people_handlers.h"
#include "areas/owner_staff/owner_contracts_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_data {

namespace {

// Holds at most one document per daycare as far as `saveUiLayout` is concerned: it updates the one
// it finds and inserts only when there is none.
const QString kLayouts = u"owner_ui_layouts"_s;
// The largest layout document stored (the default is about 11 KB).
constexpr qsizetype kMaxLayoutBytes = 256 * 1024;

// Both a missing and an empty status give the fallback. `toString(fallback)` alone would let an
// empty string through.
QString statusOf(const QJsonObject &doc, const QString &key, const QString &fallback)
{
    const QString status = doc.value(key).toString();
    return status.isEmpty() ? fallback : status;
}

// What a manager tablet's screens show of a staff member: who they are,
// where they work today and how to reach them. Nothing of their identity
// numbers, pay, bank, pension or travel.
QJsonObject tabletStaffView(const QJsonObject &employee)
{
    // A list of what is shown, not of what is hidden: a new field of the employee record stays off
    // the tablets until it is added here.
    static const QStringList shown{
        u"id"_s,     u"daycare_id"_s,        u"first_name"_s,  u"last_name"_s, u"gender"_s,
        u"role"_s,   u"job_title"_s,         u"is_manager"_s,  u"class_id"_s,  u"classes"_s,
        u"phone"_s,  u"profile_photo_url"_s, u"photo"_s,       u"photo_id"_s,  u"employment_status"_s,
        u"status"_s, u"is_active"_s,         u"is_allergic"_s, u"allergies"_s, u"allergies_json"_s,
    };
    QJsonObject view;
    // Keys the record lacks are left out of the view and not sent as null.
    for (const QString &key : shown)
        if (employee.contains(key))
            view.insert(key, employee.value(key));
    return view;
}

QJsonArray arrayOf(const QList<QJsonObject> &docs)
{
    QJsonArray out;
    for (const QJsonObject &doc : docs)
        out.append(doc);
    return out;
}

QList<QJsonObject> daycareChildren(RouteRequest &request, Backend &backend)
{
    return backend.store().documents(u"children"_s, request.who().daycareId);
}

// A registered child is one in the pipeline, not yet attending. The active counts exclude it
// whatever its `is_active` says.
bool isRegistered(const QJsonObject &child)
{
    return child.value(u"status"_s).toString() == u"registered";
}

// The fixture holds two parts: `effective`, the layout used when nothing is stored, and `catalog`,
// which goes out with each layout reply.
QJsonObject defaultLayout(Backend &backend)
{
    return backend.fixture(u"owner_ui_layout"_s).toObject();
}

// No value means that the daycare has not saved a layout and the default applies.
std::optional<QJsonObject> storedLayout(RouteRequest &request, Backend &backend)
{
    const QList<QJsonObject> layouts = backend.store().documents(kLayouts, request.who().daycareId);
    if (layouts.isEmpty())
        return std::nullopt;
    return layouts.constFirst();
}

// Whole months from `from` to `to`; none when either is missing or `to` comes first.
QJsonValue monthsBetween(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return QJsonValue::Null;
    // The calendar months are counted first, then one is taken off if the last month is not
    // complete: 31 January 2023 to 15 March 2024 gives 12 + 2 = 14, and as 15 < 31 the result is
    // 13.
    qint64 months = qint64(to.year() - from.year()) * 12 + to.month() - from.month();
    if (to.day() < from.day())
        --months;
    // The order check above already keeps the count from going negative: 31 December to 1 January
    // gives 1, less 1, so 0.
    return std::max<qint64>(0, months);
}

// A registered child with what the registration pipeline shows of it: its
// ages now and at entry, its class's age range and whether the entry age
// fits it, its medical documents and its questionnaire answers.
QJsonObject withPipelineFigures(QJsonObject child, const QHash<qint64, QJsonObject> &classes, Backend &backend)
{
    // `child` is a copy, so the fields added below do not touch the caller's record.
    const QString first = child.value(u"first_name"_s).toString();
    const QString last = child.value(u"last_name"_s).toString();
    if (child.value(u"full_name"_s).toString().isEmpty())
        child.insert(u"full_name"_s, QString(first + u' ' + last).trimmed());
    const QDate born = birthDate(child);
    // The first ten characters are the date part, so a value with a time after it still parses.
    const QDate entry = QDate::fromString(child.value(u"planned_entry_date"_s).toString().left(10), Qt::ISODate);
    const QJsonValue now = monthsBetween(born, backend.today());
    const QJsonValue atEntry = monthsBetween(born, entry);
    // Either age is null when its dates are missing or in the wrong order, for example when no
    // entry date is planned.
    child.insert(u"age_months_now"_s, now);
    child.insert(u"age_months_at_entry"_s, atEntry);
    const QJsonValue classId = child.value(u"class_id"_s);
    // A child without a class, or with an id that is not among the daycare's classes, gets none of
    // the class fields below.
    if (classId.isDouble() && classes.contains(classId.toInteger())) {
        const QJsonObject cls = classes.value(classId.toInteger());
        child.insert(u"class_name"_s, cls.value(u"name"_s).toString());
        const QJsonValue min = cls.value(u"min_age"_s), max = cls.value(u"max_age"_s);
        // A limit that is not a number is sent as null, so the key is present whenever the class
        // is known.
        child.insert(u"class_min_age_months"_s, min.isDouble() ? min : QJsonValue(QJsonValue::Null));
        child.insert(u"class_max_age_months"_s, max.isDouble() ? max : QJsonValue(QJsonValue::Null));
        // The class limits are compared as months, with both ends included: for a class of 12 to
        // 24, entry at 24 months fits and at 25 does not. If a limit or the entry age is unknown
        // the key is left out, which keeps "unknown" apart from "does not fit".
        if (min.isDouble() && max.isDouble() && atEntry.isDouble())
            child.insert(u"age_matches_class"_s,
                         atEntry.toInteger() >= min.toInteger() && atEntry.toInteger() <= max.toInteger());
    }
    qint64 documents = 0, verified = 0, pending = 0;
    // The daycare's documents are gone through once for each registered child, so the cost grows
    // with children times documents. The daycare is taken from the child's own `daycare_id`, which
    // the record must therefore carry.
    for (const QJsonObject &doc :
         backend.store().documents(u"medical_documents"_s, child.value(u"daycare_id"_s).toInteger())) {
        if (doc.value(u"child_id"_s).toInteger() != child.value(u"id"_s).toInteger())
            continue;
        ++documents;
        const QString status = doc.value(u"status"_s).toString();
        // Each comparison adds 1 or 0. A document with some other status counts in the total
        // alone, so verified and pending need not add up to it.
        verified += status == u"verified" || status == u"approved";
        pending += status == u"pending";
    }
    child.insert(u"documents_count"_s, documents);
    child.insert(u"documents_verified_count"_s, verified);
    child.insert(u"documents_pending_count"_s, pending);
    // The reply holds an object in any case: the checklist itself, else the one under
    // `registration_checklist_json`, else an empty one.
    if (!child.value(u"registration_checklist"_s).isObject())
        child.insert(u"registration_checklist"_s, child.value(u"registration_checklist_json"_s).toObject());
    return child;
}

// The catalog comes from the fixture even when the layout is a saved one, so a change to the
// catalog reaches daycares with their own layout.
RouteReply layoutReply(const QJsonObject &effective, Backend &backend)
{
    return RouteReply::ok({{u"success"_s, true},
                           {u"effective"_s, effective},
                           {u"catalog"_s, defaultLayout(backend).value(u"catalog"_s)}});
}

} // namespace

ChildrenDay childrenDay(Backend &backend, qint64 daycareId, const QDate &day)
{
    ChildrenDay out;
    // A missing `is_active` counts as active; the comparison adds 1 for each child that qualifies.
    for (const QJsonObject &child : backend.store().documents(u"children"_s, daycareId))
        out.active += child.value(u"is_active"_s).toInt(1) != 0 && !isRegistered(child);
    // Marks are matched by text, so their dates must be stored in the same ISO form, such as
    // 2024-03-05.
    const QString date = day.toString(Qt::ISODate);
    for (const QJsonObject &mark : backend.store().documents(u"attendance"_s, daycareId)) {
        if (mark.value(u"date"_s).toString() != date || mark.value(u"person_type"_s).toString() != u"child")
            continue;
        const QString status = mark.value(u"status"_s).toString();
        // "left" counts as present because the child did come that day. A status outside these
        // groups adds to none of the figures.
        out.present += status == u"arrived" || status == u"present" || status == u"left";
        out.sick += status == u"sick";
        out.vacation += status == u"vacation";
    }
    return out;
}

RouteReply dashboard(RouteRequest &request, Backend &backend)
{
    const qint64 daycare = request.who().daycareId;
    const ChildrenDay today = childrenDay(backend, daycare, backend.today());
    const qsizetype staff = backend.store().documents(u"employees"_s, daycare).size();
    const qsizetype classes = backend.store().documents(u"classes"_s, daycare).size();
    qsizetype pendingLeave = 0;
    // A request without a status is still waiting for a decision, so it counts as pending.
    for (const QJsonObject &leave : backend.store().documents(u"leave_requests"_s, daycare))
        pendingLeave += statusOf(leave, u"status"_s, u"pending"_s) == u"pending";
    // Today's marks: a staff member who came in counts as present.
    const QString todayText = backend.today().toString(Qt::ISODate);
    qsizetype staffPresent = 0;
    for (const QJsonObject &mark : backend.store().documents(u"attendance"_s, daycare)) {
        // Any mark that is not a child's is taken as a staff mark, including one without a
        // `person_type`.
        if (mark.value(u"date"_s).toString() != todayText || mark.value(u"person_type"_s).toString() == u"child")
            continue;
        const QString status = mark.value(u"status"_s).toString();
        staffPresent += status == u"arrived" || status == u"present" || status == u"left";
    }
    qsizetype unpaid = 0;
    for (const QJsonObject &invoice : backend.store().documents(u"invoices"_s, daycare))
        unpaid += invoice.value(u"status"_s).toString() == u"unpaid";
    // Certificates that run out within the next 30 days.
    qsizetype expiring = 0;
    const QDate now = QDate::currentDate();
    for (const QJsonObject &certificate : backend.store().documents(u"employee_certificates"_s, daycare)) {
        const QDate expiry = QDate::fromString(certificate.value(u"expiry_date"_s).toString(), Qt::ISODate);
        // Today and the thirtieth day both count; a certificate that has already run out, or has
        // no readable date, does not.
        expiring += expiry.isValid() && expiry >= now && expiry <= now.addDays(30);
    }
    qsizetype unread = 0;
    // Messages sent by `sendToChildParents` are stored with `is_read` 0 and sender "owner".
    // Without the sender check the owner's own messages would show up as unread. A message with no
    // `is_read` counts as read.
    for (const QJsonObject &message : backend.store().documents(u"messages"_s, daycare))
        unread += message.value(u"is_read"_s).toInt(1) == 0 && message.value(u"sender_type"_s).toString() != u"owner";
    const QList<QJsonObject> daycares = backend.store().documents(u"daycares"_s, daycare);
    // Without a daycare record the name is empty and the rest of the dashboard still answers.
    const QString storeName = daycares.isEmpty() ? QString() : daycares.constFirst().value(u"name"_s).toString();
    return RouteReply::ok({{u"success"_s, true},
                           {u"store_name"_s, storeName},
                           {u"total_children"_s, today.active},
                           {u"total_employees"_s, staff},
                           {u"total_classes"_s, classes},
                           {u"present_today"_s, today.present},
                           {u"absent_today"_s, today.absent()},
                           {u"unread_messages"_s, unread},
                           {u"additional_stats"_s,
                            QJsonObject{{u"employees_present"_s, staffPresent},
                                        {u"sick_today"_s, today.sick},
                                        {u"sick"_s, today.sick},
                                        {u"vacation"_s, today.vacation},
                                        {u"classes_count"_s, classes},
                                        {u"unpaid_invoices_count"_s, unpaid},
                                        {u"pending_leave_requests"_s, pendingLeave},
                                        {u"expiring_certificates"_s, expiring}}}});
}

RouteReply employees(RouteRequest &request, Backend &backend)
{
    const QString wanted = request.query.queryItemValue(u"employment_status"_s);
    QJsonObject counts;
    QList<QJsonObject> chosen;
    // The loop takes a copy of each employee because the record is changed below for the reply.
    for (QJsonObject employee : backend.store().documents(u"employees"_s, request.who().daycareId)) {
        const QString status = statusOf(employee, u"employment_status"_s, u"active"_s);
        // The default status is written into the record before the tablet view is cut, so tablets
        // receive it as well.
        employee.insert(u"employment_status"_s, status);
        if (request.who().type == UserType::Tablet)
            employee = tabletStaffView(employee);
        // Counted before the filter, so the counts cover the whole staff whichever status was
        // asked for. With 8 active and 2 others, asking for "active" lists 8 but still reports
        // both numbers.
        counts.insert(status, counts.value(status).toInt() + 1);
        if (wanted.isEmpty() || wanted == u"all" || wanted == status)
            chosen.append(employee);
    }
    // Both calls work on the chosen staff after the tablet view has been cut, so whatever they add
    // is not limited by the list in `tabletStaffView`.
    owner_people::addTodayToEmployees(backend, request.who().daycareId, chosen);
    class_staffing::addClassShares(backend, request.who().daycareId, chosen);
    return RouteReply::ok(
        {{u"success"_s, true}, {u"employees"_s, arrayOf(chosen)}, {u"employment_status_counts"_s, counts}});
}

RouteReply children(RouteRequest &request, Backend &backend)
{
    const QString classId = request.query.queryItemValue(u"class_id"_s);
    const QString status = request.query.queryItemValue(u"status"_s);
    QList<QJsonObject> chosen;
    for (const QJsonObject &child : daycareChildren(request, backend)) {
        // Compared as text, since the query holds text and the record a number. Children without a
        // class never match a given id.
        if (!classId.isEmpty() && child.value(u"class_id"_s).toVariant().toString() != classId)
            continue;
        // Without a stored status, `is_active` decides between "active" and "inactive". Registered
        // children keep their own status and are listed too, unless another one is asked for.
        const QString own =
            statusOf(child, u"status"_s, child.value(u"is_active"_s).toInt(1) != 0 ? u"active"_s : u"inactive"_s);
        if (!status.isEmpty() && status != u"all" && status != own)
            continue;
        chosen.append(child);
    }
    owner_people::addTodayToChildren(backend, request.who().daycareId, chosen);
    return RouteReply::ok({{u"success"_s, true}, {u"children"_s, arrayOf(chosen)}});
}

RouteReply classes(RouteRequest &request, Backend &backend)
{
    // Both lists are read once here and not again for each class.
    const QList<QJsonObject> children = daycareChildren(request, backend);
    const QList<QJsonObject> employees = backend.store().documents(u"employees"_s, request.who().daycareId);
    // Each class counts its active children, its registered ones and its
    // active staff (assigned by the class or by the staff member's record).
    // The children and staff are gone through once, each counted under the
    // class it names; a class's own staff list is checked against the rest.
    struct Counts {
        qint64 active = 0, registered = 0;
    };
    QHash<qint64, Counts> byClass;
    qint64 unassigned = 0;
    for (const QJsonObject &child : children) {
        const QJsonValue classId = child.value(u"class_id"_s);
        const bool registered = isRegistered(child);
        // Counts registered children whose `class_id` is not a number, which is those still
        // waiting for a class.
        unassigned += registered && !classId.isDouble();
        // Children without a class are gathered under -1, which keeps them out of the counts of
        // real classes. The reference is used before the next lookup, which may grow the hash and
        // invalidate it.
        Counts &counts = byClass[classId.toInteger(-1)];
        if (registered)
            ++counts.registered;
        else
            counts.active += child.value(u"is_active"_s).toInt(1) != 0;
    }
    // Just the two ids that the count needs, taken out once so that the loop over classes does not
    // search the JSON records again.
    struct Member {
        qint64 id;
        qint64 classId;
    };
    QList<Member> activeStaff;
    for (const QJsonObject &employee : employees)
        if (employee.value(u"is_active"_s).toInt(1) != 0)
            activeStaff.append({employee.value(u"id"_s).toInteger(), employee.value(u"class_id"_s).toInteger(-1)});
    QJsonArray list;
    for (QJsonObject cls : backend.store().documents(u"classes"_s, request.who().daycareId)) {
        const qint64 id = cls.value(u"id"_s).toInteger();
        // A class that no child names gets zeros, as `value()` returns a default `Counts` and adds
        // nothing to the hash.
        const Counts counts = byClass.value(id);
        QSet<qint64> staffIds;
        for (const QJsonValue &staffId : cls.value(u"staff_ids"_s).toArray())
            staffIds.insert(staffId.toInteger());
        qint64 staff = 0;
        // The "or" counts someone assigned in both ways once per class. A staff member whose
        // `class_id` is 3 and who is also in the `staff_ids` of 3 and 5 adds 1 to each of the two
        // classes.
        for (const Member &member : std::as_const(activeStaff))
            staff += member.classId == id || staffIds.contains(member.id);
        cls.insert(u"children_count"_s, counts.active);
        cls.insert(u"registered_children_count"_s, counts.registered);
        cls.insert(u"staff_count"_s, staff);
        list.append(cls);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"classes"_s, list}, {u"registered_unassigned_count"_s, unassigned}});
}

RouteReply deleteClass(RouteRequest &request, Backend &backend)
{
    const qint64 id = request.idParam();
    // `remove` below takes the id without a daycare, so this lookup is what keeps the deletion
    // within the caller's own classes.
    if (!backend.store().document(u"classes"_s, id, request.who().daycareId))
        throw ApiError(404, u"not_found"_s, u"הפריט לא נמצא."_s);
    backend.store().remove(u"classes"_s, id);
    // Its children stay, without a class.
    for (QJsonObject child : daycareChildren(request, backend)) {
        // The default of -1 keeps children without a class from being taken for members of the
        // deleted one.
        if (child.value(u"class_id"_s).toInteger(-1) != id)
            continue;
        // The name is a copy of the class's own, so it goes together with the id; otherwise the
        // child would still show a class that is gone.
        child.remove(u"class_id"_s);
        child.remove(u"class_name"_s);
        child.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
        backend.store().update(u"children"_s, child.value(u"id"_s).toInteger(), child);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"deleted"_s, true}, {u"id"_s, id}});
}

RouteReply registeredChildren(RouteRequest &request, Backend &backend)
{
    const qint64 daycare = request.who().daycareId;
    // The classes are indexed by id up front, so that each child finds its age range without
    // another read of the store.
    QHash<qint64, QJsonObject> classes;
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, daycare))
        classes.insert(cls.value(u"id"_s).toInteger(), cls);
    QList<QJsonObject> chosen;
    for (const QJsonObject &child : daycareChildren(request, backend))
        if (isRegistered(child))
            chosen.append(withPipelineFigures(child, classes, backend));
    return RouteReply::ok({{u"success"_s, true}, {u"children"_s, arrayOf(chosen)}});
}

RouteReply contracts(RouteRequest &request, Backend &backend)
{
    const QString status = request.query.queryItemValue(u"status"_s);
    QList<QJsonObject> chosen;
    // The status filter applies to the contracts alone; the templates in the reply are the same
    // for each status.
    for (const QJsonObject &contract : backend.store().documents(u"contracts"_s, request.who().daycareId))
        if (status.isEmpty() || status == u"all" || contract.value(u"status"_s).toString() == status)
            chosen.append(contract);
    return RouteReply::ok({{u"success"_s, true},
                           {u"contracts"_s, arrayOf(chosen)},
                           {u"templates"_s, owner_contracts::libraryTemplates(request, backend)}});
}

RouteReply sendToChildParents(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString message = storedTextField(body, u"message"_s);
    // Parents are the one kind of recipient served here, and also the default when the field is
    // left out.
    const QString recipientType = body.value(u"recipient_type"_s).toString(u"parent"_s);
    if (recipientType != u"parent")
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג נמען לא נתמך."_s,
                       {{u"params"_s, QJsonArray{u"recipient_type"_s}}});
    // Despite the recipient type, this is the id of the child; the parents are found through its
    // `parent_ids`.
    const qint64 childId = requiredId(body, u"recipient_id"_s);
    const std::optional<QJsonObject> child = backend.store().document(u"children"_s, childId, who.daycareId);
    if (!child)
        throw ApiError(404, u"child_not_found"_s, u"הילד לא נמצא במעון."_s);
    const QJsonArray parentIds = child->value(u"parent_ids"_s).toArray();
    QList<QJsonObject> parents;
    // Ids without a parent record in this daycare are skipped, so one outdated id does not stop
    // the message to the other parent.
    for (const QJsonValue &id : parentIds)
        if (std::optional<QJsonObject> parent = backend.store().document(u"parents"_s, id.toInteger(), who.daycareId))
            parents.append(*parent);
    // Reached both when the child lists no parents and when none of the listed ones is found. The
    // check comes before the first insert, so a refused request stores no message.
    if (parents.isEmpty())
        throw ApiError(400, u"no_recipients"_s, u"לילד אין הורים רשומים לקבלת ההודעה."_s);
    // Taken once, so that all copies of the message carry the same time.
    const QString sentAt = Backend::formatTime(backend.now());
    const QString sender = displayName(who.record);
    QJsonArray ids;
    for (const QJsonObject &parent : std::as_const(parents)) {
        // Each parent gets a separate message and so a separate read mark. `recipient_id` is
        // stored as text while `child_id` stays a number; code that looks messages up must compare
        // them accordingly.
        const QJsonObject doc{{u"subject"_s, u"הודעה מהמעון"_s},
                              {u"body"_s, message},
                              {u"sender_type"_s, u"owner"_s},
                              {u"sender_name"_s, sender},
                              {u"recipient_type"_s, u"parent"_s},
                              {u"recipient_id"_s, QString::number(parent.value(u"id"_s).toInteger())},
                              {u"child_id"_s, childId},
                              {u"created_at"_s, sentAt},
                              {u"is_read"_s, 0}};
        ids.append(backend.store().insert(u"messages"_s, who.daycareId, doc));
    }
    return RouteReply::ok({{u"success"_s, true}, {u"message_ids"_s, ids}, {u"recipients"_s, qint64(parents.size())}});
}

RouteReply uiLayout(RouteRequest &request, Backend &backend)
{
    const std::optional<QJsonObject> stored = storedLayout(request, backend);
    // A saved layout replaces the default as a whole; the two are not merged.
    return layoutReply(stored ? stored->value(u"layout"_s).toObject()
                              : defaultLayout(backend).value(u"effective"_s).toObject(),
                       backend);
}

RouteReply saveUiLayout(RouteRequest &request, Backend &backend)
{
    QJsonObject body = request.bodyObject();
    // The layout may come wrapped as `{"layout": {...}}` or as the body itself. An empty object is
    // refused in both forms, so going back to the default takes `resetUiLayout`.
    const QJsonObject layout = body.value(u"layout"_s).isObject() ? body.value(u"layout"_s).toObject() : body;
    if (layout.isEmpty())
        throw ApiError(400, u"rest_invalid_param"_s, u"מבנה המסך ריק."_s, {{u"params"_s, QJsonArray{u"layout"_s}}});
    // A home's layout is a few dozen nodes: far below this.
    if (QJsonDocument(layout).toJson(QJsonDocument::Compact).size() > kMaxLayoutBytes)
        throw ApiError(413, u"layout_too_large"_s, u"מבנה המסך גדול מדי."_s, {{u"params"_s, QJsonArray{u"layout"_s}}});
    // The size limit was checked on the layout as sent. From here on the converted form is used,
    // and the reply shows that form, so the caller sees what was stored.
    const QJsonObject doc{{u"layout"_s, withStoredTexts(layout)}};
    // Updating the document already there keeps a single layout per daycare, which matters because
    // `storedLayout` reads just the first.
    if (const std::optional<QJsonObject> stored = storedLayout(request, backend))
        backend.store().update(kLayouts, stored->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kLayouts, request.who().daycareId, doc);
    return layoutReply(doc.value(u"layout"_s).toObject(), backend);
}

RouteReply resetUiLayout(RouteRequest &request, Backend &backend)
{
    // "owner" is the one scope accepted and is assumed when none is sent.
    if (request.bodyObject().value(u"scope"_s).toString(u"owner"_s) != u"owner")
        throw ApiError(400, u"rest_invalid_param"_s, u"היקף איפוס לא מוכר."_s, {{u"params"_s, QJsonArray{u"scope"_s}}});
    // Removing the document is the whole reset, since the default applies when nothing is stored.
    // With no saved layout this does nothing and the reply is the same, so the call can be
    // repeated.
    if (const std::optional<QJsonObject> stored = storedLayout(request, backend))
        backend.store().remove(kLayouts, stored->value(u"id"_s).toInteger());
    return layoutReply(defaultLayout(backend).value(u"effective"_s).toObject(), backend);
}

} // namespace nuvela::backend::owner_data
