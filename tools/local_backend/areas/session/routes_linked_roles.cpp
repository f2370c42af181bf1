// Changing between one person's linked roles; answering messages.

#include "core/routes.h"

#include "areas/staff/message_response_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerLinkedRoleRoutes(RouteTable &t)
{
    // The linked roles and the parent's daycare switch are with the session routes.
    t.add(u"POST"_s, u"/messages/respond/{id}"_s, UserType::Parent | UserType::Employee, message_responses::respond,
          kOwnPersonOnly);
}

} // namespace nuvela::backend
