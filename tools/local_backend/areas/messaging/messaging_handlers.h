#pragma once

// The broadcast composer's routes: what the caller may address and over
// which channels, the quick templates, and the send itself, which puts the
// message where each recipient reads it.

#include "core/route_table.h"

namespace nuvela::backend::messaging {

// GET /messaging/compose-options.
RouteReply composeOptions(RouteRequest &request, Backend &backend);
// GET /messaging/templates.
RouteReply templates(RouteRequest &request, Backend &backend);
// POST /messaging/broadcast, as JSON or as a multipart form with an image.
RouteReply broadcast(RouteRequest &request, Backend &backend);

// Sends the scheduled messages whose time has come; the server runs it
// every half minute and before each of the routes above.
void deliverDueMessages(Backend &backend);

} // namespace nuvela::backend::messaging
