/*
 * Fills the owner page table with three pages, pairing each name with a factory that builds a new
 * widget and ignores its argument; the owner and auth holders are fetched when a factory runs, not
 * at registration.
 */
#include "screens/owner/membership/membership_screen.h"
#include "screens/owner/membership/packages_screen.h"
#include "screens/owner/membership/quorvel_membership_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerMembershipPages(PageTable &table)
{
    table.add(u"QuorvelMembershipScreen"_s,
              [](const QVariant &) { return new QuorvelMembershipScreen(scopeOwner(), scopeAuth()); });
    table.add(u"MembershipScreen"_s, [](const QVariant &) { return new MembershipScreen(scopeOwner()); });
    table.add(u"PackagesScreen"_s, [](const QVariant &) { return new PackagesScreen(scopeAuth()); });
}

} // namespace nuvela::owner_screens
