/*
 * Registers a builder under the name "ShoppingListScreen" that ignores its argument and creates
 * the screen in owner mode.
 */
#include "screens/owner/owner_page_table.h"
#include "screens/owner/shopping/shopping_list_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerShoppingPages(PageTable &table)
{
    table.add(u"ShoppingListScreen"_s,
              [](const QVariant &) { return new ShoppingListScreen(false, scopeOwner(), scopeAuth()); });
}

} // namespace nuvela::owner_screens
