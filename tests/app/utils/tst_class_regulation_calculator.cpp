// The class licensing check: the table's group sizes, staff ratios and
// floor areas for one age group and for a mixed class, with the texts the
// class form shows.

#include "support/test_main.h"
#include "utils/class_regulation_calculator.h"

#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {

// Written with a plain quotation mark, as the messages have it; the labels in the figures use the
// Hebrew mark ״ instead, and the comparisons tell the two apart.
const QString kUnit = u"מ\"ר"_s;

QString typeName(ComplianceMessageType type)
{
    switch (type) {
    case ComplianceMessageType::error:
        return u"error"_s;
    case ComplianceMessageType::warning:
        return u"warning"_s;
    case ComplianceMessageType::success:
        return u"success"_s;
    case ComplianceMessageType::info:
        // Leaves the switch for the return below it, which also gives the function a result on
        // every path.
        break;
    }
    return u"info"_s;
}

// Puts the type in front of each text and keeps the order, so one list comparison catches a wrong
// type, text, order or number of messages.
QStringList messagesOf(const ClassRegulationSnapshot &s)
{
    QStringList out;
    for (const ComplianceMessage &m : s.messages)
        out << typeName(m.type) + u": "_s + m.text;
    return out;
}

// A dash marks a value that is not set, which keeps it apart from a real 0: a mixed class with
// nobody has the total 0, the empty snapshot has a dash.
QString optionalText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : u"-"_s;
}

// The figures of a snapshot in one line: error flag, staff, children per
// caregiver, ages, total, then the four labels.
QString figuresOf(const ClassRegulationSnapshot &s)
{
    // Unset numbers show as a dash and empty labels as nothing between the separators, so each
    // figure keeps its place in the line.
    return QStringList{s.hasError ? u"error"_s : u"ok"_s,
                       optionalText(s.requiredStaff),
                       s.childrenPerStaffText,
                       optionalText(s.minAgeMonths) + u".."_s + optionalText(s.maxAgeMonths),
                       optionalText(s.totalChildren),
                       s.spacePerChildLabel,
                       s.maxChildrenLabel,
                       s.ratioLabel,
                       s.maxByRoomLabel}
        .join(u" | "_s);
}

} // namespace

