#pragma once

// The owner's vacation calendars: the daycare's dated lists of holidays,
// closure days and shortened days, kept as drafts until published. A
// calendar and its events belong to one daycare; every route finds them in
// the caller's daycare only (another's is 404). The picture import answers
// canned suggestions (seed/fixtures/vacation_calendar_import.json) and the
// recommended calendar comes from seed/fixtures/vacation_calendar_templates.json.

#include "core/route_table.h"

#include <QDate>
#include <QJsonArray>

namespace nuvela::backend::vacation_calendars {

RouteReply list(RouteRequest &request, Backend &backend);
RouteReply create(RouteRequest &request, Backend &backend);
RouteReply calendar(RouteRequest &request, Backend &backend);
RouteReply update(RouteRequest &request, Backend &backend);
RouteReply duplicate(RouteRequest &request, Backend &backend);
RouteReply events(RouteRequest &request, Backend &backend);
RouteReply addEvent(RouteRequest &request, Backend &backend);
RouteReply updateEvent(RouteRequest &request, Backend &backend);
RouteReply deleteEvent(RouteRequest &request, Backend &backend);
RouteReply importImage(RouteRequest &request, Backend &backend);
RouteReply importApply(RouteRequest &request, Backend &backend);
RouteReply recommendedTemplate(RouteRequest &request, Backend &backend);
RouteReply applyRecommended(RouteRequest &request, Backend &backend);

// The days from `first` to `last` that the daycare's published calendars
// mark, one calendar item (type "vacation_calendar") per event and day, by
// date; what the role calendar lists show.
QJsonArray publishedDays(Backend &backend, qint64 daycareId, const QDate &first, const QDate &last);

} // namespace nuvela::backend::vacation_calendars
