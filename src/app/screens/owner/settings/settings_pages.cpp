/*
 * Binds the names of six pages to factories in the owner's page table, so that a page widget is
 * created only when its factory runs. Each factory takes the table's QVariant argument and ignores
 * it, so no parameter reaches these pages.
 */
#include "screens/common/account_deletion_screen.h"
#include "screens/common/app_logs_screen.h"
#include "screens/common/local_error_log_screen.h"
#include "screens/common/notifications/push_settings_screen.h"
#include "screens/common/notifications/widget_preferences_screen.h"
#include "screens/owner/owner_page_table.h"
#include "screens/owner/settings/owner_settings_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerSettingsPages(PageTable &table)
{
    table.add(u"OwnerSettingsScreen"_s, [](const QVariant &) { return new OwnerSettingsScreen(false); });
    // The drawer's diagnostics and the owner's own account.
    table.add(u"AppLogsScreen"_s, [](const QVariant &) { return new AppLogsScreen; });
    table.add(u"LocalErrorLogScreen"_s, [](const QVariant &) { return new LocalErrorLogScreen; });
    table.add(u"AccountDeletionScreen"_s, [](const QVariant &) { return new AccountDeletionScreen; });
    // scopeAuth() is evaluated inside the factory, so the page gets the provider as it stands at
    // opening time, not at registration.
    table.add(u"PushSettingsScreen"_s, [](const QVariant &) { return new PushSettingsScreen(scopeAuth()); });
    table.add(u"WidgetPreferencesScreen"_s, [](const QVariant &) { return new WidgetPreferencesScreen(scopeAuth()); });
}

} // namespace nuvela::owner_screens
