// The owner's parent agreements and their templates.

#include "core/routes.h"

#include "areas/owner_staff/owner_contracts_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Binds the paths of parent agreements and their templates to the owner_contracts handlers, each
// open to the owner only. Several paths appear twice and differ by method alone, so the method is
// part of what picks the handler.
void registerOwnerContractRoutes(RouteTable &t)
{
    const UserTypes owner = UserType::Owner;
    t.add(u"GET"_s, u"/owner/contracts/{id}"_s, owner, owner_contracts::contract);
    t.add(u"PUT"_s, u"/owner/contracts/{id}"_s, owner, owner_contracts::update);
    t.add(u"POST"_s, u"/owner/contracts"_s, owner, owner_contracts::create);
    t.add(u"POST"_s, u"/owner/contracts/from-template/{id}"_s, owner, owner_contracts::fromTemplate);
    t.add(u"POST"_s, u"/owner/contracts/{id}/send"_s, owner, owner_contracts::send);
    // No POST is registered here on `/owner/contracts/{id}`, so the fixed word in this path
    // doesn't compete with an id.
    t.add(u"POST"_s, u"/owner/contracts/import-file"_s, owner, owner_contracts::importFile);
    t.add(u"GET"_s, u"/owner/contracts/form-builder/catalog"_s, owner, owner_contracts::catalog);
    t.add(u"GET"_s, u"/owner/contracts/templates/{id}/schema"_s, owner, owner_contracts::schema);
    t.add(u"PUT"_s, u"/owner/contracts/templates/{id}/schema"_s, owner, owner_contracts::saveSchema);
    t.add(u"POST"_s, u"/owner/contracts/templates/{id}/preview"_s, owner, owner_contracts::preview);
    t.add(u"POST"_s, u"/owner/contracts/templates/{id}/logo"_s, owner, owner_contracts::uploadLogo);
    // Shares its path with the upload above; only DELETE leads to the removal.
    t.add(u"DELETE"_s, u"/owner/contracts/templates/{id}/logo"_s, owner, owner_contracts::deleteLogo);
    t.add(u"POST"_s, u"/owner/contracts/templates/{id}/suggest-from-legacy"_s, owner,
          owner_contracts::suggestFromLegacy);
}

} // namespace nuvela::backend
