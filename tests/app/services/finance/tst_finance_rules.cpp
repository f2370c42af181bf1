// The finance screen's rules: the lenient amount, both summary shapes and
// the overview's fallback to the entries, the entry readers, the typed
// amount and the body it gives, the category choices, the money formats
// and which reply addresses open.

#include "services/api/api_core.h"
#include "services/finance/finance_rules.h"
#include "support/fake_url_launcher.h"
#include "support/json_text.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::finance;
using nuvela::test::jsonObject;

namespace {

// Without the marks and spaces the locale puts around numbers.
QString plain(QString text)
{
    // First the right-to-left and left-to-right marks go, then the no-break space, its narrow form
    // and the ordinary space. Digits, separators, signs and the currency symbol stay and are
    // compared.
    text.remove(QChar(0x200F));
    text.remove(QChar(0x200E));
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    text.remove(u' ');
    return text;
}

} // namespace

class TstFinanceRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lenientAmounts_data()
    {
        // The column holds QJsonValue itself, so that a row can carry undefined, null or a boolean
        // as well as numbers and text.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("expected");
        // Undefined is what QJsonObject::value() gives for a key that is not there.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
        QTest::newRow("number") << QJsonValue(42.25) << 42.25;
        QTest::newRow("numeric text") << QJsonValue(u"1200.50"_s) << 1200.5;
        QTest::newRow("spaced text") << QJsonValue(u" 7 "_s) << 7.0;
        // Grouped text is not read as 1200 here. typedAmount, tested below, does accept the comma
        // in what a user types.
        QTest::newRow("thousands comma") << QJsonValue(u"1,200"_s) << 0.0;
        QTest::newRow("word") << QJsonValue(u"abc"_s) << 0.0;
        // A boolean is not a number, so true reads 0 and not 1.
        QTest::newRow("flag") << QJsonValue(true) << 0.0;
    }
    void lenientAmounts()
    {
        QFETCH(QJsonValue, value);
        QFETCH(double, expected);
        QCOMPARE(num(value), expected);
    }

    void summaryShapes()
    {
        // The nested shape wins and gives its three numbers.
        const auto nested = asSummaryMap(jsonObject(
            "{\"total_income\":5,\"summary\":{\"this_month\":{\"income\":1000,\"expenses\":\"400\",\"net\":600}}}"));
        // The outer total_income of 5 loses to the 1000 inside summary.this_month; the expenses
        // there are text and are still read.
        QCOMPARE(summaryIncome(nested), 1000.0);
        QCOMPARE(summaryExpense(nested), 400.0);
        QCOMPARE(summaryBalance(nested), 600.0);
        // A flat one without a balance gives the difference.
        const auto flat = asSummaryMap(jsonObject("{\"income_total\":500,\"expense_total\":200}"));
        // No balance key exists, so it is worked out as 500 - 200 = 300. A key that is present but
        // null, as in the next case, blocks that and reads 0 instead of 9.
        QCOMPARE(summaryBalance(flat), 300.0);
        // `balance` present but null reads 0; the keys are taken in order.
        QCOMPARE(summaryBalance(asSummaryMap(jsonObject("{\"income\":9,\"balance\":null}"))), 0.0);
        QCOMPARE(summaryIncome(asSummaryMap(jsonObject("{\"income\":9,\"sum_income\":3}"))), 9.0);
        QCOMPARE(summaryIncome(std::nullopt), 0.0);
        // An absent reply stays absent instead of turning into an empty summary, and its readers
        // then give 0.
        QVERIFY(!asSummaryMap(std::nullopt));
    }

    void overviewFallsBackToEntries()
    {
        // The entries differ on purpose: a type in capitals with a text amount, an empty
        // category_type that falls back to type, and an entry with no type, which counts as an
        // expense. The amounts sit under three different keys.
        const QList<QJsonObject> entries{jsonObject("{\"category_type\":\"INCOME\",\"amount\":\"300\"}"),
                                         jsonObject("{\"category_type\":\"\",\"type\":\"income\",\"sum\":200}"),
                                         jsonObject("{\"value\":50}")};
        // Both figures 0: the entries are summed, the balance is their difference...
        OverviewTotals totals = overviewTotals(asSummaryMap(jsonObject("{\"total_income\":0}")), entries);
        // Income is 300 + 200 = 500 and the expense is 50, which leaves 450.
        QCOMPARE(totals.income, 500.0);
        QCOMPARE(totals.expense, 50.0);
        QCOMPARE(totals.balance, 450.0);
        // ...unless the summary holds a balance of its own.
        totals = overviewTotals(asSummaryMap(jsonObject("{\"total_income\":0,\"balance\":77}")), entries);
        QCOMPARE(totals.income, 500.0);
        // The summary's 77 is kept although the entries would give 450.
        QCOMPARE(totals.balance, 77.0);
        // With figures of its own the summary stands.
        totals = overviewTotals(asSummaryMap(jsonObject("{\"total_income\":10}")), entries);
        QCOMPARE(totals.income, 10.0);
        // One figure that is not 0 is enough to keep the entries out: the expense stays 0 and does
        // not become 50.
        QCOMPARE(totals.expense, 0.0);
        // No summary at all behaves like one whose figures are both 0.
        QCOMPARE(overviewTotals(std::nullopt, entries).balance, 450.0);
    }

    void listsAndMonths()
    {
        const QJsonValue list = QJsonDocument::fromJson("[{\"a\":1},3,{},\"x\",{\"b\":2}]").array();
        // The numbers, texts and empty objects are dropped, so two of the five elements remain.
        QCOMPARE(parseMapList(list).size(), 2);
        QVERIFY(parseMapList(QJsonValue(u"x"_s)).isEmpty());
        // A key whose value is not a list is passed over for the next one. The elements themselves
        // are not filtered, so the two plain numbers count.
        QCOMPARE(listFrom(jsonObject("{\"items\":\"no\",\"data\":[1,2]}")).size(), 2);
        // With two lists in the reply, categories is taken before data.
        QCOMPARE(listFrom(jsonObject("{\"categories\":[1],\"data\":[1,2]}")).size(), 1);
        QVERIFY(listFrom(std::nullopt).isEmpty());
        QCOMPARE(openingBalance(jsonObject("{\"opening_balance\":\"18500.50\"}")), 18500.5);
        // The step has to carry the year along in both directions, December to January and back.
        QCOMPARE(shiftedMonth(QDate(2025, 1, 1), -1), QDate(2024, 12, 1));
        QCOMPARE(shiftedMonth(QDate(2024, 12, 1), 1), QDate(2025, 1, 1));
    }

    void entryReaders()
    {
        QCOMPARE(entryDate(jsonObject("{\"date\":\"2025-03-09\"}")), u"09/03/2025"_s);
        // A null date counts as missing and the next key is tried; the time of day is left out of
        // the result.
        QCOMPARE(entryDate(jsonObject("{\"date\":null,\"entry_date\":\"2025-03-09 10:30:00\"}")), u"09/03/2025"_s);
        QCOMPARE(entryDate(jsonObject("{\"created_at\":\"2025-03-09T10:30:00Z\"}")), u"09/03/2025"_s);
        // Text that is not a date is shown as it came.
        QCOMPARE(entryDate(jsonObject("{\"date\":\"אתמול\"}")), u"אתמול"_s);
        QCOMPARE(entryDate(jsonObject("{}")), QString());
        // The title is taken before the note when both are present.
        QCOMPARE(entryDesc(jsonObject("{\"title\":\"שכר דירה\",\"note\":\"x\"}")), u"שכר דירה"_s);
        QCOMPARE(entryAmount(jsonObject("{\"amount\":\"1250.50\"}")), 1250.5);
        QCOMPARE(entryId(jsonObject("{\"id\":\"12\"}")), 12);
        QCOMPARE(entryId(jsonObject("{\"entry_id\":7}")), 7);
        // An unreadable id is absent, not 0, so it cannot be mistaken for an entry's number. 7.5
        // is refused as well, not cut to 7.
        QVERIFY(!entryId(jsonObject("{\"id\":\"abc\"}")));
        QVERIFY(!entryId(jsonObject("{\"id\":7.5}")));
        QCOMPARE(entrySector(jsonObject("{\"section\":\"home\"}")), u"ביתי"_s);
        QCOMPARE(entrySector(jsonObject("{\"section\":\"business\"}")), u"עסקי"_s);
        // A section without a translation is shown under its own name.
        QCOMPARE(entrySector(jsonObject("{\"section\":\"other\"}")), u"other"_s);
        QCOMPARE(expenseSubtitle(jsonObject("{\"date\":\"2025-03-09\"}")), u"09/03/2025 · הוצאה"_s);
        // With no date the separator goes too, and the word stands alone.
        QCOMPARE(expenseSubtitle(jsonObject("{}")), u"הוצאה"_s);
        QCOMPARE(incomeSubtitle(jsonObject("{\"category\":\"children_fees\"}")), u"תשלומי הורים"_s);
        // category_type decides before type when the two disagree.
        QVERIFY(!isIncomeEntry(jsonObject("{\"category_type\":\"expense\",\"type\":\"income\"}")));
    }

    void typedAmountsAndBody()
    {
        QCOMPARE(typedAmount(u"1,250.5"_s), 1250.5);
        // These are refused: zero, a negative amount, a word, empty input, and a number too large
        // for a double.
        for (const QString &refused : {u"0"_s, u"-3"_s, u"abc"_s, QString(), u"1e999"_s})
            QVERIFY2(!typedAmount(refused), qPrintable(refused));
        const QJsonObject body = entryBody(1250.5, u"   "_s, QDate(2024, 12, 1), std::nullopt);
        // A description of spaces becomes empty but is still sent, and without a chosen category
        // there is no category_id key. The date contributes its year and month; the day is not
        // sent.
        QCOMPARE(body, jsonObject("{\"amount\":1250.5,\"description\":\"\",\"year\":2024,\"month\":12}"));
        QCOMPARE(entryBody(5, u" חשמל "_s, QDate(2025, 2, 1), 7).value(u"category_id"_s), QJsonValue(7));

        const QJsonArray categories =
            QJsonDocument::fromJson(
                "[{\"id\":\"7\",\"name_he\":\"\",\"name\":\"water\"},{\"id\":\"x\",\"name\":\"bad\"},"
                "{\"id\":3,\"name_he\":\"חשמל\"},{\"id\":4},5]")
                .array();
        // The id "7" is accepted as text, and its empty Hebrew name gives way to the plain name.
        // The row with id "x" and the bare 5 are dropped, and the row without any name gets the
        // general word for a category.
        QCOMPARE(categoryOptions(categories, EntryKind::expense),
                 (QList<CategoryOption>{{7, u"water"_s}, {3, u"חשמל"_s}, {4, u"קטגוריה"_s}}));

        // Each kind of entry is offered its own categories and those without a type.
        const QJsonArray typed = QJsonDocument::fromJson(R"([{"id":1,"name_he":"תשלומי הורים","type":"income"},
            {"id":4,"name_he":"שכר דירה","type":"expense"},{"id":5,"name_he":"חשמל","type":" Expense"},
            {"id":9,"name_he":"כללי"}])")
                                     .array();
        // The type " Expense" matches despite the space and the capital. The entry with id 9 has
        // no type and so appears in both lists.
        QCOMPARE(categoryOptions(typed, EntryKind::expense),
                 (QList<CategoryOption>{{4, u"שכר דירה"_s}, {5, u"חשמל"_s}, {9, u"כללי"_s}}));
        QCOMPARE(categoryOptions(typed, EntryKind::income),
                 (QList<CategoryOption>{{1, u"תשלומי הורים"_s}, {9, u"כללי"_s}}));
    }

    void moneyFormats_data()
    {
        // The money functions run while this table is being built; the slot itself compares
        // finished texts.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouped") << money(1234.6) << u"1,235₪"_s;
        // A half goes to the even neighbour: 45750.5 falls to 45,750 while 45751.5 in the next row
        // climbs to 45,752. Rounding halves up would give 45,751 for the first.
        QTest::newRow("half goes to even, down") << money(45750.5) << u"45,750₪"_s;
        QTest::newRow("half goes to even, up") << money(45751.5) << u"45,752₪"_s;
        QTest::newRow("negative") << money(-200) << u"-200₪"_s;
        QTest::newRow("agorot kept") << money(1250.5, MoneyPlaces::exact) << u"1,250.5₪"_s;
        QTest::newRow("no zero agorot") << money(3, MoneyPlaces::exact) << u"3₪"_s;
        // At two places 9.999 becomes 10.00, and the zeros are then dropped.
        QTest::newRow("two places at most") << money(9.999, MoneyPlaces::exact) << u"10₪"_s;
        QTest::newRow("change down") << moneyChange(-250.4) << u"-250₪"_s;
        // Zero carries a plus sign, like a rise.
        QTest::newRow("change none") << moneyChange(0) << u"+0₪"_s;
        QTest::newRow("change up") << moneyChange(1838) << u"+1,838₪"_s;
    }

    void moneyFormats()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        // Both the marks and the spaces are stripped before comparing, so a difference in them
        // between locales does not fail the row.
        QCOMPARE(plain(shown), expected);
        // The locale's currency form: the sign before the digits, "₪" after them.
        QVERIFY(shown.endsWith(u"₪"_s));
    }

    // This checks that the number is not written out in full; the exact short form is left open.
    void compactNumbers() { QVERIFY(!compactNumber(12000).contains(u"12000"_s)); }

    void childrenTotalCountsEveryStatus()
    {
        Child active;
        active.monthlyPayment = 2800;
        Child left;
        left.status = u"inactive"_s;
        left.monthlyPayment = 2700.5;
        // The inactive child counts too: 2800 + 2700.5, and the default Child adds 0, which makes
        // 5500.5.
        QCOMPARE(childrenIncomeTotal({active, left, Child()}), 5500.5);
    }

    void replyAddresses()
    {
        // This is created before the first address is opened and lives through the whole slot,
        // collecting in its opened list what openReplyAddress hands on.
        test::FakeUrlLauncher launcher;
        ApiCore::setSiteUrl(u"https://example.org"_s);
        // An https address may be on another host than the site itself.
        QCOMPARE(openReplyAddress(u"https://files.example.org/c.pdf"_s), AddressOpening::opened);
        // An address on this machine from a remote backend, plain http, a file.
        QCOMPARE(openReplyAddress(u"http://127.0.0.1:9/c.pdf"_s), AddressOpening::insecure);
        QCOMPARE(openReplyAddress(u"http://files.example.org/c.pdf"_s), AddressOpening::insecure);
        QCOMPARE(openReplyAddress(u"file:///etc/passwd"_s), AddressOpening::insecure);
        // One entry means that the three refused addresses never reached the launcher.
        QCOMPARE(launcher.opened.size(), 1);
        // A backend on this machine may hand over its own addresses.
        ApiCore::setSiteUrl(u"http://127.0.0.1:8788"_s);
        // Plain http on this machine was refused above while the site was remote; now the site's
        // own address is local and the same kind of address opens.
        QCOMPARE(openReplyAddress(u"http://127.0.0.1:8788/x/c.pdf"_s), AddressOpening::opened);
        // The launcher now reports failure. The address itself is acceptable, so the result is
        // notOpened and not insecure, which lets a caller tell the two cases apart.
        launcher.systemOpens = false;
        QCOMPARE(openReplyAddress(u"https://files.example.org/c.pdf"_s), AddressOpening::notOpened);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstFinanceRules)
#include "tst_finance_rules.moc"
