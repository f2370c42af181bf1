#pragma once

#include "core/route_table.h"

// The parent's day: the gate bell for a child, an absence reported ahead,
// the health declaration, and the daycare's menus of a day. A parent acts
// only for their own children.
namespace nuvela::backend::parent_day {

// The child waits at the gate: today's gate arrival and arrival mark;
// 409 `already_marked` once the child is marked today.
RouteReply arriveAtGate(RouteRequest &request, Backend &backend);
// An absence from `date` (today up to 60 days ahead) until `end_date`
// (at most 60 days after it); answers the number of days, both ends counted.
RouteReply reportAbsence(RouteRequest &request, Backend &backend);
// The three confirmations must all be true.
RouteReply healthDeclaration(RouteRequest &request, Backend &backend);
// The caller's daycare's menus of the `date` query.
RouteReply menus(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::parent_day
