#pragma once

// The owner's missing-items reports to parents: the reports with their
// statuses, a report sent (or sent again, which counts as a reminder of the
// open one), closed, deleted or given a photo; the item catalogue (the
// backend's global templates and the daycare's own); and the reminders the
// backend sends again on a schedule. The owner and an acting administrator
// only; the caller's daycare, its children and classes only (404 else).

#include "core/route_table.h"

namespace nuvela::backend::missing_items {

// GET /owner/missing-items?status&limit: {success, reports} newest first, with `child_name`.
RouteReply list(RouteRequest &request, Backend &backend);
// POST /owner/missing-items: {success, report, reminder}.
RouteReply create(RouteRequest &request, Backend &backend);
// PUT /owner/missing-items/{id} with `status` "closed".
RouteReply close(RouteRequest &request, Backend &backend);
RouteReply remove(RouteRequest &request, Backend &backend);
// POST /owner/missing-items/{id}/photo (multipart `photo`): {success, photo_url}.
RouteReply photo(RouteRequest &request, Backend &backend);

RouteReply templates(RouteRequest &request, Backend &backend);
RouteReply addTemplate(RouteRequest &request, Backend &backend);
RouteReply removeTemplate(RouteRequest &request, Backend &backend);

RouteReply recurring(RouteRequest &request, Backend &backend);
RouteReply addRecurring(RouteRequest &request, Backend &backend);
RouteReply removeRecurring(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::missing_items
