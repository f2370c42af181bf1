/*
 * Answers reads and saves of one daycare's settings, which live as plain keys in the daycare's own
 * stored document. A table gives each key that may be saved a kind and its limits; a save checks
 * the whole body against it and stops before anything is filed or stored if one key fails.
 * Accepted keys then split: those on the identity list are left to the change requests, the others
 * are written into the document. Both handlers start with the manager check and answer through the
 * same reading helper, which fills in missing keys without storing them.
 */
#include "areas/settings/settings_handlers.h"

#include "areas/settings/change_request_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::settings {

namespace {

const QString kDaycares = u"daycares"_s;

// ---- What the document holds ----

enum class Kind { text, flag, whole, real, date, channels, insuranceAgent };

// A default-built rule is text with a limit of zero characters. Kinds that need no limits are
// written as `{Kind::flag}` or `{Kind::date}`; isValid never reads the zeros left in their `low`
// and `high`.
struct KeyRule {
    Kind kind = Kind::text;
    double low = 0; // whole and real: the smallest value; text: unused
    double high = 0; // whole and real: the largest; text: the most characters
};

KeyRule text(qsizetype most)
{
    return {Kind::text, 0, double(most)};
}

// Both limits are included: whole(1, 30) takes 1 and 30 and refuses 0 and 31. They are kept as
// doubles, which hold whole numbers exactly up to 2^53, far above the limits used in the table.
KeyRule whole(qint64 low, qint64 high)
{
    return {Kind::whole, double(low), double(high)};
}

KeyRule real(double low, double high)
{
    return {Kind::real, low, high};
}

// These names are the endings of the `closed_`, `open_time_` and `close_time_` keys, so changing
// one here changes which keys a save accepts.
const QStringList &weekdays()
{
    static const QStringList days{u"sunday"_s,   u"monday"_s, u"tuesday"_s, u"wednesday"_s,
                                  u"thursday"_s, u"friday"_s, u"saturday"_s};
    return days;
}

// A key without an entry here is refused by update, so a new setting needs a line in this table
// before a body can carry it. The table is built once, on the first call, and handed out by
// reference: update compares iterators taken from separate calls, which works only because they
// belong to the same hash.
const QHash<QString, KeyRule> &rules()
{
    static const QHash<QString, KeyRule> table = [] {
        QHash<QString, KeyRule> t;
        const KeyRule name = text(120);
        const KeyRule phone = text(30);
        const KeyRule mail = text(120);
        const KeyRule choice = text(60);
        const KeyRule time = text(10);
        const KeyRule flag{Kind::flag};
        for (const QString &key :
             {u"daycare_name"_s, u"manager_name"_s, u"accountant_office_name"_s, u"accountant_contact_name"_s,
              u"accountant_software_other"_s, u"inspector_name"_s, u"educational_advisor_name"_s, u"sms_sender_name"_s})
            t.insert(key, name);
        for (const QString &key : {u"daycare_phone"_s, u"accountant_phone"_s, u"inspector_phone"_s,
                                   u"educational_advisor_phone"_s, u"sms_sender_phone"_s})
            t.insert(key, phone);
        for (const QString &key :
             {u"email"_s, u"accountant_email"_s, u"inspector_email"_s, u"educational_advisor_email"_s})
            t.insert(key, mail);
        // Checked as short text, not against a list of options. `reminder_channels` is one of
        // these and so must be a string, while the birthday channel keys further down take an
        // array.
        for (const QString &key :
             {u"friday_mode"_s, u"friday_monthly_week"_s, u"break_policy"_s, u"staffing_standard"_s,
              u"vacation_calendar_sector"_s, u"vacation_calendar_audience"_s, u"attendance_model"_s,
              u"accountant_software"_s, u"reminder_channels"_s, u"default_payment_provider"_s,
              u"default_invoice_provider"_s})
            t.insert(key, choice);
        for (const QString &key : {u"reminder_time"_s, u"birthday_reminder_send_time"_s,
                                   u"birthday_celebration_send_time"_s, u"staff_birthday_reminder_send_time"_s})
            t.insert(key, time);
        for (const QString &key : {u"birthday_reminder_template"_s, u"birthday_celebration_template"_s,
                                   u"staff_birthday_reminder_template"_s, u"mission"_s, u"public_info"_s})
            t.insert(key, text(kMaxStoredText));
        t.insert(u"daycare_address"_s, text(200));
        t.insert(u"policy_url"_s, text(500));
        t.insert(u"break_policy_note"_s, text(500));
        t.insert(u"role_permissions"_s, text(4000));
        for (const QString &key : {u"allow_cross_class_coverage"_s,
                                   u"schedule_autofill_skip_yomtov"_s,
                                   u"require_vacation_approval"_s,
                                   u"gps_clock_enabled"_s,
                                   u"gps_required"_s,
                                   u"block_sick_without_clearance"_s,
                                   u"enable_caregiver_daily_log"_s,
                                   u"mirror_meal_to_parents"_s,
                                   u"mirror_sleep_to_parents"_s,
                                   u"mirror_mood_to_parents"_s,
                                   u"mirror_diaper_to_parents"_s,
                                   u"mirror_drink_to_parents"_s,
                                   u"attendance_inline_autoupdate"_s,
                                   u"parent_attendance_notify"_s,
                                   u"auto_reminder_enabled"_s,
                                   u"birthday_reminder_enabled"_s,
                                   u"birthday_channel_whatsapp"_s,
                                   u"birthday_celebration_enabled"_s,
                                   u"staff_birthday_reminder_enabled"_s,
                                   u"document_sync_enabled"_s,
                                   u"auto_invoice_enabled"_s,
                                   u"send_invoice_email"_s,
                                   u"send_invoice_whatsapp"_s,
                                   u"send_invoice_sms"_s,
                                   u"is_open_saturday"_s})
            t.insert(key, flag);
        // Three keys for each day, 21 in all: `closed_sunday`, `open_time_sunday`,
        // `close_time_sunday` and so on through Saturday.
        for (const QString &day : weekdays()) {
            t.insert(u"closed_"_s + day, flag);
            t.insert(u"open_time_"_s + day, time);
            t.insert(u"close_time_"_s + day, time);
        }
        t.insert(u"break_deduct_minutes"_s, whole(0, 240));
        t.insert(u"staff_for_opening"_s, whole(0, 50));
        t.insert(u"staff_for_closing"_s, whole(0, 50));
        t.insert(u"vacation_days_per_year"_s, whole(0, 365));
        t.insert(u"sick_days_per_year"_s, whole(0, 365));
        t.insert(u"min_vacation_notice_days"_s, whole(0, 365));
        t.insert(u"gps_radius"_s, whole(0, 100000));
        t.insert(u"sms_delay_1"_s, whole(0, 10080));
        t.insert(u"sms_delay_2"_s, whole(0, 10080));
        t.insert(u"birthday_celebration_days_before"_s, whole(1, 30));
        // Real, so 5.5 hours passes here; a whole rule would refuse it.
        t.insert(u"break_after_hours"_s, real(0, 24));
        t.insert(u"gps_center_lat"_s, real(-90, 90));
        t.insert(u"gps_center_lng"_s, real(-180, 180));
        t.insert(u"friday_week_start"_s, {Kind::date});
        for (const QString &key : {u"birthday_reminder_channels"_s, u"birthday_celebration_channels"_s,
                                   u"staff_birthday_reminder_channels"_s})
            t.insert(key, {Kind::channels});
        t.insert(u"insurance_agent"_s, {Kind::insuranceAgent});
        return t;
    }();
    return table;
}

// Keys a body may carry that are never taken from it.
const QStringList &fixedKeys()
{
    // Skipped by update both when checking and when storing. A client that sends back a reply of
    // get carries `success` and `settings` too; without this list they would be refused as unknown
    // keys.
    static const QStringList keys{u"id"_s, u"daycare_id"_s, u"qr_secret"_s, u"success"_s, u"settings"_s};
    return keys;
}

// A flag may come as true or false or as the number 1 or 0; the text "1" is refused. update stores
// the value in the form it arrived, so whoever reads the document has to accept both forms.
bool isFlag(const QJsonValue &value)
{
    return value.isBool() || (value.isDouble() && (value.toDouble() == 0.0 || value.toDouble() == 1.0));
}

// With `wholeOnly`, a number that differs from its truncated self is refused: 3.5 fails a whole
// rule from 0 to 50, while 3 and 3.0 are the same JSON number and pass. Numbers sent as text are
// refused, not converted.
bool isWithin(const QJsonValue &value, const KeyRule &rule, bool wholeOnly)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || (wholeOnly && number != std::trunc(number)))
        return false;
    return number >= rule.low && number <= rule.high;
}

