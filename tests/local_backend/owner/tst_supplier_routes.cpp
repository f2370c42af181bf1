// The suppliers' routes over HTTP: the daycare's list with its filters, a
// supplier made and updated (a refusal answered with a reason), its
// contacts, documents (stored as files a manager may read) and class
// budgets, its standing order and expenses; only the token's daycare, and
// for the owner and managers only.

#include "local_backend/seed_helpers.h"
#include "support/sample_files.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

namespace {

// The prefix before the API's routes. backend.send takes a path without it, so
// contactsDocumentsAndBudgets cuts a document's url right after it.
const QString kApi = u"/wp-json/nuvela/v1"_s;

// Builds a multipart body by hand around the boundary XyZ, which the request's content type has to
// name. An empty expires or file leaves that part out altogether, so a test can send a form
// without the field rather than with an empty one.
QByteArray documentForm(const QByteArray &type, const QByteArray &expires, const QByteArray &file,
                        const QByteArray &fileName)
{
    QByteArray form;
    // The value follows its headers after one blank line and goes in as it is, so it must not hold
    // the boundary itself. Only a part with a filename counts as a file in the form.
    const auto part = [&form](const QByteArray &name, const QByteArray &value, const QByteArray &filename = {}) {
        form += "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"";
        if (!filename.isEmpty())
            form += "; filename=\"" + filename + "\"\r\nContent-Type: application/octet-stream";
        form += "\r\n\r\n" + value + "\r\n";
    };
    part("doc_type", type);
    if (!expires.isEmpty())
        part("expires_on", expires);
    if (!file.isEmpty())
        part("file", file, fileName);
    // The two dashes after the boundary end the body; without them the form would be cut short.
    form += "--XyZ--\r\n";
    return form;
}

} // namespace

// One backend serves the whole class and init() resets it before each test, so the ids and counts
// expected below are those of the seed plus what the same test has added. A test can't lean on
// what another one stored.
class TestSupplierRoutes : public QObject, DemoBackendFixture {
    Q_OBJECT

    QString plainStaff() { return token(u"0503456789"_s, u"employee"_s); }

    // The query is appended as it stands, so it brings its own question mark and any
    // percent-encoding.
    QJsonArray listed(const QString &query, const QString &bearer)
    {
        const BackendReply reply = backend.send("GET", u"/owner/suppliers"_s + query, QJsonValue(), bearer);
        // QCOMPARE leaves its function with a plain return when it fails, which a function
        // returning an array can't have; the lambda gives it a void one. A failure is recorded,
        // but the lines after it still run.
        [&] { QCOMPARE(reply.status, 200); }();
        return reply.json().value(u"suppliers"_s).toArray();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }
    // Qt Test calls this before each test function. The kept tokens are dropped after the reset,
    // so no test goes on with a sign-in made before it.
    void init()
    {
        QVERIFY(backend.reset());
        tokens.clear();
    }

