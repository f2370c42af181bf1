// The owner's people: today's attendance corrections, staffing, the marks
// held back for approval, deletions, invitations and a staff member's
// journal.

#include "core/routes.h"

#include "areas/owner/owner_people_handlers.h"
#include "areas/owner_staff/owner_journal_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerOwnerPeopleRoutes(RouteTable &t)
{
    const UserTypes owner = UserType::Owner;
    // Today's marks and staffing are the owner home's own; a manager tablet
    // shows that home and corrects the day's marks from it.
    const UserTypes ownerHome = UserType::Owner | kManagerTablets;
    t.add(u"PUT"_s, u"/owner/children/{id}/attendance"_s, ownerHome, owner_people::childAttendance);
    t.add(u"PUT"_s, u"/owner/employees/{id}/attendance"_s, ownerHome, owner_people::employeeAttendance);
    t.add(u"DELETE"_s, u"/owner/children/{id}"_s, owner, owner_people::deleteChild);
    t.add(u"DELETE"_s, u"/owner/employees/{id}"_s, owner, owner_people::deleteEmployee);
    t.add(u"GET"_s, u"/owner/staffing-status"_s, ownerHome, owner_people::staffingStatus);
    t.add(u"GET"_s, u"/owner/attendance/pending"_s, owner, owner_people::pendingAttendance);
    t.add(u"POST"_s, u"/owner/attendance/{id}/approve-pending"_s, owner, owner_people::approvePending);
    t.add(u"POST"_s, u"/owner/attendance/{id}/reject-pending"_s, owner, owner_people::rejectPending);
    t.add(u"GET"_s, u"/owner/invitations"_s, owner, owner_people::invitations);
    t.add(u"POST"_s, u"/owner/invitations"_s, owner, owner_people::sendInvitation);
    t.add(u"POST"_s, u"/owner/invitations/{id}/resolve"_s, owner, owner_people::resolveInvitation);
    t.add(u"DELETE"_s, u"/owner/invitations/{id}"_s, owner, owner_people::cancelInvitation);
    t.add(u"POST"_s, u"/owner/invitations/{id}/resend"_s, owner, owner_people::resendInvitation);

    // One staff member's journal as the owner keeps it.
    // One work log: the journal's entries, then the days of the staff clock.
    t.add(u"GET"_s, u"/owner/work-log"_s, owner, owner_journal::workLog);
    t.add(u"POST"_s, u"/owner/work-log"_s, owner, owner_journal::addWorkLogEntry);
    t.add(u"GET"_s, u"/owner/employee-manager-notes"_s, owner, owner_journal::managerNotes);
    t.add(u"POST"_s, u"/owner/employee-manager-notes"_s, owner, owner_journal::addManagerNote);
    t.add(u"PATCH"_s, u"/owner/employee-manager-notes/{id}"_s, owner, owner_journal::patchManagerNote);
}

} // namespace nuvela::backend
