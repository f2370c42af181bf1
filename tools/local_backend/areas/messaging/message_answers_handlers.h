#pragma once

// The answers a person gives from a notification's own buttons: a quick
// reply to a message or a missing-item report, and the acknowledgement of a
// message ("seen" or "approved"). Each concerns only what the caller
// received.

#include "core/route_table.h"

namespace nuvela::backend::message_answers {

// POST /messaging/quick-reply {key, label?, message_id?, missing_item_id?}:
// kept with who answered and when. The message must be one the caller
// received, the report one of a parent's children; at least one of the two
// is named.
RouteReply quickReply(RouteRequest &request, Backend &backend);

// POST /messaging/ack {message_id, action: "seen" | "approved"}: the
// caller's acknowledgement of a message they received, kept once per
// message (an approval is not taken back by a later "seen"); the message
// reads as read for its recipient.
RouteReply acknowledge(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::message_answers
