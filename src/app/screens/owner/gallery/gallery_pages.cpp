/*
 * Registers the gallery page under its route name, with a factory that builds a new screen per
 * call.
 */
#include "screens/owner/gallery/gallery_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerGalleryPages(PageTable &table)
{
    table.add(u"GalleryScreen"_s, [](const QVariant &) { return new GalleryScreen(scopeAuth(), scopeOwner()); });
}

} // namespace nuvela::owner_screens
