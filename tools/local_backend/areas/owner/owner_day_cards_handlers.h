#pragma once

// The owner dashboard's cards of the day: the morning board and the smart
// alerts with their dismissals.

#include "core/route_table.h"

namespace nuvela::backend::owner_day_cards {

// GET /owner/morning-board: today's attendance of children and staff, sick
// and vacation marks, each class with the staff present against the staff
// its children present need, overdue invoices and unread messages.
RouteReply morningBoard(RouteRequest &request, Backend &backend);
// GET /owner/smart-alerts: the daycare's alerts (two worked out from today's
// data, the others from the seed's `smart_alerts`), without those dismissed.
RouteReply smartAlerts(RouteRequest &request, Backend &backend);
// POST /owner/smart-alerts/{id}/dismiss: hides every alert of that text id
// for the caller's daycare; 404 for an id the daycare has no alert of.
RouteReply dismissSmartAlert(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_day_cards
