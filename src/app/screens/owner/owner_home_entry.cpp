/*
 * Builds the owner's home as a PlaceholderPage, findable by the object name OwnerHomeScreen.
 */
#include "screens/role_homes.h"

#include "widgets/placeholder_page.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QWidget *createOwnerHome(QWidget *parent)
{
    auto *page = new PlaceholderPage(u"בית — מנהל מעון"_s, parent);
    page->setObjectName(u"OwnerHomeScreen"_s);
    return page;
}

} // namespace nuvela
