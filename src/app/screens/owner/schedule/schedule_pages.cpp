/*
 * Adds ScheduleScreen to the page table under its own name, built from the scoped owner and auth
 * providers.
 */
#include "screens/owner/owner_page_table.h"
#include "screens/owner/schedule/schedule_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerSchedulePages(PageTable &table)
{
    table.add(u"ScheduleScreen"_s, [](const QVariant &) { return new ScheduleScreen(scopeOwner(), scopeAuth()); });
}

} // namespace nuvela::owner_screens
