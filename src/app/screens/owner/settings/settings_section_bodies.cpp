/*
 * Looks up what a settings card needs: its builder function, by body key, and the current settings
 * record. The table holds plain function pointers, so a lookup creates no widget until the caller
 * runs the builder with a context.
 */
#include "screens/owner/settings/settings_section_bodies.h"

#include "providers/owner_provider.h"
#include "screens/owner/settings/owner_settings_screen.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

std::optional<DaycareSettings> SettingsSectionContext::record() const
{
    // Both a missing screen and a missing owner provider end as nullopt, so a builder must handle
    // an absent record.
    OwnerProvider *owner = screen ? screen->owner() : nullptr;
    return owner ? owner->settings() : std::nullopt;
}

SettingsSectionBuilder settingsSectionBuilder(const QString &body)
{
    // Filled once, on the first call. A new card needs its builder declared in the header and an
    // entry here under the same body key.
    static const QHash<QString, SettingsSectionBuilder> builders{
        {u"store_linkage"_s, &settings_section::storeLinkage},
        {u"basic_info"_s, &settings_section::basicInfo},
        {u"vacation_calendars"_s, &settings_section::vacationCalendars},
        {u"employee_app_info"_s, &settings_section::employeeAppInfo},
        {u"working_hours"_s, &settings_section::workingHours},
        {u"friday_settings"_s, &settings_section::fridaySettings},
        {u"leave_settings"_s, &settings_section::leaveSettings},
        {u"holiday_pay"_s, &settings_section::holidayPay},
        {u"break_policy"_s, &settings_section::breakPolicy},
        {u"staffing"_s, &settings_section::staffing},
        {u"attendance_model"_s, &settings_section::attendanceModel},
        {u"gps"_s, &settings_section::gpsLocation},
        {u"qr_codes"_s, &settings_section::qrCodes},
        {u"bell_sound"_s, &settings_section::bellSound},
        {u"caregiver_daily_log"_s, &settings_section::caregiverDailyLog},
        {u"reminders_parents"_s, &settings_section::remindersParents},
        {u"reminders_birthday"_s, &settings_section::remindersBirthday},
        {u"firebase"_s, &settings_section::firebase},
        {u"payment_providers"_s, &settings_section::paymentProviders},
        {u"invoice_automation"_s, &settings_section::invoiceAutomation},
        {u"document_sync"_s, &settings_section::documentSync},
        {u"accountant"_s, &settings_section::accountant},
        {u"inspector"_s, &settings_section::inspector},
        {u"insurance_agent"_s, &settings_section::insuranceAgent},
        {u"google_calendar"_s, &settings_section::googleCalendar},
        {u"permissions"_s, &settings_section::permissions},
    };
    // A missing key gives nullptr instead of a fallback body, so the caller has to test the result
    // before calling it.
    return builders.value(body, nullptr);
}

} // namespace nuvela
