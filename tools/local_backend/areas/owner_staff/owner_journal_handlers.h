#pragma once

// The owner's view of one staff member's journal: the work log over a range
// of days with entries the owner adds, and the manager's notes about the
// staff member (added, searched and archived). Staff members and children
// named must be of the caller's daycare (404 otherwise).

#include "core/route_table.h"

namespace nuvela::backend::owner_journal {

// GET /owner/work-log: `start_date`, `end_date` ("yyyy-MM-dd", both needed)
// and an optional `employee_id` (checked once, 404 outside the daycare);
// `entries`: the journal's newest first, then the staff clock's days by date.
RouteReply workLog(RouteRequest &request, Backend &backend);
// `employee_id`, `type`, `title`, `content`, `date`, `time`, optional
// `child_id`; an incident report adds `severity` and `notify` ({targets,
// channels}), which are kept with the entry (the notice is recorded, not sent).
RouteReply addWorkLogEntry(RouteRequest &request, Backend &backend);
// `employee_id` and an optional `search` (contained in the note); `notes` newest first.
RouteReply managerNotes(RouteRequest &request, Backend &backend);
// `employee_id` and `body`.
RouteReply addManagerNote(RouteRequest &request, Backend &backend);
// `is_archived` (1 or true archives, 0 or false restores).
RouteReply patchManagerNote(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_journal