    void listAndFilters()
    {
        const QJsonArray all = listed(QString(), northOwner());
        QCOMPARE(all.size(), 2); // the inactive one is left out
        QCOMPARE(listed(u"?include_inactive=1"_s, northOwner()).size(), 3);
        const QJsonObject first = all.at(0).toObject();
        QCOMPARE(first.value(u"category_name"_s).toString(), u"מזון"_s);
        // Indexing a missing item or member of a QJsonValue gives an undefined value, whose string
        // is empty, so a supplier without budgets fails the comparison instead of crashing the
        // test.
        QCOMPARE(first.value(u"class_budgets"_s).toArray().at(0)[u"class_name"_s].toString(), u"כיתת הרקפות"_s);
        QCOMPARE(first.value(u"documents"_s).toArray().at(0)[u"doc_type_label"_s].toString(), u"אישור ביטוח"_s);
        QCOMPARE(listed(u"?category_id=5"_s, northOwner()).size(), 1);
        // Hebrew can't stand raw in a query. The encoded form is plain ASCII, so fromLatin1 loses
        // nothing.
        QCOMPARE(listed(u"?q="_s + QString::fromLatin1(QUrl::toPercentEncoding(u"רחל"_s)), northOwner()).size(), 1);
        // A phone number is searched as the text it is stored as: the digits alone find nothing,
        // and with the hyphen they find the one supplier.
        QCOMPARE(listed(u"?q=0527654321"_s, northOwner()).size(), 0);
        QCOMPARE(listed(u"?q=052-7654321"_s, northOwner()).size(), 1);
        // Daycare 1 sees its own; another daycare's supplier is not found.
        QCOMPARE(listed(QString(), owner()).size(), 2);
        QCOMPARE(backend.send("GET", u"/owner/suppliers/1"_s, QJsonValue(), owner()).status, 404);
        // The categories are the daycare's own as well. Category 5 is used by the other daycare's
        // suppliers, and createUpdateAndDeactivate has that daycare refused category 1.
        QCOMPARE(backend.send("GET", u"/owner/supplier-categories"_s, QJsonValue(), owner())
                     .json()
                     .value(u"categories"_s)
                     .toArray()
                     .size(),
                 4);
        // A manager gets in, a plain staff member and a parent do not.
        QCOMPARE(backend.send("GET", u"/owner/suppliers"_s, QJsonValue(), staff()).status, 200);
        QCOMPARE(backend.send("GET", u"/owner/suppliers"_s, QJsonValue(), plainStaff()).status, 403);
        QCOMPARE(backend.send("GET", u"/owner/suppliers"_s, QJsonValue(), token(u"0541000002"_s, u"parent"_s)).status,
                 403);
    }

    void createUpdateAndDeactivate()
    {
        // A name of one space counts as no name. The refusal still comes with status 200, so a
        // caller has to look at ok and reason and not at the status alone.
        const BackendReply nameless =
            backend.send("POST", u"/owner/suppliers"_s, QJsonObject{{u"business_name"_s, u" "_s}}, northOwner());
        QCOMPARE(nameless.status, 200);
        QCOMPARE(nameless.json().value(u"ok"_s).toBool(), false);
        QVERIFY(!nameless.json().value(u"reason"_s).toString().isEmpty());

        const BackendReply made = backend.send("POST", u"/owner/suppliers"_s,
                                               QJsonObject{{u"business_name"_s, u"חלב הגליל"_s},
                                                           {u"category_id"_s, 5},
                                                           {u"delivery_days"_s, QJsonArray{2, 0}},
                                                           {u"payment_method"_s, u"net30"_s},
                                                           {u"recurring_amount"_s, 100},
                                                           {u"rating"_s, 3}},
                                               northOwner());
        QCOMPARE(made.status, 200);
        QVERIFY(made.json().value(u"ok"_s).toBool());
        const QJsonObject supplier = made.json().value(u"supplier"_s).toObject();
        // The daycare has three suppliers counting the inactive one, so the new one gets number 4;
        // the shorter default list would have led to 3.
        QCOMPARE(supplier.value(u"supplier_number"_s).toInteger(), 4);
        // The days come back in the order they were sent, 2 before 0, and not sorted.
        QCOMPARE(supplier.value(u"delivery_days"_s).toArray(), (QJsonArray{2, 0}));
        // The amount of 100 isn't kept with the payment method net30. isNull() is false for a
        // missing member, so the answer has to carry the field with a null in it.
        QVERIFY(supplier.value(u"recurring_amount"_s).isNull());
        const qint64 id = supplier.value(u"id"_s).toInteger();

        // The same route updates when the body has an id. A member sent as null is cleared, as the
        // rating is, while one left out keeps its value, as category 5 does.
        const BackendReply updated = backend.send(
            "POST", u"/owner/suppliers"_s,
            QJsonObject{{u"id"_s, id}, {u"business_name"_s, u"חלב הגליל בע״מ"_s}, {u"rating"_s, QJsonValue::Null}},
            northOwner());
        QCOMPARE(updated.json().value(u"supplier"_s)[u"business_name"_s].toString(), u"חלב הגליל בע״מ"_s);
        QVERIFY(updated.json().value(u"supplier"_s)[u"rating"_s].isNull());
        QCOMPARE(updated.json().value(u"supplier"_s)[u"category_id"_s].toInteger(), 5);
        // Another daycare's category or supplier is refused.
        QCOMPARE(backend
                     .send("POST", u"/owner/suppliers"_s,
                           QJsonObject{{u"business_name"_s, u"x"_s}, {u"category_id"_s, 1}}, northOwner())
                     .json()
                     .value(u"ok"_s)
                     .toBool(),
                 false);
        // A supplier of another daycare answers 404, whereas the foreign category above is told by
        // ok being false.
        QCOMPARE(
            backend
                .send("POST", u"/owner/suppliers"_s, QJsonObject{{u"id"_s, id}, {u"business_name"_s, u"x"_s}}, owner())
                .status,
            404);

        // DELETE only makes the supplier inactive: the default list falls back to 2, while the
        // list with the inactive ones grows from the seed's 3 to 4.
        QCOMPARE(backend.send("DELETE", u"/owner/suppliers/%1"_s.arg(id), QJsonValue(), northOwner()).status, 200);
        QCOMPARE(listed(QString(), northOwner()).size(), 2);
        QCOMPARE(listed(u"?include_inactive=1"_s, northOwner()).size(), 4);
    }

