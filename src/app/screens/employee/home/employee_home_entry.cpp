/*
 * Makes the staff home on tab 0, either owner-opened and parentless or under a given parent.
 */
#include "screens/role_homes.h"

#include "screens/employee/home/employee_home_screen.h"

namespace nuvela {

QWidget *createEmployeeHome(QWidget *parent)
{
    return new EmployeeHomeScreen(false, 0, parent);
}

QWidget *createEmployeeHomeFromOwner()
{
    return new EmployeeHomeScreen(true, 0);
}

} // namespace nuvela
