// The owner's insights charts, for the owner and a support administrator
// acting for the daycare.

#include "core/routes.h"

#include "areas/owner/owner_insights_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerOwnerInsightsRoutes(RouteTable &t)
{
    t.add(u"GET"_s, u"/owner/insights"_s, UserType::Owner, owner_insights::insights);
}

} // namespace nuvela::backend
