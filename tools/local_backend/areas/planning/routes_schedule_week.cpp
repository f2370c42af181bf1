// The weekly staff schedule, for the owner and an acting support administrator.

#include "core/routes.h"

#include "areas/planning/schedule_week_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerScheduleWeekRoutes(RouteTable &t)
{
    const UserTypes owner = UserType::Owner;
    t.add(u"GET"_s, u"/owner/schedule"_s, owner, schedule_week::getWeek);
    t.add(u"POST"_s, u"/owner/schedule"_s, owner, schedule_week::saveWeek);
    t.add(u"POST"_s, u"/owner/schedule/copy-from-week"_s, owner, schedule_week::copyFromWeek);
    t.add(u"POST"_s, u"/owner/schedule/generate"_s, owner, schedule_week::generate);
}

} // namespace nuvela::backend
