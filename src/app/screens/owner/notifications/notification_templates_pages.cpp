/*
 * Enters the notification templates screen in the owner's page table; the factory ignores its
 * arguments and asks scopeAuth() at each opening, not at registration.
 */
#include "screens/owner/notifications/owner_notification_templates_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerNotificationTemplatePages(PageTable &table)
{
    table.add(u"OwnerNotificationTemplatesScreen"_s,
              [](const QVariant &) { return new OwnerNotificationTemplatesScreen(scopeAuth()); });
}

} // namespace nuvela::owner_screens
