// The broadcast composer: what the caller may address, the templates and the send.

#include "core/routes.h"

#include "areas/messaging/messaging_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerMessagingRoutes(RouteTable &t)
{
    // The owner (and an administrator acting for the daycare), staff members
    // allowed to send messages and parents; each handler narrows it further.
    const UserTypes senders = UserType::Owner | UserType::Employee | UserType::Parent;
    t.add(u"GET"_s, u"/messaging/compose-options"_s, senders, messaging::composeOptions);
    t.add(u"GET"_s, u"/messaging/templates"_s, senders, messaging::templates);
    t.add(u"POST"_s, u"/messaging/broadcast"_s, senders, messaging::broadcast);
}

} // namespace nuvela::backend
