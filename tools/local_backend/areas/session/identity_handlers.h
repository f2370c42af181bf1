#pragma once

#include "core/route_table.h"

// Handlers that change whom a session acts as: a parent's daycares and the
// switch between them, the linked roles of one person (owner, staff member,
// parent with the same phone), and a support administrator acting for a daycare.
namespace nuvela::backend::identity {

RouteReply parentDaycares(RouteRequest &request, Backend &backend);
RouteReply switchParentDaycare(RouteRequest &request, Backend &backend);
RouteReply linkedRoles(RouteRequest &request, Backend &backend);

RouteReply supportAssumeState(RouteRequest &request, Backend &backend);
RouteReply supportAssumeDaycare(RouteRequest &request, Backend &backend);
RouteReply supportReleaseAssume(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::identity
