#pragma once

#include "core/route_table.h"

namespace nuvela::backend::emergency {

// POST /panic: records the alert for the caller's daycare and answers
// {ok: true, alert_id}. Only owners, staff members with the manager flag,
// manager tablets and a support administrator acting for a daycare may
// raise it.
RouteReply triggerPanic(RouteRequest &request, Backend &backend);

// POST /owner/emergency/broadcast {location?}: the emergency message to the
// daycare's parents and staff, stored in emergency_broadcasts and delivered
// as a message to all parents (messages) and to each active staff member
// (internal_messages), the location's link in its text; answers {success:
// true, broadcast_id}. The same callers as /panic.
RouteReply sendBroadcast(RouteRequest &request, Backend &backend);

// POST /owner/emergency/incidents {type, description, severity,
// location_lat?, location_lng?, location_url?}: one entry of the emergency
// record, stored in emergency_incidents; answers {success: true,
// incident_id}. The same callers as /panic; 400 without a type or a
// description.
RouteReply logIncident(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::emergency
