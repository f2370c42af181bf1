/*
 * Checks the owner's finance calls: summary, cash flow, forecast, categories, exports and unpaid
 * debts. Every row relies on the default reply rule, so what the table itself spells out is the
 * request, above all how months and years are placed. One fixture serves all the rows, and
 * registering and running use the same list.
 */
#include "services/api/owner_finance_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

namespace endpoints_owner_finance_test {

using Api = OwnerFinanceEndpoints;
using Row = EndpointRow<Api>;

class TestEndpointsOwnerFinance : public QObject {
    Q_OBJECT

    ApiTestFixture fx;

    // Static because no row needs a file or anything else from the test object.
    static QList<Row> rows()
    {
        const QString t = kTestToken;
        // Shared by the PDF and Excel rows, which must send the same body to different paths. The
        // calls pass 2025, 9, 2026, 8: year before month, September 2025 to August 2026.
        const OrderedJson period =
            ordered({{u"start_year"_s, 2025}, {u"start_month"_s, 9}, {u"end_year"_s, 2026}, {u"end_month"_s, 8}});
        // Unlike the exports, the summary, cash flow and forecast calls take the month first: 5,
        // 2026 must become `year` 2026 and `month` 5. The summary drops whichever part is not
        // given, so a year alone sends no `month`. Two calls, ownerGetFinanceCategories and
        // getExpenseCategories, read the same path, so both rows change if it moves.
        return {
            Row("ownerGetFinanceSummary without arguments", [=](Api &a) { return a.ownerGetFinanceSummary(t); })
                .get(u"/owner/finance/summary"_s),
            Row("ownerGetFinanceSummary with a year only",
                [=](Api &a) { return a.ownerGetFinanceSummary(t, std::nullopt, 2026); })
                .get(u"/owner/finance/summary"_s, {{u"year"_s, u"2026"_s}}),
            Row("ownerGetFinanceSummary with both", [=](Api &a) { return a.ownerGetFinanceSummary(t, 5, 2026); })
                .get(u"/owner/finance/summary"_s, {{u"year"_s, u"2026"_s}, {u"month"_s, u"5"_s}}),
            Row("ownerGetCashflow", [=](Api &a) { return a.ownerGetCashflow(t, 5, 2026); })
                .get(u"/owner/finance/cashflow"_s, {{u"year"_s, u"2026"_s}, {u"month"_s, u"5"_s}}),
            Row("ownerGetCashflowForecast", [=](Api &a) { return a.ownerGetCashflowForecast(t, 9, 2026, 2); })
                .get(u"/owner/finance/forecast"_s,
                     {{u"start_year"_s, u"2026"_s}, {u"start_month"_s, u"9"_s}, {u"years_ahead"_s, u"2"_s}}),
            Row("ownerGetFinanceCategories", [=](Api &a) { return a.ownerGetFinanceCategories(t); })
                .get(u"/owner/finance/categories"_s),
            Row("getExpenseCategories", [=](Api &a) { return a.getExpenseCategories(t); })
                .get(u"/owner/finance/categories"_s),
            Row("ownerDeleteFinanceEntry", [=](Api &a) { return a.ownerDeleteFinanceEntry(t, 77); })
                .del(u"/owner/finance/entries/77"_s),
            Row("ownerExportCashflowPdf", [=](Api &a) { return a.ownerExportCashflowPdf(t, 2025, 9, 2026, 8); })
                .post(u"/owner/finance/export/pdf"_s)
                .json(period),
            Row("ownerExportCashflowExcel", [=](Api &a) { return a.ownerExportCashflowExcel(t, 2025, 9, 2026, 8); })
                .post(u"/owner/finance/export/excel"_s)
                .json(period),
            Row("ownerGetUnpaidDebts", [=](Api &a) { return a.ownerGetUnpaidDebts(t); })
                .get(u"/owner/finance/unpaid-debts"_s),
        };
    }

private Q_SLOTS:
    // Adds the row names Qt Test reports, which is why variants of one call carry a suffix such as
    // "with both".
    void table_data() { addRows(rows()); }
    void table() { runRow(fx, rows()); }
};

NUVELA_TEST_GUILESS_MAIN(TestEndpointsOwnerFinance)
} // namespace endpoints_owner_finance_test
#include "tst_endpoints_owner_finance.moc"
