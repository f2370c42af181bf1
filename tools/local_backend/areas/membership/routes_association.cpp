// The association membership (association_handlers.h): the owner, or a
// support administrator acting for the daycare.

#include "core/routes.h"

#include "areas/membership/association_handlers.h"
#include "areas/membership/package_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerAssociationRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const UserTypes owner = UserType::Owner;
    t.add(POST, u"/quorvel-association/documents"_s, owner, association::documents);
    t.add(GET, u"/quorvel-association/document-file"_s, owner, association::documentFile);
    t.add(POST, u"/quorvel-association/document-url"_s, owner, association::documentUrl);
    t.add(POST, u"/quorvel-association/send-documents-email"_s, owner, association::sendDocumentsEmail);
    t.add(POST, u"/quorvel-association/recurring-info"_s, owner, association::recurringInfo);
    t.add(POST, u"/quorvel-association/cancel-subscription"_s, owner, association::cancelSubscription);
    t.add(POST, u"/quorvel-association/update-bank-info"_s, owner, association::updateBankInfo);
    t.add(POST, u"/quorvel-association/update-account-details"_s, owner, association::updateAccountDetails);
    t.add(POST, u"/quorvel-association/start-card-update"_s, owner, association::startCardUpdate);
    t.add(GET, u"/owner/membership"_s, owner, association::membershipDetails);
    t.add(POST, u"/owner/membership/card-update-url"_s, owner, association::membershipCardUpdateUrl);
    // POST /owner/change-requests is the settings' route: it hands the
    // membership's personal details here (association::isPersonalChange).
    // A browser carries no token: these addresses hold a random key.
    t.add(GET, u"/quorvel-files/{id}/{key:text}/{name:text}"_s, kPublic, association::servedFile);

    // Message packages.
    t.add(GET, u"/owner/packages/balance"_s, owner, packages::balance);
    t.add(POST, u"/owner/packages/buy"_s, owner, packages::buyByCard);
    t.add(POST, u"/owner/packages/buy-bank"_s, owner, packages::buyByBank);
    t.add(POST, u"/owner/packages/{id}/upload-proof"_s, owner, packages::uploadProof);
    t.add(GET, u"/package-pay/{id}/{key:text}"_s, kPublic, packages::payPage);
    t.add(POST, u"/package-pay/{id}/{key:text}"_s, kPublic, packages::payPageSubmit);
}

} // namespace nuvela::backend
