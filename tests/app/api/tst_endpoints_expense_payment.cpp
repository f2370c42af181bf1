// Expense, payment, membership and supplier endpoints.

#include "services/api/expense_payment_endpoints.h"

#include "family_table.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = ExpensePaymentEndpoints;
using Query = QList<QPair<QString, QString>>;

const std::nullopt_t none = std::nullopt;

QList<FamilyCase<Api>> cases(const QString &receipt)
{
    const QString t = kTestToken;
    const QJsonObject expense{{u"amount"_s, 45.9}, {u"vendor_name"_s, u"סופר"_s}, {u"category_id"_s, 3}};
    const QJsonObject doc{{u"document_type"_s, u"invoice"_s}, {u"document_number"_s, 1001}};

    return {
        row<Api>("addQuickExpense without an image", invoking<Api>([=](Api &a) { return a.addQuickExpense(t, expense); }),
                 "POST", u"/expense/quick"_s, {}, expense),
        row<Api>("updateQuickExpense", invoking<Api>([=](Api &a) { return a.updateQuickExpense(t, 5, expense); }),
                 "PUT", u"/expense/quick/5"_s, {}, expense),
        row<Api>("deleteQuickExpense", invoking<Api>([=](Api &a) { return a.deleteQuickExpense(t, 5); }), "DELETE",
                 u"/expense/quick/5"_s),
        row<Api>("syncExpenseToCashflow", invoking<Api>([=](Api &a) { return a.syncExpenseToCashflow(t, 5); }),
                 "POST", u"/expense/quick/5/sync"_s),
        row<Api>("approveQuickExpense", invoking<Api>([=](Api &a) { return a.approveQuickExpense(t, 5); }), "POST",
                 u"/expense/quick/5/approve"_s),
        formRow<Api>("uploadReceiptOCR without a category",
                     invoking<Api>([=](Api &a) { return a.uploadReceiptOCR(t, receipt); }), "POST", u"/expense/ocr"_s,
                     {{u"image"_s, u"kabala.jpg"_s, "JPEG"}}),
        formRow<Api>("uploadReceiptOCR with a category",
                     invoking<Api>([=](Api &a) { return a.uploadReceiptOCR(t, receipt, 3); }), "POST",
                     u"/expense/ocr"_s, {{u"image"_s, u"kabala.jpg"_s, "JPEG"}, {u"category_id"_s, none, "3"}}),
        row<Api>("ownerRequestPayment", invoking<Api>([=](Api &a) { return a.ownerRequestPayment(t, expense); }),
                 "POST", u"/owner/payments/request"_s, {}, expense),
        lenientRow<Api>("ownerRecordManualPayment", [=](Api &a) { return a.ownerRecordManualPayment(t, expense); },
                   "POST", u"/owner/manual-payment"_s, {}, expense),
        lenientRow<Api>("ownerListPaymentProviders", [=](Api &a) { return a.ownerListPaymentProviders(t); }, "GET",
                   u"/owner/payment-providers"_s),
        lenientRow<Api>("ownerCreateDocument", [=](Api &a) { return a.ownerCreateDocument(t, expense); }, "POST",
                   u"/owner/payment-providers/create-document"_s, {}, expense),
        lenientRow<Api>("buyPackageCardcom", [=](Api &a) { return a.buyPackageCardcom(t, u"sms"_s, 2500); }, "POST",
                   u"/owner/packages/buy"_s, {}, QJsonObject{{u"channel"_s, u"sms"_s}, {u"quantity"_s, 2500}}),
        lenientRow<Api>("buyPackageBank", [=](Api &a) { return a.buyPackageBank(t, u"whatsapp"_s, 5000); }, "POST",
                   u"/owner/packages/buy-bank"_s, {},
                   QJsonObject{{u"channel"_s, u"whatsapp"_s}, {u"quantity"_s, 5000}}),
        row<Api>("ownerGetMembership", invoking<Api>([=](Api &a) { return a.ownerGetMembership(t); }), "GET",
                 u"/owner/membership"_s),
        lenientRow<Api>("ownerQuorvelAssociationDocumentUrl",
                   [=](Api &a) { return a.ownerQuorvelAssociationDocumentUrl(t, 1001, u"invoice"_s, 42); }, "POST",
                   u"/quorvel-association/document-url"_s, {},
                   QJsonObject{{u"store_id"_s, 42}, {u"document_type"_s, u"invoice"_s}, {u"document_number"_s, 1001}}),
        lenientRow<Api>("ownerQuorvelAssociationCancelSubscription",
                   [=](Api &a) { return a.ownerQuorvelAssociationCancelSubscription(t, 42); }, "POST",
                   u"/quorvel-association/cancel-subscription"_s, {},
                   QJsonObject{{u"store_id"_s, 42}, {u"confirmation"_s, true}}),
        lenientRow<Api>("ownerQuorvelAssociationUpdateBankInfo with a description",
                   [=](Api &a) {
                       return a.ownerQuorvelAssociationUpdateBankInfo(t, u"123456"_s, 12, 600, u"ראשי"_s, 42);
                   },
                   "POST", u"/quorvel-association/update-bank-info"_s, {},
                   QJsonObject{{u"store_id"_s, 42}, {u"bank"_s, 12}, {u"branch"_s, 600},
                               {u"account_number"_s, u"123456"_s}, {u"description"_s, u"ראשי"_s}}),
        lenientRow<Api>("ownerQuorvelAssociationUpdateBankInfo with an empty description",
                   [=](Api &a) { return a.ownerQuorvelAssociationUpdateBankInfo(t, u"123456"_s, 12, 600, QString(), 42); },
                   "POST", u"/quorvel-association/update-bank-info"_s, {},
                   QJsonObject{{u"store_id"_s, 42}, {u"bank"_s, 12}, {u"branch"_s, 600},
                               {u"account_number"_s, u"123456"_s}}),
        lenientRow<Api>("ownerQuorvelAssociationUpdateAccountDetails everything",
                   [=](Api &a) {
                       return a.ownerQuorvelAssociationUpdateAccountDetails(t, u"חיפה"_s, u"a@b.co"_s, u"דנה כהן"_s,
                                                                            u"0501"_s, 42, u"הגפן 3"_s, u"3100"_s);
                   },
                   "POST", u"/quorvel-association/update-account-details"_s, {},
                   ordered({{u"store_id"_s, 42}, {u"full_name"_s, u"דנה כהן"_s}, {u"email"_s, u"a@b.co"_s},
                            {u"mobile"_s, u"0501"_s}, {u"city"_s, u"חיפה"_s}, {u"street1"_s, u"הגפן 3"_s},
                            {u"zip"_s, u"3100"_s}})),
        lenientRow<Api>("ownerQuorvelAssociationUpdateAccountDetails all empty",
                   [=](Api &a) {
                       return a.ownerQuorvelAssociationUpdateAccountDetails(t, QString(), QString(), none, QString(), 42,
                                                                            none, QString());
                   },
                   "POST", u"/quorvel-association/update-account-details"_s, {}, QJsonObject{{u"store_id"_s, 42}}),
        lenientRow<Api>("ownerQuorvelAssociationSendDocumentsEmail",
                   [=](Api &a) { return a.ownerQuorvelAssociationSendDocumentsEmail(t, {doc}, u"a@b.co"_s, 42); },
                   "POST", u"/quorvel-association/send-documents-email"_s, {},
                   QJsonObject{{u"store_id"_s, 42}, {u"email"_s, u"a@b.co"_s}, {u"documents"_s, QJsonArray{doc}}}),
        lenientRow<Api>("ownerQuorvelAssociationRecurringInfo",
                   [=](Api &a) { return a.ownerQuorvelAssociationRecurringInfo(t, 42); }, "POST",
                   u"/quorvel-association/recurring-info"_s, {}, QJsonObject{{u"store_id"_s, 42}}),
        lenientRow<Api>("ownerQuorvelAssociationDocuments with dates",
                   [=](Api &a) { return a.ownerQuorvelAssociationDocuments(t, u"20260101"_s, 42, u"20261231"_s); },
                   "POST", u"/quorvel-association/documents"_s, {},
                   QJsonObject{{u"store_id"_s, 42}, {u"from_yyyymmdd"_s, u"20260101"_s},
                               {u"to_yyyymmdd"_s, u"20261231"_s}, {u"page_number"_s, 1}, {u"items_per_page"_s, 200}}),
        lenientRow<Api>("ownerQuorvelAssociationDocuments without dates",
                   [=](Api &a) { return a.ownerQuorvelAssociationDocuments(t, QString(), 42, QString()); }, "POST",
                   u"/quorvel-association/documents"_s, {},
                   QJsonObject{{u"store_id"_s, 42}, {u"page_number"_s, 1}, {u"items_per_page"_s, 200}}),
        lenientRow<Api>("ownerQuorvelAssociationStartCardUpdate",
                   [=](Api &a) { return a.ownerQuorvelAssociationStartCardUpdate(t, 42); }, "POST",
                   u"/quorvel-association/start-card-update"_s, {}, QJsonObject{{u"store_id"_s, 42}}),
        lenientRow<Api>("getSuppliers with nothing", [=](Api &a) { return a.getSuppliers(t, 0, false, QString()); }, "GET",
                   u"/owner/suppliers"_s),
        lenientRow<Api>("getSuppliers with everything",
                   [=](Api &a) { return a.getSuppliers(t, 4, true, u"ירקות"_s); }, "GET", u"/owner/suppliers"_s,
                   Query{{u"category_id"_s, u"4"_s}, {u"q"_s, u"ירקות"_s}, {u"include_inactive"_s, u"1"_s}}),
        lenientRow<Api>("getSuppliers inactive only", [=](Api &a) { return a.getSuppliers(t, none, true, none); }, "GET",
                   u"/owner/suppliers"_s, Query{{u"include_inactive"_s, u"1"_s}}),
        lenientRow<Api>("getSupplierCategories", [=](Api &a) { return a.getSupplierCategories(t); }, "GET",
                   u"/owner/supplier-categories"_s),
        lenientRow<Api>("getSupplierOrderTemplate", [=](Api &a) { return a.getSupplierOrderTemplate(t, 8); }, "GET",
                   u"/owner/suppliers/8/order-template"_s),
        lenientRow<Api>("saveSupplierOrderTemplate",
                   [=](Api &a) { return a.saveSupplierOrderTemplate(t, 8, {u"חלב"_s, u"לחם"_s}, u"שלום {items}"_s); },
                   "POST", u"/owner/suppliers/8/order-template"_s, {},
                   QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"label"_s, u"חלב"_s}},
                                                       QJsonObject{{u"label"_s, u"לחם"_s}}}},
                               {u"whatsapp_template"_s, u"שלום {items}"_s}}),
        lenientRow<Api>("getSupplierExpenses", [=](Api &a) { return a.getSupplierExpenses(t, 8); }, "GET",
                   u"/owner/suppliers/8/expenses"_s),
    };
}

} // namespace