// At most five strings of up to 20 characters each. An empty array passes, since all_of is true
// for no items, so a track can be left with no channel. The channel names themselves are not
// compared with a known set.
bool isChannelList(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    if (list.size() > 5)
        return false;
    return std::all_of(list.begin(), list.end(),
                       [](const QJsonValue &item) { return item.isString() && item.toString().size() <= 20; });
}

// An empty object passes, and so does one with only some of the keys; one unknown key or wrong
// value refuses the whole object. update replaces the stored object with the one sent and merges
// nothing, so a partial object drops the fields it leaves out.
bool isInsuranceAgent(const QJsonValue &value)
{
    static const QStringList texts{u"agent_name"_s,           u"agency_address"_s,      u"agency_phone"_s,
                                   u"agency_fax"_s,           u"mobile_phone"_s,        u"claims_department"_s,
                                   u"renewal_contact_name"_s, u"claims_contact_name"_s, u"email_agency"_s,
                                   u"email_claims"_s};
    if (!value.isObject())
        return false;
    const QJsonObject agent = value.toObject();
    for (auto it = agent.begin(); it != agent.end(); ++it) {
        if (it.key() == u"preset_dorvan") {
            if (!isFlag(it.value()))
                return false;
        } else if (!texts.contains(it.key()) || !it.value().isString() || it.value().toString().size() > 200) {
            return false;
        }
    }
    return true;
}

