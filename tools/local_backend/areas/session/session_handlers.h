#pragma once

#include "core/route_table.h"

// Handlers of sign-in and session upkeep: one-time codes, tokens and their
// refresh, the tablet's connection and the identity probes.
namespace nuvela::backend::session {

RouteReply requestOtp(RouteRequest &request, Backend &backend);
RouteReply verifyOtp(RouteRequest &request, Backend &backend);
RouteReply refreshToken(RouteRequest &request, Backend &backend);
RouteReply logout(RouteRequest &request, Backend &backend);
RouteReply connectTablet(RouteRequest &request, Backend &backend);
RouteReply tabletInfo(RouteRequest &request, Backend &backend);
RouteReply daycareInfo(RouteRequest &request, Backend &backend);
RouteReply sessionRefresh(RouteRequest &request, Backend &backend);
// The version reply: the fixture, announcing the build the settings name.
RouteReply appVersion(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::session
