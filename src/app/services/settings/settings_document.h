#pragma once

// The daycare's settings document as the settings screen holds it: every
// value its sections edit, read from a loaded settings record
// (applyFromSettings) and written back as the one document every save sends
// (buildSettingsPayload). Texts stand for the screen's text fields, exactly
// as typed; the rest are the choices and switches the sections hold.
//
// The screen keeps one SettingsValues from its first apply until it closes;
// later loads change it only after a manual save. Nothing here fails: a
// value of an unexpected kind reads as blank, its default or none.

#include "models/daycare_settings.h"
#include "services/settings/settings_permissions.h"
#include "utils/ordered_json.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace nuvela {

// One weekday's hours: the two times as typed and whether the daycare is
// closed that day.
struct SettingsDayHours {
    QString open;
    QString close;
    bool closed = false;
};

// The insurance agent's details (the object `insurance_agent`).
struct SettingsInsuranceAgent {
    bool presetDorvan = false;
    QString agentName;
    QString agencyAddress;
    QString agencyPhone;
    QString agencyFax;
    QString mobilePhone;
    QString claimsDepartment;
    QString renewalContactName;
    QString claimsContactName;
    QString emailAgency;
    QString emailClaims;

    // The ten text members with their keys, in the document's order.
    struct TextMember {
        const char16_t *key;
        QString SettingsInsuranceAgent::*member;
    };
    static const QList<TextMember> &textMembers();
};

struct SettingsValues {
    // Identity.
    QString name;
    QString address;
    QString phone;
    QString email;
    QString manager;
    // Held from the record, never sent.
    bool paycallActive = false;
    QString paycallVirtualPhone;
    QString paycallRealPhone;
    // The staff members' app.
    QString mission;
    QString employeePublicInfo;
    QString employeePolicyUrl;

    // Hours, Sunday to Saturday (DaycareSettings::weekdays()); only Saturday
    // starts closed.
    std::array<SettingsDayHours, 7> days{{{}, {}, {}, {}, {}, {}, {{}, {}, true}}};
    QString fridayMode = QStringLiteral("normal");
    QString fridayMonthlyWeek = QStringLiteral("first"); // "first" or "last"
    std::optional<QDate> fridayWeekStart;

    // Breaks, staffing, leave.
    QString breakPolicy = QStringLiteral("auto_deduct");
    QString breakMinutes;
    QString breakAfterHours;
    QString breakPolicyNote;
    QString staffingStandard = QStringLiteral("minimum");
    QString staffForOpening;
    QString staffForClosing;
    bool allowCrossClassCoverage = true;
    bool scheduleAutofillSkipYomtov = false;
    QString vacationCalendarSector = QStringLiteral("private_daycare_no_funding");
    QString vacationCalendarAudience = QStringLiteral("jewish_general");
    QString vacationDaysPerYear;
    QString sickDaysPerYear;
    QString minVacationNoticeDays;
    bool requireVacationApproval = true;

    // Attendance and location.
    bool gpsClockEnabled = false;
    bool gpsRequired = false;
    QString gpsRadius;
    QString attendanceModel = QStringLiteral("combined");
    std::optional<double> gpsCenterLat;
    std::optional<double> gpsCenterLng;

    // The caregiver's daily log and what parents see of it.
    bool blockSickWithoutClearance = false;
    bool enableCaregiverDailyLog = false;
    bool mirrorMealToParents = false;
    bool mirrorSleepToParents = false;
    bool mirrorMoodToParents = false;
    bool mirrorDiaperToParents = false;
    bool mirrorDrinkToParents = false;
    bool attendanceInlineAutoupdate = true;
    bool parentAttendanceNotify = true;

