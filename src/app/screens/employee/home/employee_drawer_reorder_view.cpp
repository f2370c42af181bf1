/*
 * Adapts the shared reorder view to the staff home. The home's entries are turned into rows once,
 * at construction; after that the base view reports through signals, and the handlers pass the
 * order to the home, store it or leave edit mode.
 */
#include "screens/employee/home/employee_drawer_reorder_view.h"

#include "screens/employee/home/employee_home_screen.h"
#include "screens/employee/home/staff_home_actions.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/staff_home_layout.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A free function taking the home as an argument, because it runs for the base class initializer,
// before m_home is set. A null home gives an empty list.
QList<DrawerReorderView::Row> rowsOf(EmployeeHomeScreen *home)
{
    QList<DrawerReorderView::Row> rows;
    if (!home)
        return rows;
    const QList<staff_home::DrawerEntry> entries = staff_home::reorderRows(
        home->uiLayout(), home->uiModules(), home->viewer(), home->drawerOrder().value_or(QStringList()));
    for (const staff_home::DrawerEntry &entry : entries) {
        const bool logout = entry.id == staff_home::kLogoutId;
        const QColor color = QColor::fromRgb(logout ? staff_home_actions::kLogoutColor : AppTheme::kMain);
        rows.append({entry.id, entry.label, uiLayoutIconFromKey(entry.iconKey, color), logout});
    }
    return rows;
}

} // namespace

EmployeeDrawerReorderView::EmployeeDrawerReorderView(EmployeeHomeScreen *home, QWidget *parent)
    : DrawerReorderView(rowsOf(home), u"emp_dr_"_s, QColor::fromRgb(staff_home_actions::kLogoutColor), parent),
      m_home(home)
{
    setObjectName(u"EmployeeDrawerReorderView"_s);
    connect(this, &DrawerReorderView::orderChanged, this, [this](const QStringList &ids) {
        if (m_home)
            m_home->setDrawerOrder(ids);
    });
    // Uses a local pointer and the signal's ids, so no member is read after the home is told to
    // leave edit mode.
    connect(this, &DrawerReorderView::saveRequested, this, [this](const QStringList &ids) {
        QPointer<EmployeeHomeScreen> home(m_home);
        if (!home)
            return;
        home->saveDrawerOrder(ids);
        home->setDrawerEditMode(false);
        UiBridge::snack(u"סדר התפריט נשמר"_s);
    });
    connect(this, &DrawerReorderView::cancelRequested, this, [this] {
        if (m_home)
            m_home->setDrawerEditMode(false);
    });
}

} // namespace nuvela

#include "moc_employee_drawer_reorder_view.cpp"
