// The owner's files on one staff member: documents (the work log's days
// join the journal's GET /owner/work-log).

#include "core/routes.h"

#include "areas/owner_staff/owner_staff_records_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerOwnerStaffRecordRoutes(RouteTable &t)
{
    const UserTypes owner = UserType::Owner;
    t.add(u"GET"_s, u"/owner/employees/{id}/documents"_s, owner, owner_staff_records::documents);
    t.add(u"POST"_s, u"/owner/employees/{id}/documents"_s, owner, owner_staff_records::uploadDocument);
}

} // namespace nuvela::backend
