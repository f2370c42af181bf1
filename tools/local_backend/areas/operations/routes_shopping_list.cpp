// The daycare's shopping list (shopping_list_handlers.h): the owner's and
// the staff members' ways to the one list of the daycare.

#include "core/routes.h"

#include "areas/operations/shopping_list_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerShoppingListRoutes(RouteTable &t)
{
    t.add(u"GET"_s, u"/owner/shopping-list"_s, UserType::Owner, shopping_list::get);
    t.add(u"PUT"_s, u"/owner/shopping-list"_s, UserType::Owner, shopping_list::put);
    t.add(u"GET"_s, u"/employee/shopping-list"_s, UserType::Employee, shopping_list::get);
    t.add(u"PUT"_s, u"/employee/shopping-list"_s, UserType::Employee, shopping_list::put);
}

} // namespace nuvela::backend
