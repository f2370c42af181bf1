#pragma once

// Messages on the staff side: a staff member's internal messages from the
// management and the note back to the daycare's managers; the parents'
// messages to the management with their event requests (owner and manager
// staff members only); and the communication centre's outgoing messages
// and the replies to them, each caller seeing only their own.

#include "core/route_table.h"

namespace nuvela::backend::staff_messages {

RouteReply internalMessages(RouteRequest &request, Backend &backend);
RouteReply sendToManagers(RouteRequest &request, Backend &backend);
RouteReply markInternalRead(RouteRequest &request, Backend &backend);

RouteReply daycareMessages(RouteRequest &request, Backend &backend);
RouteReply managerRead(RouteRequest &request, Backend &backend);
RouteReply approveEventRequest(RouteRequest &request, Backend &backend);
RouteReply declineEventRequest(RouteRequest &request, Backend &backend);

RouteReply inbox(RouteRequest &request, Backend &backend);
RouteReply outbox(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::staff_messages
