// The parent's home: layout and profile photo.

#include "routes.h"

#include "parent_home_handlers.h"
#include "route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerParentHomeRoutes(RouteTable &t)
{
    t.add(u"GET"_s, u"/parent/ui-layout"_s, UserType::Parent, parent_home::uiLayout, kOwnPersonOnly);
    t.add(u"POST"_s, u"/parent/profile/photo"_s, UserType::Parent, parent_home::profilePhoto, kOwnPersonOnly);
}

} // namespace nuvela::backend
