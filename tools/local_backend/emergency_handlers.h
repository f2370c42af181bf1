#pragma once

#include "route_table.h"

namespace nuvela::backend::emergency {

// POST /panic: records the alert for the caller's daycare and answers
// {ok: true, alert_id}. Only owners, staff members with the manager flag,
// manager tablets and a support administrator acting for a daycare may
// raise it.
RouteReply triggerPanic(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::emergency
