#pragma once

// One daycare's settings as the backend serves them to the owner.

#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

struct DaycareSettings {
    qint64 id = 0;
    qint64 daycareId = 0;
    std::optional<QString> storePermalink;
    qint64 postAuthor = 0;
    std::optional<QString> daycareName;
    std::optional<QString> daycareAddress;
    std::optional<QString> daycarePhone;
    std::optional<QString> email;
    std::optional<QString> managerName;
    bool paycallActive = false;
    std::optional<QString> paycallVirtualPhone;
    std::optional<QString> paycallRealPhone;
    std::optional<QString> smsSenderName;
    std::optional<QString> smsSenderPhone;
    // Opening and closing time per weekday; all seven days of weekdays()
    // are keys, a day without a time holds absent.
    QMap<QString, std::optional<QString>> openTimes;
    QMap<QString, std::optional<QString>> closeTimes;
    bool isOpenSaturday = false;
    std::optional<QString> fridayMode;
    std::optional<QString> fridayWeekStart;
    std::optional<QString> breakPolicy;
    std::optional<QString> breakPolicyNote;
    std::optional<QString> staffingStandard;
    qint64 staffForOpening = 2;
    qint64 staffForClosing = 2;
    bool allowCrossClassCoverage = true;
    bool scheduleAutofillSkipYomtov = false;
    qint64 vacationDaysPerYear = 12;
    qint64 sickDaysPerYear = 18;
    bool requireVacationApproval = true;
    bool gpsClockEnabled = false;
    bool gpsRequired = false;
    qint64 gpsRadius = 100;
    std::optional<double> gpsCenterLat;
    std::optional<double> gpsCenterLng;
    std::optional<QString> accountantOfficeName;
    std::optional<QString> accountantContactName;
    std::optional<QString> accountantPhone;
    std::optional<QString> accountantEmail;
    std::optional<QString> accountantSoftwareOther;
    std::optional<QString> inspectorName;
    std::optional<QString> inspectorEmail;
    std::optional<QString> inspectorPhone;
    std::optional<QString> educationalAdvisorName;
    std::optional<QString> educationalAdvisorEmail;
    std::optional<QString> educationalAdvisorPhone;
    std::optional<QJsonObject> insuranceAgent;
    bool autoReminderEnabled = false;
    bool autoInvoiceEnabled = true;
    bool sendInvoiceEmail = true;
    bool sendInvoiceWhatsapp = false;
    bool sendInvoiceSms = false;
    std::optional<QString> defaultInvoiceProvider;
    std::optional<QString> defaultPaymentProvider;
    std::optional<QString> rolePermissions; // kept only when sent as text
    bool documentSyncEnabled = false;
    std::optional<QString> vacationCalendarSector; // empty text reads as absent
    std::optional<QString> vacationCalendarAudience; // empty text reads as absent
    // The whole object read, for keys without a field of their own.
    QJsonObject raw;

    // "sunday" … "saturday".
    static const QStringList &weekdays();

    // Reads the inner `settings` object when there is one, else `json`
    // itself. Never fails.
    static DaycareSettings fromJson(const QJsonObject &json);

    // id, daycare_id, the name and contact fields when present, each day's
    // open/close time when present, gps_clock_enabled and gps_required as
    // 1/0, gps_radius. Nothing else.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }

    // Whether the insurance agency's report forms are offered: the
    // agent's `preset_dorvan` flag.
    bool insuranceFormsDorvanEnabled() const;

    // The settings' own lenient readers (strict about flag words: only 1,
    // true, "1" and "true" are true).
    static qint64 readInt(const QJsonValue &value, qint64 fallback = 0);
    static bool readFlag(const QJsonValue &value, bool fallback = false);
    static double readReal(const QJsonValue &value);
};

} // namespace nuvela
