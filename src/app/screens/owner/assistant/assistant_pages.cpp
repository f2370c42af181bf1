/*
 * Registers the assistant page's factory, which ignores its argument and calls scopeAuth() when
 * the page is built.
 */
#include "screens/common/assistant/ai_assistant_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerAssistantPages(PageTable &table)
{
    table.add(u"AiAssistantScreen"_s, [](const QVariant &) { return new AiAssistantScreen(scopeAuth()); });
}

} // namespace nuvela::owner_screens
