// The owner's vacation calendars, their events, the picture import and the
// recommended calendar.

#include "core/routes.h"

#include "areas/planning/vacation_calendar_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Binds the vacation calendar routes, for owners alone. Paths differ by one letter: under the
// plural vacation-calendars an {id} names a calendar, while under the singular
// vacation-calendar/events it names a single event.
void registerVacationCalendarRoutes(RouteTable &t)
{
    using namespace vacation_calendars;
    const UserTypes owner = UserType::Owner;
    t.add(u"GET"_s, u"/owner/vacation-calendars"_s, owner, list);
    t.add(u"POST"_s, u"/owner/vacation-calendars"_s, owner, create);
    t.add(u"GET"_s, u"/owner/vacation-calendars/{id}"_s, owner, calendar);
    t.add(u"PUT"_s, u"/owner/vacation-calendars/{id}"_s, owner, update);
    t.add(u"POST"_s, u"/owner/vacation-calendars/{id}/duplicate"_s, owner, duplicate);
    t.add(u"GET"_s, u"/owner/vacation-calendars/{id}/events"_s, owner, events);
    t.add(u"POST"_s, u"/owner/vacation-calendars/{id}/events"_s, owner, addEvent);
    t.add(u"PUT"_s, u"/owner/vacation-calendar/events/{id}"_s, owner, updateEvent);
    t.add(u"DELETE"_s, u"/owner/vacation-calendar/events/{id}"_s, owner, deleteEvent);
    // The picture import spans two requests on the same calendar id, import-image and
    // import-apply, each with its own handler.
    t.add(u"POST"_s, u"/owner/vacation-calendars/{id}/import-image"_s, owner, importImage);
    t.add(u"POST"_s, u"/owner/vacation-calendars/{id}/import-apply"_s, owner, importApply);
    // Neither recommended-calendar route carries an id in its path, so a calendar cannot be read
    // from the URL there.
    t.add(u"GET"_s, u"/owner/vacation-calendar/recommended-template"_s, owner, recommendedTemplate);
    t.add(u"POST"_s, u"/owner/vacation-calendar/apply-recommended"_s, owner, applyRecommended);
}

} // namespace nuvela::backend
