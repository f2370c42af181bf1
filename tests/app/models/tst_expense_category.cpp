/*
 * Checks expense categories from three sides: parsing a category and its colour from JSON, the
 * built-in list with its lookup by id, and the choice of a Hebrew label for a finance entry. The
 * label tests go through financeEntryCategoryLabel() with whole entries, while slugTable() tests
 * the two helpers for key-like names directly. No state is shared between the tests.
 */
#include "models/expense_categories.h"
#include "models/expense_category.h"
#include "utils/labels/finance_labels.h"

#include "json_fixture.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using test::parse;

class TestExpenseCategory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void colours_data();
    void colours();
    void categoryFromJson_data();
    void categoryFromJson();
    void builtins();
    void entryLabel_data();
    void entryLabel();
    void slugTable();
};

void TestExpenseCategory::colours_data()
{
    QTest::addColumn<QString>("text"); // null: absent
    QTest::addColumn<quint32>("argb");
    QTest::newRow("six digits") << u"#4CAF50"_s << quint32(0xFF4CAF50);
    QTest::newRow("no hash") << u"4caf50"_s << quint32(0xFF4CAF50);
    // With eight digits the first two are the alpha, here 80, and no FF is added.
    QTest::newRow("eight digits carry alpha") << u"#804CAF50"_s << quint32(0x804CAF50);
    // The expected value is what results from putting FF before the digits and reading the whole
    // as one number: ffabc is 0x000FFABC. The top byte is then 00, so the short form is not
    // widened to six digits.
    QTest::newRow("three digits are transparent") << u"#abc"_s << quint32(0x000FFABC);
    // The hash is dropped wherever it stands, leaving 4CAF50.
    QTest::newRow("hash later in text") << u"4C#AF50"_s << quint32(0xFF4CAF50);
    // Text that cannot be read as a colour gives the opaque grey 0xFF9E9E9E, the same as no colour
    // at all.
    QTest::newRow("not hexadecimal") << u"zz"_s << quint32(0xFF9E9E9E);
    QTest::newRow("empty") << u""_s << quint32(0xFF9E9E9E);
    QTest::newRow("absent") << QString() << quint32(0xFF9E9E9E);
    QTest::newRow("too long") << u"#1234567890ABCDEF"_s << quint32(0xFF9E9E9E);
}

void TestExpenseCategory::colours()
{
    QFETCH(QString, text);
    // A null QString in the table stands for a missing value and is turned into nullopt here.
    QTEST(parseCategoryColor(text.isNull() ? std::nullopt : std::optional<QString>(text)), "argb");
}

void TestExpenseCategory::categoryFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<CategorySection>("section");
    QTest::addColumn<CategoryType>("type");
    QTest::newRow("business income") << QByteArray(R"({"section":"business","type":"income"})")
                                     << CategorySection::business << CategoryType::income;
    // Matching is exact, so capitals give the defaults home and expense, just as missing fields
    // do.
    QTest::newRow("capital letters") << QByteArray(R"({"section":"Business","type":"Income"})") << CategorySection::home
                                     << CategoryType::expense;
    QTest::newRow("missing") << QByteArray("{}") << CategorySection::home << CategoryType::expense;
}

