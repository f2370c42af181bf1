// Messages, incident reports and the work journal on the staff side.

#include "core/routes.h"

#include "areas/parent/parent_cards_handlers.h"
#include "areas/parent/parent_tabs_handlers.h"
#include "areas/staff/staff_journal_handlers.h"
#include "areas/staff/staff_messages_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Registers two kinds of message routes and the work journal. The /employee/... paths are for
// employees about themselves and carry kOwnPersonOnly; the /messages/... paths belong to the
// daycare's management, which here means owners and employees. Three GET paths under /messages
// also admit parents, and a small lambda sends each caller to the parent or the staff handler.
void registerStaffMessageRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const UserTypes staff = UserType::Employee;
    const UserTypes management = UserType::Owner | UserType::Employee;
    t.add(GET, u"/employee/messages"_s, staff, staff_messages::internalMessages, kOwnPersonOnly);
    t.add(POST, u"/employee/messages"_s, staff, staff_messages::sendToManagers, kOwnPersonOnly);
    t.add(POST, u"/employee/messages/{id}/read"_s, staff, staff_messages::markInternalRead, kOwnPersonOnly);
    // The management reads the parents' messages; a parent reads what was sent to them.
    t.add(GET, u"/messages"_s, management | UserType::Parent, [](RouteRequest &request, Backend &backend) {
        // Anyone who is not a parent falls through to the staff handler, so a user type added to
        // this route's set would get the management's view unless it gets a branch of its own.
        if (request.who().type == UserType::Parent)
            return parent_cards::messages(request, backend);
        return staff_messages::daycareMessages(request, backend);
    });
    // Parents are left out of these three: they change a message's state, while the paths shared
    // with parents just read.
    t.add(POST, u"/messages/{id}/manager-read"_s, management, staff_messages::managerRead);
    t.add(POST, u"/messages/{id}/approve-event-request"_s, management, staff_messages::approveEventRequest);
    t.add(POST, u"/messages/{id}/decline-event-request"_s, management, staff_messages::declineEventRequest);
    // The management's communication centre; for a parent, what it sent them and their replies.
    t.add(GET, u"/messages/inbox"_s, management | UserType::Parent, [](RouteRequest &request, Backend &backend) {
        if (request.who().type == UserType::Parent)
            return parent_tabs::inbox(request, backend);
        return staff_messages::inbox(request, backend);
    });
    t.add(GET, u"/messages/outbox"_s, management | UserType::Parent, [](RouteRequest &request, Backend &backend) {
        if (request.who().type == UserType::Parent)
            return parent_tabs::outbox(request, backend);
        return staff_messages::outbox(request, backend);
    });
    t.add(POST, u"/employee/incident-report"_s, staff, staff_journal::incidentReport, kOwnPersonOnly);
    t.add(GET, u"/employee/unified-journal"_s, staff, staff_journal::unifiedJournal, kOwnPersonOnly);
    t.add(GET, u"/employee/worklog-children"_s, staff, staff_journal::worklogChildren, kOwnPersonOnly);
    t.add(POST, u"/employee/staff-worklog"_s, staff, staff_journal::staffWorklog, kOwnPersonOnly);
}

} // namespace nuvela::backend
