/*
 * Adds the calendar and schedule page factories to the owner's page table. The factories ignore
 * their argument and fetch the owner or auth provider when a page is built, not at registration.
 */
#include "screens/common/calendars/combined_calendar_screen.h"
#include "screens/common/calendars/vacation_calendars_screen.h"
#include "screens/common/schedule/daily_schedule_screen.h"
#include "screens/owner/calendars/events_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerCalendarsPages(PageTable &table)
{
    table.add(u"DailyScheduleScreen"_s, [](const QVariant &) { return new DailyScheduleScreen(scopeAuth()); });
    table.add(u"VacationCalendarsScreen"_s, [](const QVariant &) { return new VacationCalendarsScreen(scopeOwner()); });
    table.add(u"CombinedCalendarScreen"_s, [](const QVariant &) { return new CombinedCalendarScreen(scopeAuth()); });
    // False means not embedded, which leaves the app bar's automatic leading button switched on.
    table.add(u"EventsScreen"_s, [](const QVariant &) { return new EventsScreen(scopeOwner(), scopeAuth(), false); });
}

} // namespace nuvela::owner_screens
