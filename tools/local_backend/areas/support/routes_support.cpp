// Help requests to the support team, and the support administrator's own
// routes (administrators only; an acting administrator too).

#include "core/routes.h"

#include "areas/support/support_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Fills the given route table with the help-request and support endpoints, tying an HTTP method
// and path to a handler and to the user types admitted to it. The requester routes also pass
// kOwnPersonOnly; the administrator routes are added without it.
void registerSupportRoutes(RouteTable &t)
{
    // UserTypes combines flags, so one registration serves three kinds of account. The handlers
    // tell them apart by the caller's type and id.
    const UserTypes requesters = UserType::Owner | UserType::Employee | UserType::Parent;
    t.add(u"POST"_s, u"/support/help-request"_s, requesters, support::createHelpRequest, kOwnPersonOnly);
    t.add(u"GET"_s, u"/support/help-requests"_s, requesters, support::myHelpRequests, kOwnPersonOnly);
    t.add(u"POST"_s, u"/support/help-requests/{id}/cancel"_s, requesters, support::cancelMyHelpRequest, kOwnPersonOnly);

    const UserTypes admins = UserType::SupportAdmin;
    t.add(u"GET"_s, u"/admin/support/help-requests"_s, admins, support::helpRequests);
    // The handler reads `{id}` through request.idParam().
    t.add(u"PATCH"_s, u"/admin/support/help-requests/{id}/status"_s, admins, support::updateHelpRequestStatus);
    t.add(u"GET"_s, u"/admin/support/daycares"_s, admins, support::daycares);
    t.add(u"GET"_s, u"/admin/support/audit-log"_s, admins, support::auditLog);
    t.add(u"POST"_s, u"/admin/support/org-broadcast"_s, admins, support::orgBroadcast);
    t.add(u"GET"_s, u"/admin/support/system-stats"_s, admins, support::systemStats);
    t.add(u"GET"_s, u"/admin/support/search-user"_s, admins, support::searchUser);
}

} // namespace nuvela::backend
