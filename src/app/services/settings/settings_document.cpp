/*
 * Translates between a loaded settings record and the values being edited, in both directions. On
 * load, applyFromSettings draws on the record's typed members and on its raw JSON map; for many
 * flags the raw entry wins and the typed member is only the fallback. On save,
 * buildSettingsPayload turns the values back into one ordered document. Both directions walk the
 * same insurance key table and the same weekday list, so fields and days line up on the way in and
 * out. The small readers and writers keep no state between calls.
 */
#include "services/settings/settings_document.h"

#include "utils/json_readers.h"
#include "utils/labels/vacation_calendar_options.h"
#include "utils/number_text.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Pairs a JSON key with a pointer to the member it fills, so that loading and saving run over one
// table. A text field added here is both read and written without touching either loop.
const QList<SettingsInsuranceAgent::TextMember> &SettingsInsuranceAgent::textMembers()
{
    // Built once, on the first call, and returned by reference afterwards. The row order is the
    // order in which buildSettingsPayload inserts the agent's texts. The keys are string literals,
    // so the stored pointers stay valid for the whole run.
    static const QList<TextMember> members{
        {u"agent_name", &SettingsInsuranceAgent::agentName},
        {u"agency_address", &SettingsInsuranceAgent::agencyAddress},
        {u"agency_phone", &SettingsInsuranceAgent::agencyPhone},
        {u"agency_fax", &SettingsInsuranceAgent::agencyFax},
        {u"mobile_phone", &SettingsInsuranceAgent::mobilePhone},
        {u"claims_department", &SettingsInsuranceAgent::claimsDepartment},
        {u"renewal_contact_name", &SettingsInsuranceAgent::renewalContactName},
        {u"claims_contact_name", &SettingsInsuranceAgent::claimsContactName},
        {u"email_agency", &SettingsInsuranceAgent::emailAgency},
        {u"email_claims", &SettingsInsuranceAgent::emailClaims},
    };
    return members;
}

namespace settings_document {

namespace {

// QJsonObject::value returns Undefined for an absent key, so this one test covers both a missing
// key and an explicit null.
bool isNothing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// The flag rules of the raw readers for one value.
bool flagOf(const QJsonValue &value, bool fallback)
{
    // Only a missing value, a fractional number or a value of another kind reaches the fallback. A
    // text that is not recognised counts as off, even when the fallback is true.
    if (isNothing(value))
        return fallback;
    if (value.isBool())
        return value.toBool();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // A fraction such as 1.5 is no flag at all and gives the fallback, while a whole number
        // such as 2 or 0 is a definite false.
        if (number != std::trunc(number))
            return fallback;
        return number == 1.0;
    }
    if (value.isString()) {
        // The text is compared untrimmed: "TRUE" is on, but " 1 " with its spaces is off, and so
        // is an empty text.
        const QString text = value.toString();
        return text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0;
    }
    return fallback;
}

// From here on a missing value and a stored blank look the same to the screen.
QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// Normalises one part of a clock time: "5" gives "05", and a part that does not read as a whole
// number counts as 0 and gives "00".
QString twoDigits(const QString &part)
{
    const qint64 number = strictWholeNumber(part).value_or(0);
    return QString::number(number).rightJustified(2, u'0');
}

// The document carries switches as the numbers 1 and 0 rather than JSON booleans; flagOf reads
// both forms back.
int flag(bool on)
{
    return on ? 1 : 0;
}

// Has to equal the spelling used in DaycareSettings::weekdays(), because applyFromSettings finds
// Saturday by comparing the two.
const QString kSaturday = u"saturday"_s;

} // namespace

QString textFromRaw(const QJsonObject &raw, const QString &key)
{
    const QJsonValue value = raw.value(key);
    if (isNothing(value))
        return {};
    // A value that has no text form becomes blank here, so callers cannot tell it from a missing
    // key.
    return safeString(value).value_or(QString());
}

// Replaces an empty text only. An unknown word is passed through, so a field with a closed set of
// choices needs its own check, as attendance_model has in applyFromSettings.
QString enumFromRaw(const QJsonObject &raw, const QString &key, const QString &fallback)
{
    const QString text = textFromRaw(raw, key);
    return text.isEmpty() ? fallback : text;
}

