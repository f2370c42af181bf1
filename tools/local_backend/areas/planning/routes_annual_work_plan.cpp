// The owner's annual work plans with their imports and exports, and the
// owner's weekly food menu.

#include "core/routes.h"

#include "areas/planning/annual_work_plan_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Binds method and path pairs to their handlers, for owners alone. The using-directive is confined
// to the inner block so that short names such as list, create and update do not reach the menu
// routes, which name their namespace in full.
void registerAnnualWorkPlanRoutes(RouteTable &t)
{
    const UserTypes owner = UserType::Owner;
    {
        using namespace annual_work_plans;
        t.add(u"GET"_s, u"/owner/annual-work-plan"_s, owner, list);
        t.add(u"POST"_s, u"/owner/annual-work-plan"_s, owner, create);
        // This path also fits the {id} pattern of the next GET and stands ahead of it; keep that
        // order unless RouteTable is known to prefer literal segments.
        t.add(u"GET"_s, u"/owner/annual-work-plan/templates"_s, owner, templates);
        t.add(u"GET"_s, u"/owner/annual-work-plan/{id}"_s, owner, plan);
        t.add(u"PUT"_s, u"/owner/annual-work-plan/{id}"_s, owner, update);
        t.add(u"DELETE"_s, u"/owner/annual-work-plan/{id}"_s, owner, remove);
        t.add(u"POST"_s, u"/owner/annual-work-plan/{id}/import"_s, owner, importJson);
        t.add(u"POST"_s, u"/owner/annual-work-plan/{id}/import-docx"_s, owner, importDocx);
        t.add(u"GET"_s, u"/owner/annual-work-plan/{id}/export"_s, owner, exportPlan);
    }
    t.add(u"GET"_s, u"/owner/menus"_s, owner, owner_menus::week);
    t.add(u"POST"_s, u"/owner/menus"_s, owner, owner_menus::saveDay);
}

} // namespace nuvela::backend