    void contactsDocumentsAndBudgets()
    {
        const QString path = u"/owner/suppliers/2"_s;
        // The role is the one field a contact can't do without: alone it is enough, and a blank
        // one is refused.
        QCOMPARE(backend.send("POST", path + u"/contacts"_s, QJsonObject{{u"role"_s, u"נהג"_s}}, northOwner())
                     .json()
                     .value(u"ok"_s)
                     .toBool(),
                 true);
        QCOMPARE(backend.send("POST", path + u"/contacts"_s, QJsonObject{{u"role"_s, u" "_s}}, northOwner())
                     .json()
                     .value(u"ok"_s)
                     .toBool(),
                 false);

        // The sent file name climbs out of its directory; only its last part may be kept as the
        // document's name.
        const BackendReply uploaded = upload(
            path + u"/documents"_s,
            documentForm("insurance", "2030-01-31", nuvela::test::samplePdf(), "../../פוליסה.pdf"), northOwner());
        QCOMPARE(uploaded.status, 200);
        const QJsonObject document = uploaded.json().value(u"document"_s).toObject();
        QCOMPARE(document.value(u"file_name"_s).toString(), u"פוליסה.pdf"_s);
        QCOMPARE(document.value(u"expires_on"_s).toString(), u"2030-01-31"_s);
        const QString url = document.value(u"url"_s).toString();
        // Takes what follows the prefix, so a url ending in /wp-json/nuvela/v1/files/7 would leave
        // /files/7 for backend.send.
        const QString filePath = url.mid(url.indexOf(kApi) + kApi.size());
        QCOMPARE(backend.send("GET", filePath, QJsonValue(), northOwner()).status, 200);
        // Knowing the url isn't enough: the file's route checks the caller too.
        QCOMPARE(backend.send("GET", filePath, QJsonValue(), token(u"0506789012"_s, u"employee"_s)).status, 403);
        // No file: the type and the date alone; a wrong type or a script is refused.
        QCOMPARE(upload(path + u"/documents"_s, documentForm("other", "", "", ""), northOwner()).status, 200);
        QCOMPARE(upload(path + u"/documents"_s, documentForm("virus", "", "", ""), northOwner()).status, 400);
        // The name ends in .pdf, so the refusal has to come from the content.
        QCOMPARE(upload(path + u"/documents"_s, documentForm("other", "", "#!/bin/sh", "a.pdf"), northOwner()).status,
                 400);
        // A date is taken only in the year-month-day form used above, not with slashes.
        QCOMPARE(upload(path + u"/documents"_s, documentForm("other", "31/01/2030", "", ""), northOwner()).status, 400);

        QCOMPARE(backend
                     .send("POST", path + u"/budgets"_s, QJsonObject{{u"class_id"_s, 3}, {u"monthly_budget"_s, 1500}},
                           northOwner())
                     .status,
                 200);
        QCOMPARE(backend.send("POST", path + u"/budgets"_s, QJsonObject{{u"class_id"_s, 1}}, northOwner()).status, 400);
        // The supplier is read anew, so the counts below are of what was stored. One contact and
        // two documents also show that the refused requests left nothing behind.
        QJsonObject supplier =
            backend.send("GET", path, QJsonValue(), northOwner()).json().value(u"supplier"_s).toObject();
        QCOMPARE(supplier.value(u"contacts"_s).toArray().size(), 1);
        QCOMPARE(supplier.value(u"documents"_s).toArray().size(), 2);
        QCOMPARE(supplier.value(u"class_budgets"_s).toArray().at(0)[u"monthly_budget"_s].toDouble(), 1500.0);

        const qint64 contactId = supplier.value(u"contacts"_s).toArray().at(0)[u"id"_s].toInteger();
        QCOMPARE(backend.send("DELETE", path + u"/contacts/%1"_s.arg(contactId), QJsonValue(), northOwner()).status,
                 200);
        // The contact is already gone, so deleting it a second time is 404 and not another 200.
        QCOMPARE(backend.send("DELETE", path + u"/contacts/%1"_s.arg(contactId), QJsonValue(), northOwner()).status,
                 404);
        QCOMPARE(backend.send("DELETE", path + u"/documents/1"_s, QJsonValue(), northOwner()).status, 200);
        QCOMPARE(backend.send("DELETE", path + u"/budgets/1"_s, QJsonValue(), northOwner()).status, 200);
    }

