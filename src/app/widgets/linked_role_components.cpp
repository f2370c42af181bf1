/*
 * Both widgets hide themselves on construction, so a layout holding them reserves no space.
 */
#include "widgets/linked_role_components.h"

namespace nuvela {

LinkedRoleAppBarActions::LinkedRoleAppBarActions(QWidget *parent) : QWidget(parent)
{
    hide();
}

LinkedRolesDashboardCard::LinkedRolesDashboardCard(QWidget *parent) : QWidget(parent)
{
    hide();
}

} // namespace nuvela
