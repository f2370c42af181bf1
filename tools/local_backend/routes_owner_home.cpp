// The owner's home: layout, module catalogue, notification history.

#include "routes.h"

#include "route_table.h"

namespace nuvela::backend {

void registerOwnerHomeRoutes(RouteTable &t)
{
    Q_UNUSED(t);
}

} // namespace nuvela::backend
