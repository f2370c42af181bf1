#pragma once

// The quick expenses' figures and the daycare's payment wallets, each of
// the caller's daycare only.

#include "core/route_table.h"

namespace nuvela::backend::expenses {

// GET /expense/wallets: the daycare's wallets (seed `expense_wallets.json`), in `wallets`.
RouteReply wallets(RouteRequest &request, Backend &backend);
// GET /expense/stats?month=YYYY-MM: of the daycare's quick expenses (of the
// month when one is given) the counts by status and `total_pending_amount`,
// the sum of the pending amounts with two decimals, in `stats`.
RouteReply stats(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::expenses
