#include "areas/owner_staff/owner_staff_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/file_handlers.h"
#include "core/handler_support.h"
#include "core/record_fields.h"
#include "core/store.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_staff {

namespace {

const QString kEmployees = u"employees"_s;
const QString kHolidayProfiles = u"employee_holiday_profiles"_s;
const QStringList kHolidayKeys{u"religion"_s, u"christian_denomination"_s, u"holiday_choice"_s};
constexpr qsizetype kMaxProfileValue = 40;

// Kept by the backend itself: never taken from a request body.
const QStringList kProtected{
    u"id"_s,
    u"daycare_id"_s,
    u"created_at"_s,
    u"updated_at"_s,
    u"profile_photo_url"_s,
    u"photo"_s,
    u"photo_id"_s,
    u"photo_file_id"_s,
    u"wp_user_id"_s,
    u"user_id"_s,
    u"user_type"_s,
    u"is_active"_s,
    u"employment_status"_s,
    u"access_code"_s,
    u"access_code_expires"_s,
    u"permissions"_s,
    u"today_status"_s,
    u"clock_in"_s,
    u"clock_out"_s,
    u"classes"_s,
    u"assigned_classes"_s,
    u"total_assigned_percent"_s,
    // Requests to send the app's link by SMS: nothing is sent here and nothing kept.
    u"send_sms_app_employee"_s,
    u"send_sms_app_emergency"_s,
};

// The staff states in which a staff member still counts as one of the daycare's staff.
bool activeStatus(const QString &status)
{
    return status == u"active" || status == u"on_vacation" || status == u"sick_leave";
}

QJsonObject employeeOf(Backend &backend, const RouteRequest &request)
{
    return daycareRecord(backend, request, kEmployees, u"העובד לא נמצא במעון."_s);
}

// The body's keys laid over `doc`, as the backend keeps them.
void apply(Backend &backend, const RouteRequest &request, const QJsonObject &body, QJsonObject &doc)
{
    for (auto it = body.begin(); it != body.end(); ++it) {
        const QString &key = it.key();
        if (kProtected.contains(key))
            continue;
        if (applyNameOrClass(backend, request, key, it.value(), doc, u"חסר שם העובד."_s))
            continue;
        if (key == u"status") {
            // The employment status; the attendance of the day is kept elsewhere.
            const QString status = it.value().toString().trimmed();
            if (status.isEmpty())
                continue;
            doc.insert(u"employment_status"_s, storedText(status));
            doc.insert(u"is_active"_s, activeStatus(status) ? 1 : 0);
            continue;
        }
        if ((key == u"work_days" || key == u"allergies_json") && !it.value().isArray())
            throw ApiError(400, u"rest_invalid_param"_s, u"רשימה אינה תקינה."_s, {{u"params"_s, QJsonArray{key}}});
        if (key == u"is_manager") {
            doc.insert(key, it.value().toVariant().toInt() == 1 ? 1 : 0);
            continue;
        }
        doc.insert(key, withStoredTexts(it.value()));
    }
}

// The street and house number, or the free-text address the body sent.
void makeAddress(QJsonObject &doc)
{
    const QString street = doc.value(u"address_street"_s).toString().trimmed();
    const QString house = doc.value(u"address_house_number"_s).toVariant().toString().trimmed();
    if (street.isEmpty() && house.isEmpty())
        return;
    doc.insert(u"address"_s, storedText(QString(street + u' ' + house).trimmed()));
}

} // namespace

RouteReply employee(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = employeeOf(backend, request);
    if (!doc.contains(u"employment_status"_s))
        doc.insert(u"employment_status"_s, isActiveRecord(doc) ? u"active"_s : u"inactive"_s);
    return RouteReply::ok({{u"success"_s, true}, {u"employee"_s, doc}});
}

RouteReply create(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    requiredText(body, u"first_name"_s);
    requiredText(body, u"last_name"_s);
    QJsonObject doc{{u"employment_status"_s, u"active"_s},
                    {u"is_active"_s, 1},
                    {u"is_manager"_s, 0},
                    {u"profile_photo_url"_s, u""_s},
                    {u"photo"_s, u""_s},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    apply(backend, request, body, doc);
    makeAddress(doc);
    const qint64 id = backend.store().insert(kEmployees, request.who().daycareId, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"העובד נוסף בהצלחה"_s}, {u"employee_id"_s, id}}, 201);
}

RouteReply update(RouteRequest &request, Backend &backend)
{
    const QJsonObject previous = employeeOf(backend, request);
    QJsonObject doc = previous;
    apply(backend, request, request.bodyObject(), doc);
    makeAddress(doc);
    doc.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    const qint64 id = request.idParam();
    backend.store().update(kEmployees, id, doc);
    // A member who is no longer active, or whose phone (the sign-in
    // identity) changed, keeps no session.
    if ((isActiveRecord(previous) && !isActiveRecord(doc))
        || digitsOnly(previous.value(u"phone"_s).toString()) != digitsOnly(doc.value(u"phone"_s).toString()))
        backend.tokens().endSessionsOf(UserType::Employee, id);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"העובד עודכן בהצלחה"_s}, {u"employee_id"_s, id}});
}

