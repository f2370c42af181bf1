#pragma once

// A class's staff (with each member's position percentage in it and an
// optional range of hours), its children, and the class generator that
// proposes classes for the children without one. Always within the
// caller's daycare: a class of another daycare is not found (404), a staff
// member or child of another daycare is refused (400).

#include "core/route_table.h"

#include <QJsonObject>
#include <QList>

namespace nuvela::backend::class_staffing {

// GET /owner/classes/{id}: {success, class, staff}; `class.staff` (and the
// top-level `staff`) lists the class's staff members: `id` and
// `employee_id`, names, `position_percent` here (null when none is kept),
// `start_time`, `end_time` and `total_assigned_percent` over all classes.
RouteReply classDetail(RouteRequest &request, Backend &backend);
// POST /owner/classes/{id}/assign-staff {assignments: [{employee_id,
// position_percent 1-100, start_time?, end_time?}]}: the class's staff
// becomes exactly that list; times come as a pair or not at all.
RouteReply assignStaff(RouteRequest &request, Backend &backend);
// POST /owner/classes/{id}/assign-children {child_ids}: the class's
// children become exactly those (an empty list empties the class).
RouteReply assignChildren(RouteRequest &request, Backend &backend);
// POST /owner/classes/generator/analyze {daycare_type, allow_mixed,
// room_size, calc_method}: the daycare's figures and one recommendation per
// age group of the active children without a class.
RouteReply generatorAnalyze(RouteRequest &request, Backend &backend);
// POST /owner/classes/generator/generate {daycare_type, recommendations}:
// creates one class per recommendation and assigns its `child_ids` that
// still have no class.
RouteReply generatorGenerate(RouteRequest &request, Backend &backend);

// Adds `total_assigned_percent` and `assigned_classes` ({class_id,
// class_name, percent}) to staff records of `daycareId`.
void addClassShares(Backend &backend, qint64 daycareId, QList<QJsonObject> &employees);

} // namespace nuvela::backend::class_staffing
