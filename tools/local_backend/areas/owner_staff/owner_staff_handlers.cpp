/*
 * Keeps the daycare's staff records and the small lookups the staff form needs. Creating and
 * updating follow one path: the body is laid over a record by apply(), the address is put
 * together, the phone is checked against other sign-ins, and only then is the store written. An
 * update then compares the old record with the new one to decide whether the member's sessions
 * end. Street search and travel distance answer from the backend's fixtures, and the suggested
 * employee number from the stored records. Holiday profiles live in a collection of their own,
 * tied to a staff member by `employee_id`.
 */
#include "areas/owner_staff/owner_staff_handlers.h"

#include "core/api_error.h"
#include "core/auth/phone_identity.h"
#include "core/auth/support_acting.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_staff {

namespace {

const QString kEmployees = u"employees"_s;
const QString kHolidayProfiles = u"employee_holiday_profiles"_s;
// Both the reply and the update walk this list, so a key outside it is neither returned nor
// stored, and is ignored without an error.
const QStringList kHolidayKeys{u"religion"_s, u"christian_denomination"_s, u"holiday_choice"_s};
// Counted in QString characters before trimming: a value of 40 passes, one of 41 is refused even
// if the last one is a space.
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
    u"made_while_acting"_s,
    // Requests to send the app's link by SMS: nothing is sent here and nothing kept.
    u"send_sms_app_employee"_s,
    u"send_sms_app_emergency"_s,
};

using K = FieldKind;

// The fields of a staff record as the owner writes them (the staff member
// form, the bulk grid, the deactivation); any other key is refused.
const FieldKinds &staffFields()
{
    // Built once, on the first call, and shared by reference afterwards. A new form field must be
    // entered here with its kind, or apply() refuses the body that carries it.
    static const FieldKinds kinds = [] {
        FieldKinds k;
        for (const QString &key : {u"first_name"_s,
                                   u"last_name"_s,
                                   u"status"_s,
                                   u"role"_s,
                                   u"job_title"_s,
                                   u"personal_id"_s,
                                   u"phone"_s,
                                   u"phone_secondary"_s,
                                   u"email"_s,
                                   u"address"_s,
                                   u"city"_s,
                                   u"date_of_birth"_s,
                                   u"birth_date"_s,
                                   u"gender"_s,
                                   u"start_date"_s,
                                   u"employment_type"_s,
                                   u"sector_type"_s,
                                   u"day_off_type"_s,
                                   u"day_off"_s,
                                   u"salary_type"_s,
                                   u"pension_start_type"_s,
                                   u"bank_code"_s,
                                   u"bank_name"_s,
                                   u"bank_branch"_s,
                                   u"bank_account"_s,
                                   u"bank_owner_name"_s,
                                   u"emergency_contact_name"_s,
                                   u"emergency_contact_phone"_s,
                                   u"emergency_contact_relationship"_s,
                                   u"first_aid_type"_s,
                                   u"first_aid_date"_s,
                                   u"safe_conduct_date"_s,
                                   u"qualification_types"_s,
                                   u"qualification_commitment_date"_s,
                                   u"caregiver_commitment_date"_s,
                                   u"gps_mode"_s,
                                   u"notification_method"_s,
                                   u"notes"_s,
                                   u"hmo"_s,
                                   u"pension_fund_type"_s,
                                   u"pension_policy_number"_s,
                                   u"pension_bank_name"_s,
                                   u"pension_bank_branch"_s,
                                   u"pension_bank_account"_s,
                                   u"external_employee_number"_s,
                                   u"employee_number"_s,
                                   u"address_street"_s,
                                   u"address_house_number"_s,
                                   u"address_entrance"_s,
                                   u"address_floor"_s,
                                   u"address_apartment"_s,
                                   u"travel_calc_mode"_s,
                                   u"travel_pass_type"_s,
                                   u"fixed_monthly_bonus_type"_s,
                                   u"fixed_monthly_bonus_label"_s,
                                   u"break_policy_override"_s})
            k.insert(key, K::Text);
        // One text per day of the week, under keys such as `work_hours_sunday`.
        for (const QString &day :
             {u"sunday"_s, u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s, u"friday"_s, u"saturday"_s})
            k.insert(u"work_hours_"_s + day, K::Text);
        for (const QString &key :
             {u"is_manager"_s, u"ai_assistant_enabled"_s, u"travel_allowance_eligible"_s, u"force_hardened"_s,
              u"can_manage_attendance"_s, u"can_message_parents"_s, u"can_verify_documents"_s,
              u"app_prominent_staff_clock"_s, u"prefers_morning"_s, u"prefers_afternoon"_s, u"can_open"_s,
              u"can_close"_s, u"can_substitute"_s, u"send_sms_app_employee"_s, u"send_sms_app_emergency"_s})
            k.insert(key, K::Flag);
        // Pay, travel and bonus: sums of money.
        for (const QString &key :
             {u"salary_amount"_s, u"hourly_rate"_s, u"monthly_salary"_s, u"travel_daily_round_trip_cost"_s,
              u"travel_monthly_pass_cost"_s, u"travel_monthly_fixed_amount"_s, u"fixed_monthly_bonus_amount"_s})
            k.insert(key, K::Amount);
        // Plain quantities, kept apart from the sums above because those are checked as money.
        for (const QString &key : {u"weekly_hours"_s, u"position_percent"_s, u"global_weekly_hours"_s,
                                   u"global_monthly_hours"_s, u"pension_employer_rate"_s, u"gps_custom_radius"_s,
                                   u"travel_distance_meters"_s, u"work_days_per_week"_s, u"workdays_per_week"_s})
            k.insert(key, K::Number);
        k.insert(u"class_id"_s, K::Id);
        k.insert(u"work_days"_s, K::TextList);
        k.insert(u"allergies_json"_s, K::TextList);
        return k;
    }();
    return kinds;
}

