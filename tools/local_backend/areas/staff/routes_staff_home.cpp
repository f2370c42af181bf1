// The staff member's home: layout, preferences, profile.

#include "core/routes.h"

#include "areas/staff/staff_home_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Registers the routes behind an employee's start page and own profile data. They are limited to
// UserType::Employee, except /push/preferences, which is open to the kPeople set. All of them
// carry kOwnPersonOnly, so a new route about the person's own data belongs beside them.
void registerStaffHomeRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    t.add(GET, u"/employee/ui-layout"_s, UserType::Employee, staff_home::uiLayout, kOwnPersonOnly);
    t.add(GET, u"/push/preferences"_s, kPeople, staff_home::pushPreferences, kOwnPersonOnly);
    t.add(POST, u"/employee/gps-consent"_s, UserType::Employee, staff_home::gpsConsent, kOwnPersonOnly);
    t.add(GET, u"/employee/my-data"_s, UserType::Employee, staff_home::myData, kOwnPersonOnly);
    t.add(POST, u"/employee/profile/photo"_s, UserType::Employee, staff_home::profilePhoto, kOwnPersonOnly);
}

} // namespace nuvela::backend
