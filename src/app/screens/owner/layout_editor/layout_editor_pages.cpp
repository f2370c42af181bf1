/*
 * Registers a factory under the key OwnerUiLayoutEditorScreen; it ignores the page argument and
 * gives each new screen the scopeOwner() result.
 */
#include "screens/owner/layout_editor/owner_ui_layout_editor_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerLayoutEditorPages(PageTable &table)
{
    table.add(u"OwnerUiLayoutEditorScreen"_s,
              [](const QVariant &) { return new OwnerUiLayoutEditorScreen(scopeOwner()); });
}

} // namespace nuvela::owner_screens
