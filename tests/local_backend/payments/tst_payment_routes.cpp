// The local backend's payments: the owner's month in its five lists and the
// status filter, a request to a parent found by name or phone, the parent's
// requests and the pay page at its keyed address (paid once, 409 after),
// history and invoices with the one-time PDF, manual payments and documents
// with their checks, the open debts, and who reaches whose records.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

namespace {

// Cuts an address from a reply down to the route that backend->send takes: a path of
// "/wp-json/nuvela/v1/pay-page/5" becomes "/pay-page/5". A path without that base comes back
// whole. QUrl::path() leaves out host and query, so anything the route needs must sit in the path
// itself.
QString apiPathOf(const QString &address)
{
    const QString path = QUrl(address).path();
    const QString base = u"/wp-json/nuvela/v1"_s;
    return path.startsWith(base) ? path.mid(base.size()) : path;
}

// Collects the ids in row order. A value that is not an array gives an empty list and a row
// without an id gives 0, so a "does not contain" check also passes on a missing key. Pair it with
// a positive check on the same list.
QList<qint64> idsOf(const QJsonValue &list)
{
    QList<qint64> out;
    for (const QJsonValue &row : list.toArray())
        out.append(row[u"id"_s].toInteger());
    return out;
}

} // namespace

// One server serves the whole class, but its data is reset before each test, so a test may pay,
// create or change records without cleaning up. The literal ids (53, 55, 57 and so on) are the
// seed's and have to move with it.
class TstPaymentRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // The four strings are sign-in tokens, not names or ids; init() fetches them anew for each
    // test.
    QString owner;
    QString peretz; // אורית פרץ, 0541000002, child 2
    QString golan; // רונן גולן, children 3 and 4
    QString otherOwner;
    // Read once, before the first test, so that the month asked for and the due and check dates
    // all count from the same day.
    QDate today;

    BackendReply get(const QString &path, const QString &token) { return backend->send("GET", path, {}, token); }
    BackendReply post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", path, body, token);
    }
    // Query fragment without a leading "?" or "&", such as "month=3&year=2026". Callers put it
    // last, after "?" or after "status=paid&".
    QString month() const { return u"month=%1&year=%2"_s.arg(today.month()).arg(today.year()); }

