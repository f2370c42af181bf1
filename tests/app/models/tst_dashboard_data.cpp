/*
 * Checks how DashboardData is filled from two JSON shapes and written back. When "stats" is an
 * object, the counts come from inside it and absence is worked out; otherwise the flat top-level
 * keys are read. Data rows hold one raw JSON value or a whole object, and QTEST compares the
 * result with the named column of the current row. The last slot ties both shapes together: a
 * nested input is written flat and must read back with the same figures.
 */
#include "models/dashboard_data.h"

#include "json_fixture.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using test::parse;

class TestDashboardData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nestedAbsence_data();
    void nestedAbsence();
    void nestedIgnoresFlatKeys();
    void integerReading_data();
    void integerReading();
    void amounts_data();
    void amounts();
    void flatAdditionalStats_data();
    void flatAdditionalStats();
    void toJsonIsFlatAndRoundTrips();
};

// Absence is what remains of the total after present, sick and vacation: 20 - 12 - 3 - 2 = 3. With
// 10 sick the sum is 20 - 12 - 10 - 2 = -4, which must be held at 0.
void TestDashboardData::nestedAbsence_data()
{
    QTest::addColumn<int>("sick");
    QTest::addColumn<int>("vacation");
    QTest::addColumn<qint64>("absent");
    QTest::newRow("3 sick 2 vacation") << 3 << 2 << qint64(3);
    QTest::newRow("never negative") << 10 << 2 << qint64(0);
}

void TestDashboardData::nestedAbsence()
{
    QFETCH(int, sick);
    QFETCH(int, vacation);
    QJsonObject stats{{u"children"_s, QJsonObject{{u"total"_s, 20}, {u"present"_s, 12}}},
                      {u"sick"_s, sick},
                      {u"vacation"_s, vacation}};
    const DashboardData d = DashboardData::fromJson({{u"stats"_s, stats}});
    QCOMPARE(d.totalChildren, 20);
    QCOMPARE(d.presentToday, 12);
    QTEST(d.absentToday, "absent");
    // No `employees` object: no staff and no staff present.
    QCOMPARE(d.totalEmployees, 0);
    // Reading the nested shape fills additionalStats itself, so it exists here although the input
    // has no such key.
    QVERIFY(d.additionalStats);
    QCOMPARE(d.additionalStats->value(u"employees_present").toInteger(), 0);
    QCOMPARE(d.additionalStats->value(u"sick").toInteger(), sick);
}

void TestDashboardData::nestedIgnoresFlatKeys()
{
    // Inner counts win even when missing: total_children is 0, not 99, and unread_messages is 2,
    // not 50. The store name and revenue go the other way and come from the top level, so the
    // inner "inner" is ignored.
    const DashboardData d = DashboardData::fromJson(parse(
        R"({"stats":{"employees":{"total":"6","present":4},"classes":3,"unread_messages":2,"store_name":"inner"},
            "total_children":99,"unread_messages":50,"store_name":"גן שמש","monthly_revenue":1000})"));
    QCOMPARE(d.totalChildren, 0);
    QCOMPARE(d.totalEmployees, 6);
    QCOMPARE(d.totalClasses, 3);
    QCOMPARE(d.unreadMessages, 2);
    QCOMPARE(d.storeName, std::optional<QString>(u"גן שמש"_s));
    QCOMPARE(d.monthlyRevenue, std::optional<double>(1000.0));
    QCOMPARE(d.additionalStats->value(u"employees_present").toInteger(), 4);
}

void TestDashboardData::integerReading_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("text 5") << QByteArray(R"("5")") << qint64(5);
    QTest::newRow("text 5.0") << QByteArray(R"("5.0")") << qint64(0);
    QTest::newRow("real 5.9") << QByteArray("5.9") << qint64(5);
    QTest::newRow("negative real") << QByteArray("-5.9") << qint64(-5);
    QTest::newRow("padded text") << QByteArray(R"(" -7 ")") << qint64(-7);
    // A boolean doesn't count as a number here, so true gives 0. Employee's integer flags read
    // true as 1.
    QTest::newRow("flag") << QByteArray("true") << qint64(0);
    QTest::newRow("null") << QByteArray("null") << qint64(0);
}

