// The staff member's clock-in and clock-out, history and week.

#include "core/routes.h"

#include "areas/staff/staff_clock_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Binds the clock endpoints to their handlers for employees; owners are not in the set. Each route
// carries kOwnPersonOnly, which fits the handlers: they take no employee id from path, query or
// body, but work on the userId and daycareId of the caller.
void registerStaffClockRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const UserTypes staff = UserType::Employee;
    t.add(POST, u"/employee/clock-in"_s, staff, staff_clock::clockIn, kOwnPersonOnly);
    t.add(POST, u"/employee/clock-out"_s, staff, staff_clock::clockOut, kOwnPersonOnly);
    t.add(GET, u"/employee/attendance-history"_s, staff, staff_clock::attendanceHistory, kOwnPersonOnly);
    t.add(GET, u"/employee/leave-balance"_s, staff, staff_clock::leaveBalance, kOwnPersonOnly);
    t.add(GET, u"/employee/work-hours-frame"_s, staff, staff_clock::workHoursFrame, kOwnPersonOnly);
    t.add(GET, u"/employee/recent-activity"_s, staff, staff_clock::recentActivity, kOwnPersonOnly);
}

} // namespace nuvela::backend
