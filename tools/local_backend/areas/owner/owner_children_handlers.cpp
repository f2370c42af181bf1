/*
 * Reads, creates and updates the children of the caller's daycare and replaces their photos.
 * Requests about an existing child start at childOf, which looks the record up within that
 * daycare. Both create and update send the body through apply, which drops the keys the backend
 * keeps for itself, checks the others against childFields and lays them over a working copy; the
 * handler stores that copy only after apply has returned. Reading a child also fills in defaults
 * and the parents' details, which go into the reply and are not written back.
 */
#include "areas/owner/owner_children_handlers.h"

#include "areas/owner/owner_people_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_children {

namespace {

const QString kChildren = u"children"_s;

// Kept by the backend itself: never taken from a request body.
const QStringList kProtected{
    u"id"_s,
    u"daycare_id"_s,
    u"parent_ids"_s,
    u"created_at"_s,
    u"updated_at"_s,
    u"profile_photo_url"_s,
    u"photo"_s,
    u"photo_file_id"_s,
    u"class_name"_s,
    u"attendance_status"_s,
    u"can_mark_attendance"_s,
    u"parents"_s,
    u"user_type"_s,
    u"user_id"_s,
};

using K = FieldKind;

// The fields of a child's record as the owner writes them (the child form,
// the bulk grid, the deactivation, the record's own keys read back); any
// other key is refused.
const FieldKinds &childFields()
{
    // Built on the first call and shared by the later ones. A new field of the child form has to
    // be entered here, or apply refuses the whole body.
    static const FieldKinds kinds = [] {
        FieldKinds k;
        for (const QString &key : {u"first_name"_s,
                                   u"last_name"_s,
                                   u"gender"_s,
                                   u"status"_s,
                                   u"personal_id"_s,
                                   u"date_of_birth"_s,
                                   u"birth_date"_s,
                                   u"address"_s,
                                   u"city"_s,
                                   u"father_name"_s,
                                   u"father_phone"_s,
                                   u"father_email"_s,
                                   u"mother_name"_s,
                                   u"mother_phone"_s,
                                   u"mother_email"_s,
                                   u"parent_name"_s,
                                   u"parent_phone"_s,
                                   u"parent_email"_s,
                                   u"second_parent_name"_s,
                                   u"second_parent_phone"_s,
                                   u"second_parent_email"_s,
                                   u"emergency_contact"_s,
                                   u"emergency_phone"_s,
                                   u"health_issues"_s,
                                   u"medical_notes"_s,
                                   u"allergies"_s,
                                   u"special_needs"_s,
                                   u"notification_method"_s,
                                   u"notes"_s,
                                   u"hmo"_s,
                                   u"planned_entry_date"_s,
                                   u"registered_at"_s,
                                   u"photo_url"_s})
            k.insert(key, K::Text);
        for (const QString &n : {u"1"_s, u"2"_s}) {
            // Gives parent1_type to parent1_workplace and the same for parent2: n "1" with field
            // "phone" becomes parent1_phone.
            for (const QString &field : {u"type"_s, u"first_name"_s, u"last_name"_s, u"personal_id"_s, u"phone"_s,
                                         u"email"_s, u"work_phone"_s, u"occupation"_s, u"workplace"_s})
                k.insert(u"parent%1_%2"_s.arg(n, field), K::Text);
            k.insert(u"send_sms_parent"_s + n, K::Flag);
        }
        for (const QString &key : {u"notify_push"_s, u"notify_in_app"_s, u"is_allergic"_s})
            k.insert(key, K::Flag);
        // The monthly fee and the insurance: sums of money.
        k.insert(u"monthly_payment"_s, K::Amount);
        k.insert(u"insurance_cost"_s, K::Amount);
        k.insert(u"class_id"_s, K::Id);
        k.insert(u"photo_id"_s, K::Id);
        k.insert(u"contacts"_s, K::ObjectList);
        k.insert(u"registration_checklist_json"_s, K::Object);
        k.insert(u"registration_checklist"_s, K::Object);
        return k;
    }();
    return kinds;
}

// Shared by child, update and uploadPhoto, so all three refuse an unknown child with the same
// text.
QJsonObject childOf(Backend &backend, const RouteRequest &request)
{
    return daycareRecord(backend, request, kChildren, u"הילד לא נמצא במעון."_s);
}

// The body's keys laid over `doc`, as the backend keeps them: each of its
// kind, a sum of money within its bounds, a text within its length.
void apply(Backend &backend, const RouteRequest &request, const QJsonObject &body, QJsonObject &doc)
{
    QJsonObject writable = body;
    // These keys are dropped quietly, whereas a key unknown to childFields is refused. A client
    // may therefore send back a record it has read, with its id and created_at, and only the
    // writable fields count.
    for (const QString &key : kProtected)
        writable.remove(key);
    // The allergy codes: a list of texts, or the JSON text of one as stored.
    const QJsonValue allergies = writable.take(u"allergies_json"_s);
    // Taken out of the body before the general check, because childFields does not list it and
    // would have it refused, and because it may have two shapes. A null goes the way of a text; a
    // missing key leaves the stored codes alone.
    if (!allergies.isUndefined())
        doc.insert(u"allergies_json"_s,
                   allergies.isString() || allergies.isNull()
                       ? checkedField(u"allergies_json"_s, allergies, K::Text)
                       : checkedField(u"allergies_json"_s, allergies, K::TextList));
    // The body is checked as a whole before its first key is laid over doc.
    const QJsonObject checked = checkedFields(writable, childFields(), OtherFields::Refused);
    for (auto it = checked.begin(); it != checked.end(); ++it) {
        const QString &key = it.key();
        // A true result means the key has been dealt with there, so the plain insert below is
        // skipped. It is handed the value as the body had it, not the checked one.
        if (applyNameOrClass(backend, request, key, body.value(key), doc, u"חסר שם הילד."_s))
            continue;
        doc.insert(key, it.value());
        if (key == u"status") {
            const QString status = it.value().toString();
            // is_active follows the status: "active" and "registered" give 1, any other text, even
            // an empty one, gives 0. A body without a status leaves it as it was.
            doc.insert(u"is_active"_s, status == u"active" || status == u"registered" ? 1 : 0);
        }
    }
}

} // namespace