bool boolFromRaw(const QJsonObject &raw, const QString &key, bool fallback)
{
    return flagOf(raw.value(key), fallback);
}

bool boolFromRawMap(const QJsonObject &agent)
{
    return flagOf(agent.value(u"preset_dorvan"), false);
}

QString hhMmFromRaw(const QJsonObject &raw, const QString &key, const QString &fallback, const QString &fallbackKey)
{
    // The second key is consulted only when the first is blank. A first text that is present but
    // has no colon goes straight to the fallback, without a look at the second key.
    QString text = textFromRaw(raw, key).trimmed();
    if (text.isEmpty())
        text = textFromRaw(raw, fallbackKey).trimmed();
    if (text.isEmpty())
        return fallback;
    const QStringList parts = text.split(u':');
    if (parts.size() < 2)
        return fallback;
    // Parts after the second are dropped, which removes seconds. A part that does not parse
    // becomes zero, so "7:xx" gives "07:00".
    return twoDigits(parts.at(0)) + u':' + twoDigits(parts.at(1));
}

std::optional<QDate> parseDateOnly(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // A text that the date parser accepts ends here; the date-time parser below is a second try
    // for the rest.
    const QDate day = QDate::fromString(trimmed, Qt::ISODate);
    if (day.isValid())
        return day;
    QString dateTime = trimmed;
    // Index 10 is the place right after "yyyy-MM-dd". A space there, as in "2024-05-01 07:30", is
    // turned into the "T" that separates date and time in ISO 8601.
    if (dateTime.size() > 10 && dateTime.at(10) == u' ')
        dateTime[10] = u'T';
    const QDateTime moment = QDateTime::fromString(dateTime, Qt::ISODateWithMs);
    // The day is taken as written in the text's own offset, with no conversion to local time, so
    // the date does not shift with the machine's time zone.
    if (moment.isValid())
        return moment.date();
    return std::nullopt;
}

// Accepts the list itself or its JSON text: the text ["email"] gives one name, email, while the
// plain text push,email is not JSON and gives push alone. An empty list comes back empty, so
// callers must handle the case where neither channel is named.
QStringList parseBirthdayChannels(const QJsonValue &value)
{
    QJsonArray list;
    if (value.isArray()) {
        list = value.toArray();
    } else if (value.isString()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray())
            return {u"push"_s};
        list = doc.array();
    } else {
        return {u"push"_s};
    }
    QStringList names;
    // Items without a text form are skipped rather than making the whole list fail. Names are
    // trimmed because callers look for exact matches.
    for (const QJsonValue &item : list)
        if (std::optional<QString> name = safeString(item))
            names.append(name->trimmed());
    return names;
}

// Leaves the document untouched when the text does not parse, so the key is absent instead of
// holding 0 or an empty text.
void putIntIfParsed(OrderedJson &document, const QString &key, const QString &text)
{
    if (const std::optional<qint64> number = strictWholeNumber(text))
        document.insert(key, *number);
}

void putDoubleIfParsed(OrderedJson &document, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    // The conversion also accepts texts such as "inf" and "nan", which JSON numbers cannot
    // express, so only finite results are written.
    if (ok && std::isfinite(number))
        document.insert(u"break_after_hours"_s, number);
}

// The list is never empty: with both switches off, push is sent, the same default that
// applyFromSettings uses when a stored list names neither channel.
QJsonArray birthdayChannelsPayload(bool push, bool email)
{
    QJsonArray channels;
    if (push)
        channels.append(u"push"_s);
    if (email)
        channels.append(u"email"_s);
    if (channels.isEmpty())
        channels.append(u"push"_s);
    return channels;
}

