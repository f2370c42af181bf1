#pragma once

// The owner's home: the history of the notifications the daycare sent.

#include "route_table.h"

namespace nuvela::backend::owner_home {

// The daycare's sent notifications, newest first; `limit` (1 to 200,
// default 50) caps the list.
RouteReply notificationHistory(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_home
