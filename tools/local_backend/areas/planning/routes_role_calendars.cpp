// The month calendar of each role, for that role only.

#include "core/routes.h"

#include "areas/planning/role_calendar_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerRoleCalendarRoutes(RouteTable &t)
{
    // The owner home's schedule card reads it, on a manager tablet's home too.
    t.add(u"GET"_s, u"/owner/calendar/events"_s, UserType::Owner | kManagerTablets, role_calendars::ownerEvents);
    t.add(u"GET"_s, u"/employee/calendar/events"_s, UserType::Employee, role_calendars::employeeEvents);
    t.add(u"GET"_s, u"/parent/calendar/events"_s, UserType::Parent, role_calendars::parentEvents);
    t.add(u"POST"_s, u"/parent/event-request"_s, UserType::Parent, role_calendars::parentEventRequest);
}

} // namespace nuvela::backend
