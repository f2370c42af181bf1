// The daily schedule: the day and week views for everyone at the daycare,
// the owner's segments, templates and the extraction from a file.

#include "core/routes.h"

#include "areas/planning/daily_schedule_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerDailyScheduleRoutes(RouteTable &t)
{
    using namespace daily_schedule;
    const UserTypes readers = UserType::Owner | UserType::Employee | UserType::Tablet | UserType::Parent;
    const UserTypes owner = UserType::Owner;
    t.add(u"GET"_s, u"/schedule/daily"_s, readers, daily);
    t.add(u"GET"_s, u"/schedule/week"_s, readers, week);
    t.add(u"GET"_s, u"/schedule/templates"_s, owner, templates);
    t.add(u"POST"_s, u"/owner/schedule/entries"_s, owner, saveEntry);
    t.add(u"POST"_s, u"/owner/schedule/entries/reorder"_s, owner, reorder);
    t.add(u"DELETE"_s, u"/owner/schedule/entries/{id}"_s, owner, deleteEntry);
    t.add(u"POST"_s, u"/owner/schedule/entries/{id}/parent"_s, owner, setParent);
    t.add(u"POST"_s, u"/owner/schedule/templates/apply"_s, owner, applyTemplate);
    t.add(u"POST"_s, u"/owner/schedule/extract-from-file"_s, owner, extractFromFile);
}

} // namespace nuvela::backend
