/*
 * Answers the staff home's requests from the store, taking the caller from the request.
 * pushPreferences and gpsConsent share the document that ownDocument gives for the caller in
 * `push_preferences`: one reads its `preferences` object and the other rewrites it, so a saved
 * consent shows in the next preferences answer. The layout has a fixture to fall back on, while
 * refusals are thrown as ApiError instead of being returned as replies.
 */
#include "areas/staff/staff_home_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/store.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::staff_home {

namespace {

const QString kLayouts = u"employee_ui_layouts"_s;
const QString kPushPreferences = u"push_preferences"_s;

RouteReply success(QJsonObject body = {})
{
    body.insert(u"success"_s, true);
    return RouteReply::ok(body);
}

// The caller's preferences document (made on first use).
bool flagOr(const QJsonObject &preferences, const QString &key, bool fallback)
{
    // Only a real JSON boolean counts as a choice. A missing key, null, 1 or the text "true" gives
    // the fallback.
    const QJsonValue value = preferences.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

} // namespace

RouteReply uiLayout(RouteRequest &request, Backend &backend)
{
    const QJsonObject fallback = backend.fixture(u"employee_ui_layout"_s).toObject();
    const QList<QJsonObject> stored = backend.store().documents(kLayouts, request.who().daycareId);
    // The first layout stored for the daycare wins over the fixture. The catalogue still comes
    // from the fixture in both cases, which is why the fixture is read even when a layout is
    // stored.
    const QJsonObject effective = stored.isEmpty() ? fallback.value(u"effective"_s).toObject()
                                                   : stored.constFirst().value(u"layout"_s).toObject();
    return success({{u"effective"_s, effective}, {u"catalog"_s, fallback.value(u"catalog"_s)}});
}

RouteReply pushPreferences(RouteRequest &request, Backend &backend)
{
    const QJsonObject preferences =
        ownDocument(backend, kPushPreferences, request.who()).value(u"preferences"_s).toObject();
    // With only `sms_enabled` false stored, the reply has SMS off, push on and location consent
    // off, while `preferences` holds just that one switch. Consent to location must be given, so
    // its fallback is the only false one.
    return success({{u"push_enabled"_s, flagOr(preferences, u"push_enabled"_s, true)},
                    {u"sms_enabled"_s, flagOr(preferences, u"sms_enabled"_s, true)},
                    {u"gps_consent"_s, flagOr(preferences, u"gps_consent"_s, false)},
                    // The parent's kinds of notifications, on until turned off.
                    {u"attendance_notifications"_s, flagOr(preferences, u"attendance_notifications"_s, true)},
                    {u"message_notifications"_s, flagOr(preferences, u"message_notifications"_s, true)},
                    {u"reminder_notifications"_s, flagOr(preferences, u"reminder_notifications"_s, true)},
                    // Every stored switch, for the push settings screen.
                    {u"preferences"_s, preferences}});
}

RouteReply gpsConsent(RouteRequest &request, Backend &backend)
{
    const QJsonValue consent = request.bodyObject().value(u"consent"_s);
    // toBool() turns any non-boolean into false, so without this check a missing or misspelt
    // consent would be saved as a refusal.
    if (!consent.isBool()) {
        throw ApiError(400, u"rest_invalid_param"_s, u"ההסכמה חייבת להיות כן או לא."_s,
                       {{u"params"_s, QJsonArray{u"consent"_s}}});
    }
    // The whole document is read, changed in one key and written back, so the other switches in it
    // survive.
    QJsonObject doc = ownDocument(backend, kPushPreferences, request.who());
    QJsonObject preferences = doc.value(u"preferences"_s).toObject();
    preferences.insert(u"gps_consent"_s, consent.toBool());
    doc.insert(u"preferences"_s, preferences);
    backend.store().update(kPushPreferences, doc.value(u"id"_s).toInteger(), doc);
    return success({{u"gps_consent"_s, consent.toBool()}});
}

RouteReply profilePhoto(RouteRequest &request, Backend &backend)
{
    return replaceOwnProfilePhoto(request, backend, ApiError(404, u"employee_not_found"_s, u"העובד/ת לא נמצא/ה."_s));
}

RouteReply myData(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const std::optional<QJsonObject> employee =
        backend.store().document(backend.settings().collectionFor(caller.type), caller.userId);
    if (!employee)
        throw ApiError(404, u"employee_not_found"_s, u"העובד/ת לא נמצא/ה."_s);
    QJsonObject personal;
    // This list decides which fields of the record leave in `personal_info`. A key the record
    // lacks is omitted, not sent as null.
    for (const QString &key :
         {u"first_name"_s, u"last_name"_s, u"email"_s, u"phone"_s, u"phone_secondary"_s, u"address"_s, u"city"_s,
          u"profile_photo_url"_s, u"photo"_s, u"personal_id"_s, u"position"_s, u"start_date"_s, u"employment_type"_s,
          u"salary_type"_s, u"salary_amount"_s}) {
        if (employee->contains(key))
            personal.insert(key, employee->value(key));
    }
    // Only a missing `position` is replaced by `job_title`; one stored as empty text stays. With
    // neither key, inserting the undefined value adds nothing.
    if (!personal.contains(u"position"_s))
        personal.insert(u"position"_s, employee->value(u"job_title"_s));
    return success({{u"personal_info"_s, personal},
                    {u"employee_id"_s, caller.userId},
                    {u"class_id"_s, employee->value(u"class_id"_s)}});
}

} // namespace nuvela::backend::staff_home