void TestExpenseCategory::categoryFromJson()
{
    QFETCH(QByteArray, json);
    const ExpenseCategory c = ExpenseCategory::fromJson(parse(json));
    QTEST(c.section, "section");
    QTEST(c.type, "type");
    // No row gives an icon or a colour, so these defaults must hold in each of them.
    QCOMPARE(c.icon, u"category"_s);
    QCOMPARE(c.color, quint32(0xFF9E9E9E));
    // The id and is_must arrive as text and must still become the number 7 and true. With both
    // names present, displayName() prefers the Hebrew one.
    const ExpenseCategory full = ExpenseCategory::fromJson(
        parse(R"({"id":"7","name":"food","name_he":"מזון","is_must":"1","color":"#FF5722","sort_order":3})"));
    QCOMPARE(full.id, 7);
    QCOMPARE(full.displayName(), u"מזון"_s);
    QVERIFY(full.isMust);
    QCOMPARE(full.color, quint32(0xFFFF5722));
}

void TestExpenseCategory::builtins()
{
    QList<ExpenseCategory> all = DefaultCategories::all();
    QCOMPARE(all.size(), 26);
    // Ids run from 1 without gaps in list order, so index 13 below is the category with id 14.
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all.at(i).id, i + 1);
    QCOMPARE(all.at(13).nameHe, std::optional<QString>(u"Quorvel"_s));
    QCOMPARE(all.at(25).icon, u"keyboard_control"_s);
    // Changing the returned list must not reach the built-in data, so the next call has to give
    // the old name again.
    all[0].name = u"changed"_s;
    QCOMPARE(DefaultCategories::all().at(0).name, u"parent_payments"_s);

    // 0 and 27 lie just outside the valid ids 1 to 26.
    QVERIFY(!DefaultCategories::findById(0));
    QVERIFY(!DefaultCategories::findById(27));
    const std::optional<ExpenseCategory> gas = DefaultCategories::findById(7);
    // QVERIFY leaves the function on failure, so gas is dereferenced below only when it holds a
    // category.
    QVERIFY(gas);
    QCOMPARE(gas->name, u"business_gas"_s);
    QCOMPARE(gas->color, quint32(0xFFFF5722));
    QCOMPARE(gas->section, CategorySection::business);
    QVERIFY(gas->isMust);
    QCOMPARE(DefaultCategories::findById(21)->isMust, false);
    QCOMPARE(DefaultCategories::findById(2)->type, CategoryType::income);
}

void TestExpenseCategory::entryLabel_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("label");
    // A Hebrew field that holds a key instead of a readable name is skipped, and category_name is
    // then translated through the table.
    QTest::newRow("key-like Hebrew field passed over")
        << QByteArray(R"({"category_he":"children_fees","category_name":"children_fees"})") << QString()
        << u"תשלומי הורים"_s;
    // A readable Hebrew field wins over category_name and is trimmed.
    QTest::newRow("Hebrew field") << QByteArray(R"({"cat_name_he":" שכירות ","category_name":"rent_business"})")
                                  << QString() << u"שכירות"_s;
    QTest::newRow("capitals shown as is")
        << QByteArray(R"({"category_name":" Office Rent "})") << QString() << u"Office Rent"_s;
    // This looks like a key but has no translation, so the key itself is shown and not the
    // fallback.
    QTest::newRow("unknown key shown as key")
        << QByteArray(R"({"category_name":"snacks_2"})") << QString() << u"snacks_2"_s;
    QTest::newRow("category used without category_name")
        << QByteArray(R"({"category":"taxes"})") << QString() << u"מיסים (מע\"מ, מס הכנסה)"_s;
    // An empty category_name still ends the search, so "water" is ignored and the fallback is
    // shown. In the next row a null counts as missing, and "water" is translated.
    QTest::newRow("empty category_name does not fall through")
        << QByteArray(R"({"category_name":"","category":"water"})") << u"הוצאה"_s << u"הוצאה"_s;
    QTest::newRow("null category_name falls through")
        << QByteArray(R"({"category_name":null,"category":"water"})") << u"הוצאה"_s << u"מים"_s;
    QTest::newRow("none of the keys") << QByteArray("{}") << u"—"_s << u"—"_s;
}

void TestExpenseCategory::entryLabel()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, fallback);
    QTEST(financeEntryCategoryLabel(parse(entry), fallback), "label");
}

void TestExpenseCategory::slugTable()
{
    // The lookup trims and lowers its input first, so "  Children_Fees " finds children_fees.
    // looksLikeSlug() does neither and rejects capitals.
    QCOMPARE(financeCategoryHeFromSlug(u"  Children_Fees "_s), std::optional<QString>(u"תשלומי הורים"_s));
    QCOMPARE(financeCategoryHeFromSlug(u"quorvel"_s), std::optional<QString>(u"Quorvel"_s));
    QVERIFY(!financeCategoryHeFromSlug(u"business_rent"_s));
    QVERIFY(!financeCategoryHeFromSlug(u"  "_s));
    QVERIFY(looksLikeSlug(u"a_1"_s));
    QVERIFY(!looksLikeSlug(u"A_1"_s));
    QVERIFY(!looksLikeSlug(QString()));
    QVERIFY(!looksLikeSlug(u"a b"_s));
}

NUVELA_TEST_GUILESS_MAIN(TestExpenseCategory)
#include "tst_expense_category.moc"