// The staff states in which a staff member still counts as one of the daycare's staff.
bool activeStatus(const QString &status)
{
    // A status outside these three counts as not active, including one this code does not know:
    // "sick_leave" leaves the member active, "inactive" does not.
    return status == u"active" || status == u"on_vacation" || status == u"sick_leave";
}

// Looks the record up within the caller's daycare. Some handlers call it only for its refusal and
// drop the result, so it has to stay ahead of their other work.
QJsonObject employeeOf(Backend &backend, const RouteRequest &request)
{
    return daycareRecord(backend, request, kEmployees, u"העובד לא נמצא במעון."_s);
}

// The body's keys laid over `doc`, as the backend keeps them: each of its
// kind, a sum of money within its bounds, a text within its length.
void apply(Backend &backend, const RouteRequest &request, const QJsonObject &body, QJsonObject &doc)
{
    // The protected keys are taken out before the check, not after it. A form may send back a
    // whole record it has read, and keys such as `id` or `created_at` would otherwise be refused
    // as unknown. Removing them also means that a body cannot set them.
    QJsonObject writable = body;
    for (const QString &key : kProtected)
        writable.remove(key);
    const QJsonObject checked = checkedFields(writable, staffFields(), OtherFields::Refused);
    for (auto it = checked.begin(); it != checked.end(); ++it) {
        const QString &key = it.key();
        // Names and the class have rules of their own. This call gets the value as it was sent,
        // and a true result means the key is dealt with and must not be stored again below.
        if (applyNameOrClass(backend, request, key, body.value(key), doc, u"חסר שם העובד."_s))
            continue;
        // The form's `status` is not stored under its own name. It becomes `employment_status` and
        // sets `is_active` with it, so the two stay in step: "on_vacation" gives 1, "inactive"
        // gives 0. An empty status changes neither.
        if (key == u"status") {
            // The employment status; the attendance of the day is kept elsewhere.
            const QString status = it.value().toString().trimmed();
            if (status.isEmpty())
                continue;
            doc.insert(u"employment_status"_s, status);
            doc.insert(u"is_active"_s, activeStatus(status) ? 1 : 0);
            continue;
        }
        // Stored as the number 1 or 0, the same form create() starts the record with.
        if (key == u"is_manager") {
            doc.insert(key, it.value().toVariant().toInt() == 1 ? 1 : 0);
            continue;
        }
        // Only the spaces around it are cut; dashes stay as typed, which is why phones are
        // compared through digitsOnly() elsewhere.
        if (key == u"phone") {
            doc.insert(key, it.value().toString().trimmed());
            continue;
        }
        doc.insert(key, it.value());
    }
}

