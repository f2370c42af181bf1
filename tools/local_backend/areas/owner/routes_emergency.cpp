// The emergency alert raised from the app (its button and the nuvela://panic link),
// and the emergency sheet's message and record.

#include "core/routes.h"

#include "areas/owner/emergency_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerEmergencyRoutes(RouteTable &t)
{
    t.add(u"POST"_s, u"/panic"_s, UserType::Owner | UserType::Employee | UserType::Tablet | UserType::SupportAdmin,
          emergency::triggerPanic);
    // The emergency sheet's message to everyone and its record, for the same callers.
    t.add(u"POST"_s, u"/owner/emergency/broadcast"_s,
          UserType::Owner | UserType::Employee | UserType::Tablet | UserType::SupportAdmin, emergency::sendBroadcast);
    t.add(u"POST"_s, u"/owner/emergency/incidents"_s,
          UserType::Owner | UserType::Employee | UserType::Tablet | UserType::SupportAdmin, emergency::logIncident);
}

} // namespace nuvela::backend
