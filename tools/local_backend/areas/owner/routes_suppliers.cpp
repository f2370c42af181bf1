// The daycare's suppliers (supplier_handlers.h): the list and its
// categories, a supplier's record with its contacts, documents and class
// budgets, its standing order and its expenses.

#include "core/routes.h"

#include "areas/owner/supplier_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerSupplierRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const QString DELETE = u"DELETE"_s;
    // Staff members pass to the handlers, which let only managers in.
    const UserTypes who = UserType::Owner | UserType::Employee;
    const QString one = u"/owner/suppliers/{id}"_s;
    t.add(GET, u"/owner/supplier-categories"_s, who, suppliers::categories);
    t.add(GET, u"/owner/suppliers"_s, who, suppliers::list);
    t.add(POST, u"/owner/suppliers"_s, who, suppliers::save);
    t.add(GET, one, who, suppliers::get);
    t.add(DELETE, one, who, suppliers::deactivate);
    t.add(POST, one + u"/contacts"_s, who, suppliers::addContact);
    t.add(DELETE, one + u"/contacts/{contactId}"_s, who, suppliers::deleteContact);
    t.add(POST, one + u"/documents"_s, who, suppliers::addDocument);
    t.add(DELETE, one + u"/documents/{docId}"_s, who, suppliers::deleteDocument);
    t.add(POST, one + u"/budgets"_s, who, suppliers::saveBudget);
    t.add(DELETE, one + u"/budgets/{budgetId}"_s, who, suppliers::deleteBudget);
    t.add(GET, one + u"/order-template"_s, who, suppliers::orderTemplate);
    t.add(POST, one + u"/order-template"_s, who, suppliers::saveOrderTemplate);
    t.add(GET, one + u"/expenses"_s, who, suppliers::expenses);
}

} // namespace nuvela::backend
