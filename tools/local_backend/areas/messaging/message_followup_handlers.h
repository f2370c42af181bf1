#pragma once

// What follows a message out: one outgoing message with its replies, the
// one-to-one chat between parents and the daycare's managers, and the
// owner's operational mailing to a whole audience.

#include "core/route_table.h"

namespace nuvela::backend::message_followup {

// GET /messages/conversation/{id}: `outbox` and `replies`. The owner (and an
// administrator acting for the daycare) for any item of the daycare; a
// parent or staff member only for an item sent to them (or sent by them).
RouteReply conversation(RouteRequest &request, Backend &backend);

// GET /chat/conversations: the caller's conversations, newest first.
RouteReply chatConversations(RouteRequest &request, Backend &backend);
// GET /chat/messages?conversation_id&since: the thread, oldest first (after
// `since` when given); the other party's messages are marked read.
RouteReply chatMessages(RouteRequest &request, Backend &backend);
// POST /chat/messages {conversation_id, body}.
RouteReply sendChatMessage(RouteRequest &request, Backend &backend);
// GET /parent/messaging-managers: the owner and the manager staff of the
// parent's daycare.
RouteReply messagingManagers(RouteRequest &request, Backend &backend);

// GET /broadcast/preview?audience: how many it reaches, how many by e-mail,
// a few names.
RouteReply broadcastPreview(RouteRequest &request, Backend &backend);
// POST /broadcast/send {audience, subject, body, channels}; above the
// daycare's approval threshold it waits for approval.
RouteReply broadcastSend(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::message_followup