    void orderTemplateAndExpenses()
    {
        const QJsonObject stored =
            backend.send("GET", u"/owner/suppliers/1/order-template"_s, QJsonValue(), northOwner())
                .json()
                .value(u"order_template"_s)
                .toObject();
        QCOMPARE(stored.value(u"items"_s).toArray().size(), 3);
        // A supplier without a standing order still answers with the member, set to null; a
        // missing member would fail isNull().
        QVERIFY(backend.send("GET", u"/owner/suppliers/2/order-template"_s, QJsonValue(), northOwner())
                    .json()
                    .value(u"order_template"_s)
                    .isNull());
        QCOMPARE(backend
                     .send("POST", u"/owner/suppliers/2/order-template"_s,
                           QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"label"_s, u"נייר"_s}}}},
                                       {u"whatsapp_template"_s, u"שלום"_s}},
                           northOwner())
                     .status,
                 200);
        // Reads the order back, as the 200 of the save alone doesn't show that it was stored.
        QCOMPARE(backend.send("GET", u"/owner/suppliers/2/order-template"_s, QJsonValue(), northOwner())
                     .json()
                     .value(u"order_template"_s)[u"whatsapp_template"_s]
                     .toString(),
                 u"שלום"_s);

        const QJsonObject north =
            backend.send("GET", u"/owner/suppliers/1/expenses"_s, QJsonValue(), northOwner()).json();
        QCOMPARE(north.value(u"expenses"_s).toArray().size(), 2);
        // isDouble() is false for a missing member or a number sent as text, so the total has to
        // be there as a JSON number.
        QVERIFY(north.value(u"ytd_total"_s).isDouble());
        // Daycare 1's shop: its own expenses and the quick expenses under its name.
        const QJsonObject shop = backend.send("GET", u"/owner/suppliers/4/expenses"_s, QJsonValue(), owner()).json();
        // The count is a lower bound, as two sources feed this list.
        QVERIFY(shop.value(u"expenses"_s).toArray().size() >= 2);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's code for it has to be included here,
// after the class.
NUVELA_TEST_GUILESS_MAIN(TestSupplierRoutes)
#include "tst_supplier_routes.moc"
