// The children's day on the staff side: absences, the quick care log and
// the gate.

#include "core/routes.h"

#include "areas/session/attendance_handlers.h"
#include "areas/staff/staff_children_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Puts the staff side's child-care endpoints into the route table: each line binds a method and a
// path to its handler, open to owners and employees alike. The {id} in the two gate paths is the
// child's id, not the arrival's; the handlers look it up within the caller's daycare.
void registerStaffChildrenRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const UserTypes staffSide = UserType::Owner | UserType::Employee;
    t.add(POST, u"/attendance/report-absence"_s, staffSide, attendance::reportAbsence);
    t.add(POST, u"/journal"_s, staffSide, staff_children::createJournalEntry);
    t.add(GET, u"/employee/waiting-at-gate"_s, staffSide, staff_children::waitingAtGate);
    t.add(POST, u"/employee/children/{id}/acknowledge-on-the-way"_s, staffSide, staff_children::acknowledgeOnTheWay);
    t.add(POST, u"/employee/children/{id}/mark-received"_s, staffSide, staff_children::markReceived);
}

} // namespace nuvela::backend
