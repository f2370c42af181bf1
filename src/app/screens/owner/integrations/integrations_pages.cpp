/*
 * Adds the integrations and cloud settings screens to the owner page table. Both are made without
 * arguments; the first then takes its holders from the current scope.
 */
#include "providers/app_scope.h"
#include "screens/common/cloud/cloud_settings_screen.h"
#include "screens/owner/integrations/integrations_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerIntegrationsPages(PageTable &table)
{
    table.add(u"IntegrationsScreen"_s, [](const QVariant &) { return new IntegrationsScreen; });
    table.add(u"CloudSettingsScreen"_s, [](const QVariant &) { return new CloudSettingsScreen; });
}

} // namespace nuvela::owner_screens
