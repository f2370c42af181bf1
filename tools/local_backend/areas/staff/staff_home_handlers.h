#pragma once

#include "core/route_table.h"

// Handlers of the staff member's home: the staff layout with its module
// catalogue, the staff member's notification and location preferences and
// the profile photo.
namespace nuvela::backend::staff_home {

RouteReply uiLayout(RouteRequest &request, Backend &backend);
RouteReply pushPreferences(RouteRequest &request, Backend &backend);
RouteReply gpsConsent(RouteRequest &request, Backend &backend);
RouteReply profilePhoto(RouteRequest &request, Backend &backend);
// The staff member's own record: `personal_info` and the employment details.
RouteReply myData(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::staff_home
