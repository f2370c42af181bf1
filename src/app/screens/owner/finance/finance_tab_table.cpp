/*
 * Supplies the finance screen's ordered list of tabs as data, so that a tab body is created only
 * when a caller runs its entry's factory. Twelve of the factories come from one template that
 * hands the screen to the tab's constructor. The other two are written out because their tabs are
 * constructed differently: the connections tab takes no screen, and the document tags tab takes a
 * callback that reloads the screen.
 */
#include "screens/owner/finance/finance_tab_table.h"

#include "screens/owner/finance/documents/finance_connections_tab.h"
#include "screens/owner/finance/documents/finance_document_tags_tab.h"
#include "screens/owner/finance/documents/finance_documents_tab.h"
#include "screens/owner/finance/entries/finance_categories_tab.h"
#include "screens/owner/finance/entries/finance_expense_tab.h"
#include "screens/owner/finance/entries/finance_forecast_tab.h"
#include "screens/owner/finance/entries/finance_income_tab.h"
#include "screens/owner/finance/entries/finance_overview_tab.h"
#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/finance/ledgers/finance_bank_accounts_tab.h"
#include "screens/owner/finance/ledgers/finance_credit_cards_tab.h"
#include "screens/owner/finance/ledgers/finance_mobile_wallets_tab.h"
#include "screens/owner/finance/ledgers/finance_quick_expenses_tab.h"
#include "screens/owner/finance/ledgers/finance_reconciliation_tab.h"
#include "screens/owner/finance/ledgers/finance_vendors_tab.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Tab is named explicitly by the caller, since it appears in no argument, and it needs a
// constructor that accepts a FinanceScreen pointer. The lambda captures nothing, so an entry holds
// no state of its own.
template <class Tab>
FinanceTabEntry built(const QString &title, const QString &name)
{
    return {title, name, [](FinanceScreen *screen) -> QWidget * { return new Tab(screen); }};
}

} // namespace

const QList<FinanceTabEntry> &financeTabEntries()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls. The bank account and credit card tabs repeat their name from here in their
    // constructors; change both together.
    static const QList<FinanceTabEntry> entries{
        built<FinanceOverviewTab>(u"סקירה כללית"_s, u"FinanceOverviewTab"_s),
        built<FinanceIncomeTab>(u"הכנסות"_s, u"FinanceIncomeTab"_s),
        built<FinanceExpenseTab>(u"הוצאות"_s, u"FinanceExpenseTab"_s),
        built<FinanceForecastTab>(u"תחזית"_s, u"FinanceForecastTab"_s),
        built<FinanceDocumentsTab>(u"📄 מסמכים"_s, u"FinanceDocumentsTab"_s),
        {u"🔗 חיבורים"_s, u"FinanceConnectionsTab"_s,
         [](FinanceScreen *) -> QWidget * { return new FinanceConnectionsTab(); }},
        built<FinanceVendorsTab>(u"🏪 ספקים"_s, u"FinanceVendorsTab"_s),
        built<FinanceCategoriesTab>(u"🎨 קטגוריות"_s, u"FinanceCategoriesTab"_s),
        {u"🏷\uFE0F תגיות"_s, u"FinanceDocumentTagsTab"_s,
         [](FinanceScreen *screen) -> QWidget * {
             // The callback is kept by the tab and may run after the screen is gone. The guarded
             // pointer then reads as null and the reload is skipped.
             const QPointer<FinanceScreen> frame(screen);
             return new FinanceDocumentTagsTab([frame] {
                 if (frame)
                     frame->loadAll();
             });
         }},
        built<FinanceBankAccountsTab>(u"🏦 חשבונות בנק"_s, u"FinanceBankAccountsTab"_s),
        built<FinanceCreditCardsTab>(u"💳 כרטיסי אשראי"_s, u"FinanceCreditCardsTab"_s),
        built<FinanceReconciliationTab>(u"🔄 התאמות"_s, u"FinanceReconciliationTab"_s),
        built<FinanceMobileWalletsTab>(u"📱 ארנקים ניידים"_s, u"FinanceMobileWalletsTab"_s),
        built<FinanceQuickExpensesTab>(u"⚡ הוצאות מהירות"_s, u"FinanceQuickExpensesTab"_s),
    };
    return entries;
}

} // namespace nuvela
