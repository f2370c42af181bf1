// The staff member's clock-in and clock-out, history and week.

#include "routes.h"

#include "route_table.h"

namespace nuvela::backend {

void registerStaffClockRoutes(RouteTable &t)
{
    Q_UNUSED(t);
}

} // namespace nuvela::backend
