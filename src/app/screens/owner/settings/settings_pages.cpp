#include "screens/owner/owner_page_table.h"
#include "screens/owner/settings/owner_settings_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerSettingsPages(PageTable &table)
{
    table.add(u"OwnerSettingsScreen"_s, [](const QVariant &) { return new OwnerSettingsScreen(false); });
}

} // namespace nuvela::owner_screens
