/*
 * Creates the staff home as a titled placeholder page, findable by its object name.
 */
#include "screens/role_homes.h"

#include "widgets/placeholder_page.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QWidget *createEmployeeHome(QWidget *parent)
{
    auto *page = new PlaceholderPage(u"בית — צוות"_s, parent);
    page->setObjectName(u"EmployeeHomeScreen"_s);
    return page;
}

} // namespace nuvela
