#include "screens/link_pages.h"

#include "widgets/navigator.h"

namespace nuvela {

void registerLinkPages()
{
    // One Navigator::registerPage(name, factory) line per screen that a link
    // opens; the factory gets the link's arguments as a QVariantMap. No
    // screen a link names is built yet.
}

} // namespace nuvela