class TstEndpointsExpensePayment : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_receipt = f.writeFile(u"C:\\scans\\kabala.jpg"_s, "JPEG");
    QString m_proof = f.writeFile(u"p.pdf"_s, "PDF");
    QString m_bare = f.writeFile(u"proof"_s, "RAW");

private Q_SLOTS:
    FAMILY_TABLE_SLOTS(Api, cases(m_receipt))

    // With an image the same entries go as form fields, then the image.
    void quickExpenseWithImageIsAForm()
    {
        Api api;
        m_server.clearRequests();
        const QJsonObject expense{{u"amount"_s, 45.9}, {u"category_id"_s, 3}, {u"is_recurring"_s, true},
                                  {u"paid"_s, false}, {u"note"_s, QJsonValue::Null}, {u"vendor_name"_s, u"סופר"_s}};
        const Outcome got = outcomeOf(api.addQuickExpense(kTestToken, expense, m_receipt));
        QVERIFY2(got.kind == Outcome::Kind::value, qPrintable(describe(got)));
        const RecordedRequest &r = m_server.last();
        QCOMPARE(r.apiPath(), u"/expense/quick"_s);
        QVERIFY(r.header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(r.part(u"amount"_s)->text(), u"45.9"_s);
        QCOMPARE(r.part(u"category_id"_s)->text(), u"3"_s);
        QCOMPARE(r.part(u"is_recurring"_s)->text(), u"1"_s);
        QCOMPARE(r.part(u"vendor_name"_s)->text(), u"סופר"_s);
        QVERIFY(!r.part(u"paid"_s));
        QVERIFY(!r.part(u"note"_s));
        QCOMPARE(r.parts.constLast().name, u"receipt_image"_s);
        QCOMPARE(r.parts.constLast().fileName, std::optional<QString>(u"kabala.jpg"_s));
    }

    void packageProofIsStamped_data()
    {
        QTest::addColumn<bool>("withExtension");
        QTest::newRow("pdf") << true;
        QTest::newRow("no extension") << false;
    }

    void packageProofIsStamped()
    {
        QFETCH(bool, withExtension);
        FakeClock clock;
        Api api;
        m_server.clearRequests();
        const Outcome got = outcomeOf(api.uploadPackageProof(kTestToken, 17, withExtension ? m_proof : m_bare));
        QVERIFY2(got.kind == Outcome::Kind::value, qPrintable(describe(got)));
        const RecordedRequest &r = m_server.last();
        QCOMPARE(r.verb, QByteArray("POST"));
        QCOMPARE(r.apiPath(), u"/owner/packages/17/upload-proof"_s);
        QCOMPARE(r.parts.size(), 1);
        QCOMPARE(r.parts.at(0).name, u"file"_s);
        const QString stamp = QString::number(clock.nowMs());
        QCOMPARE(r.parts.at(0).fileName,
                 std::optional<QString>(u"proof-17-"_s + stamp + (withExtension ? u".pdf"_s : QString())));
    }

    void packageProofWaits45Seconds()
    {
        const QString proof = m_proof;
        checkOwnLimit<Api>(m_server, 45'000,
                           [proof](Api &a) { return outcomeAsync(a.uploadPackageProof(kTestToken, 17, proof)); });
    }

    void documentFileIsBytes()
    {
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::text(200, "%PDF-1.4", "application/pdf"));
        auto first = QCoro::waitFor(api.ownerQuorvelAssociationDocumentFile(kTestToken, 1001, u"invoice"_s, 42));
        QCOMPARE(first, QByteArray("%PDF-1.4"));
        QCOMPARE(m_server.last().apiPath(), u"/quorvel-association/document-file"_s);
        QCOMPARE(m_server.last().query, (Query{{u"store_id"_s, u"42"_s}, {u"document_type"_s, u"invoice"_s},
                                               {u"document_number"_s, u"1001"_s}}));
        m_server.enqueue(CannedReply::empty());
        QVERIFY(QCoro::waitFor(api.ownerQuorvelAssociationDocumentFile(kTestToken, 1001, u"invoice"_s, 42)).isEmpty());
    }

    void cardUpdateUrl_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("url");
        QTest::newRow("https") << 200 << QByteArray("{\"url\":\"https://pay.example/card?t=1\"}")
                               << u"https://pay.example/card?t=1"_s;
        QTest::newRow("no url") << 200 << QByteArray("{\"ok\":true}") << QString();
        QTest::newRow("not https") << 200 << QByteArray("{\"url\":\"http://pay.example/card\"}") << QString();
        QTest::newRow("javascript") << 200 << QByteArray("{\"url\":\"javascript:alert(1)\"}") << QString();
        QTest::newRow("reply a list") << 200 << QByteArray("[\"https://x.example\"]") << QString();
    }

    void cardUpdateUrl()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, url);
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::text(status, reply, "application/json"));
        const Outcome got = outcomeOf(asObjectTask(api.ownerCardUpdateUrl(kTestToken)));
        QCOMPARE(m_server.last().verb, QByteArray("POST"));
        QCOMPARE(m_server.last().apiPath(), u"/owner/membership/card-update-url"_s);
        QVERIFY2(matches(got, resultOf(url)), qPrintable(describe(got)));
    }

    void cardUpdateUrlServerError()
    {
        Api api;
        m_server.enqueue(CannedReply::json(400, QJsonObject{{u"code"_s, u"no_card"_s}, {u"message"_s, u"x"_s}}));
        const Outcome got = outcomeOf(asObjectTask(api.ownerCardUpdateUrl(kTestToken)));
        QCOMPARE(got.code, u"no_card"_s);
    }

    // Addresses the client opens are taken only over https, or on this
    // machine from a backend on this machine (the recording server is one).
    void openedAddressesMustBeHttps_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("key");
        QTest::newRow("card purchase") << 0 << u"payment_page_url"_s;
        QTest::newRow("document address") << 1 << u"url"_s;
        QTest::newRow("card update start") << 2 << u"url"_s;
    }

    void openedAddressesMustBeHttps()
    {
        QFETCH(int, method);
        QFETCH(QString, key);
        Api api;
        const auto run = [&]() {
            switch (method) {
            case 0: return outcomeOf(api.buyPackageCardcom(kTestToken, u"sms"_s, 2500));
            case 1: return outcomeOf(api.ownerQuorvelAssociationDocumentUrl(kTestToken, 1, u"invoice"_s, 42));
            default: return outcomeOf(api.ownerQuorvelAssociationStartCardUpdate(kTestToken, 42));
            }
        };
        const QJsonObject good{{key, u"https://pay.example/p/1"_s}};
        m_server.enqueue(CannedReply::json(200, good));
        QVERIFY(matches(run(), valueOf(good)));
        const QJsonObject local{{key, QString(m_server.siteUrl() + u"/pay/1"_s)}};
        m_server.enqueue(CannedReply::json(200, local));
        QVERIFY(matches(run(), valueOf(local)));
        m_server.enqueue(CannedReply::json(200, QJsonObject{{key, u"http://pay.example/p/1"_s}}));
        const Outcome bad = run();
        QCOMPARE(int(bad.kind), int(Outcome::Kind::appError));
        QCOMPARE(bad.message, u"הכתובת שהתקבלה מהשרת אינה מאובטחת ולא נפתחה"_s);
    }
};

QTEST_GUILESS_MAIN(TstEndpointsExpensePayment)
#include "tst_endpoints_expense_payment.moc"
