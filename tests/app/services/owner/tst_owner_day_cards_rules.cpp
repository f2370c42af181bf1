// What the morning board and the smart alerts read from their replies: the
// percent, amount and class texts, missing and mistyped figures, and the
// alert list with the colour and icon of each type.

#include "services/owner/owner_day_cards_rules.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// QJsonDocument::fromJson gives a null document for text that does not parse, and object() of
// that, or of a top-level array, is an empty object. A typo in a row's JSON therefore behaves like
// {} instead of failing here.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data. QFETCH looks
// columns up by name, so a renamed column has to change in both slots.
class TstOwnerDayCardsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attendancePercent_data()
    {
        QTest::addColumn<QByteArray>("counts");
        QTest::addColumn<QString>("text");
        // 7 / 9 is 77.8 percent and 1 / 3 in the next row is 33.3, so the pair pins rounding to
        // the nearest whole number in both directions.
        QTest::newRow("7 of 9") << QByteArray(R"({"present": 7, "total": 9})") << u"78% נוכחות"_s;
        QTest::newRow("1 of 3") << QByteArray(R"({"present": 1, "total": 3})") << u"33% נוכחות"_s;
        // 1 / 8 is exactly 12.5 percent; 13 fixes that a half goes up, which plain truncation or
        // rounding to even would turn into 12.
        QTest::newRow("half rounds up") << QByteArray(R"({"present": 1, "total": 8})") << u"13% נוכחות"_s;
        QTest::newRow("all") << QByteArray(R"({"present": 4, "total": 4})") << u"100% נוכחות"_s;
        // A total of 0 has no percent to show, so dashes take its place and nothing is divided by
        // zero.
        QTest::newRow("total 0") << QByteArray(R"({"present": 0, "total": 0})") << u"---"_s;
        QTest::newRow("nothing") << QByteArray(R"({})") << u"---"_s;
        // The total alone decides between dashes and a percent: a missing present count is 0 of 5,
        // which is a real 0%.
        QTest::newRow("present missing") << QByteArray(R"({"total": 5})") << u"0% נוכחות"_s;
        // Digits inside a JSON string are not converted. "4" reads as 0, so this row ends in the
        // same dashes as a total of 0.
        QTest::newRow("texts read as 0") << QByteArray(R"({"present": "3", "total": "4"})") << u"---"_s;
    }
    void attendancePercent()
    {
        QFETCH(QByteArray, counts);
        QFETCH(QString, text);
        QCOMPARE(morning_board::attendancePercent(object(counts)), text);
    }

    void formatAmount_data()
    {
        // The column holds a QJsonValue, not a number, because a missing key (Undefined), a null
        // and a zero must each reach formatAmount as distinct inputs.
        QTest::addColumn<QJsonValue>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << u"אין חובות"_s;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << u"אין חובות"_s;
        QTest::newRow("zero") << QJsonValue(0) << u"אין חובות"_s;
        QTest::newRow("zero point zero") << QJsonValue(0.0) << u"אין חובות"_s;
        // Amounts are shown in whole units, rounded and not cut: 987.6 becomes 988.
        QTest::newRow("987.6") << QJsonValue(987.6) << u"988 ₪"_s;
        QTest::newRow("250") << QJsonValue(250) << u"250 ₪"_s;
        QTest::newRow("no separators") << QJsonValue(12500) << u"12500 ₪"_s;
        // A text is not taken as "no debts", although it has no numeric value. It passes the
        // checks for absent, null and zero, and is then printed as the number 0.
        QTest::newRow("a text") << QJsonValue(u"250"_s) << u"0 ₪"_s;
    }
    void formatAmount()
    {
        QFETCH(QJsonValue, amount);
        QFETCH(QString, text);
        QCOMPARE(morning_board::formatAmount(amount), text);
    }

    void classesAndFigures_data()
    {
        QTest::addColumn<QByteArray>("cards");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("subtitles");
        // Values and subtitles are listed in card order. The class card counts all 4 classes, and
        // its subtitle counts the 2 with the status "shortage"; C, without a status, and D are in
        // the total only. The staff percent is 2 / 3, or 66.7, shown as 67.
        QTest::newRow("full") << QByteArray(R"({
            "attendance": {"children": {"present": 7, "total": 9}, "staff": {"present": 2, "total": 3}},
            "absence": {"sick": 1, "vacation": 2},
            "classes": [{"name": "A", "status": "shortage"}, {"name": "B", "status": "shortage"},
                        {"name": "C"}, {"name": "D", "status": "ok"}],
            "payments": {"overdue_children": 2, "overdue_amount": 987.6},
            "messages": {"unread": 5}})")
                              << QStringList{u"7/9"_s, u"2/3"_s, u"1"_s, u"2"_s, u"5"_s, u"4"_s}
                              << QStringList{u"78% נוכחות"_s, u"67% נוכחות"_s,     u"חופשה: 2"_s,
                                             u"988 ₪"_s,      u"ממתינות לקריאה"_s, u"2 עם חוסר צוות"_s};
        // An empty reply still yields all six cards, with zeros and neutral subtitles, so the
        // board keeps its shape when nothing came.
        QTest::newRow("empty") << QByteArray(R"({})") << QStringList{u"0/0"_s, u"0/0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}
                               << QStringList{
                                      u"---"_s,        u"---"_s, u"חופשה: 0"_s, u"אין חובות"_s, u"ממתינות לקריאה"_s,
                                      u"כולן תקינות"_s};
        // A section of the wrong JSON type counts as missing: a list for attendance, an object for
        // classes and a number for messages give exactly the texts of the empty reply.
        QTest::newRow("mistyped sections")
            << QByteArray(R"({"attendance": [], "classes": {"name": "A"}, "messages": 4})")
            << QStringList{u"0/0"_s, u"0/0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}
            << QStringList{u"---"_s, u"---"_s, u"חופשה: 0"_s, u"אין חובות"_s, u"ממתינות לקריאה"_s, u"כולן תקינות"_s};
    }
    void classesAndFigures()
    {
        QFETCH(QByteArray, cards);
        QFETCH(QStringList, values);
        QFETCH(QStringList, subtitles);
        const QList<morning_board::Figure> figures = morning_board::figures(object(cards));
        QStringList gotValues, gotSubtitles, labels;
        // The figures are split into three parallel lists so that one comparison checks content,
        // order and count together.
        for (const morning_board::Figure &figure : figures) {
            gotValues.append(figure.value);
            gotSubtitles.append(figure.subtitle);
            labels.append(figure.label);
        }
        // The labels do not depend on the row, which fixes the card order that the expected values
        // and subtitles rely on by position.
        QCOMPARE(labels,
                 (QStringList{u"ילדים"_s, u"צוות"_s, u"חולים / נעדרים"_s, u"חובות פתוחים"_s, u"הודעות"_s, u"כיתות"_s}));
        QCOMPARE(gotValues, values);
        QCOMPARE(gotSubtitles, subtitles);
    }

    void classLine()
    {
        QCOMPARE(morning_board::classLine(
                     object(R"({"name": "A", "present_children": 12, "present_staff": 2, "needed_staff": 3})")),
                 u"A — 12 ילדים, 2 מטפלות (צריך 3)"_s);
        // A class without a status is fine.
        QVERIFY(!morning_board::isShortage(object(R"({"name": "A"})")));
        QVERIFY(morning_board::isShortage(object(R"({"status": "shortage"})")));
    }

    void alertsFromReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("missing") << QByteArray(R"({})") << QStringList{} << QStringList{};
        // An object under "alerts" is not wrapped into a list of one; it gives no alerts at all.
        QTest::newRow("not a list") << QByteArray(R"({"alerts": {"id": "a"}})") << QStringList{} << QStringList{};
        // The bare 3 is dropped without ending the read, and b stays before a, so the reply's
        // order is kept and nothing is sorted by id.
        QTest::newRow("in order, odd entries skipped")
            << QByteArray(R"({"alerts": [{"id": "b", "title": "שני"}, 3, {"id": "a", "title": "ראשון"}]})")
            << QStringList{u"b"_s, u"a"_s} << QStringList{u"שני"_s, u"ראשון"_s};
        // An empty object is still an object, so it becomes an alert with empty id and title
        // instead of being skipped like the number above.
        QTest::newRow("fields missing") << QByteArray(R"({"alerts": [{}]})") << QStringList{QString()}
                                        << QStringList{QString()};
        // Ids and titles treat numbers differently: the id 17 is turned into the text "17", while
        // the title 5 is dropped to an empty text.
        QTest::newRow("numeric id") << QByteArray(R"({"alerts": [{"id": 17, "title": 5}]})") << QStringList{u"17"_s}
                                    << QStringList{QString()};
    }
    void alertsFromReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, titles);
        QStringList gotIds, gotTitles;
        for (const smart_alerts::Alert &alert : smart_alerts::alertsFromReply(object(reply))) {
            gotIds.append(alert.id);
            gotTitles.append(alert.title);
        }
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotTitles, titles);
    }

    void withoutIdRemovesEveryCopy()
    {
        // The titles 1, 2 and 3 tell the entries apart, since two of them share the id "late".
        const QList<smart_alerts::Alert> alerts{
            {u"late"_s, {}, u"1"_s, {}}, {u"supply"_s, {}, u"2"_s, {}}, {u"late"_s, {}, u"3"_s, {}}};
        const QList<smart_alerts::Alert> left = smart_alerts::withoutId(alerts, u"late"_s);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().title, u"2"_s);
        // An id that matches nothing leaves all three entries in place.
        QCOMPARE(smart_alerts::withoutId(alerts, u"other"_s).size(), 3);
    }

    void lookForType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("icon");
        QTest::newRow("unmarked") << u"unmarked_children"_s << u"alertOrange"_s << u"child"_s;
        QTest::newRow("late") << u"late_employees"_s << u"alertDeepPurple"_s << u"clock"_s;
        QTest::newRow("unpaid") << u"unpaid_parents"_s << u"alertRed"_s << u"money"_s;
        QTest::newRow("attrition") << u"child_attrition"_s << u"alertDarkAmber"_s << u"person_off"_s;
        QTest::newRow("supply") << u"supply_low"_s << u"alertTeal"_s << u"shopping_cart"_s;
        QTest::newRow("outbreak") << u"viral_outbreak"_s << u"alertDarkRed"_s << u"health"_s;
        QTest::newRow("staffing") << u"staff_optimization"_s << u"alertIndigo"_s << u"people"_s;
        QTest::newRow("none") << QString() << u"alertBlue"_s << u"warning_2"_s;
        // Types are matched with case: "Supply_Low" is not supply_low and gets the same blue
        // fallback as an empty type.
        QTest::newRow("unknown") << u"Supply_Low"_s << u"alertBlue"_s << u"warning_2"_s;
    }
    void lookForType()
    {
        QFETCH(QString, type);
        QFETCH(QString, color);
        QFETCH(QString, icon);
        const smart_alerts::Look look = smart_alerts::lookForType(type);
        QCOMPARE(look.colorToken, color);
        QCOMPARE(look.iconKey, icon);
    }
};

// The .moc include after this line brings in the meta-object code of the Q_OBJECT class. It has to
// follow the class, because that code needs the full declaration.
NUVELA_TEST_GUILESS_MAIN(TstOwnerDayCardsRules)
#include "tst_owner_day_cards_rules.moc"