// Overwrites the caller's values in place. Later steps use results of earlier ones, so the order
// matters where a value is read back from v, as with the permissions text and the blank checks on
// messages.
void applyFromSettings(SettingsValues &v, const DaycareSettings &s)
{
    // A reference into the record, captured by both lambdas below. It is valid for this call only,
    // as the record belongs to the caller.
    const QJsonObject &raw = s.raw;
    auto rawText = [&raw](const QString &key) { return textFromRaw(raw, key); };
    auto rawFlag = [&raw](const QString &key, bool fallback) { return boolFromRaw(raw, key, fallback); };

    // Identity.
    v.name = orEmpty(s.daycareName);
    v.address = orEmpty(s.daycareAddress);
    v.phone = orEmpty(s.daycarePhone);
    v.paycallActive = s.paycallActive;
    v.paycallVirtualPhone = orEmpty(s.paycallVirtualPhone);
    v.paycallRealPhone = orEmpty(s.paycallRealPhone);
    v.email = orEmpty(s.email);
    v.manager = orEmpty(s.managerName);
    v.mission = rawText(u"mission"_s);
    v.employeePublicInfo = rawText(u"public_info"_s);
    v.employeePolicyUrl = rawText(u"policy_url"_s);

    // Hours: Saturday follows `is_open_saturday` only while no closed flag of its own is stored.
    const QStringList &days = DaycareSettings::weekdays();
    // Days are matched by position, so weekdays() must keep the order of v.days and hold no more
    // than its seven entries; std::array::at throws beyond that.
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QString &day = days.at(i);
        SettingsDayHours &hours = v.days.at(size_t(i));
        hours.open = rawText(u"open_time_"_s + day);
        hours.close = rawText(u"close_time_"_s + day);
        // With no closed_saturday key, a false isOpenSaturday gives closed = true. Once
        // buildSettingsPayload has written closed_saturday, a record that brings it back takes the
        // other branch, and isOpenSaturday is no longer read here.
        if (day == kSaturday && !raw.contains(u"closed_saturday"_s))
            hours.closed = !s.isOpenSaturday;
        else
            hours.closed = rawFlag(u"closed_"_s + day, false);
    }
    v.fridayMode = enumFromRaw(raw, u"friday_mode"_s, u"normal"_s);
    // Only the exact text "last" selects the last Friday; a missing or unknown value becomes
    // "first".
    v.fridayMonthlyWeek = rawText(u"friday_monthly_week"_s) == u"last" ? u"last"_s : u"first"_s;
    v.fridayWeekStart = parseDateOnly(s.fridayWeekStart);

    // Breaks, staffing, leave.
    v.breakPolicy = enumFromRaw(raw, u"break_policy"_s, u"auto_deduct"_s);
    v.breakMinutes = rawText(u"break_deduct_minutes"_s);
    v.breakAfterHours = rawText(u"break_after_hours"_s);
    v.breakPolicyNote = orEmpty(s.breakPolicyNote);
    v.staffingStandard = enumFromRaw(raw, u"staffing_standard"_s, u"minimum"_s);
    v.staffForOpening = rawText(u"staff_for_opening"_s);
    v.staffForClosing = rawText(u"staff_for_closing"_s);
    // The raw entry decides when it reads as a flag; the typed member steps in when the entry is
    // missing, null, fractional or of another kind.
    v.allowCrossClassCoverage = rawFlag(u"allow_cross_class_coverage"_s, s.allowCrossClassCoverage);
    v.scheduleAutofillSkipYomtov = rawFlag(u"schedule_autofill_skip_yomtov"_s, s.scheduleAutofillSkipYomtov);
    const QString sector = orEmpty(s.vacationCalendarSector).trimmed();
    // A key that is not among the known options is replaced, so the value held is one of those
    // options or this default. The audience below follows the same rule.
    v.vacationCalendarSector = vacationCalendarSectorKeys().contains(sector) ? sector : u"private_daycare_no_funding"_s;
    const QString audience = orEmpty(s.vacationCalendarAudience).trimmed();
    v.vacationCalendarAudience = vacationCalendarAudienceKeys().contains(audience) ? audience : u"jewish_general"_s;
    v.vacationDaysPerYear = rawText(u"vacation_days_per_year"_s);
    v.sickDaysPerYear = rawText(u"sick_days_per_year"_s);
    v.minVacationNoticeDays = rawText(u"min_vacation_notice_days"_s);
    v.requireVacationApproval = rawFlag(u"require_vacation_approval"_s, s.requireVacationApproval);

    // Attendance and location.
    v.gpsClockEnabled = rawFlag(u"gps_clock_enabled"_s, s.gpsClockEnabled);
    v.gpsRequired = rawFlag(u"gps_required"_s, s.gpsRequired);
    v.gpsRadius = rawText(u"gps_radius"_s);
    const QString model = rawText(u"attendance_model"_s);
    // Anything but the three known models falls back to "combined", including differences in
    // letter case.
    v.attendanceModel = (model == u"direct" || model == u"bell" || model == u"combined") ? model : u"combined"_s;
    v.blockSickWithoutClearance = rawFlag(u"block_sick_without_clearance"_s, false);
    v.enableCaregiverDailyLog = rawFlag(u"enable_caregiver_daily_log"_s, false);
    v.mirrorMealToParents = rawFlag(u"mirror_meal_to_parents"_s, false);
    v.mirrorSleepToParents = rawFlag(u"mirror_sleep_to_parents"_s, false);
    v.mirrorMoodToParents = rawFlag(u"mirror_mood_to_parents"_s, false);
    v.mirrorDiaperToParents = rawFlag(u"mirror_diaper_to_parents"_s, false);
    v.mirrorDrinkToParents = rawFlag(u"mirror_drink_to_parents"_s, false);
    v.attendanceInlineAutoupdate = rawFlag(u"attendance_inline_autoupdate"_s, true);
    v.parentAttendanceNotify = rawFlag(u"parent_attendance_notify"_s, true);
    v.gpsCenterLat = s.gpsCenterLat;
    v.gpsCenterLng = s.gpsCenterLng;

    // Professionals.
    v.accountantOfficeName = orEmpty(s.accountantOfficeName);
    v.accountantContactName = orEmpty(s.accountantContactName);
    v.accountantPhone = orEmpty(s.accountantPhone);
    v.accountantEmail = orEmpty(s.accountantEmail);
    v.accountantSoftware = enumFromRaw(raw, u"accountant_software"_s, u"hashavshevet"_s);
    v.accountantSoftwareOther = orEmpty(s.accountantSoftwareOther);
    v.inspectorName = orEmpty(s.inspectorName);
    v.inspectorEmail = orEmpty(s.inspectorEmail);
    v.inspectorPhone = orEmpty(s.inspectorPhone);
    v.advisorName = orEmpty(s.educationalAdvisorName);
    v.advisorEmail = orEmpty(s.educationalAdvisorEmail);
    v.advisorPhone = orEmpty(s.educationalAdvisorPhone);
    // Without an agent object an empty one stands in, so the loop below still runs and blanks the
    // texts left from an earlier load.
    const QJsonObject agent = s.insuranceAgent.value_or(QJsonObject());
    v.insuranceAgent.presetDorvan = s.insuranceAgent ? boolFromRawMap(agent) : false;
    for (const SettingsInsuranceAgent::TextMember &member : SettingsInsuranceAgent::textMembers()) {
        const QJsonValue value = agent.value(QString::fromUtf16(member.key));
        // The pointer to member picks the field that belongs to this row's key, for example
        // agent_name for agentName.
        v.insuranceAgent.*member.member = isNothing(value) ? QString() : safeString(value).value_or(QString());
    }

    // Parent reminders.
    v.autoReminderEnabled = rawFlag(u"auto_reminder_enabled"_s, s.autoReminderEnabled);
    v.reminderTime = rawText(u"reminder_time"_s);
    const QString channels = enumFromRaw(raw, u"reminder_channels"_s, u"push_email"_s);
    // These three choices are folded into push_email, so the next save sends push_email in their
    // place. Other texts are kept as stored.
    v.reminderChannels =
        (channels == u"sms_only" || channels == u"sms_ivr" || channels == u"whatsapp") ? u"push_email"_s : channels;
    v.smsDelay1 = rawText(u"sms_delay_1"_s);
    v.smsDelay2 = rawText(u"sms_delay_2"_s);
    v.rolePermissions = orEmpty(s.rolePermissions);

    // Birthdays, with the older keys where the current ones are missing.
    v.birthdayReminderEnabled = rawFlag(u"birthday_reminder_enabled"_s, false);
    // Falls back from the current key to birthday_reminder_time, and to 06:30 when both are blank.
    v.birthdayTime = hhMmFromRaw(raw, u"birthday_reminder_send_time"_s, u"06:30"_s, u"birthday_reminder_time"_s);
    v.birthdayMessage = rawText(u"birthday_reminder_template"_s);
    if (v.birthdayMessage.isEmpty())
        v.birthdayMessage = rawText(u"birthday_reminder_message"_s);
    const QJsonValue birthdayChannels = raw.value(u"birthday_reminder_channels");
    // A stored list settles both switches together, and the separate channel flags are then
    // ignored. If it names neither push nor email, push is turned on.
    if (!isNothing(birthdayChannels)) {
        const QStringList names = parseBirthdayChannels(birthdayChannels);
        v.birthdayChannelPush = names.contains(u"push"_s);
        v.birthdayChannelEmail = names.contains(u"email"_s);
        if (!v.birthdayChannelPush && !v.birthdayChannelEmail)
            v.birthdayChannelPush = true;
    } else {
        // Here both switches can end up off; birthdayChannelsPayload still sends push in that
        // case.
        v.birthdayChannelPush = rawFlag(u"birthday_channel_push"_s, true);
        v.birthdayChannelEmail = rawFlag(u"birthday_channel_email"_s, false);
    }
    v.birthdayChannelSms = false;
    v.birthdayChannelWhatsapp = false;

    // The test is for presence, not for a usable value: a current key holding null reads as off
    // and the older key is not consulted.
    v.celebrationEnabled = raw.contains(u"birthday_celebration_enabled"_s)
        ? rawFlag(u"birthday_celebration_enabled"_s, false)
        : rawFlag(u"pre_celebration_enabled"_s, false);
    // Takes the current key, then the older one, then "3". The text is kept unclamped here; the
    // range is applied on saving.
    v.celebrationDaysBefore = rawText(u"birthday_celebration_days_before"_s);
    if (v.celebrationDaysBefore.isEmpty())
        v.celebrationDaysBefore = rawText(u"pre_celebration_days"_s);
    if (v.celebrationDaysBefore.isEmpty())
        v.celebrationDaysBefore = u"3"_s;
    v.celebrationTime = hhMmFromRaw(raw, u"birthday_celebration_send_time"_s, u"08:00"_s, u"pre_celebration_time"_s);
    v.celebrationMessage = rawText(u"birthday_celebration_template"_s);
    if (v.celebrationMessage.isEmpty())
        v.celebrationMessage = rawText(u"pre_celebration_message"_s);
    const QJsonValue celebrationChannels = raw.value(u"birthday_celebration_channels");
    if (!isNothing(celebrationChannels)) {
        const QStringList names = parseBirthdayChannels(celebrationChannels);
        v.celebrationChannelPush = names.contains(u"push"_s);
        v.celebrationChannelEmail = names.contains(u"email"_s);
        if (!v.celebrationChannelPush && !v.celebrationChannelEmail)
            v.celebrationChannelPush = true;
    } else {
        v.celebrationChannelPush = rawFlag(u"pre_celebration_channel_push"_s, true);
        v.celebrationChannelEmail = rawFlag(u"pre_celebration_channel_email"_s, false);
    }
    v.celebrationChannelWhatsapp = false;

    // Payments, permissions, documents.
    v.defaultPaymentProvider = orEmpty(s.defaultPaymentProvider).trimmed();
    v.defaultInvoiceProvider = orEmpty(s.defaultInvoiceProvider).trimmed();
    // Must follow the assignment of v.rolePermissions, since the switches are read from that text.
    v.permissions.applyFromJson(v.rolePermissions);
    v.documentSyncEnabled = rawFlag(u"document_sync_enabled"_s, s.documentSyncEnabled);
    v.autoInvoiceEnabled = rawFlag(u"auto_invoice_enabled"_s, s.autoInvoiceEnabled);
    v.sendInvoiceEmail = rawFlag(u"send_invoice_email"_s, s.sendInvoiceEmail);
    v.sendInvoiceWhatsapp = rawFlag(u"send_invoice_whatsapp"_s, s.sendInvoiceWhatsapp);
    v.sendInvoiceSms = rawFlag(u"send_invoice_sms"_s, s.sendInvoiceSms);
}

