#pragma once

// The staff drawer's reorder view: the drawer's entries as draggable cards
// ("emp_dr_" keys). Every drag becomes the home's drawer order at once;
// "שמור" also stores it for the daycare.

#include "widgets/frame/drawer_reorder_view.h"

#include <QPointer>

namespace nuvela {

class EmployeeHomeScreen;

class EmployeeDrawerReorderView : public DrawerReorderView {
    Q_OBJECT
public:
    explicit EmployeeDrawerReorderView(EmployeeHomeScreen *home, QWidget *parent = nullptr);

private:
    QPointer<EmployeeHomeScreen> m_home;
};

} // namespace nuvela
