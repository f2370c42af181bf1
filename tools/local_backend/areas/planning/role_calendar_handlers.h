#pragma once

// The month calendars of the three roles (GET /owner/calendar/events,
// /employee/calendar/events, /parent/calendar/events with `month` and
// `year`): the items of every calendar source of the caller's daycare for
// that month, by date. Each source is one function over the month (see
// kSources in the .cpp); a new kind of item is one more source.

#include "core/route_table.h"

#include <QDate>
#include <QJsonArray>

namespace nuvela::backend::role_calendars {

// The month asked for and who asks.
struct CalendarMonth {
    const Caller &who;
    QDate first; // the month's first day
    QDate last; // its last day
};

// The items one source adds to a month.
using CalendarSource = QJsonArray (*)(Backend &backend, const CalendarMonth &month);

RouteReply ownerEvents(RouteRequest &request, Backend &backend);
RouteReply employeeEvents(RouteRequest &request, Backend &backend);
RouteReply parentEvents(RouteRequest &request, Backend &backend);
// POST /parent/event-request: the parent's request for a daycare event on a
// coming day, left for the managers as a pending message.
RouteReply parentEventRequest(RouteRequest &request, Backend &backend);
// The association's public events of a year (outside the namespace, no
// token), from the fixture association_events.json.
QJsonArray associationEvents(Backend &backend, int year);

} // namespace nuvela::backend::role_calendars
