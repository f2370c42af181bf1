#pragma once

// The owner's weekend-parent rota: the module's settings, each class's
// rotation of boys and girls, the ceremonies generated from it, and the
// actions on a ceremony (done, a swap for an absent child, a certificate).
// The turns live in the same store the staff member's and the parent's
// rota pages read.

#include "core/route_table.h"

namespace nuvela::backend::shabbat_parents {

// GET and PUT /owner/shabbat-parents/settings.
RouteReply settings(RouteRequest &request, Backend &backend);
RouteReply updateSettings(RouteRequest &request, Backend &backend);
// GET /owner/shabbat-parents/rotation?class_id: `boys` and `girls`.
RouteReply rotation(RouteRequest &request, Backend &backend);
// POST /owner/shabbat-parents/init-rotation {class_id}.
RouteReply initRotation(RouteRequest &request, Backend &backend);
// POST /owner/shabbat-parents/generate {class_id, weeks_ahead 1–52}.
RouteReply generate(RouteRequest &request, Backend &backend);
// GET /owner/shabbat-parents/schedule?class_id&month&year.
RouteReply schedule(RouteRequest &request, Backend &backend);
// POST /owner/shabbat-parents/schedule/{id}/complete, /certificate {gender}, /swap {gender}.
RouteReply complete(RouteRequest &request, Backend &backend);
RouteReply certificate(RouteRequest &request, Backend &backend);
RouteReply swap(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::shabbat_parents
