// Cloud storage, expense and payment endpoints.

#include "services/api/cloud_expense_endpoints.h"

#include "endpoint_family_checks.h"

#include <QtTest>


using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = CloudExpenseEndpoints;
using Query = QList<QPair<QString, QString>>;

FamilyCase<Api> objectRow(const char *name, std::function<QCoro::Task<QJsonObject>(Api &)> f,
                          QByteArray verb, QString path, Query query = {},
                          std::optional<ExpectedBody> body = std::nullopt)
{
    return row<Api>(name, invoking<Api>(f), std::move(verb), std::move(path), std::move(query),
                    std::move(body));
}

QList<FamilyCase<Api>> cases()
{
    return {
        objectRow("getCloudConnections", [](Api &a) { return a.getCloudConnections(kTestToken); },
                  "GET", u"/cloud/connections"_s),
        objectRow("initiateCloudConnect", [](Api &a) { return a.initiateCloudConnect(kTestToken, u"google_drive"_s); },
                  "POST", u"/cloud/connect"_s, {}, QJsonObject{{u"provider"_s, u"google_drive"_s}}),
        objectRow("completeCloudCallback",
                  [](Api &a) { return a.completeCloudCallback(kTestToken, u"dropbox"_s, u"c0de"_s, u"st4te"_s); },
                  "POST", u"/cloud/callback"_s, {},
                  ordered({{u"provider"_s, u"dropbox"_s}, {u"code"_s, u"c0de"_s}, {u"state"_s, u"st4te"_s}})),
        objectRow("disconnectCloud", [](Api &a) { return a.disconnectCloud(kTestToken, 14); },
                  "DELETE", u"/cloud/connections/14"_s),
        objectRow("setCloudPrimary without body", [](Api &a) { return a.setCloudPrimary(kTestToken, 14); },
                  "PUT", u"/cloud/connections/14/primary"_s),
        objectRow("getExpenseStats", [](Api &a) { return a.getExpenseStats(kTestToken, u"2026-12"_s); },
                  "GET", u"/expense/stats"_s, Query{{u"month"_s, u"2026-12"_s}}),
        objectRow("getMobileWallets", [](Api &a) { return a.getMobileWallets(kTestToken); },
                  "GET", u"/expense/wallets"_s),
        objectRow("getQuickExpenses of a month",
                  [](Api &a) { return a.getQuickExpenses(kTestToken, u"2026-11"_s); },
                  "GET", u"/expense/quick"_s, Query{{u"month"_s, u"2026-11"_s}}),
        objectRow("getQuickExpenses without month",
                  [](Api &a) { return a.getQuickExpenses(kTestToken, std::nullopt); },
                  "GET", u"/expense/quick"_s),
        objectRow("syncAllExpenses without body", [](Api &a) { return a.syncAllExpenses(kTestToken); },
                  "POST", u"/expense/sync-all"_s),
        objectRow("getInvoices", [](Api &a) { return a.getInvoices(kTestToken); },
                  "GET", u"/payments/invoices"_s),
        objectRow("getInvoicePdf", [](Api &a) { return a.getInvoicePdf(kTestToken, 301); },
                  "GET", u"/payments/invoices/301/pdf"_s),
        objectRow("getPaymentHistory", [](Api &a) { return a.getPaymentHistory(kTestToken); },
                  "GET", u"/payments/history"_s),
        row<Api>("getPaymentRequests",
                 invokingRecordIds<Api>([](Api &a) { return a.getPaymentRequests(kTestToken); }),
                 "GET", u"/payments/requests"_s, {}, std::nullopt, ReplyRule::custom,
                 listProbes(u"requests"_s, false, true)),
        objectRow("getPaymentUrl", [](Api &a) { return a.getPaymentUrl(kTestToken, 55); },
                  "GET", u"/payments/pay/55"_s),
    };
}

} // namespace

class TstEndpointsCloudExpense : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;

private Q_SLOTS:
    void table_data() { addFamilyRows(cases()); }
    void table() { runFamilyRow(m_server, cases()); }
};

QTEST_GUILESS_MAIN(TstEndpointsCloudExpense)
#include "tst_endpoints_cloud_expense.moc"
