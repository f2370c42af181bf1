// Homes of the roles whose screens this build does not have yet.

#include "screens/role_homes.h"

#include "widgets/placeholder_page.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QWidget *createTabletHome(QWidget *parent)
{
    auto *page = new PlaceholderPage(u"עמדת טאבלט"_s, parent);
    page->setObjectName(u"TabletRouter"_s);
    return page;
}

QWidget *createSupportAdminHome(QWidget *parent)
{
    auto *page = new PlaceholderPage(u"אדמין תמיכה"_s, parent);
    page->setObjectName(u"SupportAdminHomeScreen"_s);
    return page;
}

} // namespace nuvela