// A phone is a sign-in identity: the record's phone, once it changed or
// the record came back to work, must sign in nobody else.
void requireOwnPhone(Backend &backend, const RouteRequest &request, qint64 id, const QJsonObject *previous,
                     const QJsonObject &doc)
{
    // Compared by digits alone, so rewriting "050-000-0000" as "0500000000" is no change of phone.
    const QString phone = digitsOnly(doc.value(u"phone"_s).toString());
    // A record that is not active is not checked, so it may hold a number that somebody else signs
    // in with. The check comes when the record is made active again, because the test below then
    // finds the previous record inactive.
    if (!isActiveRecord(doc))
        return;
    if (previous && isActiveRecord(*previous) && digitsOnly(previous->value(u"phone"_s).toString()) == phone)
        return;
    // `id` is the record being saved, or 0 for a new one that has no id yet.
    requirePhoneFreeFor(backend, UserType::Employee, id, request.who().daycareId, phone);
}

// The street and house number, or the free-text address the body sent.
void makeAddress(QJsonObject &doc)
{
    // Reads the merged record, not the body, so an update that sends only a new house number is
    // joined with the stored street.
    const QString street = doc.value(u"address_street"_s).toString().trimmed();
    // The house number goes through a variant because it may be stored as a number or as a text.
    const QString house = doc.value(u"address_house_number"_s).toVariant().toString().trimmed();
    if (street.isEmpty() && house.isEmpty())
        return;
    // Overwrites the free-text address whenever a street or a house number is present. Street
    // "Oak" and house "12" give "Oak 12"; the trim removes the joining space when one of them is
    // missing.
    doc.insert(u"address"_s, storedText(QString(street + u' ' + house).trimmed()));
}

} // namespace

RouteReply employee(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = employeeOf(backend, request);
    // A record stored without an employment status gets one worked out from whether it is active.
    // It is added to the reply only; the store is not changed.
    if (!doc.contains(u"employment_status"_s))
        doc.insert(u"employment_status"_s, isActiveRecord(doc) ? u"active"_s : u"inactive"_s);
    return RouteReply::ok({{u"success"_s, true}, {u"employee"_s, doc}});
}

RouteReply create(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    // Called for the refusal alone: on a new record both names must be there, while an update may
    // leave them out. The values themselves are stored by apply().
    requiredText(body, u"first_name"_s);
    requiredText(body, u"last_name"_s);
    // These are starting values laid down before apply(), so a `status` or `is_manager` in the
    // body replaces them.
    QJsonObject doc{{u"employment_status"_s, u"active"_s},
                    {u"is_active"_s, 1},
                    {u"is_manager"_s, 0},
                    {u"profile_photo_url"_s, u""_s},
                    {u"photo"_s, u""_s},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    apply(backend, request, body, doc);
    makeAddress(doc);
    // Comes after apply(), which sets the phone and the active state it looks at, and before the
    // insert, so a phone that is taken leaves no record behind.
    requireOwnPhone(backend, request, 0, nullptr, doc);
    // Made by an acting administrator: its sessions end with the acting.
    if (const std::optional<QString> stamp = actingStamp(backend, request.who()))
        doc.insert(kMadeWhileActing, *stamp);
    const qint64 id = backend.store().insert(kEmployees, request.who().daycareId, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"העובד נוסף בהצלחה"_s}, {u"employee_id"_s, id}}, 201);
}

RouteReply update(RouteRequest &request, Backend &backend)
{
    // The untouched copy is needed twice: to tell whether the phone has to be checked again, and
    // after saving to tell whether the sessions must end.
    const QJsonObject previous = employeeOf(backend, request);
    QJsonObject doc = previous;
    apply(backend, request, request.bodyObject(), doc);
    makeAddress(doc);
    const qint64 id = request.idParam();
    requireOwnPhone(backend, request, id, &previous, doc);
    doc.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    // The record is saved before sessions are ended, so a refusal in the steps above leaves both
    // the record and the sessions as they were.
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
    // The record is looked up before the photo is handled, since the arguments are evaluated
    // before the call.
    return replaceRecordPhoto(request, backend, kEmployees, u"employee"_s, employeeOf(backend, request));
}

