#include "screens/common/schedule/daily_schedule_screen.h"
#include "screens/owner/calendars/vacation_calendars_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerCalendarsPages(PageTable &table)
{
    table.add(u"DailyScheduleScreen"_s, [](const QVariant &) { return new DailyScheduleScreen(scopeAuth()); });
    table.add(u"VacationCalendarsScreen"_s, [](const QVariant &) { return new VacationCalendarsScreen(scopeOwner()); });
}

} // namespace nuvela::owner_screens
