// Changing between one person's linked roles; answering messages.

#include "routes.h"

#include "route_table.h"

namespace nuvela::backend {

void registerLinkedRoleRoutes(RouteTable &t)
{
    Q_UNUSED(t);
}

} // namespace nuvela::backend