// Null fits none of the kinds, so a key can't be cleared by sending null; text is emptied with an
// empty string instead.
bool isValid(const QJsonValue &value, const KeyRule &rule)
{
    switch (rule.kind) {
    case Kind::text:
        // The length counts UTF-16 units, as QString does, so a character outside the basic plane,
        // such as most emoji, uses two.
        return value.isString() && value.toString().size() <= qsizetype(rule.high);
    case Kind::flag:
        return isFlag(value);
    case Kind::whole:
        return isWithin(value, rule, true);
    case Kind::real:
        return isWithin(value, rule, false);
    case Kind::date: {
        // Both checks are needed: the pattern pins the text to ten characters with no time part,
        // and QDate refuses days that don't exist. "2024-02-30" fits the pattern but fails as a
        // date.
        static const QRegularExpression shape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
        return value.isString() && shape.match(value.toString()).hasMatch()
            && QDate::fromString(value.toString(), Qt::ISODate).isValid();
    }
    case Kind::channels:
        return isChannelList(value);
    case Kind::insuranceAgent:
        return isInsuranceAgent(value);
    }
    // Reached only for a kind without a case above; such a rule refuses every value.
    return false;
}

// ---- Who may, and what they read ----

void requireManager(const RouteRequest &request)
{
    const Caller &who = request.who();
    // Only employees are held to the manager flag; a caller of another type passes this check.
    if (who.type == UserType::Employee && !isManagerRecord(who.record))
        throw roleRefusal(u"אין לך הרשאה להגדרות המעון."_s);
}

// The birthday message tracks as the backend starts them: the greeting on
// the day and the staff greeting on, the celebration reminder off.
const QList<QPair<QString, QJsonValue>> &birthdayDefaults()
{
    // Used only for keys the document lacks, so a stored 0 or empty text wins over the default.
    // The flags are given as 1 and 0, one of the two forms isFlag takes.
    static const QList<QPair<QString, QJsonValue>> defaults{
        {u"birthday_reminder_enabled"_s, 1},
        {u"birthday_reminder_send_time"_s, u"06:30"_s},
        {u"birthday_reminder_template"_s, u""_s},
        {u"birthday_reminder_channels"_s, QJsonArray{u"push"_s}},
        {u"birthday_celebration_enabled"_s, 0},
        {u"birthday_celebration_days_before"_s, 3},
        {u"birthday_celebration_send_time"_s, u"08:00"_s},
        {u"birthday_celebration_template"_s, u""_s},
        {u"birthday_celebration_channels"_s, QJsonArray{u"push"_s}},
        {u"staff_birthday_reminder_enabled"_s, 1},
        {u"staff_birthday_reminder_send_time"_s, u"06:30"_s},
        {u"staff_birthday_reminder_template"_s, u""_s},
        {u"staff_birthday_reminder_channels"_s, QJsonArray{u"push"_s}},
    };
    return defaults;
}

// The settings keys that stand for the daycare's own name, address and phone.
const QList<QPair<QString, QString>> &identityKeys()
{
    static const QList<QPair<QString, QString>> keys{
        {u"daycare_name"_s, u"name"_s},
        {u"daycare_address"_s, u"address"_s},
        {u"daycare_phone"_s, u"phone"_s},
    };
    return keys;
}

