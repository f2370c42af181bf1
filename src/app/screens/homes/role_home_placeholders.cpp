// Homes of the roles whose screens this build does not have yet.

#include "screens/role_homes.h"

#include "screens/employee/home/staff_home_actions.h"
#include "screens/tablet/tablet_router.h"
#include "theme/theme.h"
#include "widgets/base/layout_icons.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The titled page of a role home, with the sign-out of the other homes so
// that it is no dead end.
QWidget *placeholderHome(const QString &title, const QString &objectName, QWidget *parent)
{
    auto *page = new PlaceholderPage(title, parent);
    page->setObjectName(objectName);
    auto *signOut = new QToolButton(page);
    signOut->setObjectName(u"HomeSignOutButton"_s);
    signOut->setText(u"התנתקות"_s);
    signOut->setAccessibleName(u"התנתקות"_s);
    signOut->setIcon(appIcon(u"logout"_s, QColor::fromRgb(staff_home_actions::kLogoutColor)));
    signOut->setIconSize(QSize(20, 20));
    signOut->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    signOut->setAutoRaise(true);
    signOut->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(signOut,
                       u"QToolButton { color: %1; padding: 4px 10px; }"_s.arg(QColor::fromRgb(AppTheme::kText).name()));
    QObject::connect(signOut, &QToolButton::clicked, page, [page] { staff_home_actions::confirmLogout(page); });
    page->appBar()->addAction(signOut);
    return page;
}

} // namespace

QWidget *createTabletHome(QWidget *parent)
{
    return new TabletRouter(nullptr, parent);
}

QWidget *createSupportAdminHome(QWidget *parent)
{
    return placeholderHome(u"אדמין תמיכה"_s, u"SupportAdminHomeScreen"_s, parent);
}

} // namespace nuvela