private Q_SLOTS:
    void initTestCase()
    {
        // Created here and not in init(), so the server starts once; each test then gets clean
        // data from backend->reset().
        backend = std::make_unique<LocalBackend>(nuvela::test::demoBackendOptions());
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
        today = QDate::currentDate();
    }
    // QtTest calls this before every test function. The sign-ins follow the reset so that the
    // tokens belong to the data the test will see.
    void init()
    {
        QVERIFY(backend->reset());
        owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        peretz = backend->signIn(u"0541000002"_s, u"parent"_s).value(u"token"_s).toString();
        golan = backend->signIn(u"0541000003"_s, u"parent"_s).value(u"token"_s).toString();
        otherOwner = backend->signIn(u"0505678901"_s, u"owner"_s).value(u"token"_s).toString();
        // A failed sign-in has no token in its reply and so reads as an empty string. Stopping
        // here keeps it from showing up later as a puzzling 401 or 403 in a test.
        QVERIFY(!owner.isEmpty() && !peretz.isEmpty() && !golan.isEmpty() && !otherOwner.isEmpty());
    }
    // This is unique_ptr's reset(), which destroys the server, unlike backend->reset() in init(),
    // which keeps it and restores its data.
    void cleanupTestCase() { backend.reset(); }

    void ownersMonthAndItsFilter()
    {
        const QJsonObject all = get(u"/owner/payments?"_s + month(), owner).json();
        QVERIFY(all.value(u"cardcom_configured"_s).toBool());
        const QList<qint64> open = idsOf(all.value(u"pending_requests"_s));
        // Open requests of the daycare; the paid and the cancelled are not among them.
        for (qint64 id : {53, 54, 55})
            QVERIFY2(open.contains(id), qPrintable(QString::number(id)));
        // Request 57 belongs to the other daycare, as the last part of this test shows; 52 and 56
        // are this daycare's closed ones.
        QVERIFY(!open.contains(52) && !open.contains(56) && !open.contains(57));
        // first() needs a non-empty array, which the contains checks above have already proved.
        const QJsonObject first = all.value(u"pending_requests"_s).toArray().first().toObject();
        QVERIFY(!first.value(u"parent_name"_s).toString().isEmpty());
        QVERIFY(!all.value(u"payment_tokens"_s).toArray().isEmpty());
        QVERIFY(!all.value(u"standing_orders"_s).toArray().isEmpty());
        // Works the total out again from the rows, leaving out failed payments: 500 paid, 300
        // failed and 200 paid would make 700. QCOMPARE compares doubles with a tolerance, so the
        // order of adding does not matter.
        double received = 0;
        QSet<QString> methods;
        for (const QJsonValue &payment : all.value(u"payments"_s).toArray()) {
            methods.insert(payment[u"payment_method"_s].toString());
            if (payment[u"status"_s].toString() != u"failed"_s)
                received += payment[u"amount"_s].toDouble();
        }
        QVERIFY(methods.size() >= 3);
        QCOMPARE(all.value(u"summary"_s)[u"total_received"_s].toDouble(), received);
        QVERIFY(all.value(u"summary"_s)[u"total_pending"_s].toDouble() > 0);

        // The filter acts on both lists: overdue keeps 55, drops the open but not yet late 53, and
        // empties the payments, while paid empties the requests.
        const QJsonObject overdue = get(u"/owner/payments?status=overdue&"_s + month(), owner).json();
        QVERIFY(idsOf(overdue.value(u"pending_requests"_s)).contains(55));
        QVERIFY(!idsOf(overdue.value(u"pending_requests"_s)).contains(53));
        QVERIFY(overdue.value(u"payments"_s).toArray().isEmpty());
        const QJsonObject paid = get(u"/owner/payments?status=paid&"_s + month(), owner).json();
        QVERIFY(paid.value(u"pending_requests"_s).toArray().isEmpty());
        QCOMPARE(get(u"/owner/payments?status=weird&"_s + month(), owner).status, 400);
        // A month out of range is refused, not carried over into the next year.
        QCOMPARE(get(u"/owner/payments?month=13&year=2026"_s, owner).status, 400);
        // Another daycare sees its own.
        const QJsonObject other = get(u"/owner/payments?"_s + month(), otherOwner).json();
        // Compares the whole list, so a single request leaking in from the first daycare would
        // fail it.
        QCOMPARE(idsOf(other.value(u"pending_requests"_s)), QList<qint64>{57});
        QVERIFY(!other.value(u"cardcom_configured"_s).toBool());
    }

    void invoicePdfOnce()
    {
        const QJsonArray invoices = get(u"/owner/payments?"_s + month(), owner).json().value(u"invoices"_s).toArray();
        // Also guards first() below, which must not be called on an empty array.
        if (invoices.isEmpty())
            QSKIP("the seed's invoices fall in the month before today");
        const QString address = invoices.first()[u"pdf_url"_s].toString();
        QVERIFY(QUrl(address).host() == u"127.0.0.1"_s || QUrl(address).host() == u"localhost"_s);
        // Sent without a token: the address from the owner's reply is all that is needed to fetch
        // the file.
        const BackendReply pdf = backend->send("GET", apiPathOf(address));
        QCOMPARE(pdf.status, 200);
        QVERIFY(pdf.body.startsWith("%PDF"));
        // The first fetch used the address up, so the very same path is now unknown.
        QCOMPARE(backend->send("GET", apiPathOf(address)).status, 404);
    }

    // The steps depend on their order: create, try the refusals, open the page, try a wrong key,
    // pay, then look at what the payment changed. Each refusal comes before the payment, so the
    // 200 on paying also shows that none of them closed the request.
    void requestPaidOnTheLocalPage()
    {
        // The name is sent with two spaces between its words and must still find the parent.
        QJsonObject body{{u"parent"_s, u"אורית  פרץ"_s},
                         {u"parent_name"_s, u"אורית פרץ"_s},
                         {u"amount"_s, 1250.5},
                         {u"description"_s, u"חוג קיץ"_s}};
        const BackendReply made = post(u"/owner/payments/request"_s, body, owner);
        QCOMPARE(made.status, 201);
        const qint64 id = made.json().value(u"request_id"_s).toInteger();
        // The body names no child; the backend gets child 2 from the parent it found.
        QCOMPARE(made.json().value(u"request"_s)[u"child_id"_s].toInteger(), 2);
        // No due date was sent. toString() gives an empty string for null and for a missing key as
        // well, so this accepts each of those forms.
        QCOMPARE(made.json().value(u"request"_s)[u"due_date"_s].toString(), QString());

        // The parent sees it; another parent may not pay it; another daycare does not find it.
        QVERIFY(idsOf(get(u"/payments/requests"_s, peretz).json().value(u"requests"_s)).contains(id));
        QVERIFY(!idsOf(get(u"/payments/requests"_s, golan).json().value(u"requests"_s)).contains(id));
        // Inside the daycare a stranger's request answers 403; request 57, of another daycare,
        // answers 404 below, as if it did not exist.
        QCOMPARE(get(u"/payments/pay/%1"_s.arg(id), golan).status, 403);
        const QString parentOther =
            backend->signIn(u"0541000001"_s, u"parent"_s).value(u"token"_s).toString(); // daycare 1 too
        QCOMPARE(get(u"/payments/pay/%1"_s.arg(id), parentOther).status, 403);
        QCOMPARE(get(u"/payments/pay/57"_s, peretz).status, 404);

        const QString page = get(u"/payments/pay/%1"_s.arg(id), peretz).json().value(u"payment_url"_s).toString();
        QVERIFY(page.contains(u"/pay-page/"_s));
        // The same page again while it lasts.
        QCOMPARE(get(u"/payments/pay/%1"_s.arg(id), peretz).json().value(u"payment_url"_s).toString(), page);
        // No token here either: the key in the page's path is what opens it.
        const BackendReply shown = backend->send("GET", apiPathOf(page));
        QCOMPARE(shown.status, 200);
        QVERIFY(shown.header("Content-Type").startsWith("text/html"));
        QVERIFY(QString::fromUtf8(shown.body).contains(u"חוג קיץ"_s));
        // Swaps the last character for one that surely differs: "0" becomes "1", anything else
        // becomes "0". The length stays the same, so only the key's value can be the reason for
        // the refusal.
        QString wrongKey = apiPathOf(page);
        wrongKey[wrongKey.size() - 1] = wrongKey.endsWith(u'0') ? u'1' : u'0';
        QCOMPARE(backend->send("GET", wrongKey).status, 404);
        QCOMPARE(
            backend->sendRaw("POST", wrongKey, "pay=1", {{"Content-Type", "application/x-www-form-urlencoded"}}).status,
            404);

        // An empty form body is enough to pay; the path carries both the request and its key.
        const BackendReply paid =
            backend->sendRaw("POST", apiPathOf(page), "", {{"Content-Type", "application/x-www-form-urlencoded"}});
        QCOMPARE(paid.status, 200);
        QVERIFY(QString::fromUtf8(paid.body).contains(u"התשלום התקבל"_s));
        // Once paid, the page itself is gone (404), while asking for a pay address says that the
        // request is already settled (409).
        QCOMPARE(backend->send("GET", apiPathOf(page)).status, 404);
        QCOMPARE(get(u"/payments/pay/%1"_s.arg(id), peretz).status, 409);
        // Request 56 is closed in the seed, so its 409 does not depend on a page having been used.
        // It is asked for with its own parent's token, as another parent would get 403.
        QCOMPARE(get(u"/payments/pay/56"_s, backend->signIn(u"0541000006"_s, u"parent"_s).value(u"token"_s).toString())
                     .status,
                 409);

        // Paid: in the parent's history, among the owner's payments, no longer open.
        const QJsonArray history = get(u"/payments/history"_s, peretz).json().value(u"payments"_s).toArray();
        // The history has its newest payment first, so the one just made is at the front.
        QCOMPARE(history.first()[u"amount"_s].toDouble(), 1250.5);
        QCOMPARE(history.first()[u"status"_s].toString(), u"paid"_s);
        // The trailing underscore keeps the variable from hiding month(), which its own
        // initializer calls.
        const QJsonObject month_ = get(u"/owner/payments?status=paid&"_s + month(), owner).json();
        bool found = false;
        for (const QJsonValue &payment : month_.value(u"payments"_s).toArray())
            found = found || payment[u"request_id"_s].toInteger() == id;
        QVERIFY(found);
        QVERIFY(!idsOf(get(u"/owner/payments?"_s + month(), owner).json().value(u"pending_requests"_s)).contains(id));
        const QJsonObject summary = get(u"/parent/payments/summary"_s, peretz).json();
        // The three are the seed's open requests; counting the one paid above would make four.
        QCOMPARE(summary.value(u"open_count"_s).toInt(), 3);
    }

    void requestChecks()
    {
        // Posts as the owner and keeps just the status, so each line below differs from the
        // accepted first case in the one thing it tests.
        const auto status = [this](const QJsonObject &body) {
            return post(u"/owner/payments/request"_s, body, owner).status;
        };
        QCOMPARE(status({{u"parent"_s, u"0541000002"_s}, {u"amount"_s, 10}}), 201);
        // Blank text counts as no parent given (400), while a name or phone that matches nobody is
        // a failed lookup (404).
        QCOMPARE(status({{u"parent"_s, u"  "_s}, {u"amount"_s, 10}}), 400);
        QCOMPARE(status({{u"parent"_s, u"מישהו אחר"_s}, {u"amount"_s, 10}}), 404);
        // A phone nobody at the daycare has.
        QCOMPARE(status({{u"parent"_s, u"0541000012"_s}, {u"amount"_s, 10}}), 404);
        // An amount written as text with a thousands comma is refused, not parsed as 1250.
        QCOMPARE(status({{u"parent"_s, u"0541000002"_s}, {u"amount"_s, u"1,250"_s}}), 400);
        // Above zero yet below the smallest coin, so a check for a positive amount alone would let
        // it through.
        QCOMPARE(status({{u"parent"_s, u"0541000002"_s}, {u"amount"_s, 0.001}}), 400);
        QCOMPARE(status({{u"parent"_s, u"0541000002"_s}, {u"amount"_s, 10}, {u"due_date"_s, u"2020-01-01"_s}}), 400);
        QCOMPARE(status({{u"parent"_s, u"0541000002"_s},
                         {u"amount"_s, 10},
                         {u"due_date"_s, today.addDays(7).toString(Qt::ISODate)}}),
                 201);
        // The body is the one accepted from the owner above, so the 403 comes from the parent's
        // token.
        QCOMPARE(post(u"/owner/payments/request"_s, {{u"parent"_s, u"0541000002"_s}, {u"amount"_s, 10}}, peretz).status,
                 403);
    }

    void manualPaymentsAndDocuments()
    {
        // Takes the body by value so that it can fill in the common fields without touching the
        // caller's object.
        const auto manual = [this](QJsonObject body) {
            // value() gives Undefined for a missing key, and the amount then becomes 500; an
            // amount the caller did give is put back unchanged.
            body.insert(u"amount"_s, body.value(u"amount"_s).isUndefined() ? QJsonValue(500) : body.value(u"amount"_s));
            body.insert(u"description"_s, u""_s);
            return post(u"/owner/manual-payment"_s, body, owner);
        };
        QCOMPARE(manual({{u"child_id"_s, u"2"_s}, {u"payment_method"_s, u"cash"_s}}).status, 201);
        QCOMPARE(manual({{u"child_id"_s, u"14"_s}, {u"payment_method"_s, u"cash"_s}}).status, 404);
        QCOMPARE(manual({{u"child_id"_s, u"2"_s}, {u"payment_method"_s, u"gold"_s}}).status, 400);
        // A series of one check is refused. The method and date are valid, so the count is the
        // cause.
        QCOMPARE(manual({{u"child_id"_s, u"2"_s},
                         {u"payment_method"_s, u"advance_checks"_s},
                         {u"num_checks"_s, 1},
                         {u"first_check_date"_s, today.toString(Qt::ISODate)}})
                     .status,
                 400);
        // The first check may be dated in the past, here three days ago, unlike the due date of a
        // request. The reply must hold one date for each of the 24 checks.
        const BackendReply checks = manual({{u"child_id"_s, u"2"_s},
                                            {u"payment_method"_s, u"advance_checks"_s},
                                            {u"num_checks"_s, 24},
                                            {u"first_check_date"_s, today.addDays(-3).toString(Qt::ISODate)}});
        QCOMPARE(checks.status, 201);
        QCOMPARE(checks.json().value(u"payment"_s)[u"check_dates"_s].toArray().size(), 24);
        // A document through a provider that issues none, or of a type it does not issue, is refused.
        QCOMPARE(manual({{u"child_id"_s, u"2"_s},
                         {u"payment_method"_s, u"cash"_s},
                         {u"create_document"_s, true},
                         {u"provider_id"_s, u"3"_s}})
                     .status,
                 400);
        const BackendReply withDocument = manual({{u"child_id"_s, u"2"_s},
                                                  {u"payment_method"_s, u"bit"_s},
                                                  {u"create_document"_s, true},
                                                  {u"doc_type"_s, u"receipt"_s},
                                                  {u"provider_id"_s, u"1"_s}});
        QCOMPARE(withDocument.status, 201);
        QVERIFY(withDocument.json().value(u"document"_s)[u"invoice_number"_s].toString().startsWith(u"DOC-"_s));

        const QJsonArray providers = get(u"/owner/payment-providers"_s, owner).json().value(u"providers"_s).toArray();
        QCOMPARE(providers.size(), 3);
        // Starts as a valid document and is then changed step by step; insert() on an existing key
        // replaces its value, so earlier changes carry over to the later calls.
        QJsonObject document{{u"provider_id"_s, u"2"_s}, {u"doc_type"_s, u"invoice_receipt"_s},
                             {u"amount"_s, 300},         {u"client_name"_s, u"משפחת פרץ"_s},
                             {u"client_email"_s, u""_s}, {u"payment_method"_s, u"credit_card"_s},
                             {u"send_email"_s, true}};
        const BackendReply issued = post(u"/owner/payment-providers/create-document"_s, document, owner);
        QCOMPARE(issued.status, 201);
        // Sending was asked for, but there is no client address, so the document is issued and
        // reported as not emailed.
        QVERIFY(!issued.json().value(u"emailed"_s).toBool());
        document.insert(u"doc_type"_s, u"invoice"_s); // not among this provider's types
        QCOMPARE(post(u"/owner/payment-providers/create-document"_s, document, owner).status, 400);
        // Moves off the refused type first, so that the two addresses in one field are what is
        // tested next.
        document.insert(u"doc_type"_s, u"receipt"_s);
        document.insert(u"client_email"_s, u"a@b.co, c@d.co"_s);
        QCOMPARE(post(u"/owner/payment-providers/create-document"_s, document, owner).status, 400);
        document.insert(u"client_email"_s, u"a@b.co"_s);
        document.insert(u"provider_id"_s, u"4"_s); // the other daycare's
        QCOMPARE(post(u"/owner/payment-providers/create-document"_s, document, owner).status, 404);
    }

    void openDebts()
    {
        const QJsonObject debts = get(u"/owner/finance/unpaid-debts"_s, owner).json();
        const QJsonObject summary = debts.value(u"summary"_s).toObject();
        // The three sources must add up to the total: 5 requests, 2 invoices and 1 failed payment
        // make 8, which is also the number of items.
        QCOMPARE(summary.value(u"requests"_s)[u"count"_s].toInt(), 5);
        QCOMPARE(summary.value(u"invoices"_s)[u"count"_s].toInt(), 2);
        QCOMPARE(summary.value(u"failed"_s)[u"count"_s].toInt(), 1);
        QCOMPARE(summary.value(u"total_count"_s).toInt(), 8);
        const QJsonArray items = debts.value(u"items"_s).toArray();
        QCOMPARE(items.size(), 8);
        int overdue = 0;
        for (const QJsonValue &item : items) {
            if (item[u"is_overdue"_s].toBool()) {
                ++overdue;
                QVERIFY(item[u"days_overdue"_s].toInt() > 0);
            }
            // isNull() is false for a missing key, so a failed payment must carry action_url as an
            // explicit null. For the others an empty string would fail too, since an empty QUrl is
            // not valid.
            if (item[u"source_type"_s].toString() == u"failed_payment"_s)
                QVERIFY(item[u"action_url"_s].isNull());
            else
                QVERIFY(QUrl(item[u"action_url"_s].toString()).isValid());
        }
        QCOMPARE(overdue, 3);
        QCOMPARE(get(u"/owner/finance/unpaid-debts"_s, peretz).status, 403);
    }

    void parentsInvoices()
    {
        const QJsonArray mine = get(u"/payments/invoices"_s, peretz).json().value(u"invoices"_s).toArray();
        QCOMPARE(idsOf(mine), QList<qint64>{1});
        QVERIFY(mine.first()[u"has_pdf"_s].toBool());
        // Two steps: the route checks the parent and answers with an address, which is then
        // fetched without a token.
        const QString address = get(u"/payments/invoices/1/pdf"_s, peretz).json().value(u"pdf_url"_s).toString();
        QVERIFY(backend->send("GET", apiPathOf(address)).body.startsWith("%PDF"));
        // Invoice 1 is another parent's to golan (403), while invoice 4 is not found at all for
        // peretz (404).
        QCOMPARE(get(u"/payments/invoices/1/pdf"_s, golan).status, 403);
        QCOMPARE(get(u"/payments/invoices/4/pdf"_s, peretz).status, 404);
        QCOMPARE(get(u"/payments/requests"_s, owner).status, 403);
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp and not in a
// header.
NUVELA_TEST_MAIN(TstPaymentRoutes)
#include "tst_payment_routes.moc"
