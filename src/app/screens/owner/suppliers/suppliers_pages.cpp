/*
 * Registers the suppliers list by name, with a factory that ignores its argument and builds a new
 * screen from the scope's providers.
 */
#include "screens/owner/owner_page_table.h"
#include "screens/owner/suppliers/suppliers_list_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerSuppliersPages(PageTable &table)
{
    table.add(u"SuppliersListScreen"_s,
              [](const QVariant &) { return new SuppliersListScreen(scopeAuth(), scopeOwner()); });
}

} // namespace nuvela::owner_screens