class TestClassRegulationCalculator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("capacity");
        // Children per age group, youngest first, for the mixed class; rows for a single group use
        // the capacity and pass zeros here.
        QTest::addColumn<QList<int>>("heads");
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("room");
        QTest::addColumn<QString>("regulation");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("figures");

        const QString askRoom = u"info: הזן גודל כיתה ב"_s + kUnit + u" לחישוב דרישות"_s;
        const QList<int> none{0, 0, 0};
        // The room allows 45 / 2.8 = 16.07, so 16 children. With no capacity given the staff is
        // worked out for those 16: 16 / 6 = 2.67, so 3.
        QTest::newRow("infants, no capacity, room 45")
            << u"0_15"_s << 0 << none << u"dominant"_s << 45.0 << u"standard"_s
            << QStringList{u"info: הכיתה יכולה להכיל עד 16 ילדים (22 באישור הממונה)"_s}
            << u"ok | 3 | 6 | 0..15 | - | 2.8 מ״ר | 20 ילדים (22 באישור) | 1:6 | 16 ילדים"_s;
        // 50 / 2.2 gives 22 whole children, 3 fewer than the 25. The missing area is counted for
        // those 3 children, 3 × 2.2 = 6.6, not as 25 × 2.2 − 50 = 5.
        QTest::newRow("older, 25 in a room of 50")
            << u"24_plus"_s << 25 << none << u"dominant"_s << 50.0 << u"standard"_s
            << QStringList{u"error: חריגה ממרחב! חסרים 6.6 "_s + kUnit + u" או להוריד 3 ילדים"_s}
            << u"error | 3 | 11 | 24..72 | - | 2.2 מ״ר | 30 ילדים (33 באישור) | 1:11 | 22 ילדים"_s;
        // 32 lies between the regular 30 and the 33 allowed with approval, so it is a warning and
        // the error flag stays off; one row further down, 34 passes both limits and sets it.
        QTest::newRow("older, 32 needs approval")
            << u"24_plus"_s << 32 << none << u"dominant"_s << 100.0 << u"standard"_s
            << QStringList{u"warning: חריגה מגודל קבוצה רגיל. מותר עד 33 ילדים באישור הממונה"_s}
            << u"ok | 3 | 11 | 24..72 | - | 2.2 מ״ר | 30 ילדים (33 באישור) | 1:11 | 45 ילדים"_s;
        QTest::newRow("older, 34 over the approval")
            << u"24_plus"_s << 34 << none << u"dominant"_s << 100.0 << u"standard"_s
            << QStringList{u"error: חריגה מגודל קבוצה מקסימלי! מותר עד 33 ילדים גם באישור הממונה"_s}
            << u"error | 4 | 11 | 24..72 | - | 2.2 מ״ר | 30 ילדים (33 באישור) | 1:11 | 45 ילדים"_s;
        QTest::newRow("infants, 6 in 20 complies")
            << u"0_15"_s << 6 << none << u"dominant"_s << 20.0 << u"standard"_s
            << QStringList{u"success: הכיתה עומדת בדרישות התקנות ✓"_s}
            << u"ok | 1 | 6 | 0..15 | - | 2.8 מ״ר | 20 ילדים (22 באישור) | 1:6 | 7 ילדים"_s;
        // 7 / 11 alone would round up to 1, yet 2 are required, while the 6 infants of the row
        // above make do with 1. A room of 0 means not given: the room's limit is a dash and the
        // message asks for the size.
        QTest::newRow("seven children need two caregivers, no room")
            << u"24_plus"_s << 7 << none << u"dominant"_s << 0.0 << u"standard"_s << QStringList{askRoom}
            << u"ok | 2 | 11 | 24..72 | - | 2.2 מ״ר | 30 ילדים (33 באישור) | 1:11 | -"_s;
        // The figures are still computed: 40 / 2.6 gives 15 children, and 15 / 9 rounds up to 2
        // caregivers. Only the messages are held back.
        QTest::newRow("negative capacity says nothing")
            << u"15_24"_s << -3 << none << u"dominant"_s << 40.0 << u"standard"_s << QStringList{}
            << u"ok | 2 | 9 | 15..24 | - | 2.6 מ״ר | 24 ילדים (28 באישור) | 1:9 | 15 ילדים"_s;
        // The ratio falls from 9 to 8 children, so 16 / 8 is exactly 2; the floor area and group
        // sizes stay those of the standard table.
        QTest::newRow("extended table: one child fewer per caregiver")
            << u"15_24"_s << 16 << none << u"dominant"_s << 60.0 << u"extended"_s
            << QStringList{u"success: הכיתה עומדת בדרישות התקנות ✓"_s}
            << u"ok | 2 | 8 | 15..24 | - | 2.6 מ״ר | 24 ילדים (28 באישור) | 1:8 | 23 ילדים"_s;
        // The capacity of 99 plays no part; the total is 4 + 4 + 4 = 12. The area is the average
        // (2.8 + 2.6 + 2.2) / 3 = 2.53, and the ratio is 12 / (4/6 + 4/9 + 4/11) = 8.1. With three
        // equal groups the infants' limit of 20 applies.
        QTest::newRow("mixed 4/4/4 dominant")
            << u"mixed"_s << 99 << QList<int>{4, 4, 4} << u"dominant"_s << 40.0 << u"standard"_s
            << QStringList{u"success: הכיתה המעורבת עומדת בדרישות התקנות ✓"_s,
                           u"info: צוות נדרש: 2.0 מטפלות | שיטת חישוב: שכבה שלטת"_s}
            << u"ok | 2 | 8.1 | 0..72 | 12 | 2.53 מ״ר (משוקלל) | 20 ילדים (שכבה שלטת) | 1:8.1 (משוקלל) | 15 ילדים"_s;
        // The area needed is 2 × 2.8 + 3 × 2.6 + 10 × 2.2 = 35.4, so 5.4 is missing; unlike for a
        // single group it is not counted in whole children. The weighted group limit is (2 × 20 +
        // 3 × 24 + 10 × 30) / 15 = 27.47, cut to 27.
        QTest::newRow("mixed 2/3/10 weighted, room 30")
            << u"mixed"_s << 0 << QList<int>{2, 3, 10} << u"weighted"_s << 30.0 << u"standard"_s
            << QStringList{u"error: חריגה ממרחב! חסרים 5.4 "_s + kUnit,
                           u"info: צוות נדרש: 2.0 מטפלות | שיטת חישוב: שיקלול"_s}
            << u"error | 2 | 9.5 | 0..72 | 15 | 2.36 מ״ר (משוקלל) | 27 ילדים (שיקלול) | 1:9.5 (משוקלל) | 12 ילדים"_s;
        // 13 / 6 = 2.17 goes up to the next half, 2.5, in the message, and to the whole number 3
        // in the snapshot.
        QTest::newRow("mixed 13 infants: two and a half caregivers")
            << u"mixed"_s << 0 << QList<int>{13, 0, 0} << u"dominant"_s << 40.0 << u"standard"_s
            << QStringList{u"success: הכיתה המעורבת עומדת בדרישות התקנות ✓"_s,
                           u"info: צוות נדרש: 2.5 מטפלות | שיטת חישוב: שכבה שלטת"_s}
            << u"ok | 3 | 6.0 | 0..72 | 13 | 2.80 מ״ר (משוקלל) | 20 ילדים (שכבה שלטת) | 1:6.0 (משוקלל) | 14 ילדים"_s;
        // With 10 children each, the younger group decides the limit, 24 and not 30. The ages run
        // from the youngest group present to the oldest, 15..72.
        QTest::newRow("mixed tie of toddlers and older goes to toddlers")
            << u"mixed"_s << 0 << QList<int>{0, 10, 10} << u"dominant"_s << 100.0 << u"standard"_s
            << QStringList{u"success: הכיתה המעורבת עומדת בדרישות התקנות ✓"_s,
                           u"info: צוות נדרש: 2.5 מטפלות | שיטת חישוב: שכבה שלטת"_s}
            << u"ok | 3 | 9.9 | 15..72 | 20 | 2.40 מ״ר (משוקלל) | 24 ילדים (שכבה שלטת) | 1:9.9 (משוקלל) | 41 ילדים"_s;
        // 34 / 11 = 3.09 goes up to 3.5 in the message and to 4 in the snapshot. The staff message
        // follows the error, so a failed size check does not end the messages.
        QTest::newRow("mixed over the approval")
            << u"mixed"_s << 0 << QList<int>{0, 0, 34} << u"weighted"_s << 200.0 << u"standard"_s
            << QStringList{u"error: חריגה מגודל קבוצה מקסימלי! מותר עד 33 ילדים (באישור ממונה)"_s,
                           u"info: צוות נדרש: 3.5 מטפלות | שיטת חישוב: שיקלול"_s}
            << u"error | 4 | 11.0 | 24..72 | 34 | 2.20 מ״ר (משוקלל) | 30 ילדים (שיקלול) | 1:11.0 (משוקלל) | 90 ילדים"_s;
        QTest::newRow("mixed above the regular size")
            << u"mixed"_s << 0 << QList<int>{0, 0, 31} << u"dominant"_s << 200.0 << u"standard"_s
            << QStringList{u"warning: חריגה מתפוסה רגילה (30) - נדרש אישור ממונה עד 33 ילדים"_s,
                           u"info: צוות נדרש: 3.0 מטפלות | שיטת חישוב: שכבה שלטת"_s}
            << u"ok | 3 | 11.0 | 24..72 | 31 | 2.20 מ״ר (משוקלל) | 30 ילדים (שכבה שלטת) | 1:11.0 (משוקלל) | 90 ילדים"_s;
        // The request for the room size is the only message, without the usual staff line,
        // although staff and ratio are computed as before.
        QTest::newRow("mixed without a room still computes")
            << u"mixed"_s << 0 << QList<int>{4, 4, 4} << u"dominant"_s << 0.0 << u"standard"_s << QStringList{askRoom}
            << u"ok | 2 | 8.1 | 0..72 | 12 | 2.53 מ״ר (משוקלל) | 20 ילדים (שכבה שלטת) | 1:8.1 (משוקלל) | -"_s;
        // Nobody in the class leaves everything unset but the total of 0. The room's limit is a
        // dash when a room is given and empty when it is not, as the next row shows.
        QTest::newRow("mixed with nobody, room given")
            << u"mixed"_s << 0 << none << u"dominant"_s << 30.0 << u"standard"_s << QStringList{}
            << u"ok | - |  | -..- | 0 |  |  |  | -"_s;
        QTest::newRow("mixed with nobody, no room") << u"mixed"_s << 0 << none << u"dominant"_s << 0.0 << u"standard"_s
                                                    << QStringList{} << u"ok | - |  | -..- | 0 |  |  |  | "_s;
        // The total is a dash here, not 0: the heads are not even added up.
        QTest::newRow("custom is the empty snapshot")
            << u"24_plus"_s << 50 << QList<int>{1, 2, 3} << u"weighted"_s << 10.0 << u"custom"_s << QStringList{}
            << u"ok | - |  | -..- | - |  |  |  | "_s;
        QTest::newRow("unknown age group is the empty snapshot")
            << u"שלישייה"_s << 10 << none << u"dominant"_s << 30.0 << u"standard"_s << QStringList{}
            << u"ok | - |  | -..- | - |  |  |  | "_s;
    }
    void rule()
    {
        QFETCH(QString, group);
        QFETCH(int, capacity);
        QFETCH(QList<int>, heads);
        QFETCH(QString, method);
        QFETCH(double, room);
        QFETCH(QString, regulation);
        QFETCH(QStringList, messages);
        QFETCH(QString, figures);
        // Reads three heads by position, so each row has to supply all three.
        const ClassRegulationSnapshot s =
            computeClassRegulation(group, capacity, heads.at(0), heads.at(1), heads.at(2), method, room, regulation);
        QCOMPARE(messagesOf(s), messages);
        QCOMPARE(figuresOf(s), figures);
    }

    // Compares whole snapshots with a default-made one instead of their texts. The inputs, such as
    // 40 children in a room of 1, would raise errors under a real table.
    void customIsEmptyWhateverElseIsGiven()
    {
        const ClassRegulationSnapshot empty;
        QCOMPARE(computeClassRegulation(u"mixed"_s, 3, 9, 9, 9, u"weighted"_s, 5, u"custom"_s), empty);
        QCOMPARE(computeClassRegulation(u"0_15"_s, 40, 0, 0, 0, u"dominant"_s, 1, u"custom"_s), empty);
    }
};

NUVELA_TEST_APPLESS_MAIN(TestClassRegulationCalculator)
#include "tst_class_regulation_calculator.moc"
