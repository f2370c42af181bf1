/*
 * Checks the allergy catalogue, the single line made from a free text and a JSON list of allergy
 * codes, and the text shown for an employee's role. The line's inputs and its result are
 * optionals, so a row can tell nothing to show from an empty string. Damaged or absent input is
 * expected to give an ordinary result, not a failure.
 */
#include "support/optional_metatypes.h"
#include "support/test_main.h"
#include "utils/labels/allergy_catalogue.h"
#include "utils/labels/employee_role_labels.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

using OptText = std::optional<QString>;

class TestAllergyCatalogue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueOrder();
    void formatLine_data();
    void formatLine();
    void parseCodes();
    void roleLabel_data();
    void roleLabel();
};

void TestAllergyCatalogue::catalogueOrder()
{
    const auto catalogue = allergyCatalog();
    // The size, both ends and one entry in between are pinned, so adding, removing or moving
    // entries can fail here.
    QCOMPARE(catalogue.size(), std::size_t(18));
    QCOMPARE(catalogue.front().key, u"peanuts");
    QCOMPARE(catalogue[5].label, u"חיטה / גלוטן");
    QCOMPARE(catalogue.back().key, u"mold");
}

void TestAllergyCatalogue::formatLine_data()
{
    QTest::addColumn<OptText>("freeText");
    QTest::addColumn<OptText>("codes");
    QTest::addColumn<OptText>("expected");
    // Known codes become their labels in the order of the list, and an unknown one is shown as its
    // own text.
    QTest::newRow("codes in order, unknown kept")
        << OptText() << OptText(u"[\"milk\",\"x\",\"eggs\"]"_s) << OptText(u"חלב · x · ביצים"_s);
    // The free text is trimmed and comes first; since it already mentions pollen, that code adds
    // no second mention, and only milk is appended.
    QTest::newRow("free text already names pollen")
        << OptText(u"  רגישות לאבקנים באביב "_s) << OptText(u"[\"pollen\",\"milk\"]"_s)
        << OptText(u"רגישות לאבקנים באביב · חלב"_s);
    // Repeats within the codes are not merged; only the free text can suppress a code.
    QTest::newRow("duplicate code twice") << OptText() << OptText(u"[\"milk\",\"milk\"]"_s) << OptText(u"חלב · חלב"_s);
    QTest::newRow("blank text, no codes") << OptText(u"   "_s) << OptText() << OptText();
    // A list that cannot be parsed counts as no codes, so the trimmed free text still gets
    // through.
    QTest::newRow("codes not JSON, with text") << OptText(u" דבש "_s) << OptText(u"milk,"_s) << OptText(u"דבש"_s);
    QTest::newRow("codes not JSON, no text") << OptText() << OptText(u"{oops"_s) << OptText();
    // Valid JSON that is not an array is treated like no codes.
    QTest::newRow("object") << OptText() << OptText(u"{\"a\":1}"_s) << OptText();
    QTest::newRow("number") << OptText() << OptText(u"5"_s) << OptText();
    QTest::newRow("empty list") << OptText() << OptText(u"[]"_s) << OptText();
    // A number is turned into text, while an empty string leaves no item and no separator.
    QTest::newRow("number element, empty dropped") << OptText() << OptText(u"[7,\"\"]"_s) << OptText(u"7"_s);
    // Codes are matched without trimming or changing case, so both stay unknown; the blank of the
    // second one is why two blanks follow the separator.
    QTest::newRow("exact match only") << OptText() << OptText(u"[\"Milk\",\" milk\"]"_s) << OptText(u"Milk ·  milk"_s);
}

void TestAllergyCatalogue::formatLine()
{
    QFETCH(OptText, freeText);
    QFETCH(OptText, codes);
    QFETCH(OptText, expected);
    QCOMPARE(nuvelaFormatAllergiesLine(freeText, codes), expected);
}

void TestAllergyCatalogue::parseCodes()
{
    QCOMPARE(nuvelaParseAllergyCodes(u"[\"milk\",1,\"\",\"milk\"]"_s), (QStringList{u"milk"_s, u"1"_s, u"milk"_s}));
    QVERIFY(nuvelaParseAllergyCodes(std::nullopt).isEmpty());
    QVERIFY(nuvelaParseAllergyCodes(u"not json"_s).isEmpty());
}

void TestAllergyCatalogue::roleLabel_data()
{
    QTest::addColumn<QJsonValue>("role");
    QTest::addColumn<QString>("expected");
    // Case and outer blanks do not matter when the role is looked up.
    QTest::newRow("capital and blank") << QJsonValue(u"Manager "_s) << u"מנהל/ת"_s;
    QTest::newRow("caregiver") << QJsonValue(u"caregiver"_s) << u"מטפל/ת / מחנך/ת"_s;
    // Outside the table the role is still trimmed but keeps its capital letter.
    QTest::newRow("outside the table") << QJsonValue(u" Driver "_s) << u"Driver"_s;
    QTest::newRow("empty") << QJsonValue(u""_s) << u"—"_s;
    QTest::newRow("blanks") << QJsonValue(u"   "_s) << u"—"_s;
    // An undefined value and a JSON null both give the same dash as a blank text.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << u"—"_s;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << u"—"_s;
}

void TestAllergyCatalogue::roleLabel()
{
    QFETCH(QJsonValue, role);
    QFETCH(QString, expected);
    QCOMPARE(employeeRoleLabel(role), expected);
}

NUVELA_TEST_GUILESS_MAIN(TestAllergyCatalogue)
#include "tst_allergy_catalogue.moc"
