#include "areas/owner/owner_children_handlers.h"

#include "areas/owner/owner_people_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/file_handlers.h"
#include "core/handler_support.h"
#include "core/record_fields.h"
#include "core/store.h"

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

QJsonObject childOf(Backend &backend, const RouteRequest &request)
{
    return daycareRecord(backend, request, kChildren, u"הילד לא נמצא במעון."_s);
}

// The body's keys laid over `doc`, as the backend keeps them.
void apply(Backend &backend, const RouteRequest &request, const QJsonObject &body, QJsonObject &doc)
{
    for (auto it = body.begin(); it != body.end(); ++it) {
        const QString &key = it.key();
        if (kProtected.contains(key))
            continue;
        if (applyNameOrClass(backend, request, key, it.value(), doc, u"חסר שם הילד."_s))
            continue;
        if (key == u"contacts" && !it.value().isArray())
            throw ApiError(400, u"rest_invalid_param"_s, u"רשימת אנשי הקשר אינה תקינה."_s,
                           {{u"params"_s, QJsonArray{key}}});
        doc.insert(key, withStoredTexts(it.value()));
        if (key == u"status") {
            const QString status = it.value().toString();
            doc.insert(u"is_active"_s, status == u"active" || status == u"registered" ? 1 : 0);
        }
    }
}

} // namespace

RouteReply child(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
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
    for (const auto &[key, value] : defaults)
        if (!doc.contains(key))
            doc.insert(key, value);
    QJsonArray parents;
    for (const QJsonValue &id : doc.value(u"parent_ids"_s).toArray()) {
        const std::optional<QJsonObject> parent = backend.store().document(u"parents"_s, id.toInteger(), who.daycareId);
        if (!parent)
            continue;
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

RouteReply create(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    requiredText(body, u"first_name"_s);
    requiredText(body, u"last_name"_s);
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
    QJsonObject doc = childOf(backend, request);
    apply(backend, request, request.bodyObject(), doc);
    doc.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    const qint64 id = request.idParam();
    backend.store().update(kChildren, id, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"הילד עודכן בהצלחה"_s}, {u"child_id"_s, id}});
}

RouteReply uploadPhoto(RouteRequest &request, Backend &backend)
{
    return replaceRecordPhoto(request, backend, kChildren, u"child"_s, childOf(backend, request));
}

} // namespace nuvela::backend::owner_children
