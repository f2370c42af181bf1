/*
 * Checks suppliers and the records around them: contacts, documents, class budgets, order
 * templates and categories. Input passes through parse() and fromJson, which convert numbers sent
 * as text and drop list entries of the wrong kind. Names and addresses are then composed from
 * whatever parts are present. Document expiry depends on the present time, so those rows run under
 * a fake clock.
 */
#include "models/supplier.h"
#include "support/fake_clock.h"

#include "json_fixture.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using test::parse;

class TestSupplier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deliveryDays_data();
    void deliveryDays();
    void defaultsAndLists();
    void displayName_data();
    void displayName();
    void fullAddress_data();
    void fullAddress();
    void contactJson();
    void documentExpiry_data();
    void documentExpiry();
    void documentKind();
    void orderTemplate();
};

void TestSupplier::deliveryDays_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QList<int>>("days");
    // Days run from 0 to 6. From this list 7 and -1 are out of range and null is no number, while
    // the text "3" is converted; the rest keeps its sent order.
    QTest::newRow("range and text") << QByteArray(R"([0,6,7,-1,"3",null])") << QList<int>{0, 6, 3};
    // The list is not a set: a day sent twice stays twice.
    QTest::newRow("repeats kept") << QByteArray("[2,2]") << QList<int>{2, 2};
    // A comma-separated text is not split; anything but a list gives no days.
    QTest::newRow("text instead of list") << QByteArray(R"("0,1")") << QList<int>{};
}

void TestSupplier::deliveryDays()
{
    QFETCH(QByteArray, value);
    QTEST(Supplier::fromJson(parse("{\"delivery_days\":" + value + "}")).deliveryDays, "days");
}

void TestSupplier::defaultsAndLists()
{
    const Supplier s = Supplier::fromJson(parse(
        R"({"contacts":["x",{"first_name":"דנה"}],"documents":{"id":1},"class_budgets":[{"class_id":"4","monthly_budget":"300"}]})"));
    // A supplier is active unless the reply says otherwise, and shared in a chain only if it says
    // so.
    QVERIFY(s.isActive);
    QVERIFY(!s.isChainShared);
    QCOMPARE(s.paymentMethod, u"cash"_s);
    // The bare text "x" is not an object and is skipped, so the named contact becomes the first
    // one.
    QCOMPARE(s.contacts.size(), 1);
    QCOMPARE(s.contacts.at(0).firstName, std::optional<QString>(u"דנה"_s));
    // A single object where a list belongs is ignored, not wrapped into a list.
    QVERIFY(s.documents.isEmpty());
    QCOMPARE(s.classBudgets.size(), 1);
    QCOMPARE(s.classBudgets.at(0).classId, 4);
    QCOMPARE(s.classBudgets.at(0).monthlyBudget, std::optional<double>(300.0));
}

void TestSupplier::displayName_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::newRow("business name") << QByteArray(R"({"business_name":"ירקות בע\"מ","first_name":"א"})")
                                   << u"ירקות בע\"מ"_s;
    // The name falls back in steps: business name, then first and last name, then the word for
    // supplier with its number. An empty business name counts as missing, so this row ends at
    // "#12".
    QTest::newRow("empty business, no names")
        << QByteArray(R"({"business_name":"","supplier_number":12})") << u"ספק #12"_s;
    QTest::newRow("last name only") << QByteArray(R"({"last_name":"כהן"})") << u"כהן"_s;
    QTest::newRow("both names") << QByteArray(R"({"first_name":"רון","last_name":"כהן"})") << u"רון כהן"_s;
}

void TestSupplier::displayName()
{
    QFETCH(QByteArray, json);
    QTEST(Supplier::fromJson(parse(json)).displayName(), "name");
}

void TestSupplier::fullAddress_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("address");
    QTest::newRow("city only") << QByteArray(R"({"address_city":"חיפה"})") << u"חיפה"_s;
    QTest::newRow("street and city") << QByteArray(R"({"address_street":"הרצל","address_city":"חיפה"})")
                                     << u"הרצל, חיפה"_s;
    // The house number follows the street after a blank, and the city follows after a comma. The
    // number was sent as 12, not as a text.
    QTest::newRow("all parts") << QByteArray(R"({"address_street":"הרצל","address_house":12,"address_city":"חיפה"})")
                               << u"הרצל 12, חיפה"_s;
    // An empty city is treated as missing, so no comma is left behind.
    QTest::newRow("house only") << QByteArray(R"({"address_house":"3","address_city":""})") << u"3"_s;
    QTest::newRow("nothing") << QByteArray("{}") << QString();
}

