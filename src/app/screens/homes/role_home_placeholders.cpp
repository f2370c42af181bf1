// The homes of the kiosk tablet and the support administrator.

#include "screens/role_homes.h"

#include "screens/admin/support_admin_home_screen.h"
#include "screens/employee/home/staff_home_actions.h"
#include "screens/tablet/tablet_router.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Hands out the kiosk tablet's router as a plain QWidget, so the caller needs no router type;
// `parent` goes in second place, after a null.
QWidget *createTabletHome(QWidget *parent)
{
    return new TabletRouter(nullptr, parent);
}

// Same shape as the tablet's home, for the support administrator.
QWidget *createSupportAdminHome(QWidget *parent)
{
    return new SupportAdminHomeScreen(nullptr, parent);
}

} // namespace nuvela
