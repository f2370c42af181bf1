// The association's billing-document readers over records of several
// shapes: lenient amounts, the amount keys with the nested objects, the
// number, title, kind and date readers, the displayed amount and its
// search text, and the identity the document operations use.

#include "services/membership/association_document_readers.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela::membership;

// Checks how amounts, numbers, titles, kinds and dates are read from billing records whose keys
// and value types vary. Small JSON literals are turned into objects and handed to the readers, and
// the larger sets of cases are tables that run one row at a time. An optional without a value
// stands for "no amount found", which the tables keep apart from a number. Declaring the metatype
// makes that optional known to Qt's type system, through which the table columns are stored and
// fetched.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Malformed text gives a null document and so an empty object, without an error. A typing slip in
// a literal therefore behaves like {} and shows only as an unexpected result.
QJsonObject record(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

class TestAssociationDocumentReaders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesLenientAmounts_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<double>>("expected");
        const std::optional<double> none;
        QTest::newRow("number") << QJsonValue(150) << std::optional<double>(150);
        // The currency sign and the space are dropped, and since a dot is present the comma counts
        // as a thousands mark: "₪ 1,250.00" becomes 1250.
        QTest::newRow("shekel and thousands") << QJsonValue(u"₪ 1,250.00"_s) << std::optional<double>(1250);
        // A single comma with one or two digits after it is a decimal mark, so "12,5" is 12.5;
        // with three digits after it, as in "2,750", it marks thousands.
        QTest::newRow("decimal comma") << QJsonValue(u"12,5"_s) << std::optional<double>(12.5);
        QTest::newRow("decimal comma two") << QJsonValue(u"12,50"_s) << std::optional<double>(12.5);
        QTest::newRow("thousands comma") << QJsonValue(u"2,750"_s) << std::optional<double>(2750);
        QTest::newRow("several commas") << QJsonValue(u"1,2,3"_s) << std::optional<double>(123);
        // With no digit in front of it the comma is not decimal, so ",50" is 50 and not 0.5.
        QTest::newRow("leading comma") << QJsonValue(u",50"_s) << std::optional<double>(50);
        QTest::newRow("trailing comma") << QJsonValue(u"12,"_s) << std::optional<double>(12);
        // When both marks occur the dot stays decimal and the comma is dropped, whatever their
        // order: "1.234,56" becomes 1.23456.
        QTest::newRow("both marks") << QJsonValue(u"1.234,56"_s) << std::optional<double>(1.23456);
        QTest::newRow("lone minus") << QJsonValue(u"-"_s) << none;
        QTest::newRow("no digits") << QJsonValue(u"אין"_s) << none;
        QTest::newRow("minus behind") << QJsonValue(u"5-"_s) << none;
        // Letters are removed before the number is read, so there is no exponent form: "1e5"
        // leaves the digits 15.
        QTest::newRow("letter removed") << QJsonValue(u"1e5"_s) << std::optional<double>(15);
        // True is not read as 1, nor null as 0; both give no amount.
        QTest::newRow("boolean") << QJsonValue(true) << none;
        QTest::newRow("null") << QJsonValue() << none;
    }
    void parsesLenientAmounts()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<double>, expected);
        const std::optional<double> got = parseAmountRaw(value);
        // Presence is compared first because QCOMPARE leaves the function on a mismatch, so the
        // dereference below is reached only when both sides hold a value. qFuzzyCompare does not
        // work against zero; the table has no expected 0, and a new row should not add one.
        QCOMPARE(got.has_value(), expected.has_value());
        if (expected)
            QVERIFY(qFuzzyCompare(*got, *expected));
    }

    void meaningfulAmounts()
    {
        // A value very close to zero counts as zero, and a missing one is not meaningful either.
        // The sign plays no part, so a credit of -40 is kept.
        QVERIFY(!amountMeaningful(0.0));
        QVERIFY(!amountMeaningful(0.0000000001));
        QVERIFY(!amountMeaningful(std::nullopt));
        QVERIFY(amountMeaningful(-40.0));
    }

    void findsTheDocumentAmount_data()
    {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<std::optional<double>>("expected");
        const std::optional<double> none;
        // The backend's own amount wins over TotalAmount, even though it arrives as text.
        QTest::newRow("backend amount first")
            << record(R"({"_nuvela_document_amount":"99","TotalAmount":5})") << std::optional<double>(99);
        // A zero does not end the search: TotalAmount is 0, so the next key with a meaningful
        // value, Total, gives 118.
        QTest::newRow("zero passed over") << record(R"({"TotalAmount":0,"Total":118})") << std::optional<double>(118);
        QTest::newRow("nested only") << record(R"({"Invoice":{"TotalAmount":"200"}})") << std::optional<double>(200);
        // An empty text at the top level counts as missing and is filled from the nested object,
        // unlike the 0 in the next row.
        QTest::newRow("empty top filled from nested")
            << record(R"({"TotalAmount":"","Invoice":{"TotalAmount":70}})") << std::optional<double>(70);
        // The top-level 0 stays and is passed over; the scan then reads the
        // nested object's own text under the key "Invoice".
        QTest::newRow("top zero stays") << record(R"({"TotalAmount":0,"Invoice":{"TotalAmount":70}})")
                                        << std::optional<double>(70);
        QTest::newRow("top zero, nothing else") << record(R"({"TotalAmount":0})") << none;
        // The last resort is a scan over the remaining keys. It leaves out the key "VAT" itself
        // but not longer names that contain it, so VatSum is taken.
        QTest::newRow("scan takes vat sum") << record(R"({"VatSum":18})") << std::optional<double>(18);
        QTest::newRow("exact VAT skipped") << record(R"({"VAT":17,"Price":100})") << std::optional<double>(100);
        // The scan passes over keys that contain certain fragments, wherever they stand:
        // "PaidTotal" holds "id" and "DiscountSum" holds "count", so neither gives an amount.
        QTest::newRow("paid contains id") << record(R"({"PaidTotal":300})") << none;
        QTest::newRow("discount contains count") << record(R"({"DiscountSum":30})") << none;
        QTest::newRow("negative credit") << record(R"({"Total":"-40"})") << std::optional<double>(-40);
        QTest::newRow("nothing") << record(R"({"Comment":"x"})") << none;
    }
    void findsTheDocumentAmount()
    {
        QFETCH(QJsonObject, doc);
        QFETCH(std::optional<double>, expected);
        const std::optional<double> got = documentAmount(doc);
        QCOMPARE(got.has_value(), expected.has_value());
        if (expected)
            QVERIFY(qFuzzyCompare(*got, *expected));
    }

    void showsAndSearchesAmounts()
    {
        // Whole amounts show no decimals and others are rounded to two, so 2750.456 becomes
        // 2,750.46. A record without an amount shows a dash.
        QCOMPARE(formatAmountDisplay(record(R"({"Total":100})")), u"100 ₪"_s);
        QCOMPARE(formatAmountDisplay(record(R"({"Total":2750.456})")), u"2,750.46 ₪"_s);
        QCOMPARE(formatAmountDisplay(record(R"({"Total":-40})")), u"-40 ₪"_s);
        QCOMPARE(formatAmountDisplay(record(R"({})")), u"—"_s);
        // The search text holds three spellings of one amount, with a decimal dot, a decimal comma
        // and grouped thousands, so a typed filter can match any of them.
        QCOMPARE(amountHay(record(R"({"Total":2750.5})")), u"2750.5 2750,5 2,750.5"_s);
        QCOMPARE(amountHay(record(R"({"Total":100})")), u"100.0 100,0 100"_s);
        QCOMPARE(amountHay(record(R"({})")), QString());
        // Whole numbers keep a ".0" here, unlike in the displayed amount, which is why the search
        // text for 100 begins with "100.0".
        QCOMPARE(numberText(100), u"100.0"_s);
        QCOMPARE(numberText(1e21), u"1e+21"_s);
    }

    void readsNumberTitleAndKind()
    {
        // A number made only of spaces is passed over for the next key, and spaces inside the
        // chosen one are removed: " 10 45 " becomes 1045.
        QCOMPARE(docNumStr(record(R"({"_nuvela_document_number":"  ","DocumentNumber":" 10 45 "})")), u"1045"_s);
        QCOMPARE(docNumStr(record(R"({"_nuvela_document_number":7,"Number":9})")), u"7"_s);
        QCOMPARE(docNumStr(record(R"({})")), QString());
        // DocumentType does not serve as a title; with the type name empty the general word for a
        // document is used.
        QCOMPARE(rowTitle(record(R"({"DocumentTypeName":"","DocumentType":"קבלה"})")), u"מסמך"_s);
        QCOMPARE(rowTitle(record(R"({"DocTypeName":"חשבונית מס"})")), u"חשבונית מס"_s);
        // The type code may be text or a number, and its key may start with either case. A code
        // that is not a number gives no type and the kind "other".
        QCOMPARE(kindOfRow(record(R"({"InvoiceType":"400"})")), u"receipt"_s);
        QCOMPARE(kindOfRow(record(R"({"invoiceType":1})")), u"invoice"_s);
        QCOMPARE(kindOfRow(record(R"({"InvoiceType":2})")), u"credit"_s);
        QCOMPARE(kindOfRow(record(R"({"InvoiceType":"A1"})")), u"other"_s);
        QVERIFY(!invoiceType(record(R"({"InvoiceType":"A1"})")));
    }

    void readsDates_data()
    {
        // The key is eight digits for comparing and sorting, with zeros when no date is found,
        // while the cell is the text shown in the table.
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("cell");
        QTest::newRow("iso with time") << record(R"({"DocumentDate":"2025-03-14T10:30:00"})") << u"20250314"_s
                                       << u"2025-03-14"_s;
        QTest::newRow("eight digits") << record(R"({"DocDate":"20250314"})") << u"20250314"_s << u"2025-03-14"_s;
        QTest::newRow("slashes") << record(R"({"CreateDate":"14/03/2025"})") << u"00000000"_s << u"1403-20-25"_s;
        QTest::newRow("none") << record(R"({})") << u"00000000"_s << QString();
        // The readers' own key order decides, not the order in the JSON: DocumentDate wins
        // although InvoiceDate stands first.
        QTest::newRow("first key wins") << record(R"({"InvoiceDate":"2024-01-02","DocumentDate":"2025-05-06"})")
                                        << u"20250506"_s << u"2025-05-06"_s;
    }
    void readsDates()
    {
        QFETCH(QJsonObject, doc);
        QFETCH(QString, key);
        QFETCH(QString, cell);
        QCOMPARE(docDateKey(doc), key);
        QCOMPARE(formatDocDateCell(doc), cell);
    }

    void readsTheIdentity()
    {
        // The type and number together form the row key. A number given as text is converted, so
        // "812" becomes the integer 812, while "8a" further down gives none.
        const QJsonObject full =
            record(R"({"_nuvela_document_type_for_url":"Receipt","_nuvela_document_number":"812"})");
        QCOMPARE(typeForUrl(full), std::optional<QString>(u"Receipt"_s));
        QCOMPARE(numForUrl(full), std::optional<qint64>(812));
        QCOMPARE(rowKey(full), u"Receipt|812"_s);
        const QJsonObject bare = record(R"({"_nuvela_document_number":"8a"})");
        QVERIFY(!typeForUrl(bare));
        QVERIFY(!numForUrl(bare));
        // A missing number is written as the word null, so the row still gets a key.
        QCOMPARE(rowKey(record(R"({"_nuvela_document_type_for_url":"Invoice"})")), u"Invoice|null"_s);
    }
};

NUVELA_TEST_MAIN(TestAssociationDocumentReaders)
#include "tst_association_document_readers.moc"
