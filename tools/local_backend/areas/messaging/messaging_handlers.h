#pragma once

// The broadcast composer's routes: what the caller may address and over
// which channels, the quick templates, and the send itself, which puts the
// message where each recipient reads it.

#include "core/route_table.h"

#include <QList>

namespace nuvela::backend::messaging {

// GET /messaging/compose-options.
RouteReply composeOptions(RouteRequest &request, Backend &backend);
// GET /messaging/templates.
RouteReply templates(RouteRequest &request, Backend &backend);
// POST /messaging/broadcast, as JSON or as a multipart form with an image.
RouteReply broadcast(RouteRequest &request, Backend &backend);

// The parents a message "to every parent" of the caller reaches, as the
// composer's "all_parents" group reaches them: the daycare's, or, for a
// staff member without the manager flag, her own class's
// (`wholeDaycare` false). Refused for who the caller is (403, `data.reason`
// "role") where the composer offers no such group.
struct ParentsReach {
    bool wholeDaycare = false;
    QList<qint64> parentIds;
};
ParentsReach allParentsReach(Backend &backend, const Caller &who);

// Sends the scheduled messages whose time has come; the server runs it
// every half minute and before each of the routes above.
void deliverDueMessages(Backend &backend);

} // namespace nuvela::backend::messaging
