/*
 * Makes the owner home with the holders of the scope found from its parent, null without a scope.
 */
#include "screens/role_homes.h"

#include "providers/app_scope.h"
#include "screens/owner/home/owner_home_screen.h"

namespace nuvela {

QWidget *createOwnerHome(QWidget *parent)
{
    AppScope *scope = AppScope::of(parent);
    return new OwnerHomeScreen(scope ? scope->auth() : nullptr, scope ? scope->owner() : nullptr, parent);
}

} // namespace nuvela
