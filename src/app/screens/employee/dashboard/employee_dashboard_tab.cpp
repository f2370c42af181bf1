#include "screens/employee/dashboard/employee_dashboard_tab.h"

namespace nuvela {

EmployeeDashboardTab::EmployeeDashboardTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EmployeeDashboardTab"));
}

} // namespace nuvela
