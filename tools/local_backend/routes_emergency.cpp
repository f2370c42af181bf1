// The emergency alert raised from the app (its button and the nuvela://panic link).

#include "routes.h"

#include "emergency_handlers.h"
#include "route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerEmergencyRoutes(RouteTable &t)
{
    t.add(u"POST"_s, u"/panic"_s, UserType::Owner | UserType::Employee | UserType::Tablet | UserType::SupportAdmin,
          emergency::triggerPanic);
}

} // namespace nuvela::backend
