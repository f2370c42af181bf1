#pragma once

// The staff member's own records: incident reports to the managers, the
// work journal and the unified journal that lists it together with the
// child journal entries the staff member wrote. Children named must be of
// the caller's daycare (404 otherwise).

#include "core/route_table.h"

namespace nuvela::backend::staff_journal {

RouteReply incidentReport(RouteRequest &request, Backend &backend);
RouteReply unifiedJournal(RouteRequest &request, Backend &backend);
RouteReply worklogChildren(RouteRequest &request, Backend &backend);
RouteReply staffWorklog(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::staff_journal
