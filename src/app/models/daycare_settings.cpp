/*
 * Reads a daycare's settings from a wrapped or bare object, and writes back a small part of them.
 * fromJson first picks the source object, then reads each field by its kind: optional text,
 * integer or flag with a fallback, or coordinate. The object read is kept in `raw`, which
 * insulates callers from keys that have no field. toOrderedJson covers far fewer keys than
 * fromJson, so a record read back from its output has defaults in the remaining fields. weekdays()
 * supplies the day names for both directions.
 */
#include "models/daycare_settings.h"

#include "models/reading/record_fields.h"
#include "utils/json_readers.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Looking up a missing key in a QJsonObject gives an undefined value, which is not the same as an
// explicit null; both count as nothing here.
bool isNothing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

const QStringList &DaycareSettings::weekdays()
{
    // Built once, on first use, and shared by reference. The names are also the endings of the
    // JSON keys and the keys of the time maps, so they must not be translated or capitalised;
    // their order decides the order in which times are written.
    static const QStringList days{u"sunday"_s,   u"monday"_s, u"tuesday"_s, u"wednesday"_s,
                                  u"thursday"_s, u"friday"_s, u"saturday"_s};
    return days;
}

qint64 DaycareSettings::readInt(const QJsonValue &value, qint64 fallback)
{
    return fields::wholeInt(value, fallback);
}

bool DaycareSettings::readFlag(const QJsonValue &value, bool fallback)
{
    // The fallback stands for values that say nothing: absent, null, an array, an object or a
    // fraction. A recognised kind with another content gives false even if the fallback is true.
    if (value.isBool())
        return value.toBool();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // 0.5 is no flag at all and gives the fallback, while 2 passes this check and then gives
        // false, since it is whole but not 1.
        if (d != std::trunc(d))
            return fallback; // not an integer
        return d == 1.0;
    }
    if (value.isString()) {
        const QString text = value.toString();
        // The text is compared exactly, without trimming or folding case, so "TRUE" and "yes" give
        // false and not the fallback.
        return text == u"1" || text == u"true";
    }
    return fallback;
}

double DaycareSettings::readReal(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return 0.0;
}

