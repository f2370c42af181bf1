// The staff member's verified attendance route.

#include "core/routes.h"

#include "areas/staff/hardened_attendance_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Ties each step to its POST path, for employees only. The handlers rely on that limit: they build
// `employee:` code keys and look the caller up in `employees` without checking the caller's type
// themselves.
void registerHardenedAttendanceRoutes(RouteTable &t)
{
    const QString POST = u"POST"_s;
    const UserTypes staff = UserType::Employee;
    t.add(POST, u"/attendance/hardened/request-otp"_s, staff, hardened::requestOtp, kOwnPersonOnly);
    t.add(POST, u"/attendance/hardened/consent"_s, staff, hardened::consent, kOwnPersonOnly);
    t.add(POST, u"/attendance/hardened/verify-otp"_s, staff, hardened::verifyOtp, kOwnPersonOnly);
    t.add(POST, u"/attendance/hardened/submit"_s, staff, hardened::submit, kOwnPersonOnly);
}

} // namespace nuvela::backend
