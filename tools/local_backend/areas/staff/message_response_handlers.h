#pragma once

#include "core/route_table.h"

// Answers of a message's recipient (a parent or a staff member) to a
// message the daycare sent with reply buttons.
namespace nuvela::backend::message_responses {

// POST /messages/respond/{id}: `action_code` (one of the message's codes),
// optional `free_text`.
RouteReply respond(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::message_responses
