// The forecast and categories tabs' rules: the chart's axis labels and
// range, the table's month label and status, the categories shown, their
// names and lines, and the colour text reader.

#include "services/finance/forecast_rules.h"
#include "support/json_text.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::finance;
using nuvela::test::jsonObject;

// Checks the readers behind the forecast chart, its table and the category list, by passing small
// JSON records or plain values and comparing what comes back. Qt Test runs the private slots one
// by one, and the class has no members, so no slot depends on another. Odd input is tried beside
// good input: the expected answer is then a default text, 0, an empty list or no value.
class TstForecastRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void axisLabels()
    {
        // Up to 14 months every month carries a label, beyond it the even positions.
        QList<int> labelled;
        // The loop goes one step past the 24 months on each side. 24 is even and still gets no
        // label, so the range check applies on top of the even rule.
        for (int x = -1; x <= 24; ++x)
            if (axisLabelAt(x, 24))
                labelled.append(x);
        QCOMPARE(labelled, (QList<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}));
        for (int x = 0; x < 12; ++x)
            QVERIFY(axisLabelAt(x, 12));
        QVERIFY(axisLabelAt(13, 14));
        QVERIFY(!axisLabelAt(12, 12));

        QCOMPARE(axisLabel(jsonObject("{\"month_name\":\"ספטמבר\",\"month\":9}")), u"ספט"_s);
        QCOMPARE(axisLabel(jsonObject("{\"month_name\":\"מאי\"}")), u"מאי"_s);
        QCOMPARE(axisLabel(jsonObject("{\"month\":11}")), u"11"_s);
        QCOMPARE(axisLabel(jsonObject("{}")), u"0"_s);
        QCOMPARE(tableMonthLabel(jsonObject("{\"month_name\":\"ספטמבר\",\"year\":2025}")), u"ספטמבר 2025"_s);
        QCOMPARE(tableMonthLabel(jsonObject("{\"year\":2025}")), u" 2025"_s);
    }

    void rangeAndStatus()
    {
        // Both ranges fit a margin of 12% of the span plus 1: a span of 1000 gives 120 + 1 = 121,
        // and a flat line gives 0 + 1, which keeps the range from having no height.
        const ChartRange flat = closingRange({500, 500, 500});
        QCOMPARE(flat.low, 499.0);
        QCOMPARE(flat.high, 501.0);
        const ChartRange spread = closingRange({-100, 900});
        QCOMPARE(spread.low, -100 - 121.0);
        QCOMPARE(spread.high, 900 + 121.0);
        const QList<double> grid = gridValues(spread);
        QVERIFY(grid.size() >= 3 && grid.size() <= 6);
        QVERIFY(grid.contains(0.0));
        QVERIFY(grid.first() >= spread.low && grid.last() <= spread.high);

        QCOMPARE(closingStatus(0), u"✓ תקין"_s);
        QCOMPARE(closingStatus(-0.01), u"⚠️"_s);
        QCOMPARE(yearsLabel(1), u"1 שנים"_s);
        QCOMPARE(clampedYears(9), 5);
        QCOMPARE(clampedYears(0), 1);

        // Of the three entries the text and the empty record are dropped, which leaves 1. A
        // summary that is a list instead of a record counts as none.
        const auto reply = jsonObject("{\"forecast\":[{\"closing\":1},\"x\",{}],\"summary\":[1]}");
        QCOMPARE(forecastMonths(reply).size(), 1);
        QVERIFY(!forecastSummary(reply));
        QVERIFY(forecastMonths(std::nullopt).isEmpty());
    }

    void categories()
    {
        const QList<QJsonObject> fromCashflow{jsonObject("{\"id\":1}")};
        const QJsonArray listed = QJsonDocument::fromJson("[{\"id\":1},{\"id\":2},{\"id\":3}]").array();
        // The cash flow's categories win, even when the list holds more.
        QCOMPARE(shownCategories(fromCashflow, listed).size(), 1);
        QCOMPARE(shownCategories({}, listed).size(), 3);

        QCOMPARE(categoryId(jsonObject("{\"id\":\"12\"}")), 12);
        QCOMPARE(categoryId(jsonObject("{\"id\":\"x\"}")), 0);
        QCOMPARE(categoryName(jsonObject("{\"name_he\":\"\",\"name\":\"water\"}")), u"water"_s);
        QCOMPARE(categoryName(jsonObject("{}")), u"קטגוריה"_s);
        // Known types and sections are translated, unknown ones such as "transfer" pass through
        // unchanged, and a missing section takes its separator with it.
        QCOMPARE(categorySubtitle(jsonObject("{\"type\":\"income\",\"section\":\"home\"}")), u"הכנסה · ביתי"_s);
        QCOMPARE(categorySubtitle(jsonObject("{\"type\":\"expense\"}")), u"הוצאה"_s);
        QCOMPARE(categorySubtitle(jsonObject("{\"type\":\"transfer\",\"section\":\"x\"}")), u"transfer · x"_s);
        QCOMPARE(colorUpdatedText(u"חשמל"_s), u"הצבע של \"חשמל\" עודכן"_s);
    }

    void colours()
    {
        QCOMPARE(categoryPalette().size(), 15);
        QCOMPARE(categoryPalette().at(1), u"#388E3C"_s);
        // Equality would also hold if both forms were refused, so the next check pins the value:
        // six digits get FF in front as full opacity, while eight digits bring their own first
        // byte.
        QCOMPARE(parseHexColor(u"388E3C"_s), parseHexColor(u"#388E3C"_s));
        QCOMPARE(parseHexColor(u"#388e3c"_s), 0xFF388E3Cu);
        QCOMPARE(parseHexColor(u"80388E3C"_s), 0x80388E3Cu);
        QCOMPARE(parseHexColor(u" #1976D2 "_s), 0xFF1976D2u);
        for (const QString &refused : {u"#388E3C1"_s, u"#12345"_s, u"zzzzzz"_s, QString()})
            QVERIFY2(!parseHexColor(refused), qPrintable(refused));
        // Seven characters are no colour: the brand colour stands.
        QCOMPARE(categoryDisplayColor(jsonObject("{\"color\":\"#388E3C1\"}")), 0xFF7C9EB2u);
        QCOMPARE(categoryDisplayColor(jsonObject("{\"color\":\"d32f2f\"}")), 0xFFD32F2Fu);
        // Case is ignored, but the # takes part in the comparison, although parseHexColor reads
        // both forms as one colour.
        QVERIFY(isCurrentColor(u"#388E3C"_s, u"#388e3c"_s));
        QVERIFY(!isCurrentColor(u"#388E3C"_s, u"388E3C"_s));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstForecastRules)
#include "tst_forecast_rules.moc"
