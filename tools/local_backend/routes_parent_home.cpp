// The parent's home: layout and profile photo; the day's gate bell,
// absence and health reports, and the daycare's menus.

#include "routes.h"

#include "parent_day_handlers.h"
#include "parent_home_handlers.h"
#include "route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerParentHomeRoutes(RouteTable &t)
{
    t.add(u"GET"_s, u"/parent/ui-layout"_s, UserType::Parent, parent_home::uiLayout, kOwnPersonOnly);
    t.add(u"POST"_s, u"/parent/profile/photo"_s, UserType::Parent, parent_home::profilePhoto, kOwnPersonOnly);

    t.add(u"POST"_s, u"/parent/children/{id}/arrive-at-gate"_s, UserType::Parent, parent_day::arriveAtGate,
          kOwnPersonOnly);
    t.add(u"POST"_s, u"/parent/report-absence"_s, UserType::Parent, parent_day::reportAbsence, kOwnPersonOnly);
    t.add(u"POST"_s, u"/health-declaration"_s, UserType::Parent, parent_day::healthDeclaration, kOwnPersonOnly);
    t.add(u"GET"_s, u"/menus"_s, UserType::Owner | UserType::Employee | UserType::Tablet | UserType::Parent,
          parent_day::menus);
}

} // namespace nuvela::backend
