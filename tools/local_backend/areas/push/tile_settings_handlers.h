#pragma once

// The person's notification sound, the home tiles' snapshots and their
// preferences, and the day's schedule the tiles show.

#include "core/route_table.h"

#include <QJsonArray>

namespace nuvela::backend {

class Backend;

namespace tiles {

// The notification sounds a person may choose: {id, label}, "default" first.
const QJsonArray &soundCatalog();
bool isSoundId(const QString &id);

// GET /push/sound-prefs: {success, current, catalog}.
RouteReply soundPrefs(RouteRequest &request, Backend &backend);
// GET /owner/widget/snapshot: today's counts of the daycare.
RouteReply ownerSnapshot(RouteRequest &request, Backend &backend);
// GET /parent/widget/snapshot: the caller's own children and counters.
RouteReply parentSnapshot(RouteRequest &request, Backend &backend);
// GET and POST /widgets/preferences: the person's surfaces and the modules
// their role may place.
RouteReply widgetPreferences(RouteRequest &request, Backend &backend);
RouteReply saveWidgetPreferences(RouteRequest &request, Backend &backend);

} // namespace tiles

} // namespace nuvela::backend
