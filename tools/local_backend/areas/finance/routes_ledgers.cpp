// The owner's ledgers beside the cash flow (ledger_handlers.h): vendor
// rules, quick entries, bank accounts, credit cards, mobile wallets and
// reconciliation.

#include "core/routes.h"

#include "areas/finance/ledger_handlers.h"
#include "core/route_table.h"

namespace nuvela::backend {

void registerLedgerRoutes(RouteTable &t)
{
    ledgers::registerRoutes(t);
}

} // namespace nuvela::backend
