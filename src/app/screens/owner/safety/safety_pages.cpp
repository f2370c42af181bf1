/*
 * Adds EmergencyReportScreen to the owner page table under its own name; the factory ignores its
 * argument and passes the scoped providers.
 */
#include "screens/owner/owner_page_table.h"
#include "screens/owner/safety/emergency_report_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerSafetyPages(PageTable &table)
{
    table.add(u"EmergencyReportScreen"_s,
              [](const QVariant &) { return new EmergencyReportScreen(scopeOwner(), scopeAuth()); });
}

} // namespace nuvela::owner_screens
