#pragma once

// The desktop's push routes: the notification poll, the push channel's and
// the live activities' registrations, and the test control that queues a
// notification.

#include "core/route_table.h"

#include <QJsonObject>

namespace nuvela::backend {

class Backend;

namespace push {

// GET /push/poll-windows?since_id: the caller's notifications after
// `since_id`, oldest first, and the id the queue has reached.
RouteReply pollWindows(RouteRequest &request, Backend &backend);
// POST /push/register-wns: `channel_uri` (https), `expires_at`, `device_type`.
RouteReply registerWns(RouteRequest &request, Backend &backend);
// POST /live-activity/register: `activity_id`, `event_type`, `push_token`,
// `push_token_kind`.
RouteReply registerLiveActivity(RouteRequest &request, Backend &backend);

// The test control's body: {daycare_id, title, body, data, and either
// user_type with user_id, or audience "managers"}. Answers the queued id.
QJsonObject queueForTest(Backend &backend, const QJsonObject &body);

} // namespace push

} // namespace nuvela::backend