// The identity keys that a save never writes: they wait for approval.
const QStringList &identityOnApproval()
{
    static const QStringList keys{u"daycare_name"_s, u"daycare_address"_s, u"daycare_phone"_s, u"email"_s};
    return keys;
}

// The stored document with its gaps filled for the reply. Nothing is written back, so a daycare
// that never saved a key follows any later change of its default.
QJsonObject settingsOf(const RouteRequest &request, Backend &backend)
{
    QJsonObject settings = daycareOf(backend, request.who().daycareId);
    if (settings.isEmpty())
        throw ApiError(404, u"daycare_not_found"_s, u"המעון לא נמצא."_s);
    // The test is whether the key is present, not whether it has text: a stored empty
    // `daycare_name` is shown as it is, and the daycare's `name` steps in only when the key is
    // absent.
    for (const auto &[key, own] : identityKeys())
        if (!settings.contains(key))
            settings.insert(key, settings.value(own).toString());
    if (!settings.contains(u"manager_name"_s))
        settings.insert(u"manager_name"_s, u""_s);
    for (const auto &[key, value] : birthdayDefaults())
        if (!settings.contains(key))
            settings.insert(key, value);
    return settings;
}

} // namespace

RouteReply get(RouteRequest &request, Backend &backend)
{
    requireManager(request);
    const QJsonObject stored = settingsOf(request, backend);
    // The settings at the top, as older clients read them, and as `settings`.
    QJsonObject reply = stored;
    // Inserts the untouched `stored`, not `reply`, so the nested object doesn't gain the `success`
    // added at the top level.
    reply.insert(u"settings"_s, stored);
    reply.insert(u"success"_s, true);
    return RouteReply::ok(reply);
}

// Works in a fixed order: check every key, file the identity changes, then store the rest. A
// refused body therefore leaves neither a request nor a changed document behind.
RouteReply update(RouteRequest &request, Backend &backend)
{
    requireManager(request);
    const qint64 daycare = request.who().daycareId;
    const QJsonObject body = request.bodyObject();
    if (body.isEmpty())
        throw ApiError(400, u"rest_invalid_param"_s, u"לא נשלחו הגדרות."_s);
    // Starts from the raw document rather than from settingsOf, whose result holds the filled-in
    // defaults; writing that back would store them as if the daycare had chosen them.
    QJsonObject doc =
        daycare > 0 ? backend.store().document(kDaycares, daycare).value_or(QJsonObject()) : QJsonObject();
    if (doc.isEmpty())
        throw ApiError(404, u"daycare_not_found"_s, u"המעון לא נמצא."_s);
    // Gathers every refused key instead of stopping at the first, so the client can mark all the
    // wrong fields from one reply.
    QJsonArray refused;
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (fixedKeys().contains(it.key()))
            continue;
        // The unknown-key test has to come first: dereferencing the end iterator is not allowed,
        // and the `||` keeps isValid from doing so.
        const auto rule = rules().constFind(it.key());
        if (rule == rules().cend() || !isValid(it.value(), *rule))
            refused.append(it.key());
    }
    if (!refused.isEmpty())
        throw ApiError(400, u"rest_invalid_param"_s, u"חלק מההגדרות שנשלחו אינן תקינות."_s, {{u"params"_s, refused}});
    // The daycare's name, address, telephone and mail change only by an
    // approved request: a save that differs in them files one.
    const QStringList filed =
        change_requests::fileFromSettingsSave(backend, request.who(), settingsOf(request, backend), body);
    // Keys the body doesn't name keep their stored values. Identity keys were checked above like
    // the others but are passed over here, even when they equal what is stored.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (!fixedKeys().contains(it.key()) && !identityOnApproval().contains(it.key()))
            doc.insert(it.key(), it.value());
    backend.store().update(kDaycares, daycare, doc);
    // Read again after the update, so the reply shows the saved values, with identity keys still
    // at their current ones while a request waits.
    QJsonObject reply{{u"success"_s, true}, {u"settings"_s, settingsOf(request, backend)}};
    if (!filed.isEmpty()) {
        reply.insert(u"identity_change_pending"_s, true);
        reply.insert(u"pending_fields"_s, QJsonArray::fromStringList(filed));
    }
    return RouteReply::ok(reply);
}

} // namespace nuvela::backend::settings
