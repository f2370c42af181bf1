// The owner's staff records: one staff member, a new one, an update, the
// profile photo, the address and employee-number suggestions, the travel
// distance and the holiday profile of the staff member form.

#include "core/routes.h"

#include "areas/owner_staff/owner_staff_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerOwnerStaffRoutes(RouteTable &t)
{
    const UserTypes owner = UserType::Owner;
    t.add(u"GET"_s, u"/owner/employees/{id}"_s, owner, owner_staff::employee);
    t.add(u"PUT"_s, u"/owner/employees/{id}"_s, owner, owner_staff::update);
    t.add(u"POST"_s, u"/owner/employees"_s, owner, owner_staff::create);
    t.add(u"POST"_s, u"/owner/employees/{id}/photo"_s, owner, owner_staff::uploadPhoto);
    t.add(u"GET"_s, u"/owner/search-streets"_s, owner, owner_staff::searchStreets);
    t.add(u"GET"_s, u"/owner/suggest-emp-number"_s, owner, owner_staff::suggestEmpNumber);
    t.add(u"POST"_s, u"/owner/compute-travel-distance"_s, owner, owner_staff::computeTravelDistance);
    t.add(u"GET"_s, u"/owner/employees/{id}/holiday-profile"_s, owner, owner_staff::holidayProfile);
    t.add(u"PUT"_s, u"/owner/employees/{id}/holiday-profile"_s, owner, owner_staff::updateHolidayProfile);
}

} // namespace nuvela::backend
