// The owner's daily operations: the emergency dossier (the work log with
// its incident reports is the owner's people's, routes_owner_people.cpp).

#include "core/routes.h"

#include "areas/operations/emergency_dossier_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerOperationsRoutes(RouteTable &t)
{
    t.add(u"GET"_s, u"/owner/emergency-dossier-pdf"_s, UserType::Owner, emergency_dossier::create);
    // The system's PDF viewer opens it without a session; the address is random and short-lived.
    t.add(u"GET"_s, u"/emergency-dossier/{token:text}"_s, kPublic, emergency_dossier::serve);
}

} // namespace nuvela::backend
