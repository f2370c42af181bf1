#pragma once

#include "core/route_table.h"

// Handlers of the parent's home: the parent layout with its module
// catalogue, and the parent's own profile photo.
namespace nuvela::backend::parent_home {

// The daycare's own stored parent layout, else the default of
// `fixtures/parent_ui_layout.json` (no drawer nodes); always with the
// default's module catalogue.
RouteReply uiLayout(RouteRequest &request, Backend &backend);
RouteReply profilePhoto(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::parent_home
