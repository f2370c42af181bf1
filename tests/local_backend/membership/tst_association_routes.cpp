// The local backend's association membership: documents of a period with
// the provider's record shapes and our three keys, the PDF and its view
// address, mailing to one address only, the standing order and the
// cancellation recorded once, the bank debit and account details with their
// checks, the card page, and every call refused for another daycare.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

// Drives the association and message package routes of a local backend over HTTP and checks status
// codes, JSON fields and served files. One backend serves the whole run, while init() resets its
// data and signs both owners in again before each test function, so no test relies on what another
// left behind. Most requests go through post() with the token of daycare 2's owner; daycare 1's
// owner mainly shows what one daycare may not reach in another. Where a reply carries an address,
// the test cuts the path out of it and requests that from the same backend.
class TstAssociationRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // Holds the session token from signIn(), not a name or an id. Passing it as the last argument
    // of post() makes the request act as this owner.
    QString northOwner; // daycare 2
    QString owner; // daycare 1

    BackendReply post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", path, body, token);
    }
    // The period fields take dates without separators: 7 March 2025 becomes "20250307".
    static QString ymd(const QDate &day) { return day.toString(u"yyyyMMdd"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(nuvela::test::demoBackendOptions());
        // When initTestCase() fails, QtTest runs none of the test functions, so a backend that did
        // not start is reported once, with its own error text.
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
    }
    void init()
    {
        // The arrow matters: this calls the backend's own reset() and keeps the object, while
        // backend.reset() in cleanupTestCase() is the smart pointer's and destroys it.
        QVERIFY(backend->reset());
        northOwner = backend->signIn(u"0505678901"_s, u"owner"_s).value(u"token"_s).toString();
        owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        // A reply without a token reads as an empty string, so a failed sign-in stops here instead
        // of showing up later as a puzzling refusal.
        QVERIFY(!northOwner.isEmpty() && !owner.isEmpty());
    }
    void cleanupTestCase() { backend.reset(); }

    void documentsOfThePeriod()
    {
        // The expected dates are counted back from the current day, so the test holds whenever it
        // is run.
        const QDate today = QDate::currentDate();
        // A page of 200 is far larger than the seven documents, so the count below depends on the
        // period and not on paging.
        const QJsonObject reply = post(u"/quorvel-association/documents"_s,
                                       {{u"store_id"_s, 2},
                                        {u"from_yyyymmdd"_s, ymd(today.addYears(-1))},
                                        {u"to_yyyymmdd"_s, ymd(today)},
                                        {u"page_number"_s, 1},
                                        {u"items_per_page"_s, 200}},
                                       northOwner)
                                      .json();
        const QJsonArray list = reply.value(u"documents"_s).toArray();
        // Six of the seven are within the year; the one of 500 days ago is not.
        QCOMPARE(list.size(), 6);
        // first() needs a non-empty array; the size check above leaves the function on failure,
        // which guards this line.
        const QJsonObject first = list.first().toObject();
        QCOMPARE(first.value(u"_nuvela_document_number"_s).toInteger(), 9101);
        QCOMPARE(first.value(u"_nuvela_document_type_for_url"_s).toString(), u"Invoice"_s);
        // Only the date part is compared, so a time may follow it in the field.
        QVERIFY(first.value(u"DocumentDate"_s).toString().startsWith(today.addDays(-16).toString(u"yyyy-MM-dd"_s)));
        // No period and no page number are sent: the request must still be answered, with the page
        // size cutting the list to two.
        const QJsonObject small =
            post(u"/quorvel-association/documents"_s, {{u"store_id"_s, 2}, {u"items_per_page"_s, 2}}, northOwner)
                .json();
        QCOMPARE(small.value(u"documents"_s).toArray().size(), 2);
    }

    void anotherDaycareIsRefused()
    {
        // One body serves all five actions. It carries the confirmation because
        // cancel-subscription answers 400 without it, which would hide the 403 wanted here.
        for (const QString &action : {u"documents"_s, u"recurring-info"_s, u"start-card-update"_s,
                                      u"cancel-subscription"_s, u"update-account-details"_s}) {
            const BackendReply reply =
                post(u"/quorvel-association/"_s + action, {{u"store_id"_s, 1}, {u"confirmation"_s, true}}, northOwner);
            QVERIFY2(reply.status == 403, qPrintable(action));
        }
        // With no store_id there is no daycare to refuse, so the answer is 400 and not 403.
        QCOMPARE(post(u"/quorvel-association/recurring-info"_s, {}, northOwner).status, 400);
        const BackendReply file = backend->send(
            "GET", u"/quorvel-association/document-file?store_id=1&document_type=Invoice&document_number=9101"_s, {},
            northOwner);
        QCOMPARE(file.status, 403);
        // Daycare 1's documents are not daycare 2's.
        const BackendReply other = backend->send(
            "GET", u"/quorvel-association/document-file?store_id=1&document_type=Invoice&document_number=9101"_s, {},
            owner);
        // The same request gets 403 from an owner of another daycare and 404 from the daycare's
        // own owner, who may ask but has no such document.
        QCOMPARE(other.status, 404);
    }

    void fileAndItsAddress()
    {
        const BackendReply file = backend->send(
            "GET", u"/quorvel-association/document-file?store_id=2&document_type=Invoice&document_number=9101"_s, {},
            northOwner);
        QCOMPARE(file.status, 200);
        // A PDF begins with these bytes, so this tells a real document from an error text sent
        // with status 200.
        QVERIFY(file.body.startsWith("%PDF"));
        const QJsonObject url =
            post(u"/quorvel-association/document-url"_s,
                 {{u"store_id"_s, 2}, {u"document_type"_s, u"Receipt"_s}, {u"document_number"_s, 9102}}, northOwner)
                .json();
        const QString address = url.value(u"url"_s).toString();
        QVERIFY(address.contains(u"/quorvel-files/"_s));
        // The address is absolute, but send() takes paths below the API prefix. Cutting by the
        // prefix's length turns "/wp-json/nuvela/v1/quorvel-files/abc" into "/quorvel-files/abc".
        const QString path = QUrl(address).path().mid(QStringLiteral("/wp-json/nuvela/v1").size());
        // No token is passed: the address alone must be enough to view the file.
        const BackendReply view = backend->send("GET", path);
        QCOMPARE(view.status, 200);
        QVERIFY(view.body.startsWith("%PDF"));
        QCOMPARE(post(u"/quorvel-association/document-url"_s,
                      {{u"store_id"_s, 2}, {u"document_type"_s, u"Receipt"_s}, {u"document_number"_s, 0}}, northOwner)
                     .status,
                 400);
    }

    // QtTest pairs this with the function of the same name and runs that once for each row, with
    // init() before each.
    void mailGoesToOneAddressOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status");
        QTest::newRow("one") << u"owner@north.example"_s << 200;
        QTest::newRow("two with comma") << u"a@x.example,b@y.example"_s << 400;
        QTest::newRow("semicolon") << u"a@x.example;b@y.example"_s << 400;
        // In a mail header a line break starts a new field, so this value would add a Bcc
        // recipient.
        QTest::newRow("line break") << u"a@x.example\nBcc: b@y.example"_s << 400;
        QTest::newRow("empty") << QString() << 400;
    }
    void mailGoesToOneAddressOnly()
    {
        // QFETCH finds a column by the variable's name and type, so both must match the addColumn
        // calls.
        QFETCH(QString, address);
        QFETCH(int, status);
        const QJsonArray refs{QJsonObject{{u"document_type"_s, u"Invoice"_s}, {u"document_number"_s, 9101}}};
        const BackendReply reply =
            post(u"/quorvel-association/send-documents-email"_s,
                 {{u"store_id"_s, 2}, {u"email"_s, address}, {u"documents"_s, refs}}, northOwner);
        QCOMPARE(reply.status, status);
        if (status == 200)
            QCOMPARE(reply.json().value(u"success"_s).toBool(), true);
    }

    void cancellationIsRecordedOnce()
    {
        const QJsonObject before =
            post(u"/quorvel-association/recurring-info"_s, {{u"store_id"_s, 2}}, northOwner).json();
        QCOMPARE(before.value(u"UpdateList"_s).toArray().size(), 2);
        // An absent field and an empty one both read as an empty string here, so either counts as
        // not cancelled.
        QVERIFY(before.value(u"cancel_requested_at"_s).toString().isEmpty());
        // Sent before the confirmed request, so the success that follows also shows that this
        // refusal recorded nothing.
        QCOMPARE(post(u"/quorvel-association/cancel-subscription"_s, {{u"store_id"_s, 2}}, northOwner).status, 400);
        const QJsonObject done = post(u"/quorvel-association/cancel-subscription"_s,
                                      {{u"store_id"_s, 2}, {u"confirmation"_s, true}}, northOwner)
                                     .json();
        QCOMPARE(done.value(u"success"_s).toBool(), true);
        const QJsonObject after =
            post(u"/quorvel-association/recurring-info"_s, {{u"store_id"_s, 2}}, northOwner).json();
        QVERIFY(!after.value(u"cancel_requested_at"_s).toString().isEmpty());
        // The number is expected as text; toString() on a JSON number would give an empty string
        // and fail.
        QCOMPARE(after.value(u"cancel_after_bills"_s).toString(), u"4"_s);
        const QJsonObject again = post(u"/quorvel-association/cancel-subscription"_s,
                                       {{u"store_id"_s, 2}, {u"confirmation"_s, true}}, northOwner)
                                      .json();
        QCOMPARE(again.value(u"success"_s).toBool(), false);
    }

    void bankAndDetailsAreChecked()
    {
        // Starts from a valid body and lets extra replace or add fields, since insert() overwrites
        // an existing key. Each 400 below therefore comes from the one field named in its call.
        const auto bank = [&](const QJsonObject &extra) {
            QJsonObject body{
                {u"store_id"_s, 2}, {u"bank"_s, 12}, {u"branch"_s, 600}, {u"account_number"_s, u"98765432"_s}};
            for (auto it = extra.begin(); it != extra.end(); ++it)
                body.insert(it.key(), it.value());
            return post(u"/quorvel-association/update-bank-info"_s, body, northOwner).status;
        };
        QCOMPARE(bank({}), 200);
        QCOMPARE(bank({{u"bank"_s, 99}}), 400);
        QCOMPARE(bank({{u"branch"_s, 0}}), 400);
        QCOMPARE(bank({{u"account_number"_s, u"98-765"_s}}), 400);
        QCOMPARE(bank({{u"description"_s, QString(51, u'x')}}), 400);
        // Returns the whole reply, unlike bank(), because the first check reads its JSON.
        const auto details = [&](const QJsonObject &fields) {
            QJsonObject body = fields;
            body.insert(u"store_id"_s, 2);
            return post(u"/quorvel-association/update-account-details"_s, body, northOwner);
        };
        // The body holds city and store_id, yet one update is expected: store_id selects the
        // daycare and is not counted.
        QCOMPARE(details({{u"city"_s, u"חיפה"_s}}).json().value(u"updated"_s).toInteger(), 1);
        QCOMPARE(details({{u"email"_s, u"a@x.example, b@y.example"_s}}).status, 400);
        QCOMPARE(details({{u"mobile"_s, u"050-1"_s}}).status, 400);
        QCOMPARE(details({{u"full_name"_s, QString(121, u'x')}}).status, 400);
    }

    void cardPageIsServed()
    {
        const QJsonObject reply =
            post(u"/quorvel-association/start-card-update"_s, {{u"store_id"_s, 2}}, northOwner).json();
        const QString path =
            QUrl(reply.value(u"url"_s).toString()).path().mid(QStringLiteral("/wp-json/nuvela/v1").size());
        const BackendReply page = backend->send("GET", path);
        QCOMPARE(page.status, 200);
        // The page is recognised by its Hebrew text, so its bytes are decoded as UTF-8 before the
        // search.
        QVERIFY(QString::fromUtf8(page.body).contains(u"החלפת כרטיס"_s));
    }

    void packagesByCardAndByBank()
    {
        const QJsonObject before = backend->send("GET", u"/owner/packages/balance"_s, {}, northOwner).json();
        QCOMPARE(before[u"sms"_s][u"remaining"_s].toInteger(), 2000);
        QCOMPARE(before[u"whatsapp"_s][u"total_purchased"_s].toInteger(), 2500);
        // A positive quantity is not enough: 3000 is refused, while 5000 is accepted just below.
        QCOMPARE(post(u"/owner/packages/buy"_s, {{u"channel"_s, u"sms"_s}, {u"quantity"_s, 3000}}, northOwner).status,
                 400);
        const QJsonObject card =
            post(u"/owner/packages/buy"_s, {{u"channel"_s, u"sms"_s}, {u"quantity"_s, 5000}}, northOwner).json();
        const QString page =
            QUrl(card.value(u"payment_page_url"_s).toString()).path().mid(QStringLiteral("/wp-json/nuvela/v1").size());
        // Opening the page with GET must not use up the payment; the first POST completes it and
        // the second meets 409.
        QCOMPARE(backend->send("GET", page).status, 200);
        QCOMPARE(backend->send("POST", page).status, 200);
        QCOMPARE(backend->send("POST", page).status, 409);
        const QJsonObject after = backend->send("GET", u"/owner/packages/balance"_s, {}, northOwner).json();
        // 2000 and one purchase of 5000 make 7000. Crediting the repeated POST as well would give
        // 12000.
        QCOMPARE(after[u"sms"_s][u"remaining"_s].toInteger(), 7000);

        const QJsonObject bank =
            post(u"/owner/packages/buy-bank"_s, {{u"channel"_s, u"whatsapp"_s}, {u"quantity"_s, 2500}}, northOwner)
                .json();
        QCOMPARE(bank.value(u"amount_ils"_s).toString(), u"300"_s);
        QCOMPARE(bank[u"bank_info"_s][u"bank_number"_s].toString(), u"12"_s);
        const QString upload = u"/owner/packages/%1/upload-proof"_s.arg(bank.value(u"package_id"_s).toInteger());
        // Builds a one-file multipart body. The declared type is PDF whatever data holds, so the
        // two uploads by this owner differ only in their bytes: "MZ not a proof" is refused and
        // the sample PDF is taken. The file name with "../" goes along in both and must not
        // prevent the valid upload.
        const auto form = [](const QByteArray &data) -> QByteArray {
            return QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"../../x.pdf\"\r\n"
                              "Content-Type: application/pdf\r\n\r\n")
                + data + "\r\n--XyZ--\r\n";
        };
        QCOMPARE(nuvela::test::postForm(*backend, upload, form("MZ not a proof"), northOwner).status, 400);
        QCOMPARE(nuvela::test::postForm(*backend, upload, form(nuvela::test::samplePdf()), northOwner).status, 200);
        // Another daycare's owner does not reach the package.
        QCOMPARE(nuvela::test::postForm(*backend, upload, form(nuvela::test::samplePdf()), owner).status, 404);
    }
};

NUVELA_TEST_MAIN(TstAssociationRoutes)
#include "tst_association_routes.moc"
