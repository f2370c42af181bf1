/*
 * Adds four finance pages to the owner's page table, each under its class name with a factory that
 * ignores its argument. The scope functions are called inside the factories, so a page gets the
 * holders current when it is opened, not those at registration.
 */
#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/finance/reports/accountant_report_screen.h"
#include "screens/owner/finance/reports/financial_report_screen.h"
#include "screens/owner/finance/reports/open_debts_screen.h"
#include "screens/owner/owner_page_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerFinancePages(PageTable &table)
{
    table.add(u"FinanceScreen"_s, [](const QVariant &) { return new FinanceScreen(scopeOwner(), scopeAuth()); });
    table.add(u"FinancialReportScreen"_s, [](const QVariant &) { return new FinancialReportScreen(scopeOwner()); });
    table.add(u"AccountantReportScreen"_s, [](const QVariant &) { return new AccountantReportScreen(scopeAuth()); });
    table.add(u"OpenDebtsScreen"_s, [](const QVariant &) { return new OpenDebtsScreen(scopeAuth()); });
}

} // namespace nuvela::owner_screens
