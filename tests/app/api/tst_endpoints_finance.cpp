// The owner's finance endpoints.

#include "services/api/finance_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_finance_test {

namespace {

using Api = FinanceEndpoints;
using Row = EndpointRow<Api>;

// Builds the finance table, where a row holds a call, the request it must send and the way its
// reply is read. The scan is the path of a real file for the upload row. The last row takes a path
// that does not exist instead, and expects that no request goes out and that the file error itself
// reaches the caller.
QList<Row> rows(const QString &scan)
{
    // Copied into each lambda that uses it by [=], so the calls still have their token when they
    // run after this function has returned.
    const QString t = kTestToken;
    // Serves as argument and expected body for expenses, income, vendors, accounts, cards, wallets
    // and quick expenses, so those methods must send the caller's object as it is. The null note
    // matters: it has to stay in the JSON body as null and not be dropped.
    const QJsonObject record{{u"name"_s, u"חשמל"_s}, {u"amount"_s, 120.5}, {u"note"_s, QJsonValue::Null}};
    // The body expected from both creating and updating a tag; the id 9 of the update goes only
    // into the path. The calls pass colour, description, name, whereas the body lists name,
    // colour, description. Since all three are strings, a swap would compile, and only the
    // distinct values reveal it. A QJsonObject would sort the keys and could not state this order.
    const OrderedJson tag =
        ordered({{u"name"_s, u"דחוף"_s}, {u"color"_s, u"#ff0000"_s}, {u"description"_s, u"לטיפול"_s}});
    // The query that the three ownerListDocuments rows have in common. The page is passed as the
    // number 2 and expected as the text "2". Filters are appended after these two entries, so tab
    // and page come first.
    const QueryList tabPage{{u"tab"_s, u"inbox"_s}, {u"page"_s, u"2"_s}};

    // Several values below come from the methods and not from the caller: fix-suspicious is given
    // only the offset 10 and must add a batch size of 5, and reprocess-ocr is given 100 and must
    // add 50. ownerProcessAiBatch without arguments expects offset 0 and no count_only key, while
    // true and 15 expect offset 15 and count_only true. Updates go out as POST to the path with
    // the id, not as PUT. Watch the argument order in reconciliation: 70 and 900 are document then
    // transaction, but the body puts transaction_id first; month 11 likewise comes before year
    // 2026 in the call and after it in the query.
    return {
        Row("ownerAddExpense", [=](Api &a) { return a.ownerAddExpense(t, record); })
            .post(u"/owner/finance/expenses"_s)
            .json(record),
        Row("ownerAddIncome", [=](Api &a) { return a.ownerAddIncome(t, record); })
            .post(u"/owner/finance/income"_s)
            .json(record),
        Row("ownerListDocuments minimal",
            [=](Api &a) { return a.ownerListDocuments(t, u"inbox"_s, 2, QString(), QString(), QString()); })
            .get(u"/owner/documents"_s, tabPage)
            .reads(ReplyRule::lenient),
        Row("ownerListDocuments with every filter",
            [=](Api &a) {
                // The arguments after the page are month, year, search, source, credit sub tab and
                // payroll sub tab, but the query puts search ahead of month. Month and year are
                // strings here, unlike in ownerGetReconciliation, which takes numbers, so "11" and
                // "2026" could be swapped without a compile error.
                return a.ownerListDocuments(t, u"inbox"_s, 2, u"11"_s, u"2026"_s, u"חשבונית"_s, u"gmail"_s, u"visa"_s,
                                            u"slips"_s);
            })
            .get(u"/owner/documents"_s,
                 tabPage
                     + QueryList{{u"search"_s, u"חשבונית"_s},
                                 {u"month"_s, u"11"_s},
                                 {u"year"_s, u"2026"_s},
                                 {u"source"_s, u"gmail"_s},
                                 {u"credit_sub_tab"_s, u"visa"_s},
                                 {u"payroll_sub_tab"_s, u"slips"_s}})
            .reads(ReplyRule::lenient),
        Row("ownerListDocuments with empty filters",
            [=](Api &a) {
                // Passes the last three filters as explicit empty strings, where the minimal row
                // leaves them to their defaults. Both expect the same two query entries, so an
                // empty filter and an omitted one must mean the same and neither may send a key
                // with an empty value.
                return a.ownerListDocuments(t, u"inbox"_s, 2, QString(), QString(), QString(), QString(), QString(),
                                            QString());
            })
            .get(u"/owner/documents"_s, tabPage)
            .reads(ReplyRule::lenient),
        Row("ownerFixSuspiciousBatch", [=](Api &a) { return a.ownerFixSuspiciousBatch(t, 10); })
            .post(u"/owner/documents/fix-suspicious"_s)
            .json(ordered({{u"batch_size"_s, 5}, {u"batch_offset"_s, 10}}))
            .reads(ReplyRule::lenient),
        Row("ownerCleanupDocuments", [=](Api &a) { return a.ownerCleanupDocuments(t, u"duplicates"_s); })
            .post(u"/owner/documents/cleanup"_s)
            .json(QJsonObject{{u"cleanup_action"_s, u"duplicates"_s}})
            .reads(ReplyRule::lenient),
        Row("ownerReprocessOcrBatch", [=](Api &a) { return a.ownerReprocessOcrBatch(t, 100); })
            .post(u"/owner/documents/reprocess-ocr"_s)
            .json(ordered({{u"batch_offset"_s, 100}, {u"batch_size"_s, 50}}))
            .reads(ReplyRule::lenient),
        Row("ownerProcessAiBatch with defaults", [=](Api &a) { return a.ownerProcessAiBatch(t); })
            .post(u"/owner/documents/process-ai"_s)
            .json(ordered({{u"batch_size"_s, 5}, {u"offset"_s, 0}}))
            .reads(ReplyRule::lenient),
        Row("ownerProcessAiBatch counting", [=](Api &a) { return a.ownerProcessAiBatch(t, true, 15); })
            .post(u"/owner/documents/process-ai"_s)
            .json(ordered({{u"batch_size"_s, 5}, {u"offset"_s, 15}, {u"count_only"_s, true}}))
            .reads(ReplyRule::lenient),
        Row("ownerGetSyncProgress", [=](Api &a) { return a.ownerGetSyncProgress(t); })
            .get(u"/owner/documents/sync-progress"_s)
            .reads(ReplyRule::lenient),
        Row("ownerToggleSync", [=](Api &a) { return a.ownerToggleSync(t); })
            .post(u"/owner/documents/toggle-sync"_s)
            .reads(ReplyRule::lenient),
        Row("ownerListConnections", [=](Api &a) { return a.ownerListConnections(t); })
            .get(u"/owner/connections"_s)
            .reads(ReplyRule::lenient),
        Row("ownerDisconnectEmailAccount", [=](Api &a) { return a.ownerDisconnectEmailAccount(t, 4); })
            .post(u"/owner/connections/4/disconnect"_s)
            .reads(ReplyRule::lenient),
        Row("ownerSyncEmailAccount", [=](Api &a) { return a.ownerSyncEmailAccount(t, 4); })
            .post(u"/owner/connections/4/sync"_s)
            .reads(ReplyRule::lenient),
        Row("ownerListVendors", [=](Api &a) { return a.ownerListVendors(t); })
            .get(u"/owner/vendors"_s)
            .reads(ReplyRule::lenient),
        Row("ownerCreateVendor", [=](Api &a) { return a.ownerCreateVendor(t, record); })
            .post(u"/owner/vendors"_s)
            .json(record)
            .reads(ReplyRule::lenient),
        Row("ownerUpdateVendor uses POST", [=](Api &a) { return a.ownerUpdateVendor(t, 6, record); })
            .post(u"/owner/vendors/6"_s)
            .json(record)
            .reads(ReplyRule::lenient),
        Row("ownerDeleteVendor", [=](Api &a) { return a.ownerDeleteVendor(t, 6); })
            .del(u"/owner/vendors/6"_s)
            .reads(ReplyRule::lenient),
        Row("ownerListBankAccounts", [=](Api &a) { return a.ownerListBankAccounts(t); })
            .get(u"/owner/bank-accounts"_s)
            .reads(ReplyRule::lenient),
        Row("ownerCreateBankAccount", [=](Api &a) { return a.ownerCreateBankAccount(t, record); })
            .post(u"/owner/bank-accounts"_s)
            .json(record)
            .reads(ReplyRule::lenient),
        Row("ownerUpdateBankAccount", [=](Api &a) { return a.ownerUpdateBankAccount(t, 2, record); })
            .post(u"/owner/bank-accounts/2"_s)
            .json(record)
            .reads(ReplyRule::lenient),
        Row("ownerDeleteBankAccount", [=](Api &a) { return a.ownerDeleteBankAccount(t, 2); })
            .del(u"/owner/bank-accounts/2"_s)
            .reads(ReplyRule::lenient),
        Row("ownerImportBankTransactions",
            [=](Api &a) { return a.ownerImportBankTransactions(t, 2, u"UEsDBA=="_s, u"osh.csv"_s); })
            .post(u"/owner/bank-accounts/2/import"_s)
            .json(ordered({{u"file_base64"_s, u"UEsDBA=="_s}, {u"file_name"_s, u"osh.csv"_s}}))
            .reads(ReplyRule::lenient),
        Row("ownerListCreditCards", [=](Api &a) { return a.ownerListCreditCards(t); })
            .get(u"/owner/credit-cards"_s)
            .reads(ReplyRule::lenient),
        Row("ownerCreateCreditCard", [=](Api &a) { return a.ownerCreateCreditCard(t, record); })
            .post(u"/owner/credit-cards"_s)
            .json(record)
            .reads(ReplyRule::lenient),
        Row("ownerUpdateCreditCard", [=](Api &a) { return a.ownerUpdateCreditCard(t, 3, record); })
            .post(u"/owner/credit-cards/3"_s)
            .json(record)
            .reads(ReplyRule::lenient),
        Row("ownerDeleteCreditCard", [=](Api &a) { return a.ownerDeleteCreditCard(t, 3); })
            .del(u"/owner/credit-cards/3"_s)
            .reads(ReplyRule::lenient),
        Row("ownerListMobileWallets", [=](Api &a) { return a.ownerListMobileWallets(t); })
            .get(u"/owner/mobile-wallets"_s)
            .reads(ReplyRule::lenient),
        Row("ownerCreateMobileWallet", [=](Api &a) { return a.ownerCreateMobileWallet(t, record); })
            .post(u"/owner/mobile-wallets"_s)
            .json(record)
            .reads(ReplyRule::lenient),
        Row("ownerUpdateMobileWallet", [=](Api &a) { return a.ownerUpdateMobileWallet(t, 5, record); })
            .post(u"/owner/mobile-wallets/5"_s)
            .json(record)
            .reads(ReplyRule::lenient),
        Row("ownerDeleteMobileWallet", [=](Api &a) { return a.ownerDeleteMobileWallet(t, 5); })
            .del(u"/owner/mobile-wallets/5"_s)
            .reads(ReplyRule::lenient),
        Row("ownerGetReconciliation", [=](Api &a) { return a.ownerGetReconciliation(t, 11, 2026); })
            .get(u"/owner/reconciliation"_s, {{u"year"_s, u"2026"_s}, {u"month"_s, u"11"_s}})
            .reads(ReplyRule::lenient),
        Row("ownerAutoReconcile", [=](Api &a) { return a.ownerAutoReconcile(t); })
            .post(u"/owner/reconciliation/auto"_s)
            .reads(ReplyRule::lenient),
        Row("ownerGetUnreconciled", [=](Api &a) { return a.ownerGetUnreconciled(t, u"bank"_s); })
            .get(u"/owner/reconciliation/unreconciled"_s, {{u"type"_s, u"bank"_s}})
            .reads(ReplyRule::lenient),
        Row("ownerMatchReconciliation", [=](Api &a) { return a.ownerMatchReconciliation(t, 70, 900, u"credit"_s); })
            .post(u"/owner/reconciliation/match"_s)
            .json(ordered({{u"transaction_id"_s, 900}, {u"document_id"_s, 70}, {u"transaction_type"_s, u"credit"_s}}))
            .reads(ReplyRule::lenient),
        Row("ownerUpdateQuickExpense", [=](Api &a) { return a.ownerUpdateQuickExpense(t, 12, record); })
            .post(u"/owner/quick-expenses/12"_s)
            .json(record)
            .reads(ReplyRule::lenient),
        Row("ownerDeleteQuickExpense", [=](Api &a) { return a.ownerDeleteQuickExpense(t, 12); })
            .del(u"/owner/quick-expenses/12"_s)
            .reads(ReplyRule::lenient),
        Row("ownerListDocumentTags", [=](Api &a) { return a.ownerListDocumentTags(t); })
            .get(u"/owner/document-tags"_s)
            .reads(ReplyRule::lenient),
        Row("ownerCreateDocumentTag",
            [=](Api &a) { return a.ownerCreateDocumentTag(t, u"#ff0000"_s, u"לטיפול"_s, u"דחוף"_s); })
            .post(u"/owner/document-tags"_s)
            .json(tag)
            .reads(ReplyRule::lenient),
        Row("ownerUpdateDocumentTag",
            [=](Api &a) { return a.ownerUpdateDocumentTag(t, 9, u"#ff0000"_s, u"לטיפול"_s, u"דחוף"_s); })
            .post(u"/owner/document-tags/9"_s)
            .json(tag)
            .reads(ReplyRule::lenient),
        Row("ownerDeleteDocumentTag", [=](Api &a) { return a.ownerDeleteDocumentTag(t, 9); })
            .del(u"/owner/document-tags/9"_s)
            .reads(ReplyRule::lenient),
        Row("ownerUploadDocument names the file as told",
            [=](Api &a) { return a.ownerUploadDocument(t, scan, u"חשבונית 11.pdf"_s); })
            .post(u"/owner/documents/upload"_s)
            .form({{u"document"_s, u"חשבונית 11.pdf"_s, "PDF"}})
            .reads(ReplyRule::lenient),
        // A file that cannot be read fails with the file error itself.
        Row("ownerUploadDocument of a missing file",
            [=](Api &a) { return a.ownerUploadDocument(t, missingFile(u"gone.pdf"_s), u"x.pdf"_s); })
            .sendsNothing(passedOn(u"gone.pdf"_s)),
    };
}

} // namespace

// The table slot is driven by table_data, which Qt Test finds by the _data ending. The fixture
// must stay the first member, because the initialiser of the scan path calls it.
class TstEndpointsFinance : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // The name on disk differs from the one the upload row passes, חשבונית 11.pdf, so that row
    // fails if the method sends the disk name instead of the one it was told. The Hebrew letters
    // and the space in the told name must survive as well.
    QString m_scan = fx.writeFile(u"scan-0001.pdf"_s, "PDF");

private Q_SLOTS:
    // Registers the rows before table() runs. The scan has already been written by then, since
    // members are initialised when the test object is constructed.
    void table_data() { addRows(rows(m_scan)); }
    // Called once per registered row, with the list built again from the same path. Both slots
    // have to go through rows() with equal arguments so that names and expectations agree; a row
    // added there is picked up by both.
    void table() { runRow(fx, rows(m_scan)); }
};

// Stands inside the namespace because the class is named without a prefix. The .moc include below
// it must remain after the class and outside the namespace, as the generated code refers to the
// class by its full name.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsFinance)
} // namespace endpoints_finance_test
#include "tst_endpoints_finance.moc"
