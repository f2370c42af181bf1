#pragma once

// The daycare's settings document: read and changed by the owner, a staff
// member with the manager flag and a support administrator acting for the
// daycare (other staff members 403).

#include "core/route_table.h"

namespace nuvela::backend::settings {

// The daycare's document without its QR secret, flat and again as
// `settings`: `daycare_name`, `daycare_address` and `daycare_phone` from the
// daycare's name, address and phone while none is stored, `manager_name`,
// and the thirteen birthday keys at their defaults while missing.
RouteReply get(RouteRequest &request, Backend &backend);
// Stores the keys sent, each checked for its kind and size (400
// `rest_invalid_param` naming the keys refused, among them any key the
// document does not have); `id`, `daycare_id` and the QR secret are never
// taken from a body. The identity keys (name, address, telephone, mail)
// are never stored by a save: those that differ from the stored ones are
// filed as a pending change request (`identity_change_pending` and
// `pending_fields` in the reply). Answers the settings.
RouteReply update(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::settings
