/*
 * Creates the parent's home screen for callers that need only a QWidget.
 */
#include "screens/role_homes.h"

#include "screens/parent/home/parent_home_screen.h"

namespace nuvela {

QWidget *createParentHome(QWidget *parent)
{
    return new ParentHomeScreen(parent);
}

} // namespace nuvela