void TestDashboardData::integerReading()
{
    QFETCH(QByteArray, value);
    // The value is pasted into the object as raw JSON, which is why the text rows bring their own
    // quotes.
    const DashboardData d = DashboardData::fromJson(parse("{\"unread_messages\":" + value + "}"));
    QTEST(d.unreadMessages, "expected");
}

// Unlike the counts, an amount that can't be read stays absent instead of becoming 0, so an
// unknown revenue isn't shown as none. The marker -1 works because no row expects a negative
// amount.
void TestDashboardData::amounts_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("expected"); // -1: absent
    QTest::newRow("number") << QByteArray("980") << 980.0;
    QTest::newRow("text") << QByteArray(R"("980.5")") << 980.5;
    // A comma is not taken as a thousands separator. The text is refused as a whole and not cut to
    // 1.
    QTest::newRow("thousands comma") << QByteArray(R"("1,980")") << -1.0;
    QTest::newRow("not a number") << QByteArray(R"("abc")") << -1.0;
    QTest::newRow("null") << QByteArray("null") << -1.0;
}

void TestDashboardData::amounts()
{
    QFETCH(QByteArray, value);
    QFETCH(double, expected);
    const DashboardData d = DashboardData::fromJson(parse("{\"monthly_revenue\":" + value + "}"));
    QCOMPARE(d.monthlyRevenue.value_or(-1.0), expected);
    QVERIFY(!DashboardData::fromJson({}).monthlyRevenue);
}

void TestDashboardData::flatAdditionalStats_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("present");
    // A "stats" value that is a list doesn't select the nested shape, so total_children is still
    // read from the top level.
    QTest::newRow("stats list reads flat")
        << QByteArray(R"({"stats":[],"total_children":4,"additional_stats":{"x":1}})") << true;
    QTest::newRow("empty list reads as absent") << QByteArray(R"({"total_children":4,"additional_stats":[]})") << false;
    QTest::newRow("text reads as absent") << QByteArray(R"({"total_children":4,"additional_stats":"x"})") << false;
    QTest::newRow("missing") << QByteArray(R"({"total_children":4})") << false;
}

void TestDashboardData::flatAdditionalStats()
{
    QFETCH(QByteArray, json);
    const DashboardData d = DashboardData::fromJson(parse(json));
    // The same count stands in all rows, which shows that an unusable additional_stats doesn't
    // spoil the rest of the reading.
    QCOMPARE(d.totalChildren, 4);
    QTEST(d.additionalStats.has_value(), "present");
}

void TestDashboardData::toJsonIsFlatAndRoundTrips()
{
    const DashboardData nested = DashboardData::fromJson(parse(
        R"({"stats":{"children":{"total":20,"present":12},"sick":3,"vacation":2,"pending_leave_requests":1},"monthly_expenses":"10.5"})"));
    const OrderedJson json = nested.toOrderedJson();
    // Counts are written even at 0, as total_employees is here, while the absent store name and
    // revenue leave no key. The expense given as text is kept and written.
    QCOMPARE(json.keys(),
             (QStringList{u"total_children"_s, u"total_employees"_s, u"total_classes"_s, u"present_today"_s,
                          u"absent_today"_s, u"unread_messages"_s, u"monthly_expenses"_s, u"additional_stats"_s}));
    QCOMPARE(json.value(u"additional_stats"_s).toObject().keys().size(), 4);
    const DashboardData back = DashboardData::fromJson(nested.toJson());
    // The flat output has no "stats" object, so absence is read back as the stored 3 and not
    // worked out again.
    QCOMPARE(back.absentToday, 3);
    QCOMPARE(back.presentToday, 12);
    QCOMPARE(back.monthlyExpenses, std::optional<double>(10.5));
    QCOMPARE(back.additionalStats, nested.additionalStats);
}

NUVELA_TEST_GUILESS_MAIN(TestDashboardData)
#include "tst_dashboard_data.moc"