DaycareSettings DaycareSettings::fromJson(const QJsonObject &json)
{
    using fields::optText;
    const QJsonValue inner = json.value(u"settings");
    // An inner object wins even when it is empty; the outer keys are then not consulted. Below
    // this point use `src` or `v`, because reading `json` directly would miss the fields of a
    // wrapped reply.
    const QJsonObject src = inner.isObject() ? inner.toObject() : json;
    auto v = [&src](QStringView key) { return src.value(key); };
    // readReal alone would turn a missing coordinate into 0.0, which is a valid place on the map.
    // Checking for nothing first keeps an unset centre absent.
    auto realOrAbsent = [&](QStringView key) -> std::optional<double> {
        if (isNothing(v(key)))
            return std::nullopt;
        return readReal(v(key));
    };

    DaycareSettings s;
    s.id = readInt(v(u"id"));
    s.daycareId = readInt(v(u"daycare_id"));
    s.storePermalink = optText(src, u"store_permalink"_s);
    s.postAuthor = readInt(v(u"post_author"));
    s.daycareName = optText(src, u"daycare_name"_s);
    s.daycareAddress = optText(src, u"daycare_address"_s);
    s.daycarePhone = optText(src, u"daycare_phone"_s);
    s.email = optText(src, u"email"_s);
    s.managerName = optText(src, u"manager_name"_s);
    s.paycallActive = strictFlag(v(u"paycall_active"));
    s.paycallVirtualPhone = optText(src, u"paycall_virtual_phone"_s);
    s.paycallRealPhone = optText(src, u"paycall_real_phone"_s);
    s.smsSenderName = optText(src, u"sms_sender_name"_s);
    s.smsSenderPhone = optText(src, u"sms_sender_phone"_s);
    for (const QString &day : weekdays()) {
        // The explicit QString matters where Qt's `+` yields a string builder, which does not turn
        // into the view that `v` takes. For "monday" the keys are "open_time_monday" and
        // "close_time_monday". The view stays valid because the temporary lives until the end of
        // the statement.
        s.openTimes.insert(day, safeString(v(QString(u"open_time_"_s + day))));
        s.closeTimes.insert(day, safeString(v(QString(u"close_time_"_s + day))));
    }
    s.isOpenSaturday = readFlag(v(u"is_open_saturday"));
    s.fridayMode = optText(src, u"friday_mode"_s);
    s.fridayWeekStart = optText(src, u"friday_week_start"_s);
    s.breakPolicy = optText(src, u"break_policy"_s);
    s.breakPolicyNote = optText(src, u"break_policy_note"_s);
    s.staffingStandard = optText(src, u"staffing_standard"_s);
    // The fallbacks here and below repeat the field initialisers in the struct. Change both
    // together, or a default-constructed record and one read from an empty object will differ.
    s.staffForOpening = readInt(v(u"staff_for_opening"), 2);
    s.staffForClosing = readInt(v(u"staff_for_closing"), 2);
    s.allowCrossClassCoverage = readFlag(v(u"allow_cross_class_coverage"), true);
    s.scheduleAutofillSkipYomtov = readFlag(v(u"schedule_autofill_skip_yomtov"));
    s.vacationDaysPerYear = readInt(v(u"vacation_days_per_year"), 12);
    s.sickDaysPerYear = readInt(v(u"sick_days_per_year"), 18);
    s.requireVacationApproval = readFlag(v(u"require_vacation_approval"), true);
    s.gpsClockEnabled = readFlag(v(u"gps_clock_enabled"));
    s.gpsRequired = readFlag(v(u"gps_required"));
    s.gpsRadius = readInt(v(u"gps_radius"), 100);
    s.gpsCenterLat = realOrAbsent(u"gps_center_lat");
    s.gpsCenterLng = realOrAbsent(u"gps_center_lng");
    s.accountantOfficeName = optText(src, u"accountant_office_name"_s);
    s.accountantContactName = optText(src, u"accountant_contact_name"_s);
    s.accountantPhone = optText(src, u"accountant_phone"_s);
    s.accountantEmail = optText(src, u"accountant_email"_s);
    s.accountantSoftwareOther = optText(src, u"accountant_software_other"_s);
    s.inspectorName = optText(src, u"inspector_name"_s);
    s.inspectorEmail = optText(src, u"inspector_email"_s);
    s.inspectorPhone = optText(src, u"inspector_phone"_s);
    s.educationalAdvisorName = optText(src, u"educational_advisor_name"_s);
    s.educationalAdvisorEmail = optText(src, u"educational_advisor_email"_s);
    s.educationalAdvisorPhone = optText(src, u"educational_advisor_phone"_s);
    // Kept when it is an object and otherwise absent, which insuranceFormsDorvanEnabled relies on.
    if (v(u"insurance_agent").isObject())
        s.insuranceAgent = v(u"insurance_agent").toObject();
    s.autoReminderEnabled = readFlag(v(u"auto_reminder_enabled"));
    s.autoInvoiceEnabled = readFlag(v(u"auto_invoice_enabled"), true);
    s.sendInvoiceEmail = readFlag(v(u"send_invoice_email"), true);
    s.sendInvoiceWhatsapp = readFlag(v(u"send_invoice_whatsapp"));
    s.sendInvoiceSms = readFlag(v(u"send_invoice_sms"));
    s.defaultInvoiceProvider = optText(src, u"default_invoice_provider"_s);
    s.defaultPaymentProvider = optText(src, u"default_payment_provider"_s);
    if (v(u"role_permissions").isString())
        s.rolePermissions = v(u"role_permissions").toString();
    s.documentSyncEnabled = readFlag(v(u"document_sync_enabled"));
    s.vacationCalendarSector = fields::optNonEmptyText(src, u"vacation_calendar_sector"_s);
    s.vacationCalendarAudience = fields::optNonEmptyText(src, u"vacation_calendar_audience"_s);
    // For a wrapped reply this is the inner object, without its wrapper.
    s.raw = src;
    return s;
}

OrderedJson DaycareSettings::toOrderedJson() const
{
    OrderedJson out;
    out.insert(u"id"_s, id);
    out.insert(u"daycare_id"_s, daycareId);
    out.insertIfPresent(u"daycare_name"_s, daycareName);
    out.insertIfPresent(u"daycare_address"_s, daycareAddress);
    out.insertIfPresent(u"daycare_phone"_s, daycarePhone);
    out.insertIfPresent(u"email"_s, email);
    for (const QString &day : weekdays()) {
        // Looking up a day that is not in the map gives an absent time, so settings that were
        // never read simply write no hours.
        out.insertIfPresent(u"open_time_"_s + day, openTimes.value(day));
        out.insertIfPresent(u"close_time_"_s + day, closeTimes.value(day));
    }
    out.insert(u"gps_clock_enabled"_s, gpsClockEnabled ? 1 : 0);
    out.insert(u"gps_required"_s, gpsRequired ? 1 : 0);
    out.insert(u"gps_radius"_s, gpsRadius);
    return out;
}

bool DaycareSettings::insuranceFormsDorvanEnabled() const
{
    if (!insuranceAgent)
        return false;
    // Goes through readFlag, so 1, true, "1" and "true" switch it on, and a missing key gives
    // false.
    return readFlag(insuranceAgent->value(u"preset_dorvan"));
}

} // namespace nuvela
