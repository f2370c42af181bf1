// A child's records beside the child form: parents and their photos, health
// declarations, documents, milestones and the development record.

#include "core/routes.h"

#include "areas/owner/child_records_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Adds each child record route with the user types that may call it; the handlers then see
// requests the table has let through. The owner is the sole caller except for the two milestone
// routes, which open to more roles.
void registerChildRecordRoutes(RouteTable &t)
{
    const UserTypes owner = UserType::Owner;
    const UserTypes staffSide = UserType::Owner | UserType::Employee;
    t.add(u"GET"_s, u"/owner/children/{id}/parents"_s, owner, child_records::parents);
    // Here `{id}` follows `parents`, so it is a parent's id and not a child's as in the line
    // above.
    t.add(u"POST"_s, u"/owner/parents/{id}/photo"_s, owner, child_records::parentPhoto);
    t.add(u"GET"_s, u"/owner/children/{id}/health-declarations"_s, owner, child_records::healthDeclarations);
    t.add(u"POST"_s, u"/owner/children/{id}/health-declarations"_s, owner, child_records::addHealthDeclaration);
    t.add(u"GET"_s, u"/owner/children/{id}/documents"_s, owner, child_records::documents);
    t.add(u"POST"_s, u"/owner/children/{id}/documents"_s, owner, child_records::uploadDocument);
    // Parents may read milestones, while the update below leaves them out and stays with owner and
    // staff.
    t.add(u"GET"_s, u"/milestones/child/{id}"_s, staffSide | UserType::Parent, child_records::milestones);
    t.add(u"PUT"_s, u"/milestones/child/{id}/{milestoneId}"_s, staffSide, child_records::updateMilestone);
    t.add(u"GET"_s, u"/owner/development/{id}"_s, owner, child_records::development);
    t.add(u"POST"_s, u"/owner/development/{id}"_s, owner, child_records::updateDevelopment);
}

} // namespace nuvela::backend
