#pragma once

// The daycare's automatic notifications and their wording: the list with
// each template's defaults and a preview rendered with sample values, the
// owner's changes (on or off, title, body) and a test sent to the caller.

#include "core/route_table.h"

namespace nuvela::backend::notification_templates {

// GET /owner/notifications/templates: `templates`, the caller's daycare's
// only, in their stored order.
RouteReply list(RouteRequest &request, Backend &backend);
// POST /owner/notifications/templates/{key}: changes only the fields sent
// (`enabled` a flag, `title` and `body` texts; an empty text goes back to
// the default wording); answers the changed `template`.
RouteReply update(RouteRequest &request, Backend &backend);
// POST /owner/notifications/templates/{key}/test-send: `success` and a
// `message`; a template that is off sends nothing.
RouteReply testSend(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::notification_templates