    // Professionals.
    QString accountantOfficeName;
    QString accountantContactName;
    QString accountantPhone;
    QString accountantEmail;
    QString accountantSoftware = QStringLiteral("hashavshevet");
    QString accountantSoftwareOther;
    QString inspectorName;
    QString inspectorEmail;
    QString inspectorPhone;
    QString advisorName;
    QString advisorEmail;
    QString advisorPhone;
    SettingsInsuranceAgent insuranceAgent;

    // Parent reminders.
    bool autoReminderEnabled = false;
    QString reminderTime;
    QString reminderChannels = QStringLiteral("push_email");
    QString smsDelay1;
    QString smsDelay2;

    // Staff permissions: the JSON text sent, and the seventeen switches it
    // is read from and written from.
    QString rolePermissions;
    SettingsPermissions permissions;

    // Birthdays.
    bool birthdayReminderEnabled = false;
    QString birthdayTime = QStringLiteral("06:30");
    QString birthdayMessage;
    bool birthdayChannelPush = true;
    bool birthdayChannelEmail = false;
    bool birthdayChannelSms = false; // held, never sent
    bool birthdayChannelWhatsapp = false; // held, never sent
    bool celebrationEnabled = false;
    QString celebrationDaysBefore = QStringLiteral("3");
    QString celebrationTime = QStringLiteral("08:00");
    QString celebrationMessage;
    bool celebrationChannelPush = true;
    bool celebrationChannelEmail = false;
    bool celebrationChannelWhatsapp = false; // held, never sent

    // Payments and documents.
    QString defaultPaymentProvider;
    QString defaultInvoiceProvider;
    bool documentSyncEnabled = false;
    bool autoInvoiceEnabled = true;
    bool sendInvoiceEmail = true;
    bool sendInvoiceWhatsapp = false;
    bool sendInvoiceSms = false;
};

namespace settings_document {

// ---- Readers of the raw settings map ----

// The empty text for a missing or null key, else the value's text form.
QString textFromRaw(const QJsonObject &raw, const QString &key);
// The text, or `fallback` when it is empty.
QString enumFromRaw(const QJsonObject &raw, const QString &key, const QString &fallback);
// A flag: missing or null → `fallback`; a flag itself; a whole number true
// exactly when 1; a text true for "1" or "true" in any case, else false;
// anything else → `fallback`.
bool boolFromRaw(const QJsonObject &raw, const QString &key, bool fallback);
// `preset_dorvan` of the insurance agent's object by the same rules, false
// when missing or of another kind.
bool boolFromRawMap(const QJsonObject &agent);
// "HH:MM" of the key's text (or of `fallbackKey`'s when it is blank); the
// default when both are blank or the text has no ":" (8:5 → 08:05,
// 07:30:00 → 07:30).
QString hhMmFromRaw(const QJsonObject &raw, const QString &key, const QString &fallback, const QString &fallbackKey);
// The calendar day of an ISO 8601 date or date-time; none otherwise.
std::optional<QDate> parseDateOnly(const std::optional<QString> &text);
// The channel names of a list, or of the JSON text of a list; ["push"]
// for text that does not read as a list.
QStringList parseBirthdayChannels(const QJsonValue &value);

// ---- Writers ----

// Puts the trimmed text under `key` when it reads as a whole number.
void putIntIfParsed(OrderedJson &document, const QString &key, const QString &text);
// Puts the trimmed text under `break_after_hours` when it reads as a number.
void putDoubleIfParsed(OrderedJson &document, const QString &text);
// "push" when on, then "email" when on; ["push"] when neither is.
QJsonArray birthdayChannelsPayload(bool push, bool email);

// Copies the record into `values`. Every value the document holds is set,
// except that a permissions text that does not read leaves the switches
// as they were.
void applyFromSettings(SettingsValues &values, const DaycareSettings &settings);

// The document that every save sends (PUT /owner/settings), its members in
// a fixed order; flags as 1 and 0, blank or unreadable number fields left
// out.
OrderedJson buildSettingsPayload(const SettingsValues &values);

} // namespace settings_document

} // namespace nuvela
