// Cloud storage, expense and payment endpoints.

#include "services/api/cloud_expense_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_cloud_expense_test {

namespace {

using Api = CloudExpenseEndpoints;
using Row = EndpointRow<Api>;

// Lists the requests expected of the cloud storage, expense and payment calls, one row for each
// case. A row pairs a call with its method and path and, where there is one, its query or JSON
// body. The test class feeds the same list to both of its slots: table_data registers the rows,
// and QtTest then runs table once for each of them against the shared fixture.
QList<Row> rows()
{
    // The lambdas capture nothing, as they use only literals and the namespace-level token. A
    // month given to getQuickExpenses becomes the month query, while std::nullopt leaves the query
    // out altogether instead of sending an empty month. The callback's pairs are listed as
    // provider, code, state, a sequence QJsonObject would lose by sorting its keys.
    return {
        Row("getCloudConnections", [](Api &a) { return a.getCloudConnections(kTestToken); })
            .get(u"/cloud/connections"_s),
        Row("initiateCloudConnect", [](Api &a) { return a.initiateCloudConnect(kTestToken, u"google_drive"_s); })
            .post(u"/cloud/connect"_s)
            .json(QJsonObject{{u"provider"_s, u"google_drive"_s}}),
        Row("completeCloudCallback",
            [](Api &a) { return a.completeCloudCallback(kTestToken, u"dropbox"_s, u"c0de"_s, u"st4te"_s); })
            .post(u"/cloud/callback"_s)
            .json(ordered({{u"provider"_s, u"dropbox"_s}, {u"code"_s, u"c0de"_s}, {u"state"_s, u"st4te"_s}})),
        Row("disconnectCloud", [](Api &a) { return a.disconnectCloud(kTestToken, 14); })
            .del(u"/cloud/connections/14"_s),
        Row("setCloudPrimary without body", [](Api &a) { return a.setCloudPrimary(kTestToken, 14); })
            .put(u"/cloud/connections/14/primary"_s),
        Row("getExpenseStats", [](Api &a) { return a.getExpenseStats(kTestToken, u"2026-12"_s); })
            .get(u"/expense/stats"_s, {{u"month"_s, u"2026-12"_s}}),
        Row("getMobileWallets", [](Api &a) { return a.getMobileWallets(kTestToken); }).get(u"/expense/wallets"_s),
        Row("getQuickExpenses of a month", [](Api &a) { return a.getQuickExpenses(kTestToken, u"2026-11"_s); })
            .get(u"/expense/quick"_s, {{u"month"_s, u"2026-11"_s}}),
        Row("getQuickExpenses without month", [](Api &a) { return a.getQuickExpenses(kTestToken, std::nullopt); })
            .get(u"/expense/quick"_s),
        Row("syncAllExpenses without body", [](Api &a) { return a.syncAllExpenses(kTestToken); })
            .post(u"/expense/sync-all"_s),
        Row("getInvoices", [](Api &a) { return a.getInvoices(kTestToken); }).get(u"/payments/invoices"_s),
        Row("getInvoicePdf", [](Api &a) { return a.getInvoicePdf(kTestToken, 301); })
            .get(u"/payments/invoices/301/pdf"_s),
        Row("getPaymentHistory", [](Api &a) { return a.getPaymentHistory(kTestToken); }).get(u"/payments/history"_s),
        Row("getPaymentRequests", [](Api &a) { return a.getPaymentRequests(kTestToken); })
            .get(u"/payments/requests"_s)
            .reads(listProbes(u"requests"_s, false, true)),
        Row("getPaymentUrl", [](Api &a) { return a.getPaymentUrl(kTestToken, 55); }).get(u"/payments/pay/55"_s),
    };
}

} // namespace

class TstEndpointsCloudExpense : public QObject {
    Q_OBJECT

    ApiTestFixture fx;

private Q_SLOTS:
    void table_data() { addRows(rows()); }
    // The list is built again on every run, so rows() has to stay free of values that change
    // between calls, or the rows registered by table_data would no longer match.
    void table() { runRow(fx, rows()); }
};

NUVELA_TEST_GUILESS_MAIN(TstEndpointsCloudExpense)
} // namespace endpoints_cloud_expense_test
#include "tst_endpoints_cloud_expense.moc"