RouteReply searchStreets(RouteRequest &request, Backend &backend)
{
    const QString query = request.query.queryItemValue(u"q"_s, QUrl::FullyDecoded).trimmed();
    const QString city = request.query.queryItemValue(u"city"_s, QUrl::FullyDecoded).trimmed();
    QJsonArray found;
    // A shorter query gets an empty list, not an error, so the form can ask while the user is
    // still typing.
    if (query.size() >= 2) {
        // The city must match a fixture key exactly; an unknown one gives no streets. The query
        // may stand anywhere in the name, in either case. The first ten matches are returned in
        // the fixture's order, without ranking.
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
    // The floor for suggestions: a daycare without numbers, or with none above 1000, is offered
    // 1001.
    qint64 highest = 1000;
    for (const QJsonObject &doc : backend.store().documents(kEmployees, request.who().daycareId)) {
        bool ok = false;
        // The variant accepts a number stored as JSON number or as text. One with letters in it
        // does not parse and is skipped: with "1004" and "A17" stored, the suggestion is "1005".
        // Nothing is reserved, so asking again before a save gives the same number.
        const qint64 number = doc.value(u"external_employee_number"_s).toVariant().toString().trimmed().toLongLong(&ok);
        if (ok)
            highest = std::max(highest, number);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"next_number"_s, QString::number(highest + 1)}});
}

RouteReply computeTravelDistance(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    // Optional, and used only to check that the staff member belongs to the daycare. The address
    // comes from the body, not from the stored record.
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
        // Words are dropped from the end while they begin with a digit, so "Oak 12" becomes "Oak".
        // Skipping empty parts keeps double spaces from producing an empty word, on which front()
        // would not be allowed.
        QStringList words = address.split(u' ', Qt::SkipEmptyParts);
        while (!words.isEmpty() && words.last().front().isDigit())
            words.removeLast();
        street = words.join(u' ');
    }
    // A city or street missing from the fixture turns into an empty object at its level, so one
    // isEmpty() test below covers them both.
    const QJsonObject place =
        backend.fixture(u"travel_places"_s).toObject().value(city).toObject().value(street).toObject();
    // An address that cannot be found is an ordinary answer: the reply is still an ok one, with
    // `success` false and a message for the form.
    if (city.isEmpty() || street.isEmpty() || place.isEmpty())
        return RouteReply::ok({{u"success"_s, false}, {u"message"_s, u"לא ניתן לאתר את הכתובת"_s}});
    QJsonObject reply = place;
    reply.insert(u"success"_s, true);
    return RouteReply::ok(reply);
}

namespace {

// Returns the first profile naming this staff member. updateHolidayProfile() inserts only when
// there is none, which keeps it to one profile each. No profile is a normal state, not an error.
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
        // Defaults are filled in while replying and never written to the store. A stored empty
        // text counts as not set, so clearing `religion` brings "jewish" back in the reply, while
        // `christian_denomination` stays empty.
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
    // Called for its refusal only: without it, an id from outside the daycare would get the
    // default profile as its answer.
    employeeOf(backend, request);
    return RouteReply::ok(profileReply(storedProfile(backend, request, request.idParam()).value_or(QJsonObject())));
}

RouteReply updateHolidayProfile(RouteRequest &request, Backend &backend)
{
    employeeOf(backend, request);
    const qint64 employeeId = request.idParam();
    const QJsonObject body = request.bodyObject();
    const std::optional<QJsonObject> stored = storedProfile(backend, request, employeeId);
    // Starts from the stored profile so that keys missing from the body keep their values; a first
    // save starts with just the link to the staff member.
    QJsonObject doc = stored.value_or(QJsonObject{{u"employee_id"_s, employeeId}});
    for (const QString &key : kHolidayKeys) {
        if (!body.contains(key))
            continue;
        // A value of the wrong kind is refused before the store is touched, so valid keys sent
        // along with it are not saved either.
        const QJsonValue value = body.value(key);
        if (!value.isString() || value.toString().size() > kMaxProfileValue)
            throw ApiError(400, u"rest_invalid_param"_s, u"ערך אינו תקין."_s, {{u"params"_s, QJsonArray{key}}});
        doc.insert(key, value.toString().trimmed());
    }
    doc.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    // An existing profile is updated by its own id, which is not the staff member's id.
    if (stored)
        backend.store().update(kHolidayProfiles, stored->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kHolidayProfiles, request.who().daycareId, doc);
    QJsonObject reply = profileReply(doc);
    reply.insert(u"message"_s, u"פרופיל החגים עודכן"_s);
    return RouteReply::ok(reply);
}

} // namespace nuvela::backend::owner_staff
