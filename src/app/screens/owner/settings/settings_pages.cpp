#include "screens/common/notifications/push_settings_screen.h"
#include "screens/common/notifications/widget_preferences_screen.h"
#include "screens/owner/owner_page_table.h"
#include "screens/owner/settings/owner_settings_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerSettingsPages(PageTable &table)
{
    table.add(u"OwnerSettingsScreen"_s, [](const QVariant &) { return new OwnerSettingsScreen(false); });
    table.add(u"PushSettingsScreen"_s, [](const QVariant &) { return new PushSettingsScreen(scopeAuth()); });
    table.add(u"WidgetPreferencesScreen"_s, [](const QVariant &) { return new WidgetPreferencesScreen(scopeAuth()); });
}

} // namespace nuvela::owner_screens
