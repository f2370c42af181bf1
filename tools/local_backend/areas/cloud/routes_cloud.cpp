// Cloud storage links (the owner for the daycare, staff members and parents
// each for themselves) and the daycare's Gmail link (the owner and an acting
// support administrator).

#include "core/routes.h"

#include "areas/cloud/cloud_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerCloudRoutes(RouteTable &t)
{
    const UserTypes people = UserType::Owner | UserType::Employee | UserType::Parent;
    t.add(u"GET"_s, u"/cloud/connections"_s, people, cloud::connections);
    t.add(u"DELETE"_s, u"/cloud/connections/{id}"_s, people, cloud::disconnect);
    t.add(u"PUT"_s, u"/cloud/connections/{id}/primary"_s, people, cloud::setPrimary);
    t.add(u"POST"_s, u"/cloud/connect"_s, people, cloud::connect);
    t.add(u"POST"_s, u"/cloud/callback"_s, people, cloud::callback);
    t.add(u"GET"_s, u"/cloud/consent/{id}/{key:text}"_s, kPublic, cloud::consentPage);
    t.add(u"POST"_s, u"/cloud/consent/{id}/{key:text}"_s, kPublic, cloud::consentApprove);

    const UserTypes owner = UserType::Owner;
    t.add(u"GET"_s, u"/gmail/status"_s, owner, cloud::gmailStatus);
    t.add(u"GET"_s, u"/gmail/auth"_s, owner, cloud::gmailAuth);
    t.add(u"POST"_s, u"/gmail/exchange-app-code"_s, owner, cloud::gmailExchangeAppCode);
    t.add(u"GET"_s, u"/gmail/consent/{id}/{key:text}"_s, kPublic, cloud::gmailConsentPage);
    t.add(u"POST"_s, u"/gmail/consent/{id}/{key:text}"_s, kPublic, cloud::gmailConsentApprove);
}

} // namespace nuvela::backend
