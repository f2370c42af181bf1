#include "providers/owner_provider.h"
#include "screens/owner/journal/journal_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerJournalPages(PageTable &table)
{
    // The page without a child; a child's detail card opens it for that child.
    table.add(u"JournalScreen"_s, [](const QVariant &arguments) {
        const qint64 childId = argumentId(arguments);
        std::optional<Child> child;
        if (childId > 0)
            child = lastListedChild(scopeOwner(), childId);
        return new JournalScreen(child);
    });
}

} // namespace nuvela::owner_screens
