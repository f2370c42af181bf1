// A class's staff and children, and the class generator.

#include "core/routes.h"

#include "areas/owner/class_staffing_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Puts class staffing under the owner alone. The generator paths share the `/owner/classes/`
// prefix with the `{id}` ones but end in `analyze` or `generate`, so a generator call does not
// collide with the two assign routes.
void registerClassStaffingRoutes(RouteTable &t)
{
    const UserTypes owner = UserType::Owner;
    t.add(u"GET"_s, u"/owner/classes/{id}"_s, owner, class_staffing::classDetail);
    t.add(u"POST"_s, u"/owner/classes/{id}/assign-staff"_s, owner, class_staffing::assignStaff);
    t.add(u"POST"_s, u"/owner/classes/{id}/assign-children"_s, owner, class_staffing::assignChildren);
    t.add(u"POST"_s, u"/owner/classes/generator/analyze"_s, owner, class_staffing::generatorAnalyze);
    t.add(u"POST"_s, u"/owner/classes/generator/generate"_s, owner, class_staffing::generatorGenerate);
}

} // namespace nuvela::backend
