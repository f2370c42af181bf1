// The owner's finance endpoints.

#include "services/api/finance_endpoints.h"

#include "family_table.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = FinanceEndpoints;
using Query = QList<QPair<QString, QString>>;

const std::nullopt_t none = std::nullopt;

// A typed, lenient row (every method of the family but the two entries).

QList<FamilyCase<Api>> cases(const QString &scan)
{
    const QString t = kTestToken;
    const QJsonObject record{{u"name"_s, u"חשמל"_s}, {u"amount"_s, 120.5}, {u"note"_s, QJsonValue::Null}};
    const OrderedJson tag = ordered({{u"name"_s, u"דחוף"_s}, {u"color"_s, u"#ff0000"_s}, {u"description"_s, u"לטיפול"_s}});
    const Query tabPage{{u"tab"_s, u"inbox"_s}, {u"page"_s, u"2"_s}};

    QList<FamilyCase<Api>> c{
        row<Api>("ownerAddExpense", invoking<Api>([=](Api &a) { return a.ownerAddExpense(t, record); }), "POST",
                 u"/owner/finance/expenses"_s, {}, record),
        row<Api>("ownerAddIncome", invoking<Api>([=](Api &a) { return a.ownerAddIncome(t, record); }), "POST",
                 u"/owner/finance/income"_s, {}, record),
        lenientRow<Api>("ownerListDocuments minimal",
                   [=](Api &a) { return a.ownerListDocuments(t, u"inbox"_s, 2, QString(), QString(), QString()); },
                   "GET", u"/owner/documents"_s, tabPage),
        lenientRow<Api>("ownerListDocuments with every filter",
                   [=](Api &a) {
                       return a.ownerListDocuments(t, u"inbox"_s, 2, u"11"_s, u"2026"_s, u"חשבונית"_s, u"gmail"_s,
                                                   u"visa"_s, u"slips"_s);
                   },
                   "GET", u"/owner/documents"_s,
                   tabPage + Query{{u"search"_s, u"חשבונית"_s}, {u"month"_s, u"11"_s}, {u"year"_s, u"2026"_s},
                                   {u"source"_s, u"gmail"_s}, {u"credit_sub_tab"_s, u"visa"_s},
                                   {u"payroll_sub_tab"_s, u"slips"_s}}),
        lenientRow<Api>("ownerListDocuments with empty filters",
                   [=](Api &a) {
                       return a.ownerListDocuments(t, u"inbox"_s, 2, QString(), QString(), QString(), QString(),
                                                   QString(), QString());
                   },
                   "GET", u"/owner/documents"_s, tabPage),
        lenientRow<Api>("ownerFixSuspiciousBatch", [=](Api &a) { return a.ownerFixSuspiciousBatch(t, 10); }, "POST",
                   u"/owner/documents/fix-suspicious"_s, {},
                   ordered({{u"batch_size"_s, 5}, {u"batch_offset"_s, 10}})),
        lenientRow<Api>("ownerCleanupDocuments", [=](Api &a) { return a.ownerCleanupDocuments(t, u"duplicates"_s); },
                   "POST", u"/owner/documents/cleanup"_s, {}, QJsonObject{{u"cleanup_action"_s, u"duplicates"_s}}),
        lenientRow<Api>("ownerReprocessOcrBatch", [=](Api &a) { return a.ownerReprocessOcrBatch(t, 100); }, "POST",
                   u"/owner/documents/reprocess-ocr"_s, {},
                   ordered({{u"batch_offset"_s, 100}, {u"batch_size"_s, 50}})),
        lenientRow<Api>("ownerProcessAiBatch with defaults", [=](Api &a) { return a.ownerProcessAiBatch(t); }, "POST",
                   u"/owner/documents/process-ai"_s, {}, ordered({{u"batch_size"_s, 5}, {u"offset"_s, 0}})),
        lenientRow<Api>("ownerProcessAiBatch counting", [=](Api &a) { return a.ownerProcessAiBatch(t, true, 15); },
                   "POST", u"/owner/documents/process-ai"_s, {},
                   ordered({{u"batch_size"_s, 5}, {u"offset"_s, 15}, {u"count_only"_s, true}})),
        lenientRow<Api>("ownerGetSyncProgress", [=](Api &a) { return a.ownerGetSyncProgress(t); }, "GET",
                   u"/owner/documents/sync-progress"_s),
        lenientRow<Api>("ownerToggleSync", [=](Api &a) { return a.ownerToggleSync(t); }, "POST",
                   u"/owner/documents/toggle-sync"_s),
        lenientRow<Api>("ownerListConnections", [=](Api &a) { return a.ownerListConnections(t); }, "GET",
                   u"/owner/connections"_s),
        lenientRow<Api>("ownerDisconnectEmailAccount", [=](Api &a) { return a.ownerDisconnectEmailAccount(t, 4); },
                   "POST", u"/owner/connections/4/disconnect"_s),
        lenientRow<Api>("ownerSyncEmailAccount", [=](Api &a) { return a.ownerSyncEmailAccount(t, 4); }, "POST",
                   u"/owner/connections/4/sync"_s),
        lenientRow<Api>("ownerListVendors", [=](Api &a) { return a.ownerListVendors(t); }, "GET", u"/owner/vendors"_s),
        lenientRow<Api>("ownerCreateVendor", [=](Api &a) { return a.ownerCreateVendor(t, record); }, "POST",
                   u"/owner/vendors"_s, {}, record),
        lenientRow<Api>("ownerUpdateVendor uses POST", [=](Api &a) { return a.ownerUpdateVendor(t, 6, record); }, "POST",
                   u"/owner/vendors/6"_s, {}, record),
        lenientRow<Api>("ownerDeleteVendor", [=](Api &a) { return a.ownerDeleteVendor(t, 6); }, "DELETE",
                   u"/owner/vendors/6"_s),
        lenientRow<Api>("ownerListBankAccounts", [=](Api &a) { return a.ownerListBankAccounts(t); }, "GET",
                   u"/owner/bank-accounts"_s),
        lenientRow<Api>("ownerCreateBankAccount", [=](Api &a) { return a.ownerCreateBankAccount(t, record); }, "POST",
                   u"/owner/bank-accounts"_s, {}, record),
        lenientRow<Api>("ownerUpdateBankAccount", [=](Api &a) { return a.ownerUpdateBankAccount(t, 2, record); }, "POST",
                   u"/owner/bank-accounts/2"_s, {}, record),
        lenientRow<Api>("ownerDeleteBankAccount", [=](Api &a) { return a.ownerDeleteBankAccount(t, 2); }, "DELETE",
                   u"/owner/bank-accounts/2"_s),
        lenientRow<Api>("ownerImportBankTransactions",
                   [=](Api &a) { return a.ownerImportBankTransactions(t, 2, u"UEsDBA=="_s, u"osh.csv"_s); }, "POST",
                   u"/owner/bank-accounts/2/import"_s, {},
                   ordered({{u"file_base64"_s, u"UEsDBA=="_s}, {u"file_name"_s, u"osh.csv"_s}})),
        lenientRow<Api>("ownerListCreditCards", [=](Api &a) { return a.ownerListCreditCards(t); }, "GET",
                   u"/owner/credit-cards"_s),
        lenientRow<Api>("ownerCreateCreditCard", [=](Api &a) { return a.ownerCreateCreditCard(t, record); }, "POST",
                   u"/owner/credit-cards"_s, {}, record),
        lenientRow<Api>("ownerUpdateCreditCard", [=](Api &a) { return a.ownerUpdateCreditCard(t, 3, record); }, "POST",
                   u"/owner/credit-cards/3"_s, {}, record),
        lenientRow<Api>("ownerDeleteCreditCard", [=](Api &a) { return a.ownerDeleteCreditCard(t, 3); }, "DELETE",
                   u"/owner/credit-cards/3"_s),
        lenientRow<Api>("ownerListMobileWallets", [=](Api &a) { return a.ownerListMobileWallets(t); }, "GET",
                   u"/owner/mobile-wallets"_s),
        lenientRow<Api>("ownerCreateMobileWallet", [=](Api &a) { return a.ownerCreateMobileWallet(t, record); }, "POST",
                   u"/owner/mobile-wallets"_s, {}, record),
        lenientRow<Api>("ownerUpdateMobileWallet", [=](Api &a) { return a.ownerUpdateMobileWallet(t, 5, record); },
                   "POST", u"/owner/mobile-wallets/5"_s, {}, record),
        lenientRow<Api>("ownerDeleteMobileWallet", [=](Api &a) { return a.ownerDeleteMobileWallet(t, 5); }, "DELETE",
                   u"/owner/mobile-wallets/5"_s),
        lenientRow<Api>("ownerGetReconciliation", [=](Api &a) { return a.ownerGetReconciliation(t, 11, 2026); }, "GET",
                   u"/owner/reconciliation"_s, Query{{u"year"_s, u"2026"_s}, {u"month"_s, u"11"_s}}),
        lenientRow<Api>("ownerAutoReconcile", [=](Api &a) { return a.ownerAutoReconcile(t); }, "POST",
                   u"/owner/reconciliation/auto"_s),
        lenientRow<Api>("ownerGetUnreconciled", [=](Api &a) { return a.ownerGetUnreconciled(t, u"bank"_s); }, "GET",
                   u"/owner/reconciliation/unreconciled"_s, Query{{u"type"_s, u"bank"_s}}),
        lenientRow<Api>("ownerMatchReconciliation",
                   [=](Api &a) { return a.ownerMatchReconciliation(t, 70, 900, u"credit"_s); }, "POST",
                   u"/owner/reconciliation/match"_s, {},
                   ordered({{u"transaction_id"_s, 900}, {u"document_id"_s, 70}, {u"transaction_type"_s, u"credit"_s}})),
        lenientRow<Api>("ownerUpdateQuickExpense", [=](Api &a) { return a.ownerUpdateQuickExpense(t, 12, record); },
                   "POST", u"/owner/quick-expenses/12"_s, {}, record),
        lenientRow<Api>("ownerDeleteQuickExpense", [=](Api &a) { return a.ownerDeleteQuickExpense(t, 12); }, "DELETE",
                   u"/owner/quick-expenses/12"_s),
        lenientRow<Api>("ownerListDocumentTags", [=](Api &a) { return a.ownerListDocumentTags(t); }, "GET",
                   u"/owner/document-tags"_s),
        lenientRow<Api>("ownerCreateDocumentTag",
                   [=](Api &a) { return a.ownerCreateDocumentTag(t, u"#ff0000"_s, u"לטיפול"_s, u"דחוף"_s); }, "POST",
                   u"/owner/document-tags"_s, {}, tag),
        lenientRow<Api>("ownerUpdateDocumentTag",
                   [=](Api &a) { return a.ownerUpdateDocumentTag(t, 9, u"#ff0000"_s, u"לטיפול"_s, u"דחוף"_s); },
                   "POST", u"/owner/document-tags/9"_s, {}, tag),
        lenientRow<Api>("ownerDeleteDocumentTag", [=](Api &a) { return a.ownerDeleteDocumentTag(t, 9); }, "DELETE",
                   u"/owner/document-tags/9"_s),
    };
    c.append(formRow<Api>("ownerUploadDocument names the file as told",
                          invoking<Api>([=](Api &a) { return a.ownerUploadDocument(t, scan, u"חשבונית 11.pdf"_s); }),
                          "POST", u"/owner/documents/upload"_s, {{u"document"_s, u"חשבונית 11.pdf"_s, "PDF"}},
                          ReplyRule::lenient));
    return c;
}

} // namespace

class TstEndpointsFinance : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_scan = f.writeFile(u"scan-0001.pdf"_s, "PDF");

private Q_SLOTS:
    FAMILY_TABLE_SLOTS(Api, cases(m_scan))

    void missingFileSendsNothing()
    {
        Api api;
        m_server.clearRequests();
        const Outcome got = outcomeOf(api.ownerUploadDocument(kTestToken, f.dir.filePath(u"gone.pdf"_s), u"x.pdf"_s));
        QCOMPARE(int(got.kind), int(Outcome::Kind::otherError));
        QCOMPARE(m_server.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TstEndpointsFinance)
#include "tst_endpoints_finance.moc"
