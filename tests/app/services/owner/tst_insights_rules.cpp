// The insights' readings: lenient numbers, the 80 / 60 colour thresholds,
// the first eight punctuality rows, dots up to twelve points, the revenue
// axis labels and the period line.

#include "services/owner/insights_rules.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

// Feeds loosely typed JSON and plain numbers to the insights functions and compares what comes
// back. The colour cases run as a table, one row at a time; the other slots build their input in
// place and share no state.
class TstInsightsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thresholds_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<uint>("color");
        QTest::newRow("80 green") << 80.0 << uint(insights::kGood);
        QTest::newRow("79.9 yellow") << 79.9 << uint(insights::kMiddling);
        QTest::newRow("60 yellow") << 60.0 << uint(insights::kMiddling);
        QTest::newRow("59 red") << 59.0 << uint(insights::kPoor);
    }
    void thresholds()
    {
        QFETCH(double, percent);
        QFETCH(uint, color);
        // Colours travel as uint because the column is declared as uint, and QFETCH must name the
        // column's exact type.
        QCOMPARE(uint(insights::thresholdColor(percent)), color);
    }

    void numbersAndRows()
    {
        QCOMPARE(insights::toDouble(QJsonValue(u"12"_s)), 12.0);
        QCOMPARE(insights::toDouble(QJsonValue(u"abc"_s)), 0.0);
        QCOMPARE(insights::toDouble(QJsonValue()), 0.0);
        QCOMPARE(insights::toDouble(QJsonValue(7)), 7.0);
        QJsonArray staff;
        for (int i = 0; i < 10; ++i)
            staff.append(QJsonObject{{u"name"_s, u"עובדת %1"_s.arg(i)}, {u"on_time_pct"_s, 90 - i}});
        // Entry 0 loses its name and carries its percentage as text, so one row covers both the
        // "?" label and the text-to-number reading.
        staff.replace(0, QJsonObject{{u"on_time_pct"_s, u"95"_s}});
        const QList<insights::Item> rows = insights::punctualityRows(QJsonObject{{u"employee_punctuality"_s, staff}});
        // Ten entries went in; the last two are cut.
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.first().label, u"?"_s);
        QCOMPARE(rows.first().value, 95.0);
        const QList<insights::Item> trend =
            insights::items(QJsonObject{{u"monthly_trend"_s, QJsonArray{QJsonObject{{u"avg_attendance"_s, 3}}, 4}}},
                            u"monthly_trend"_s, u"label"_s, u"avg_attendance"_s);
        // The bare 4 in the array is no object and is skipped. A missing label stays empty here,
        // unlike the "?" of the punctuality rows.
        QCOMPARE(trend.size(), 1);
        QCOMPARE(trend.first().label, QString());
        // Text "12" plus the number 2; counts that are absent add nothing.
        QCOMPARE(insights::todayCounts(QJsonObject{{u"present"_s, u"12"_s}, {u"sick"_s, 2}}).total(), 14.0);
    }

    void dotsAndAxis()
    {
        QVERIFY(insights::showsDots(12));
        QVERIFY(!insights::showsDots(13));
        QCOMPARE(insights::revenueAxisLabel(7500, 10000), u"7500"_s);
        // The second argument picks the form: 10000 still prints in full, 10001 switches to
        // thousands, so 2600 rounds from 2.6 to 3K.
        QCOMPARE(insights::revenueAxisLabel(15000, 10001), u"15K"_s);
        QCOMPARE(insights::revenueAxisLabel(2600, 10001), u"3K"_s);
        QCOMPARE(insights::revenueAxisLabel(-5, -20), u"-5"_s);
    }

    void periodLine()
    {
        QCOMPARE(insights::periodLine(u"week"_s), u"תקופה: שבוע אחרון"_s);
        QCOMPARE(insights::periodLine(u"year"_s), u"תקופה: שנה אחרונה"_s);
        // An unknown period is printed as it came.
        QCOMPARE(insights::periodLine(u"decade"_s), u"תקופה: decade"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstInsightsRules)
#include "tst_insights_rules.moc"
