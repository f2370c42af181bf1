/*
 * Adds the insights screen to the owner page table under its name; its factory ignores the variant
 * it gets.
 */
#include "screens/owner/insights/insights_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerInsightsPages(PageTable &table)
{
    table.add(u"InsightsScreen"_s, [](const QVariant &) { return new InsightsScreen(scopeAuth()); });
}

} // namespace nuvela::owner_screens
