/*
 * Registers the two class screens in the owner page table; each entry ignores its argument and
 * builds a new screen, asking scopeAuth and scopeOwner when it runs, not at registration.
 */
#include "screens/owner/classes/capacity_calc_screen.h"
#include "screens/owner/classes/classes_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerClassesPages(PageTable &table)
{
    table.add(u"CapacityCalcScreen"_s,
              [](const QVariant &) { return new CapacityCalcScreen(scopeAuth(), scopeOwner()); });
    table.add(u"ClassesScreen"_s, [](const QVariant &) { return new ClassesScreen(scopeAuth(), scopeOwner()); });
}

} // namespace nuvela::owner_screens
