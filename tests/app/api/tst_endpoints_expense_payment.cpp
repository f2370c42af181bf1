// Expense, payment, membership and supplier endpoints.

#include "services/api/expense_payment_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_expense_payment_test {

namespace {

using Api = ExpensePaymentEndpoints;
using Row = EndpointRow<Api>;

// Gives the replies to try against ownerCardUpdateUrl, each paired with the value the call must
// hand back. The https address comes back unchanged, query part included. A missing field, an http
// address, a javascript address and a list in place of an object each expect an empty string as an
// ordinary value, not an error, so a caller has to check for empty before opening anything.
QList<Probe> cardUpdateUrlProbes()
{
    // Status 200 and the JSON content type are fixed here, so the probes differ only in their body
    // and a differing result can come only from what the body says.
    const auto reply = [](const QByteArray &body) { return CannedReply::text(200, body, "application/json"); };
    // The javascript body needs the longer raw string delimiter R"x( because its text contains a
    // closing bracket followed by a quote, which would end a plain R"( literal in the middle of
    // the address.
    return {
        {"https", reply(R"({"url":"https://pay.example/card?t=1"})"), valueOf(u"https://pay.example/card?t=1"_s)},
        {"no url", reply(R"({"ok":true})"), valueOf(u""_s)},
        {"not https", reply(R"({"url":"http://pay.example/card"})"), valueOf(u""_s)},
        {"javascript", reply(R"x({"url":"javascript:alert(1)"})x"), valueOf(u""_s)},
        {"reply a list", reply(R"(["https://x.example"])"), valueOf(u""_s)},
    };
}

// Builds the table: a row pairs one call on the endpoints object with the request it must produce
// and, where stated, how replies are read. The three strings are paths of files that exist on
// disk, and nowMs is the time expected inside the proof's file name. With nowMs 1000 and package
// 17, the proof row expects proof-17-1000.pdf and the bare row proof-17-1000. The lambdas capture
// by value because they run after this function has returned and its locals are gone.
QList<Row> rows(const QString &receipt, const QString &proof, const QString &bare, qint64 nowMs)
{
    // A local QString lets the [=] lambdas carry their own copy of the token, and it keeps the
    // calls below short.
    const QString t = kTestToken;
    // The same object is both the argument and the expected body in several rows, which pins that
    // those methods pass the caller's fields on without adding, dropping or renaming one. It mixes
    // a fraction, Hebrew text and a whole number, so number formatting and encoding are covered
    // too.
    const QJsonObject expense{{u"amount"_s, 45.9}, {u"vendor_name"_s, u"סופר"_s}, {u"category_id"_s, 3}};
    // One document entry for the e-mail row. It is passed in a list of one and expected as a JSON
    // array of one under "documents", next to the store id and the address.
    const QJsonObject doc{{u"document_type"_s, u"invoice"_s}, {u"document_number"_s, 1001}};
    // Addresses the client opens are taken only over https.
    const QString insecure = u"הכתובת שהתקבלה מהשרת אינה מאובטחת ולא נפתחה"_s;

    // Expected bodies also pin values the caller never passes, such as page_number 1,
    // items_per_page 200 and confirmation true. Empty optional arguments must leave their key out:
    // getSuppliers with 0, false and an empty string expects no query at all, while 4, true and a
    // search text expect category_id=4, q and include_inactive=1. Rows whose reply holds an
    // address to open add httpsProbes for that field to the lenient probes, so a new method of
    // that kind needs both. The document file row expects the raw bytes back, and an empty string
    // for an empty reply.
    return {
        Row("addQuickExpense without an image", [=](Api &a) { return a.addQuickExpense(t, expense); })
            .post(u"/expense/quick"_s)
            .json(expense),
        Row("updateQuickExpense", [=](Api &a) { return a.updateQuickExpense(t, 5, expense); })
            .put(u"/expense/quick/5"_s)
            .json(expense),
        Row("deleteQuickExpense", [=](Api &a) { return a.deleteQuickExpense(t, 5); }).del(u"/expense/quick/5"_s),
        Row("syncExpenseToCashflow", [=](Api &a) { return a.syncExpenseToCashflow(t, 5); })
            .post(u"/expense/quick/5/sync"_s),
        Row("approveQuickExpense", [=](Api &a) { return a.approveQuickExpense(t, 5); })
            .post(u"/expense/quick/5/approve"_s),
        Row("uploadReceiptOCR without a category", [=](Api &a) { return a.uploadReceiptOCR(t, receipt); })
            .post(u"/expense/ocr"_s)
            .form({{u"image"_s, u"kabala.jpg"_s, "JPEG"}}),
        Row("uploadReceiptOCR with a category", [=](Api &a) { return a.uploadReceiptOCR(t, receipt, 3); })
            .post(u"/expense/ocr"_s)
            .form({{u"image"_s, u"kabala.jpg"_s, "JPEG"}, {u"category_id"_s, none, "3"}}),
        Row("ownerRequestPayment", [=](Api &a) { return a.ownerRequestPayment(t, expense); })
            .post(u"/owner/payments/request"_s)
            .json(expense),
        Row("ownerRecordManualPayment", [=](Api &a) { return a.ownerRecordManualPayment(t, expense); })
            .post(u"/owner/manual-payment"_s)
            .json(expense)
            .reads(ReplyRule::lenient),
        Row("ownerListPaymentProviders", [=](Api &a) { return a.ownerListPaymentProviders(t); })
            .get(u"/owner/payment-providers"_s)
            .reads(ReplyRule::lenient),
        Row("ownerCreateDocument", [=](Api &a) { return a.ownerCreateDocument(t, expense); })
            .post(u"/owner/payment-providers/create-document"_s)
            .json(expense)
            .reads(ReplyRule::lenient),
        Row("buyPackageCardcom", [=](Api &a) { return a.buyPackageCardcom(t, u"sms"_s, 2500); })
            .post(u"/owner/packages/buy"_s)
            .json(QJsonObject{{u"channel"_s, u"sms"_s}, {u"quantity"_s, 2500}})
            .reads(probesFor(ReplyRule::lenient) + httpsProbes(u"payment_page_url"_s, insecure)),
        Row("buyPackageBank", [=](Api &a) { return a.buyPackageBank(t, u"whatsapp"_s, 5000); })
            .post(u"/owner/packages/buy-bank"_s)
            .json(QJsonObject{{u"channel"_s, u"whatsapp"_s}, {u"quantity"_s, 5000}})
            .reads(ReplyRule::lenient),
        Row("ownerGetMembership", [=](Api &a) { return a.ownerGetMembership(t); }).get(u"/owner/membership"_s),
        Row("ownerQuorvelAssociationDocumentUrl",
            [=](Api &a) { return a.ownerQuorvelAssociationDocumentUrl(t, 1001, u"invoice"_s, 42); })
            .post(u"/quorvel-association/document-url"_s)
            .json(QJsonObject{{u"store_id"_s, 42}, {u"document_type"_s, u"invoice"_s}, {u"document_number"_s, 1001}})
            .reads(probesFor(ReplyRule::lenient) + httpsProbes(u"url"_s, insecure)),
        Row("ownerQuorvelAssociationCancelSubscription",
            [=](Api &a) { return a.ownerQuorvelAssociationCancelSubscription(t, 42); })
            .post(u"/quorvel-association/cancel-subscription"_s)
            .json(QJsonObject{{u"store_id"_s, 42}, {u"confirmation"_s, true}})
            .reads(ReplyRule::lenient),
        Row("ownerQuorvelAssociationUpdateBankInfo with a description",
            [=](Api &a) { return a.ownerQuorvelAssociationUpdateBankInfo(t, u"123456"_s, 12, 600, u"ראשי"_s, 42); })
            .post(u"/quorvel-association/update-bank-info"_s)
            .json(QJsonObject{{u"store_id"_s, 42},
                              {u"bank"_s, 12},
                              {u"branch"_s, 600},
                              {u"account_number"_s, u"123456"_s},
                              {u"description"_s, u"ראשי"_s}})
            .reads(ReplyRule::lenient),
        Row("ownerQuorvelAssociationUpdateBankInfo with an empty description",
            [=](Api &a) { return a.ownerQuorvelAssociationUpdateBankInfo(t, u"123456"_s, 12, 600, QString(), 42); })
            .post(u"/quorvel-association/update-bank-info"_s)
            .json(QJsonObject{
                {u"store_id"_s, 42}, {u"bank"_s, 12}, {u"branch"_s, 600}, {u"account_number"_s, u"123456"_s}})
            .reads(ReplyRule::lenient),
        Row("ownerQuorvelAssociationUpdateAccountDetails everything",
            [=](Api &a) {
                // The arguments run city, e-mail, full name, mobile, store id, street, zip, while
                // the body starts with store_id and full_name. Most are plain strings, so the
                // compiler would not notice two of them swapped; the distinct values here would.
                // The mobile number and the zip stay strings, which keeps the leading zero of
                // 0501.
                return a.ownerQuorvelAssociationUpdateAccountDetails(t, u"חיפה"_s, u"a@b.co"_s, u"דנה כהן"_s, u"0501"_s,
                                                                     42, u"הגפן 3"_s, u"3100"_s);
            })
            .post(u"/quorvel-association/update-account-details"_s)
            .json(ordered({{u"store_id"_s, 42},
                           {u"full_name"_s, u"דנה כהן"_s},
                           {u"email"_s, u"a@b.co"_s},
                           {u"mobile"_s, u"0501"_s},
                           {u"city"_s, u"חיפה"_s},
                           {u"street1"_s, u"הגפן 3"_s},
                           {u"zip"_s, u"3100"_s}}))
            .reads(ReplyRule::lenient),
        Row("ownerQuorvelAssociationUpdateAccountDetails all empty",
            [=](Api &a) {
                // Mixes empty strings with none on purpose of coverage: both must drop their key,
                // leaving only store_id in the body. Sending empty strings instead would be a
                // different request from leaving those details out.
                return a.ownerQuorvelAssociationUpdateAccountDetails(t, QString(), QString(), none, QString(), 42, none,
                                                                     QString());
            })
            .post(u"/quorvel-association/update-account-details"_s)
            .json(QJsonObject{{u"store_id"_s, 42}})
            .reads(ReplyRule::lenient),
        Row("ownerQuorvelAssociationSendDocumentsEmail",
            [=](Api &a) { return a.ownerQuorvelAssociationSendDocumentsEmail(t, {doc}, u"a@b.co"_s, 42); })
            .post(u"/quorvel-association/send-documents-email"_s)
            .json(QJsonObject{{u"store_id"_s, 42}, {u"email"_s, u"a@b.co"_s}, {u"documents"_s, QJsonArray{doc}}})
            .reads(ReplyRule::lenient),
        Row("ownerQuorvelAssociationRecurringInfo",
            [=](Api &a) { return a.ownerQuorvelAssociationRecurringInfo(t, 42); })
            .post(u"/quorvel-association/recurring-info"_s)
            .json(QJsonObject{{u"store_id"_s, 42}})
            .reads(ReplyRule::lenient),
        Row("ownerQuorvelAssociationDocuments with dates",
            [=](Api &a) { return a.ownerQuorvelAssociationDocuments(t, u"20260101"_s, 42, u"20261231"_s); })
            .post(u"/quorvel-association/documents"_s)
            .json(QJsonObject{{u"store_id"_s, 42},
                              {u"from_yyyymmdd"_s, u"20260101"_s},
                              {u"to_yyyymmdd"_s, u"20261231"_s},
                              {u"page_number"_s, 1},
                              {u"items_per_page"_s, 200}})
            .reads(ReplyRule::lenient),
        Row("ownerQuorvelAssociationDocuments without dates",
            [=](Api &a) { return a.ownerQuorvelAssociationDocuments(t, QString(), 42, QString()); })
            .post(u"/quorvel-association/documents"_s)
            .json(QJsonObject{{u"store_id"_s, 42}, {u"page_number"_s, 1}, {u"items_per_page"_s, 200}})
            .reads(ReplyRule::lenient),
        Row("ownerQuorvelAssociationStartCardUpdate",
            [=](Api &a) { return a.ownerQuorvelAssociationStartCardUpdate(t, 42); })
            .post(u"/quorvel-association/start-card-update"_s)
            .json(QJsonObject{{u"store_id"_s, 42}})
            .reads(probesFor(ReplyRule::lenient) + httpsProbes(u"url"_s, insecure)),
        Row("getSuppliers with nothing", [=](Api &a) { return a.getSuppliers(t, 0, false, QString()); })
            .get(u"/owner/suppliers"_s)
            .reads(ReplyRule::lenient),
        Row("getSuppliers with everything", [=](Api &a) { return a.getSuppliers(t, 4, true, u"ירקות"_s); })
            .get(u"/owner/suppliers"_s,
                 {{u"category_id"_s, u"4"_s}, {u"q"_s, u"ירקות"_s}, {u"include_inactive"_s, u"1"_s}})
            .reads(ReplyRule::lenient),
        Row("getSuppliers inactive only", [=](Api &a) { return a.getSuppliers(t, none, true, none); })
            .get(u"/owner/suppliers"_s, {{u"include_inactive"_s, u"1"_s}})
            .reads(ReplyRule::lenient),
        Row("getSupplierCategories", [=](Api &a) { return a.getSupplierCategories(t); })
            .get(u"/owner/supplier-categories"_s)
            .reads(ReplyRule::lenient),
        Row("getSupplierOrderTemplate", [=](Api &a) { return a.getSupplierOrderTemplate(t, 8); })
            .get(u"/owner/suppliers/8/order-template"_s)
            .reads(ReplyRule::lenient),
        Row("saveSupplierOrderTemplate",
            [=](Api &a) {
                // The caller gives plain labels, and the method must wrap each as an object with a
                // "label" key, in the given order. The {items} marker has to reach the server as
                // written, not filled in on the client. Supplier 8 appears only in the path.
                return a.saveSupplierOrderTemplate(t, 8, {u"חלב"_s, u"לחם"_s}, u"שלום {items}"_s);
            })
            .post(u"/owner/suppliers/8/order-template"_s)
            .json(QJsonObject{
                {u"items"_s, QJsonArray{QJsonObject{{u"label"_s, u"חלב"_s}}, QJsonObject{{u"label"_s, u"לחם"_s}}}},
                {u"whatsapp_template"_s, u"שלום {items}"_s}})
            .reads(ReplyRule::lenient),
        Row("getSupplierExpenses", [=](Api &a) { return a.getSupplierExpenses(t, 8); })
            .get(u"/owner/suppliers/8/expenses"_s)
            .reads(ReplyRule::lenient),
        // With an image the same entries go as form fields, then the image.
        Row("addQuickExpense with an image",
            [=](Api &a) {
                // Covers how each JSON type becomes a form field: 45.9 turns into "45.9", 3 into
                // "3", true into "1" and text into its UTF-8 bytes, while false and null produce
                // no field at all. The expected fields are in alphabetical order because
                // QJsonObject keeps its keys sorted, whatever order they are written in here. The
                // image part follows them.
                return a.addQuickExpense(t,
                                         QJsonObject{{u"amount"_s, 45.9},
                                                     {u"category_id"_s, 3},
                                                     {u"is_recurring"_s, true},
                                                     {u"paid"_s, false},
                                                     {u"note"_s, QJsonValue::Null},
                                                     {u"vendor_name"_s, u"סופר"_s}},
                                         receipt);
            })
            .post(u"/expense/quick"_s)
            .form({{u"amount"_s, none, "45.9"},
                   {u"category_id"_s, none, "3"},
                   {u"is_recurring"_s, none, "1"},
                   {u"vendor_name"_s, none, u"סופר"_s.toUtf8()},
                   {u"receipt_image"_s, u"kabala.jpg"_s, "JPEG"}}),
        // The proof's name carries the package and the time it was sent.
        Row("uploadPackageProof", [=](Api &a) { return a.uploadPackageProof(t, 17, proof); })
            .post(u"/owner/packages/17/upload-proof"_s)
            .form({{u"file"_s, u"proof-17-"_s + QString::number(nowMs) + u".pdf"_s, "PDF"}})
            .reads(ReplyRule::lenient)
            .waits(45'000),
        Row("uploadPackageProof without an extension", [=](Api &a) { return a.uploadPackageProof(t, 17, bare); })
            .post(u"/owner/packages/17/upload-proof"_s)
            .form({{u"file"_s, u"proof-17-"_s + QString::number(nowMs), "RAW"}})
            .reads(ReplyRule::lenient),
        Row("ownerQuorvelAssociationDocumentFile is bytes",
            [=](Api &a) { return a.ownerQuorvelAssociationDocumentFile(t, 1001, u"invoice"_s, 42); })
            .get(u"/quorvel-association/document-file"_s,
                 {{u"store_id"_s, u"42"_s}, {u"document_type"_s, u"invoice"_s}, {u"document_number"_s, u"1001"_s}})
            .reads({{"pdf", CannedReply::text(200, "%PDF-1.4", "application/pdf"),
                     valueOf(asJson(QByteArray("%PDF-1.4")))},
                    {"empty reply", CannedReply::empty(), valueOf(u""_s)}}),
        // The card update address, only over https; anything else gives none.
        Row("ownerCardUpdateUrl", [=](Api &a) { return a.ownerCardUpdateUrl(t); })
            .post(u"/owner/membership/card-update-url"_s)
            .reads(cardUpdateUrlProbes()),
    };
}

} // namespace

// Qt Test runs the private slots and treats table_data as the data source of table, so the two
// names must stay paired. The fixture is declared before the paths because members are initialised
// in declaration order and each path comes from a call on it; moving it below them would use it
// before it is built.
class TstEndpointsExpensePayment : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // The folder and backslashes are there to show that only the last part of the path is sent:
    // the upload rows expect the name kabala.jpg. The content JPEG must come back as the bytes of
    // the image part.
    QString m_receipt = fx.writeFile(u"C:\\scans\\kabala.jpg"_s, "JPEG");
    // Only the extension of this name survives the upload. The rest is replaced by the package id
    // and the time.
    QString m_proof = fx.writeFile(u"p.pdf"_s, "PDF");
    // Has no dot in its name, so the expected upload name ends right after the time, without a
    // trailing dot.
    QString m_bare = fx.writeFile(u"proof"_s, "RAW");

private Q_SLOTS:
    // Qt Test calls this before table() to learn the rows. Building the list makes no request by
    // itself, as the endpoint calls sit inside lambdas.
    void table_data() { addRows(rows(m_receipt, m_proof, m_bare, fx.clock.nowMs())); }
    // Runs once for each data row and builds the list afresh, so the arguments must match those in
    // table_data or the two lists would describe different rows. The time is taken from the
    // fixture's clock because the proof name is compared to the millisecond; a clock that moved
    // between this reading and the upload would break the match.
    void table() { runRow(fx, rows(m_receipt, m_proof, m_bare, fx.clock.nowMs())); }
};

// Placed inside the namespace so that the class name resolves without a prefix. The .moc include
// has to come after the class, since Q_OBJECT in a .cpp file needs the generated code in the same
// unit, and outside the namespace, since that code names the class in full.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsExpensePayment)
} // namespace endpoints_expense_payment_test
#include "tst_endpoints_expense_payment.moc"