// Reads the values without changing them. Single-line texts are mostly trimmed on the way out,
// while mission and public_info keep their spacing as typed.
OrderedJson buildSettingsPayload(const SettingsValues &v)
{
    OrderedJson d;
    d.insert(u"daycare_name"_s, v.name.trimmed());
    d.insert(u"daycare_address"_s, v.address.trimmed());
    d.insert(u"daycare_phone"_s, v.phone.trimmed());
    d.insert(u"email"_s, v.email.trimmed());
    d.insert(u"manager_name"_s, v.manager.trimmed());
    d.insert(u"mission"_s, v.mission);
    d.insert(u"public_info"_s, v.employeePublicInfo);
    d.insert(u"policy_url"_s, v.employeePolicyUrl.trimmed());
    d.insert(u"friday_mode"_s, v.fridayMode);
    d.insert(u"break_policy"_s, v.breakPolicy);
    d.insert(u"staffing_standard"_s, v.staffingStandard);
    d.insert(u"allow_cross_class_coverage"_s, flag(v.allowCrossClassCoverage));
    d.insert(u"schedule_autofill_skip_yomtov"_s, flag(v.scheduleAutofillSkipYomtov));
    d.insert(u"vacation_calendar_sector"_s, v.vacationCalendarSector);
    d.insert(u"vacation_calendar_audience"_s, v.vacationCalendarAudience);
    d.insert(u"require_vacation_approval"_s, flag(v.requireVacationApproval));
    d.insert(u"break_policy_note"_s, v.breakPolicyNote.trimmed());
    d.insert(u"gps_clock_enabled"_s, flag(v.gpsClockEnabled));
    d.insert(u"gps_required"_s, flag(v.gpsRequired));
    d.insert(u"attendance_model"_s, v.attendanceModel);
    d.insert(u"block_sick_without_clearance"_s, flag(v.blockSickWithoutClearance));
    d.insert(u"enable_caregiver_daily_log"_s, flag(v.enableCaregiverDailyLog));
    d.insert(u"mirror_meal_to_parents"_s, flag(v.mirrorMealToParents));
    d.insert(u"mirror_sleep_to_parents"_s, flag(v.mirrorSleepToParents));
    d.insert(u"mirror_mood_to_parents"_s, flag(v.mirrorMoodToParents));
    d.insert(u"mirror_diaper_to_parents"_s, flag(v.mirrorDiaperToParents));
    d.insert(u"mirror_drink_to_parents"_s, flag(v.mirrorDrinkToParents));
    d.insert(u"attendance_inline_autoupdate"_s, flag(v.attendanceInlineAutoupdate));
    d.insert(u"parent_attendance_notify"_s, flag(v.parentAttendanceNotify));
    d.insert(u"accountant_office_name"_s, v.accountantOfficeName.trimmed());
    d.insert(u"accountant_contact_name"_s, v.accountantContactName.trimmed());
    d.insert(u"accountant_phone"_s, v.accountantPhone.trimmed());
    d.insert(u"accountant_email"_s, v.accountantEmail.trimmed());
    d.insert(u"accountant_software"_s, v.accountantSoftware);
    d.insert(u"accountant_software_other"_s, v.accountantSoftwareOther.trimmed());
    d.insert(u"inspector_name"_s, v.inspectorName.trimmed());
    d.insert(u"inspector_email"_s, v.inspectorEmail.trimmed());
    d.insert(u"inspector_phone"_s, v.inspectorPhone.trimmed());
    d.insert(u"educational_advisor_name"_s, v.advisorName.trimmed());
    d.insert(u"educational_advisor_email"_s, v.advisorEmail.trimmed());
    d.insert(u"educational_advisor_phone"_s, v.advisorPhone.trimmed());
    OrderedJson agent;
    // The agent's fields go into a nested object of their own, with the switch first and then the
    // texts in table order.
    agent.insert(u"preset_dorvan"_s, flag(v.insuranceAgent.presetDorvan));
    for (const SettingsInsuranceAgent::TextMember &member : SettingsInsuranceAgent::textMembers())
        agent.insert(QString::fromUtf16(member.key), (v.insuranceAgent.*member.member).trimmed());
    d.insert(u"insurance_agent"_s, agent);
    d.insert(u"auto_reminder_enabled"_s, flag(v.autoReminderEnabled));
    d.insert(u"reminder_time"_s, v.reminderTime.trimmed());
    d.insert(u"reminder_channels"_s, v.reminderChannels);
    d.insert(u"role_permissions"_s, v.rolePermissions.trimmed());
    d.insert(u"birthday_reminder_enabled"_s, flag(v.birthdayReminderEnabled));
    d.insert(u"birthday_reminder_send_time"_s, v.birthdayTime.trimmed());
    d.insert(u"birthday_reminder_template"_s, v.birthdayMessage.trimmed());
    d.insert(u"birthday_reminder_channels"_s, birthdayChannelsPayload(v.birthdayChannelPush, v.birthdayChannelEmail));
    d.insert(u"birthday_channel_whatsapp"_s, 0);
    d.insert(u"birthday_celebration_enabled"_s, flag(v.celebrationEnabled));
    const std::optional<qint64> daysBefore = strictWholeNumber(v.celebrationDaysBefore);
    // Limits the day count to 1 to 30: "45" is sent as 30 and "0" as 1. Text that does not parse
    // is sent as 3, so this key is present in every document, unlike the number fields below.
    d.insert(u"birthday_celebration_days_before"_s, daysBefore ? std::clamp<qint64>(*daysBefore, 1, 30) : 3);
    d.insert(u"birthday_celebration_send_time"_s, v.celebrationTime.trimmed());
    d.insert(u"birthday_celebration_template"_s, v.celebrationMessage.trimmed());
    d.insert(u"birthday_celebration_channels"_s,
             birthdayChannelsPayload(v.celebrationChannelPush, v.celebrationChannelEmail));
    d.insert(u"default_payment_provider"_s, v.defaultPaymentProvider);
    d.insert(u"default_invoice_provider"_s, v.defaultInvoiceProvider);
    d.insert(u"document_sync_enabled"_s, flag(v.documentSyncEnabled));
    d.insert(u"auto_invoice_enabled"_s, flag(v.autoInvoiceEnabled));
    d.insert(u"send_invoice_email"_s, flag(v.sendInvoiceEmail));
    d.insert(u"send_invoice_whatsapp"_s, flag(v.sendInvoiceWhatsapp));
    d.insert(u"send_invoice_sms"_s, flag(v.sendInvoiceSms));

    // Kept after the unconditional members because these may be absent. A blank or unreadable
    // field adds no key and does not stop the save.
    putIntIfParsed(d, u"break_deduct_minutes"_s, v.breakMinutes);
    putDoubleIfParsed(d, v.breakAfterHours);
    putIntIfParsed(d, u"staff_for_opening"_s, v.staffForOpening);
    putIntIfParsed(d, u"staff_for_closing"_s, v.staffForClosing);
    putIntIfParsed(d, u"vacation_days_per_year"_s, v.vacationDaysPerYear);
    putIntIfParsed(d, u"sick_days_per_year"_s, v.sickDaysPerYear);
    putIntIfParsed(d, u"min_vacation_notice_days"_s, v.minVacationNoticeDays);
    putIntIfParsed(d, u"gps_radius"_s, v.gpsRadius);
    putIntIfParsed(d, u"sms_delay_1"_s, v.smsDelay1);
    putIntIfParsed(d, u"sms_delay_2"_s, v.smsDelay2);

    const QStringList &days = DaycareSettings::weekdays();
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QString &day = days.at(i);
        const SettingsDayHours &hours = v.days.at(size_t(i));
        d.insert(u"closed_"_s + day, flag(hours.closed));
        // A closed day sends its flag alone. Times still held for that day stay in the values but
        // are not part of the document.
        if (!hours.closed) {
            d.insert(u"open_time_"_s + day, hours.open.trimmed());
            d.insert(u"close_time_"_s + day, hours.close.trimmed());
        }
    }
    // Derived from the last entry of days, which is Saturday, so that is_open_saturday and
    // closed_saturday cannot disagree within one document.
    d.insert(u"is_open_saturday"_s, flag(!v.days.back().closed));
    // The start week and the monthly choice are sent only for the mode that uses them, so a value
    // left over from another mode is not written.
    if (v.fridayMode == u"alternate" && v.fridayWeekStart)
        d.insert(u"friday_week_start"_s, v.fridayWeekStart->toString(u"yyyy-MM-dd"_s));
    if (v.fridayMode == u"monthly")
        d.insert(u"friday_monthly_week"_s, v.fridayMonthlyWeek);
    // The coordinates go out as a pair; with only one of them set, neither is written.
    if (v.gpsCenterLat && v.gpsCenterLng) {
        d.insert(u"gps_center_lat"_s, *v.gpsCenterLat);
        d.insert(u"gps_center_lng"_s, *v.gpsCenterLng);
    }
    return d;
}

} // namespace settings_document

} // namespace nuvela
