/*
 * Fills the page table with the owner's messaging screens, pairing a string name with a factory
 * that builds a new screen when it is called. The compose sheet is the one page here that reads
 * its arguments.
 */
#include "screens/common/messaging/chat_screens.h"
#include "screens/common/messaging/compose_message_sheet.h"
#include "screens/owner/messaging/messages_screen.h"
#include "screens/owner/messaging/operational_broadcast_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerMessagingPages(PageTable &table)
{
    table.add(u"MessagesScreen"_s, [](const QVariant &) { return new MessagesScreen(scopeOwner(), scopeAuth()); });
    // Arguments that are not a map, or lack initial_search, give the sheet an empty string.
    table.add(u"ComposeMessageSheet"_s, [](const QVariant &arguments) {
        return new ComposeMessageSheet(scopeAuth(), false, {}, arguments.toMap().value(u"initial_search"_s).toString());
    });
    table.add(u"ChatConversationsScreen"_s, [](const QVariant &) { return new ChatConversationsScreen(scopeAuth()); });
    table.add(u"OperationalBroadcastScreen"_s,
              [](const QVariant &) { return new OperationalBroadcastScreen(scopeAuth()); });
}

} // namespace nuvela::owner_screens