RouteReply child(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    // addTodayToChildren works on a list, so the one child is wrapped in a list and taken out
    // again afterwards.
    QList<QJsonObject> one{childOf(backend, request)};
    owner_people::addTodayToChildren(backend, who.daycareId, one);
    QJsonObject doc = one.constFirst();
    // Every field of the form, with the backend's defaults.
    const std::pair<QString, QJsonValue> defaults[] = {
        {u"status"_s, isActiveRecord(doc) ? u"active"_s : u"inactive"_s},
        {u"contacts"_s, QJsonArray()},
        {u"registration_checklist_json"_s, QJsonObject()},
        {u"allergies_json"_s, QJsonArray()},
        {u"notification_method"_s, u"none"_s},
        {u"notify_push"_s, 1},
        {u"notify_in_app"_s, 1},
    };
    // Only a missing key gets its default; a stored null or empty text stays. A record without a
    // status is given one that agrees with isActiveRecord.
    for (const auto &[key, value] : defaults)
        if (!doc.contains(key))
            doc.insert(key, value);
    QJsonArray parents;
    for (const QJsonValue &id : doc.value(u"parent_ids"_s).toArray()) {
        // The lookup is tied to the caller's daycare. An id that finds no parent there is skipped,
        // so `parents` may be shorter than `parent_ids`.
        const std::optional<QJsonObject> parent = backend.store().document(u"parents"_s, id.toInteger(), who.daycareId);
        if (!parent)
            continue;
        // Only these few fields of the parent's record go out, not the whole record. A stored
        // photo address wins; when it is empty and a photo_file_id exists, the address is made
        // from the file; with neither, it is an empty text.
        parents.append(QJsonObject{
            {u"id"_s, parent->value(u"id"_s)},
            {u"parent_type"_s, parent->value(u"parent_type"_s).toString(u"guardian"_s)},
            {u"first_name"_s, parent->value(u"first_name"_s)},
            {u"last_name"_s, parent->value(u"last_name"_s)},
            {u"phone"_s, parent->value(u"phone"_s)},
            {u"profile_photo_url"_s,
             parent->value(u"profile_photo_url"_s).toString().isEmpty() && parent->contains(u"photo_file_id"_s)
                 ? fileAddress(backend, parent->value(u"photo_file_id"_s).toInteger(), who.daycareId)
                 : parent->value(u"profile_photo_url"_s).toString()},
        });
    }
    doc.insert(u"parents"_s, parents);
    return RouteReply::ok({{u"success"_s, true}, {u"child"_s, doc}});
}

// Both names are demanded here because a new record has none to fall back on, whereas update
// accepts a body without them.
RouteReply create(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    requiredText(body, u"first_name"_s);
    requiredText(body, u"last_name"_s);
    // Starting values that apply may overwrite: a body with the status "inactive" turns is_active
    // to 0 as well. parent_ids and created_at stay as set here, since apply drops them from the
    // body.
    QJsonObject doc{{u"parent_ids"_s, QJsonArray()},
                    {u"status"_s, u"active"_s},
                    {u"is_active"_s, 1},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    apply(backend, request, body, doc);
    const qint64 id = backend.store().insert(kChildren, request.who().daycareId, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"הילד נוסף בהצלחה"_s}, {u"child_id"_s, id}}, 201);
}

RouteReply update(RouteRequest &request, Backend &backend)
{
    // Starts from the stored record, so fields the body does not name keep their values when the
    // whole document is written back.
    QJsonObject doc = childOf(backend, request);
    apply(backend, request, request.bodyObject(), doc);
    doc.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    const qint64 id = request.idParam();
    backend.store().update(kChildren, id, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"הילד עודכן בהצלחה"_s}, {u"child_id"_s, id}});
}

RouteReply uploadPhoto(RouteRequest &request, Backend &backend)
{
    // childOf is an argument and so runs before replaceRecordPhoto is entered: an unknown child
    // ends the request before the photo is touched.
    return replaceRecordPhoto(request, backend, kChildren, u"child"_s, childOf(backend, request));
}

} // namespace nuvela::backend::owner_children