void TestSupplier::fullAddress()
{
    QFETCH(QByteArray, json);
    QTEST(Supplier::fromJson(parse(json)).fullAddress(), "address");
}

void TestSupplier::contactJson()
{
    // An id of 0 marks a contact that is not stored yet.
    const SupplierContact c =
        SupplierContact::fromJson(parse(R"({"id":0,"first_name":"דנה","is_primary":"yes","supplier_id":4})"));
    const OrderedJson json = c.toOrderedJson();
    // The id is left out because it is 0, and supplier_id is not written at all. The last name,
    // phone and email were not sent, yet their keys are there.
    QCOMPARE(json.keys(),
             (QStringList{u"role"_s, u"first_name"_s, u"last_name"_s, u"phone"_s, u"email"_s, u"is_primary"_s}));
    QVERIFY(json.value(u"phone"_s).isNull());
    QCOMPARE(json.value(u"is_primary"_s).toInteger(), 1);
    QCOMPARE(c.fullName(), u"דנה"_s);
    const SupplierContact stored = SupplierContact::fromJson(parse(R"({"id":7,"last_name":"לוי"})"));
    // A contact with a real id writes it, and as the first key.
    QCOMPARE(stored.toOrderedJson().keys().first(), u"id"_s);
    QCOMPARE(stored.fullName(), u"לוי"_s);
}

void TestSupplier::documentExpiry_data()
{
    QTest::addColumn<QString>("expires"); // relative to 2026-03-09 10:00 local
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("soon");
    // Expired and expiring soon are not exclusive. At 10:00, midnight of the same day lies 10
    // hours back and sets both flags; the next row lies two days and one hour back and is only
    // expired.
    QTest::newRow("passed 10 hours ago") << u"2026-03-09T00:00:00"_s << true << true;
    QTest::newRow("passed 2 days ago") << u"2026-03-07T09:00:00"_s << true << false;
    QTest::newRow("in 30 days 23 hours") << u"2026-04-08T09:00:00"_s << false << true;
    // A full 31 days ahead is already outside the warning window.
    QTest::newRow("in 31 days") << u"2026-04-09T10:00:00"_s << false << false;
    QTest::newRow("empty text") << QString() << false << false;
    // A text that is no date counts as having no expiry, just like an empty one.
    QTest::newRow("unparsable") << u"soon"_s << false << false;
}

void TestSupplier::documentExpiry()
{
    QFETCH(QString, expires);
    // The expected flags hold only for this moment, so the clock is set up before the document is
    // read and stays in scope until both checks have run.
    test::FakeClock clock(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    const SupplierDocument d = SupplierDocument::fromJson({{u"expires_on"_s, expires}});
    QTEST(d.isExpired(), "expired");
    QTEST(d.isExpiringSoon(), "soon");
}

void TestSupplier::documentKind()
{
    const SupplierDocument bare = SupplierDocument::fromJson({});
    QCOMPARE(bare.docType, u"other"_s);
    // The default type "other" is not copied into the label, which stays empty. Only a type that
    // was sent serves as its own label, and a sent label replaces that.
    QCOMPARE(bare.docTypeLabel, QString());
    const SupplierDocument typed = SupplierDocument::fromJson(parse(R"({"doc_type":"license"})"));
    QCOMPARE(typed.docTypeLabel, u"license"_s);
    const SupplierDocument labelled =
        SupplierDocument::fromJson(parse(R"({"doc_type":"license","doc_type_label":"רישיון"})"));
    QCOMPARE(labelled.docTypeLabel, u"רישיון"_s);
}

void TestSupplier::orderTemplate()
{
    const SupplierOrderTemplate t = SupplierOrderTemplate::fromJson(
        parse(R"({"id":1,"items":["חלב",{"label":5},{"name":"x"},{"label":null},7],"whatsapp_template":"שלום"})"));
    // Plain texts are taken as they are, and objects give their label, where the number 5 becomes
    // "5". The object without a label, the one with a null label and the bare number 7 are
    // skipped.
    QCOMPARE(t.items, (QStringList{u"חלב"_s, u"5"_s}));
    QCOMPARE(t.whatsappTemplate, std::optional<QString>(u"שלום"_s));
    QVERIFY(SupplierOrderTemplate::fromJson(parse(R"({"items":"a"})")).items.isEmpty());
    QCOMPARE(SupplierCategory::fromJson(parse(R"({"id":"2","name":"מזון","slug":"food"})")).name, u"מזון"_s);
}

NUVELA_TEST_GUILESS_MAIN(TestSupplier)
#include "tst_supplier.moc"
