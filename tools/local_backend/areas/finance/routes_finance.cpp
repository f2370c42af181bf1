// The owner's books (finance_handlers.h): the month's figures, entries,
// forecast, categories, cash-flow exports and the financial report.

#include "core/routes.h"

#include "areas/finance/finance_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerFinanceRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    // Staff members pass to the handlers, which let only managers in.
    const UserTypes books = UserType::Owner | UserType::Employee;
    const QString base = u"/owner/finance"_s;
    t.add(GET, base + u"/summary"_s, books, finance::summary);
    t.add(GET, base + u"/cashflow"_s, books, finance::cashflow);
    t.add(GET, base + u"/forecast"_s, books, finance::forecast);
    t.add(POST, base + u"/income"_s, books, finance::addIncome);
    t.add(POST, base + u"/expenses"_s, books, finance::addExpense);
    t.add(u"DELETE"_s, base + u"/entries/{id}"_s, books, finance::deleteEntry);
    t.add(POST, base + u"/export/pdf"_s, books, finance::exportPdf);
    t.add(POST, base + u"/export/excel"_s, books, finance::exportExcel);
    // A browser opens the export without a token: the address holds a random key.
    t.add(GET, u"/finance-exports/{id}/{key:text}/{name:text}"_s, kPublic, finance::download);
    t.add(POST, u"/owner/categories/{id}/color"_s, books, finance::updateCategoryColor);
    t.add(GET, u"/owner/reports/financial"_s, books, finance::financialReport);
    t.add(GET, u"/owner/reports/financial/export"_s, books, finance::financialExport);
}

} // namespace nuvela::backend
