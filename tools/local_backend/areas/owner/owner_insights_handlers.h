#pragma once

// The owner's insights: today's attendance by status, the attendance trend,
// attendance by class, staff punctuality and revenue for a period.

#include "core/route_table.h"

namespace nuvela::backend::owner_insights {

// GET /owner/insights?period=week|month|year: the caller's daycare's
// figures of that period; another period is refused with 400.
RouteReply insights(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_insights