RouteReply uploadPhoto(RouteRequest &request, Backend &backend)
{
    return replaceRecordPhoto(request, backend, kEmployees, u"employee"_s, employeeOf(backend, request));
}

RouteReply searchStreets(RouteRequest &request, Backend &backend)
{
    const QString query = request.query.queryItemValue(u"q"_s, QUrl::FullyDecoded).trimmed();
    const QString city = request.query.queryItemValue(u"city"_s, QUrl::FullyDecoded).trimmed();
    QJsonArray found;
    if (query.size() >= 2) {
        for (const QJsonValue &street : backend.fixture(u"streets"_s).toObject().value(city).toArray()) {
            if (found.size() >= 10)
                break;
            if (street.toString().contains(query, Qt::CaseInsensitive))
                found.append(street);
        }
    }
    return RouteReply::ok({{u"success"_s, true}, {u"streets"_s, found}});
}

RouteReply suggestEmpNumber(RouteRequest &request, Backend &backend)
{
    qint64 highest = 1000;
    for (const QJsonObject &doc : backend.store().documents(kEmployees, request.who().daycareId)) {
        bool ok = false;
        const qint64 number = doc.value(u"external_employee_number"_s).toVariant().toString().trimmed().toLongLong(&ok);
        if (ok)
            highest = std::max(highest, number);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"next_number"_s, QString::number(highest + 1)}});
}

RouteReply computeTravelDistance(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QJsonValue employeeId = body.value(u"employee_id"_s);
    if (!employeeId.isUndefined() && !employeeId.isNull()) {
        const qint64 id = employeeId.toVariant().toLongLong();
        if (id <= 0 || !backend.store().document(kEmployees, id, request.who().daycareId))
            throw ApiError(404, u"not_found"_s, u"העובד לא נמצא במעון."_s);
    }
    const QString city = body.value(u"city"_s).toString().trimmed();
    QString street = body.value(u"address_street"_s).toString().trimmed();
    if (street.isEmpty()) {
        // The free-text address: its words before the house number.
        const QString address = body.value(u"address"_s).toString().trimmed();
        QStringList words = address.split(u' ', Qt::SkipEmptyParts);
        while (!words.isEmpty() && words.last().front().isDigit())
            words.removeLast();
        street = words.join(u' ');
    }
    const QJsonObject place =
        backend.fixture(u"travel_places"_s).toObject().value(city).toObject().value(street).toObject();
    if (city.isEmpty() || street.isEmpty() || place.isEmpty())
        return RouteReply::ok({{u"success"_s, false}, {u"message"_s, u"לא ניתן לאתר את הכתובת"_s}});
    QJsonObject reply = place;
    reply.insert(u"success"_s, true);
    return RouteReply::ok(reply);
}

namespace {

std::optional<QJsonObject> storedProfile(Backend &backend, const RouteRequest &request, qint64 employeeId)
{
    for (const QJsonObject &doc : backend.store().documents(kHolidayProfiles, request.who().daycareId))
        if (doc.value(u"employee_id"_s).toInteger() == employeeId)
            return doc;
    return std::nullopt;
}

QJsonObject profileReply(const QJsonObject &doc)
{
    QJsonObject reply{{u"success"_s, true}};
    for (const QString &key : kHolidayKeys) {
        const QString stored = doc.value(key).toString();
        reply.insert(key,
                     !stored.isEmpty()              ? stored
                         : key == u"religion"       ? u"jewish"_s
                         : key == u"holiday_choice" ? u"israeli"_s
                                                    : QString());
    }
    return reply;
}

} // namespace

RouteReply holidayProfile(RouteRequest &request, Backend &backend)
{
    employeeOf(backend, request);
    return RouteReply::ok(profileReply(storedProfile(backend, request, request.idParam()).value_or(QJsonObject())));
}

RouteReply updateHolidayProfile(RouteRequest &request, Backend &backend)
{
    employeeOf(backend, request);
    const qint64 employeeId = request.idParam();
    const QJsonObject body = request.bodyObject();
    const std::optional<QJsonObject> stored = storedProfile(backend, request, employeeId);
    QJsonObject doc = stored.value_or(QJsonObject{{u"employee_id"_s, employeeId}});
    for (const QString &key : kHolidayKeys) {
        if (!body.contains(key))
            continue;
        const QJsonValue value = body.value(key);
        if (!value.isString() || value.toString().size() > kMaxProfileValue)
            throw ApiError(400, u"rest_invalid_param"_s, u"ערך אינו תקין."_s, {{u"params"_s, QJsonArray{key}}});
        doc.insert(key, value.toString().trimmed());
    }
    doc.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    if (stored)
        backend.store().update(kHolidayProfiles, stored->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kHolidayProfiles, request.who().daycareId, doc);
    QJsonObject reply = profileReply(doc);
    reply.insert(u"message"_s, u"פרופיל החגים עודכן"_s);
    return RouteReply::ok(reply);
}

} // namespace nuvela::backend::owner_staff
