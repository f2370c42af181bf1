#pragma once

// The daily schedule: the classes' fixed routine, one ordered list of time
// segments per daycare (`schedule_entries`), each of one class or of the
// whole daycare (`class_id` 0), for every day or for one date
// (`schedule_date`), and nested under another segment by `parent_id`. The
// day and week views are read by everyone at the daycare; a day the
// settings close (`closed_<day>`, Saturday unless `is_open_saturday`) or a
// published vacation-calendar closure answers `closed_today` with its
// reason. Templates are the system's (daycare 0) and the daycare's own
// (`schedule_templates`); the extraction from a file answers the canned
// segments of seed/fixtures/daily_schedule_extract.json.

#include "core/route_table.h"

namespace nuvela::backend::daily_schedule {

RouteReply daily(RouteRequest &request, Backend &backend);
RouteReply week(RouteRequest &request, Backend &backend);
RouteReply templates(RouteRequest &request, Backend &backend);
RouteReply saveEntry(RouteRequest &request, Backend &backend);
RouteReply deleteEntry(RouteRequest &request, Backend &backend);
RouteReply reorder(RouteRequest &request, Backend &backend);
RouteReply setParent(RouteRequest &request, Backend &backend);
RouteReply applyTemplate(RouteRequest &request, Backend &backend);
RouteReply extractFromFile(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::daily_schedule
