/*
 * Registers the page name PaymentsScreen with a factory that ignores its argument and builds the
 * screen for scopeOwner().
 */
#include "screens/owner/owner_page_table.h"
#include "screens/owner/payments/payments_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerPaymentsPages(PageTable &table)
{
    table.add(u"PaymentsScreen"_s, [](const QVariant &) { return new PaymentsScreen(scopeOwner()); });
}

} // namespace nuvela::owner_screens
