/*
 * Checks the missing-item models: single entries, the reports that hold them, ready-made templates
 * and recurring reminders. An entry's display label carries its quantity, and a report joins those
 * labels into a summary when the reply brings none. Entries and reports are read through parse()
 * and table rows, with absent fields falling back to defaults instead of failing.
 */
#include "models/missing_item.h"

#include "json_fixture.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using test::parse;

class TestMissingItem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entry_data();
    void entry();
    void reportItemsAndSummary_data();
    void reportItemsAndSummary();
    void reportStatus_data();
    void reportStatus();
    void templateAndRecurring();
};

void TestMissingItem::entry_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("writtenKeys");
    // The keys expected when the quantity is 1 or absent: "qty" is written only for the row with
    // 2, so the common case stays short.
    const QStringList plain{u"key"_s, u"label"_s};
    QTest::newRow("quantity 1") << QByteArray(R"({"key":"diapers","label":"חיתולים","qty":1})") << u"diapers"_s
                                << u"חיתולים"_s << plain;
    QTest::newRow("no quantity") << QByteArray(R"({"key":"wipes","label":"מגבונים"})") << u"wipes"_s << u"מגבונים"_s
                                 << plain;
    // The quantity comes as the text "2", is read as a number, and then shows both in the label as
    // "x2" and in the written keys.
    QTest::newRow("quantity 2") << QByteArray(R"({"key":"x","label":"בגדים","qty":"2"})") << u"x"_s << u"בגדים x2"_s
                                << QStringList{u"key"_s, u"label"_s, u"qty"_s};
    // An entry without a key gets "free", the same default that a template gets.
    QTest::newRow("no key") << QByteArray(R"({"label":"כובע"})") << u"free"_s << u"כובע"_s << plain;
}

void TestMissingItem::entry()
{
    QFETCH(QByteArray, json);
    const MissingItemEntry e = MissingItemEntry::fromJson(parse(json));
    QTEST(e.key, "key");
    QTEST(e.displayLabel(), "display");
    QTEST(e.toOrderedJson().keys(), "writtenKeys");
}

void TestMissingItem::reportItemsAndSummary_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("summary");
    // Built from the entries' display labels joined by a comma and a blank. The first line has
    // quantity 2 and gets "x2"; the second has none and stays bare.
    QTest::newRow("summary from lines") << QByteArray(R"({"items":[{"label":"חיתולים","qty":2},{"label":"מגבונים"}]})")
                                        << 2 << u"חיתולים x2, מגבונים"_s;
    // A summary in the reply is kept as sent, even though the label "a" would give another text.
    QTest::newRow("sent summary wins") << QByteArray(R"({"items":[{"label":"a"}],"items_summary":"סיכום"})") << 1
                                       << u"סיכום"_s;
    // An object in place of the list gives no items and an empty summary; nothing is thrown.
    QTest::newRow("items an object") << QByteArray(R"({"items":{"label":"a"}})") << 0 << QString();
    // Of five entries, the text, the number and the null are dropped, which leaves two, in their
    // sent order.
    QTest::newRow("non-objects skipped") << QByteArray(R"({"items":["a",3,{"label":"b"},null,{"label":"c"}]})") << 2
                                         << u"b, c"_s;
}

void TestMissingItem::reportItemsAndSummary()
{
    QFETCH(QByteArray, json);
    const MissingItemReport r = MissingItemReport::fromJson(parse(json));
    // The cast matches the int column, because QTEST needs both sides to have the same type and
    // size() returns a wider one.
    QTEST(int(r.items.size()), "count");
    QTEST(r.itemsSummary, "summary");
}

void TestMissingItem::reportStatus_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("acknowledged");
    // A report without a status counts as open.
    QTest::newRow("no status") << QByteArray("{}") << true << false;
    QTest::newRow("acknowledged") << QByteArray(R"({"status":"acknowledged"})") << false << true;
    // Closed is neither open nor acknowledged, so the two answers are not opposites of each other.
    QTest::newRow("closed") << QByteArray(R"({"status":"closed"})") << false << false;
}

void TestMissingItem::reportStatus()
{
    QFETCH(QByteArray, json);
    const MissingItemReport r = MissingItemReport::fromJson(parse(json));
    QTEST(r.isOpen(), "open");
    QTEST(r.isAcknowledged(), "acknowledged");
    QCOMPARE(r.reminderCount, 0);
}

void TestMissingItem::templateAndRecurring()
{
    QVERIFY(MissingItemTemplate::fromJson(parse(R"({"is_custom":"yes"})")).isCustom);
    const MissingItemTemplate plain = MissingItemTemplate::fromJson({});
    QVERIFY(!plain.isCustom);
    QCOMPARE(plain.key, u"free"_s);
    const MissingItemRecurring r = MissingItemRecurring::fromJson(parse(R"({"day_of_week":0,"items":[{"key":"k"}]})"));
    QCOMPARE(r.scheduleTime, u"07:00:00"_s);
    // Day 0 is a real value and must not be mistaken for an unset day, hence the comparison with
    // an optional that holds 0.
    QCOMPARE(r.dayOfWeek, std::optional<qint64>(0));
    QCOMPARE(r.items.size(), 1);
}

NUVELA_TEST_GUILESS_MAIN(TestMissingItem)
#include "tst_missing_item.moc"
