#pragma once

// The owner's shared data: the dashboard figures, staff with their
// employment-status counts, children, classes with the registration
// pipeline and the owner's home layout.

#include "core/route_table.h"

namespace nuvela::backend::owner_data {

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
