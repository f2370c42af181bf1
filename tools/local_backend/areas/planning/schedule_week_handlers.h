#pragma once

// The owner's weekly staff schedule (GET and POST /owner/schedule, POST
// /owner/schedule/copy-from-week and /owner/schedule/generate). A week is
// one document of its own store ("schedule_weeks", apart from the clock's
// staff_schedules) per daycare and Sunday, holding the saved rows.

#include "core/route_table.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace nuvela::backend::schedule_week {

RouteReply getWeek(RouteRequest &request, Backend &backend);
RouteReply saveWeek(RouteRequest &request, Backend &backend);
RouteReply copyFromWeek(RouteRequest &request, Backend &backend);
RouteReply generate(RouteRequest &request, Backend &backend);

// The saved rows of the daycare's week that starts on `sunday`; none when
// that week was never saved.
std::optional<QList<QJsonObject>> savedRows(Backend &backend, qint64 daycareId, const QDate &sunday);

} // namespace nuvela::backend::schedule_week
