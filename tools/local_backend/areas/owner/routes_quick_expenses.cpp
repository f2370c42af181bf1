// Managers' quick expenses and their receipts (quick_expense_handlers.h).

#include "core/routes.h"

#include "areas/owner/quick_expense_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Binds the quick expense paths to their handlers, all with one set of callers, so a manager may
// approve and sync as well as record. The bulk sync sits at `/expense/sync-all`, outside
// `/expense/quick`, and takes no id because it works on the whole daycare.
void registerQuickExpenseRoutes(RouteTable &t)
{
    const UserTypes expenseStaff = UserType::Owner | kManagers;
    t.add(u"GET"_s, u"/expense/quick"_s, expenseStaff, quick_expenses::list);
    t.add(u"POST"_s, u"/expense/quick"_s, expenseStaff, quick_expenses::create);
    t.add(u"PUT"_s, u"/expense/quick/{id}"_s, expenseStaff, quick_expenses::update);
    t.add(u"DELETE"_s, u"/expense/quick/{id}"_s, expenseStaff, quick_expenses::remove);
    t.add(u"POST"_s, u"/expense/quick/{id}/approve"_s, expenseStaff, quick_expenses::approve);
    t.add(u"POST"_s, u"/expense/quick/{id}/sync"_s, expenseStaff, quick_expenses::sync);
    t.add(u"POST"_s, u"/expense/sync-all"_s, expenseStaff, quick_expenses::syncAll);
}

} // namespace nuvela::backend
