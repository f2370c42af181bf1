// The staff member's home: layout, preferences, profile.

#include "routes.h"

#include "route_table.h"

namespace nuvela::backend {

void registerStaffHomeRoutes(RouteTable &t)
{
    Q_UNUSED(t);
}

} // namespace nuvela::backend
