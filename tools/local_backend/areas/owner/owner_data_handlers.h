#pragma once

// The owner's shared data: the dashboard figures, staff with their
// employment-status counts, children, classes with the registration
// pipeline and the owner's home layout.

#include "core/route_table.h"

#include <algorithm>

class QDate;

namespace nuvela::backend::owner_data {

// The children's attendance of one day as the dashboard counts it: present
// (came in: "arrived", "present" or "left"), sick, on vacation, and absent
// (the daycare's active children, the registered ones left out, with none
// of these marks).
struct ChildrenDay {
    qint64 active = 0;
    qint64 present = 0;
    qint64 sick = 0;
    qint64 vacation = 0;
    qint64 absent() const { return std::max<qint64>(0, active - present - sick - vacation); }
};
ChildrenDay childrenDay(Backend &backend, qint64 daycareId, const QDate &day);

RouteReply dashboard(RouteRequest &request, Backend &backend);
// `employment_status` filters ("all": everyone; a staff member without one is
// "active"); `employment_status_counts` counts every status of the daycare.
RouteReply employees(RouteRequest &request, Backend &backend);
// Every child unless `class_id` or `status` ("all": everyone) is given.
RouteReply children(RouteRequest &request, Backend &backend);
// The classes with `registered_unassigned_count`: registered children
// without a class.
RouteReply classes(RouteRequest &request, Backend &backend);
// Removes a class of the caller's daycare; its children lose their class.
RouteReply deleteClass(RouteRequest &request, Backend &backend);
RouteReply registeredChildren(RouteRequest &request, Backend &backend);
// The agreements (`status` filters) with the library templates.
RouteReply contracts(RouteRequest &request, Backend &backend);
// A message to the parents of `recipient_id`, a child of the caller's
// daycare: one message to each parent listed on the child.
RouteReply sendToChildParents(RouteRequest &request, Backend &backend);
// The owner's layout (the daycare's own, else the default) with the catalogue.
RouteReply uiLayout(RouteRequest &request, Backend &backend);
RouteReply saveUiLayout(RouteRequest &request, Backend &backend);
RouteReply resetUiLayout(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_data
