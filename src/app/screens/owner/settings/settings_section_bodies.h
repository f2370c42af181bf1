#pragma once

// The bodies of the settings screen's section cards: one builder per card,
// each in its own file under sections/ (named after the card's body key),
// and the table that finds a card's builder by its body key. A body is
// built the first time its card opens, from the screen's values and
// controls; its controls keep the values up to date and restart the
// automatic save themselves.

#include "models/daycare_settings.h"
#include "services/settings/settings_sections.h"

#include <QString>

#include <optional>

class QWidget;

namespace nuvela {

class OwnerSettingsScreen;
class SettingsControls;
struct SettingsValues;

struct SettingsSectionContext {
    OwnerSettingsScreen *screen = nullptr;
    SettingsValues &values;
    SettingsControls &controls;
    const SettingsSection &section;

    // The settings record as last loaded (none before the first load).
    std::optional<DaycareSettings> record() const;
};

using SettingsSectionBuilder = QWidget *(*)(SettingsSectionContext &context);

// The builder of the card with body key `body`; null for an unknown key.
SettingsSectionBuilder settingsSectionBuilder(const QString &body);

namespace settings_section {

QWidget *storeLinkage(SettingsSectionContext &context);
QWidget *basicInfo(SettingsSectionContext &context);
QWidget *vacationCalendars(SettingsSectionContext &context);
QWidget *employeeAppInfo(SettingsSectionContext &context);
QWidget *workingHours(SettingsSectionContext &context);
QWidget *fridaySettings(SettingsSectionContext &context);
QWidget *leaveSettings(SettingsSectionContext &context);
QWidget *holidayPay(SettingsSectionContext &context);
QWidget *breakPolicy(SettingsSectionContext &context);
QWidget *staffing(SettingsSectionContext &context);
QWidget *attendanceModel(SettingsSectionContext &context);
QWidget *gpsLocation(SettingsSectionContext &context);
QWidget *qrCodes(SettingsSectionContext &context);
QWidget *bellSound(SettingsSectionContext &context);
QWidget *caregiverDailyLog(SettingsSectionContext &context);
QWidget *remindersParents(SettingsSectionContext &context);
QWidget *remindersBirthday(SettingsSectionContext &context);
QWidget *firebase(SettingsSectionContext &context);
QWidget *paymentProviders(SettingsSectionContext &context);
QWidget *invoiceAutomation(SettingsSectionContext &context);
QWidget *documentSync(SettingsSectionContext &context);
QWidget *accountant(SettingsSectionContext &context);
QWidget *inspector(SettingsSectionContext &context);
QWidget *insuranceAgent(SettingsSectionContext &context);
QWidget *googleCalendar(SettingsSectionContext &context);
QWidget *permissions(SettingsSectionContext &context);

} // namespace settings_section

} // namespace nuvela
