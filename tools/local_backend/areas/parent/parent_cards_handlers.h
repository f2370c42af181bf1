#pragma once

#include "core/route_table.h"

#include <QJsonObject>
#include <QList>

// What the cards of the parent's home read: a child's daily report, the
// parent's messages, the dates of the coming days, the payments summary and
// the missing-item reports with their acknowledgement. A parent sees only
// their own children's records.
namespace nuvela::backend::parent_cards {

// Today's report of one of the caller's children (`daily_reports`, else an
// empty one), its arrival and departure from today's attendance row.
RouteReply dailyReport(RouteRequest &request, Backend &backend);
// The daycare's messages to all its parents and those to the caller, newest first.
RouteReply messages(RouteRequest &request, Backend &backend);
// The events, vacations and the caller's children's birthdays from today
// to `days` ahead (7 by default, 1 to 31).
RouteReply upcoming(RouteRequest &request, Backend &backend);
// The caller's children's open payment requests: the one due first, their
// number and their sum.
RouteReply paymentsSummary(RouteRequest &request, Backend &backend);
// The missing-item reports of the caller's children, every status.
RouteReply missingItems(RouteRequest &request, Backend &backend);
// Whether a missing-item report reaches the parent of `children`: one about
// one of the children, or one about a whole class (no child) that one of
// them is in.
bool missingItemReachesParent(const QJsonObject &report, const QList<QJsonObject> &children);
// Marks an open report as brought; 404 for a report that is not of the
// caller's children, 409 `report_closed` for a closed one.
RouteReply acknowledgeMissingItem(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::parent_cards
