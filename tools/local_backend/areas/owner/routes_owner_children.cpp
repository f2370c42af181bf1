// The owner's child records: one child, a new child, an update and the
// child's profile photo; the spreadsheet import of children and staff.

#include "core/routes.h"

#include "areas/owner/owner_children_handlers.h"
#include "areas/owner/owner_import_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerOwnerChildrenRoutes(RouteTable &t)
{
    const UserTypes owner = UserType::Owner;
    t.add(u"GET"_s, u"/owner/children/{id}"_s, owner, owner_children::child);
    t.add(u"PUT"_s, u"/owner/children/{id}"_s, owner, owner_children::update);
    t.add(u"POST"_s, u"/owner/children"_s, owner, owner_children::create);
    t.add(u"POST"_s, u"/owner/children/{id}/photo"_s, owner, owner_children::uploadPhoto);

    // Spreadsheet import of children (with its preview) and of staff members.
    t.add(u"POST"_s, u"/owner/children/import/preview"_s, owner, owner_import::previewChildren);
    t.add(u"POST"_s, u"/owner/children/import"_s, owner, owner_import::importChildren);
    t.add(u"POST"_s, u"/owner/employees/import"_s, owner, owner_import::importEmployees);
}

} // namespace nuvela::backend
