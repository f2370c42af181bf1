#pragma once

// The journals the owner keeps: a child's daily journal of the last days
// (the owner and the daycare's staff), the AI description of a photo for a
// new entry, and the manager's own work journal of notes, meetings and
// tasks (the owner, an acting administrator and a staff member with the
// manager flag). Only the caller's daycare and its children (404 else).

#include "core/route_table.h"

namespace nuvela::backend::journals {

// GET /journal/child/{id}?from=yyyy-MM-dd: {success, entries} of the child
// from that day on (all days without it), newest first.
RouteReply childJournal(RouteRequest &request, Backend &backend);
// POST /owner/journal/ai-describe (multipart `image`): a canned description.
RouteReply aiDescribe(RouteRequest &request, Backend &backend);
// GET /owner/work-journal?month&year[&employee_id][&entry_type]: {success,
// entries}, pinned first, then by date and time, newest first.
RouteReply workJournal(RouteRequest &request, Backend &backend);
// POST /owner/work-journal: {success, entry_id, entry}.
RouteReply addWorkJournalEntry(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::journals
