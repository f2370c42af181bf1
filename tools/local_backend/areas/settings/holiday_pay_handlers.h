#pragma once

// The daycare's holiday-pay settings, a document of their own beside the
// settings document: read and changed by the owner, a staff member with the
// manager flag and a support administrator acting for the daycare (other
// callers 403), always of the caller's own daycare.

#include "core/route_table.h"

namespace nuvela::backend::holiday_pay {

// The stored keys; an empty object while nothing is stored.
RouteReply get(RouteRequest &request, Backend &backend);
// Merges the keys sent into the stored document: the three switches as 0 or
// 1, the lookback 7 … 365 days, the days a week 1 … 7, the tenure 0 … 365
// days, each a whole number; any other key or value is refused (400
// `rest_invalid_param` naming the keys). Answers {success: true}.
RouteReply update(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::holiday_pay
