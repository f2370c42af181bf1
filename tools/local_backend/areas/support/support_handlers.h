#pragma once

#include "core/route_table.h"

// Support administration: the people's help requests to the support team,
// the administrator's list of daycares, the audit log of what administrators
// did, system-wide figures, the search for a user and the broadcast to
// every daycare's devices.
namespace nuvela::backend::support {

// A request's message is kept up to this many characters.
inline constexpr int kMaxHelpMessage = 4000;
// At most this many open requests per person.
inline constexpr int kMaxOpenRequests = 20;

// The requester's side (owner, staff member, parent).
RouteReply createHelpRequest(RouteRequest &request, Backend &backend);
RouteReply myHelpRequests(RouteRequest &request, Backend &backend);
RouteReply cancelMyHelpRequest(RouteRequest &request, Backend &backend);

// The administrator's side.
RouteReply helpRequests(RouteRequest &request, Backend &backend);
RouteReply updateHelpRequestStatus(RouteRequest &request, Backend &backend);
RouteReply daycares(RouteRequest &request, Backend &backend);
RouteReply auditLog(RouteRequest &request, Backend &backend);
RouteReply orgBroadcast(RouteRequest &request, Backend &backend);
RouteReply systemStats(RouteRequest &request, Backend &backend);
RouteReply searchUser(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::support
