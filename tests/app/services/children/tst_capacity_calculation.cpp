// The capacity calculator's check, the page's model operations, the
// single-room calculator and the protected-room calculator.

#include "services/children/capacity_calculation.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::capacity;

namespace {

// Builds a classroom whose name comes from its id, so id 1 gives "חדר 1", the text the issue
// messages below are compared with. An sqm of 0 stands for "no room size given". The mixed counts
// keep their defaults, so a test of a mixed room sets them itself.
Classroom room(qint64 id, const QString &ageGroup, qint64 children, double sqm = 0)
{
    Classroom r;
    r.id = id;
    r.name = u"חדר %1"_s.arg(id);
    r.ageGroup = ageGroup;
    r.children = children;
    r.roomSqm = sqm;
    return r;
}

// An empty classroom means an unassigned member; kAllClassrooms assigns the member to all the
// rooms at once. The role is not set here, so counts alone decides whether the member goes into
// the ratio.
StaffMember member(qint64 id, std::optional<qint64> classroom, bool counts = true)
{
    StaffMember m;
    m.id = id;
    m.assignedClassId = classroom;
    m.countsForRatio = counts;
    return m;
}

// Looks a line up by its label and returns a pointer into result.metrics, so the result must
// outlive the pointer and its list must not change meanwhile. A missing label gives nullptr, which
// the tests use to check that a line is absent.
const Metric *metric(const ClassResult &result, const QString &label)
{
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would dangle after the loop.
    for (const Metric &m : result.metrics) {
        if (m.label == label)
            return &m;
    }
    return nullptr;
}

QString value(const ClassResult &result, const QString &label)
{
    const Metric *m = metric(result, label);
    return m ? m->value : u"<none>"_s;
}

// An empty answer has two meanings: the line is missing, or it is there but carries no judgement,
// like the number of children. Check with metric() or value() where the difference matters.
std::optional<bool> okOf(const ClassResult &result, const QString &label)
{
    const Metric *m = metric(result, label);
    return m ? m->ok : std::optional<bool>();
}

} // namespace

// Qt Test runs each private slot as a test and feeds a slot from the one of the same name ending
// in _data, once per row. Most tests build rooms and staff with the helpers above, run calculate()
// and read the metrics back by label, so the Hebrew labels are part of what is checked. A failing
// QCOMPARE or QVERIFY returns from the slot, which is why list sizes are compared before elements
// are read.
class TstCapacityCalculation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows sit on either side of the rounding: the number required is children divided by the
    // ratio, rounded up. Six infants at 1:6 need 1, seven need 2; eleven at the extended 1:5 need
    // 3.
    void requiredStaffOfAnOrdinaryGroup_data()
    {
        QTest::addColumn<QString>("regType");
        QTest::addColumn<QString>("ageGroup");
        // The rows must stream values of exactly this type. A bare 6 would be an int and would not
        // match the column, hence the qint64(...) around each number.
        QTest::addColumn<qint64>("children");
        QTest::addColumn<QString>("required");
        QTest::addColumn<QString>("ratio");
        QTest::newRow("standard 6 infants") << kStandard << kInfants << qint64(6) << u"1"_s << u"1:6"_s;
        QTest::newRow("standard 7 infants: two from seven") << kStandard << kInfants << qint64(7) << u"2"_s << u"1:6"_s;
        QTest::newRow("empty classroom") << kStandard << kInfants << qint64(0) << u"0"_s << u"1:6"_s;
        QTest::newRow("extended 7 infants") << kExtended << kInfants << qint64(7) << u"2"_s << u"1:5"_s;
        QTest::newRow("extended 11 infants") << kExtended << kInfants << qint64(11) << u"3"_s << u"1:5"_s;
        QTest::newRow("standard 19 toddlers") << kStandard << kToddlers << qint64(19) << u"3"_s << u"1:9"_s;
        QTest::newRow("extended 30 seniors") << kExtended << kSeniors << qint64(30) << u"3"_s << u"1:10"_s;
        // An unknown type gets the standard seniors' ratio of 1:11, so 12 children need 2. The
        // extended 1:10 would also give 2, so the ratio column is what tells the two apart.
        QTest::newRow("type outside the table reads as standard")
            << u"custom"_s << kSeniors << qint64(12) << u"2"_s << u"1:11"_s;
    }
    // The names in QFETCH must match the column names of the _data slot, and the types must match
    // too, or the test aborts at run time.
    void requiredStaffOfAnOrdinaryGroup()
    {
        QFETCH(QString, regType);
        QFETCH(QString, ageGroup);
        QFETCH(qint64, children);
        QFETCH(QString, required);
        QFETCH(QString, ratio);
        const CapacityCheck check = calculate(regType, {room(1, ageGroup, children)}, {});
        QCOMPARE(check.results.size(), 1);
        const ClassResult &result = check.results.first();
        QCOMPARE(value(result, u"צוות נדרש"_s), required);
        QCOMPARE(value(result, u"יחס מטפלת:ילדים"_s), ratio);
        // Nobody assigned: enough only when nobody is needed.
        QCOMPARE(value(result, u"צוות משובץ"_s), u"0"_s);
        // With no staff given, the assigned line is fine only for the empty classroom. That row is
        // also the one that passes; the group sizes in the other rows stay within their limits, so
        // the shortage alone makes them fail.
        QCOMPARE(okOf(result, u"צוות משובץ"_s), std::optional<bool>(required == u"0"_s));
        QCOMPARE(result.status, required == u"0"_s ? u"pass"_s : u"fail"_s);
    }

    void metricsInTheirOrder()
    {
        // Twenty seniors in 50 m² with two members meet every limit: 20/11 rounds up to 2 staff,
        // 50/20 is 2.5 m² per child, and 20 × 2.2 m² makes 44.0 m² required.
        const CapacityCheck check = calculate(kStandard, {room(1, kSeniors, 20, 50)}, {member(1, 1), member(2, 1)});
        // The reference points into check, so check has to be a named variable that lives as long
        // as result is used.
        const ClassResult &result = check.results.first();
        QStringList labels;
        for (const Metric &m : result.metrics)
            labels << m.label;
        // The order is fixed first because the comparisons below go by index. A line added or
        // moved in the calculator shifts them all.
        QCOMPARE(labels,
                 (QStringList{u"יחס מטפלת:ילדים"_s, u"צוות נדרש"_s, u"ילדים בכיתה"_s, u"מקס׳ ילדים (עמודה א)"_s,
                              u"מקס׳ באישור ממונה"_s, u"צוות משובץ"_s, u"מ\"ר לילד"_s, u"שטח נדרש (מ\"ר)"_s}));
        // The number of children is plain information, so its ok stays empty, while the limits,
        // the assigned staff and the area lines carry a true or false.
        QCOMPARE(result.metrics.at(2), (Metric{u"ילדים בכיתה"_s, u"20"_s, std::nullopt}));
        QCOMPARE(result.metrics.at(3), (Metric{u"מקס׳ ילדים (עמודה א)"_s, u"30"_s, true}));
        QCOMPARE(result.metrics.at(4), (Metric{u"מקס׳ באישור ממונה"_s, u"33"_s, true}));
        QCOMPARE(result.metrics.at(5), (Metric{u"צוות משובץ"_s, u"2"_s, true}));
        QCOMPARE(result.metrics.at(6), (Metric{u"מ\"ר לילד"_s, u"2.5"_s, true}));
        QCOMPARE(result.metrics.at(7), (Metric{u"שטח נדרש (מ\"ר)"_s, u"44.0"_s, true}));
        QCOMPARE(result.status, u"pass"_s);
        QVERIFY(check.issues.isEmpty());
    }

    void areaLines()
    {
        // An empty room of 50 m²: nothing per child, below the minimum.
        ClassResult result = calculate(kStandard, {room(1, kSeniors, 0, 50)}, {}).results.first();
        // With no children the figure must come out as 0.0; dividing 50 by 0 would give infinity.
        QCOMPARE(value(result, u"מ\"ר לילד"_s), u"0.0"_s);
        QCOMPARE(okOf(result, u"מ\"ר לילד"_s), std::optional<bool>(false));
        // Nobody in the room needs no area: 0 × 2.2 is 0.0, although the per-child line above is
        // marked as not ok.
        QCOMPARE(value(result, u"שטח נדרש (מ\"ר)"_s), u"0.0"_s);
        QCOMPARE(result.status, u"pass"_s); // the area is never an issue
        // No room size given: no area lines.
        result = calculate(kStandard, {room(1, kSeniors, 5)}, {}).results.first();
        // The line must be missing altogether, not shown as zero, since 0 m² here means the size
        // is unknown.
        QVERIFY(!metric(result, u"מ\"ר לילד"_s));
        // A typed 6.6 m² holds three children of 2.2 m², although 3 × 2.2 is
        // a little above 6.6 in binary.
        result = calculate(kStandard, {room(1, kSeniors, 3, 6.6)}, {}).results.first();
        // 6.6 / 3 is the seniors' minimum of 2.2 exactly on paper, so both area lines must allow
        // for binary rounding or a room that fits would be marked as too small.
        QCOMPARE(okOf(result, u"מ\"ר לילד"_s), std::optional<bool>(true));
        QCOMPARE(value(result, u"שטח נדרש (מ\"ר)"_s), u"6.6"_s);
        QCOMPARE(okOf(result, u"שטח נדרש (מ\"ר)"_s), std::optional<bool>(true));
        // One hair short is short.
        result = calculate(kStandard, {room(1, kSeniors, 3, 6.5)}, {}).results.first();
        // 6.5 against the 6.6 required: whatever tolerance absorbs binary rounding must stay well
        // under 0.1 m².
        QCOMPARE(okOf(result, u"שטח נדרש (מ\"ר)"_s), std::optional<bool>(false));
    }

    // A group has two limits: above the first it needs approval and gets a warning, above the
    // second it is an error. For infants these are 20 and 22 under both regulation types.
    void groupSizeIssues()
    {
        // Five members are enough for either type: 21 infants need 4 at 1:6 and 5 at 1:5. With
        // fewer, the extended pass would add a staff issue and the count of one would not hold.
        for (const QString &type : {kStandard, kExtended}) {
            // 21 infants, enough staff: a warning only.
            CapacityCheck check = calculate(type, {room(1, kInfants, 21)},
                                            {member(1, 1), member(2, 1), member(3, 1), member(4, 1), member(5, 1)});
            QCOMPARE(check.issues.size(), 1);
            QCOMPARE(check.issues.first().severity, u"warning"_s);
            QCOMPARE(check.issues.first().message, u"חדר 1: מעל התקן (21 > 20) — דורש אישור ממונה"_s);
            QCOMPARE(check.results.first().status, u"warn"_s);
            QCOMPARE(okOf(check.results.first(), u"מקס׳ ילדים (עמודה א)"_s), std::optional<bool>(false));
            QCOMPARE(okOf(check.results.first(), u"מקס׳ באישור ממונה"_s), std::optional<bool>(true));
        }
        // 23 infants and one counted member: both errors, group size first.
        const CapacityCheck check = calculate(kStandard, {room(1, kInfants, 23)}, {member(1, 1)});
        // 23/6 rounds up to 4 staff against 1 assigned, and 23 is over the approval limit of 22.
        // The group size is reported once, as an error, with no extra warning for passing 20.
        QCOMPARE(check.issues.size(), 2);
        QCOMPARE(check.issues.at(0).severity, u"error"_s);
        QCOMPARE(check.issues.at(0).message, u"חדר 1: חריגה ממקסימום ילדים (23 > 22)"_s);
        QCOMPARE(check.issues.at(1).message, u"חדר 1: חסר צוות! נדרשות 4, משובצות 1"_s);
        QCOMPARE(check.results.first().status, u"fail"_s);
        // A staff failure after a warning makes the classroom fail.
        const CapacityCheck both = calculate(kStandard, {room(1, kInfants, 21)}, {});
        // 21 infants give the warning and 4 missing staff give the error. The status takes the
        // worst of the issues, not the first one.
        QCOMPARE(both.issues.size(), 2);
        QCOMPARE(both.issues.at(0).severity, u"warning"_s);
        QCOMPARE(both.results.first().status, u"fail"_s);
    }

    // A mixed room gets two staff figures, one weighted by each age group's share and one by the
    // ratio of the dominant group, and the larger of them is the one required.
    void mixedClassroom()
    {
        // Three of each: 3/6 + 3/9 + 3/11 is about 1.1, so 2 by weight. In this tie the infants
        // set the ratio: 9/6 rounds up to 2, where 1:9 or 1:11 would give 1.
        Classroom mixed = room(1, kMixed, 9);
        mixed.mixed0_15 = 3;
        mixed.mixed15_24 = 3;
        mixed.mixed24Plus = 3;
        ClassResult result = calculate(kStandard, {mixed}, {}).results.first();
        QCOMPARE(value(result, u"צוות נדרש (משוקלל)"_s), u"2"_s);
        QCOMPARE(value(result, u"צוות נדרש (שכבה שלטת)"_s), u"2"_s);
        QCOMPARE(value(result, u"צוות נדרש (מחמיר)"_s), u"2"_s);
        QCOMPARE(value(result, u"מקס׳ ילדים (עמודה א)"_s), u"20"_s);
        QCOMPARE(value(result, u"מקס׳ באישור ממונה"_s), u"22"_s);
        // No single ratio describes a mixed room, so the ratio line is left out and the weighted
        // staff line comes first instead.
        QVERIFY(!metric(result, u"יחס מטפלת:ילדים"_s));
        QCOMPARE(result.metrics.first().label, u"צוות נדרש (משוקלל)"_s);

        // The entered count is what counts, even when the three say nothing.
        Classroom typed = room(1, kMixed, 8);
        result = calculate(kStandard, {typed}, {}).results.first();
        // Eight children without a split are treated as infants: 8/6 rounds up to 2, while the
        // toddlers' 1:9 would give 1.
        QCOMPARE(value(result, u"צוות נדרש (משוקלל)"_s), u"2"_s);
        QCOMPARE(value(result, u"צוות נדרש (שכבה שלטת)"_s), u"2"_s);

        // The stricter of the two: 10 infants and 11 seniors need 3 by weight
        // (10/6 + 11/11) but 2 by the seniors' ratio (21/11).
        Classroom seniors = room(2, kMixed, 21);
        seniors.mixed0_15 = 10;
        seniors.mixed24Plus = 11;
        seniors.roomSqm = 50;
        result = calculate(kStandard, {seniors}, {}).results.first();
        QCOMPARE(value(result, u"צוות נדרש (משוקלל)"_s), u"3"_s);
        QCOMPARE(value(result, u"צוות נדרש (שכבה שלטת)"_s), u"2"_s);
        QCOMPARE(value(result, u"צוות נדרש (מחמיר)"_s), u"3"_s);
        // Area: the larger of 10 × 2.8 + 11 × 2.2 = 52.2 and 21 × 2.2 = 46.2.
        QCOMPARE(value(result, u"שטח נדרש (מ\"ר)"_s), u"52.2"_s);
        QCOMPARE(okOf(result, u"שטח נדרש (מ\"ר)"_s), std::optional<bool>(false));
        // 50/21 is about 2.38 m² per child. That clears the seniors' 2.2, yet the line is not ok,
        // so the dominant group's minimum alone does not decide it here.
        QCOMPARE(okOf(result, u"מ\"ר לילד"_s), std::optional<bool>(false));
    }

    void assignedStaff()
    {
        // Six infants need exactly one member per room, so a single assignment more or less
        // decides whether a room has an issue.
        const QList<Classroom> rooms{room(1, kInfants, 6), room(2, kInfants, 6)};
        // "כל הכיתות" counts in full in every classroom.
        CapacityCheck check = calculate(kStandard, rooms, {member(1, kAllClassrooms)});
        QCOMPARE(value(check.results.at(0), u"צוות משובץ"_s), u"1"_s);
        QCOMPARE(value(check.results.at(1), u"צוות משובץ"_s), u"1"_s);
        QVERIFY(check.issues.isEmpty());
        // With the switch off, nowhere; unassigned, nowhere.
        check = calculate(kStandard, rooms, {member(1, kAllClassrooms, false), member(2, std::nullopt)});
        QCOMPARE(value(check.results.at(0), u"צוות משובץ"_s), u"0"_s);
        QCOMPARE(value(check.results.at(1), u"צוות משובץ"_s), u"0"_s);
        // One issue per room: neither member counts anywhere, so both rooms are one short.
        QCOMPARE(check.issues.size(), 2);
        // Only in its own classroom.
        check = calculate(kStandard, rooms, {member(1, 2)});
        QCOMPARE(value(check.results.at(0), u"צוות משובץ"_s), u"0"_s);
        QCOMPARE(value(check.results.at(1), u"צוות משובץ"_s), u"1"_s);
    }

    // Covers two fallbacks that meet in one room: an empty name is replaced by one built from the
    // id, and an unknown age group gets limits of 0.
    void namesAndAnAgeGroupOutsideTheTable()
    {
        Classroom unnamed = room(3, u"babies"_s, 2);
        unnamed.name.clear();
        const CapacityCheck check = calculate(kStandard, {unnamed}, {});
        const ClassResult &result = check.results.first();
        QCOMPARE(result.name, u"כיתה 3"_s);
        // No limits for a group the table does not know.
        QCOMPARE(value(result, u"מקס׳ באישור ממונה"_s), u"0"_s);
        // Without a ratio no staff figure can be worked out, so the line is missing and not shown
        // as 0.
        QVERIFY(!metric(result, u"צוות נדרש"_s));
        // With both limits at 0 even two children exceed the maximum, so an unknown group ends in
        // an error and does not pass unnoticed. The message uses the replacement name.
        QCOMPARE(check.issues.first().message, u"כיתה 3: חריגה ממקסימום ילדים (2 > 0)"_s);
        QVERIFY(calculate(kStandard, {}, {}).results.isEmpty());
    }

    void modelOperations()
    {
        CapacityModel model;
        model.addClassroom();
        model.addClassroom();
        model.addClassroom();
        // The reference points into the staff list, and the next addStaff() may move that list. It
        // is therefore used at once and not touched afterwards.
        StaffMember &one = model.addStaff();
        one.assignedClassId = 2;
        model.addStaff().assignedClassId = kAllClassrooms;
        // Removal goes by id, not by position. It also clears the assignment of members of that
        // classroom, while kAllClassrooms is left alone, as the staff checks below show.
        model.removeClassroom(2);
        model.addClassroom();
        QStringList names;
        QList<qint64> ids;
        for (const Classroom &r : model.classrooms) {
            names << r.name;
            ids << r.id;
        }
        // A new name follows the length of the list: with two rooms left the next is again "כיתה
        // 3". Names may therefore repeat.
        QCOMPARE(names, (QStringList{u"כיתה 1"_s, u"כיתה 3"_s, u"כיתה 3"_s}));
        // Ids come from a counter that does not go back after a removal, so the new room gets 4.
        // This keeps an old assignment from landing on a new room.
        QCOMPARE(ids, (QList<qint64>{1, 3, 4}));
        QCOMPARE(model.staff.at(0).assignedClassId, std::nullopt);
        QCOMPARE(model.staff.at(1).assignedClassId, std::optional<qint64>(kAllClassrooms));
        QCOMPARE(model.staff.at(1).name, u"עובד/ת 2"_s);

        StaffMember &m = model.staff[0];
        // Setting a role also sets countsForRatio to suit it: a manager does not count. Code that
        // wants another value must set the flag after the role, not before.
        CapacityModel::setRole(m, u"manager"_s);
        QVERIFY(!m.countsForRatio);
        m.countsForRatio = true;
        CapacityModel::setRole(m, u"assistant"_s);
        QVERIFY(m.countsForRatio);

        Classroom &r = model.classrooms[0];
        // Each call stores one group's number and brings children up to date with the sum, here 2
        // + 3 + 4 = 9, so the entered total and the split agree.
        CapacityModel::setMixedCount(r, kInfants, 2);
        CapacityModel::setMixedCount(r, kToddlers, 3);
        CapacityModel::setMixedCount(r, kSeniors, 4);
        QCOMPARE(r.children, 9);

        model.removeStaff(1);
        QCOMPARE(model.staff.size(), 1);
        // Emptying the lists also resets both counters, which is why the next classroom and the
        // next member start at id 1 again.
        model.clearLists();
        QCOMPARE(model.addClassroom().id, 1);
        QCOMPARE(model.addStaff().id, 1);
    }

    // Unreadable text gives 0 and spaces around a number are ignored. A fraction is not a whole
    // number, so "7.5" gives 0 and not 7; a minus sign is kept, so callers have to deal with
    // negatives themselves.
    void typedNumbers()
    {
        QCOMPARE(wholeFromText(u"abc"_s), 0);
        QCOMPARE(wholeFromText(u" 12 "_s), 12);
        QCOMPARE(wholeFromText(u"7.5"_s), 0);
        QCOMPARE(wholeFromText(u"-3"_s), -3);
        QCOMPARE(decimalFromText(u"32.5"_s), 32.5);
        QCOMPARE(decimalFromText(u"x"_s), 0.0);
        // Qt's own number parsing accepts "nan", and comparisons with a NaN are false, so it would
        // slip through range checks. It has to become 0 like other unusable text.
        QCOMPARE(decimalFromText(u"nan"_s), 0.0);
    }

    void singleClass_data()
    {
        QTest::addColumn<QString>("regType");
        QTest::addColumn<QString>("ageGroup");
        QTest::addColumn<QString>("area");
        QTest::addColumn<qint64>("result"); // -1: none
        QTest::addColumn<QString>("line");
        // 56 / 2.8 m² per infant is 20 children, and 20/6 rounds up to 4 staff.
        QTest::newRow("56 m² infants") << kStandard << kInfants << u"56"_s << qint64(20)
                                       << u"לפי שטח: 20 | לפי תקן: 20 (22 באישור) | צוות נדרש: 4"_s;
        // 70 / 2.8 is 25 by area, but the result stops at 22, the limit with approval. Staff is
        // worked out from the capped result: 22/6 gives 4, and in the extended row 22/5 gives 5.
        QTest::newRow("70 m² capped by approval") << kStandard << kInfants << u"70"_s << qint64(22)
                                                  << u"לפי שטח: 25 | לפי תקן: 20 (22 באישור) | צוות נדרש: 4"_s;
        QTest::newRow("extended 70 m²") << kExtended << kInfants << u"70"_s << qint64(22)
                                        << u"לפי שטח: 25 | לפי תקן: 20 (22 באישור) | צוות נדרש: 5"_s;
        QTest::newRow("extended 56 m²") << kExtended << kInfants << u"56"_s << qint64(20)
                                        << u"לפי שטח: 20 | לפי תקן: 20 (22 באישור) | צוות נדרש: 4"_s;
        // The same binary rounding as in areaLines(): a bare floor of 6.6 / 2.2 could give 2, so
        // the division needs a small tolerance.
        QTest::newRow("6.6 m² holds three seniors") << kStandard << kSeniors << u"6.6"_s << qint64(3)
                                                    << u"לפי שטח: 3 | לפי תקן: 30 (33 באישור) | צוות נדרש: 1"_s;
        QTest::newRow("zero") << kStandard << kInfants << u"0"_s << qint64(-1) << QString();
        QTest::newRow("negative") << kStandard << kInfants << u"-4"_s << qint64(-1) << QString();
        QTest::newRow("not a number") << kStandard << kInfants << u"abc"_s << qint64(-1) << QString();
        // The area of 50 is usable; the age group alone is the reason for no result.
        QTest::newRow("mixed is not offered") << kStandard << kMixed << u"50"_s << qint64(-1) << QString();
    }
    void singleClass()
    {
        QFETCH(QString, regType);
        QFETCH(QString, ageGroup);
        QFETCH(QString, area);
        QFETCH(qint64, result);
        QFETCH(QString, line);
        const std::optional<qint64> got = singleClassResult(regType, ageGroup, area);
        // A missing result is mapped to -1, which no row uses as a real capacity. The explanation
        // is then compared only where there is a result to pass on.
        QCOMPARE(got.value_or(-1), result);
        if (got)
            QCOMPARE(singleClassExplanation(regType, ageGroup, area, *got), line);
    }

    void shelter_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("sqm");
        QTest::addColumn<QList<qint64>>("figures"); // children only, adults only, mix children, mix adults
        // The short figures fit 0.2 m² per child and 0.4 m² per adult: 3/0.2 = 15, 3/0.4 rounds
        // down to 7, and after two adults (0.8 m²) the remaining 2.2 m² hold 11 children.
        QTest::newRow("short 3 m²") << u"short"_s << 3.0 << QList<qint64>{15, 7, 11, 2};
        QTest::newRow("long 10 m²: second step") << u"long"_s << 10.0 << QList<qint64>{20, 8, 12, 3};
        // Two adults would take 0.8 of the 0.5 m². The children's figure must stop at 0 and not
        // turn negative, while the mix still names 2 adults.
        QTest::newRow("short 0.5 m²: no room left") << u"short"_s << 0.5 << QList<qint64>{2, 1, 0, 2};
        // 0.6 / 0.2 falls just under 3 in binary, so rounding down without a tolerance would lose
        // a child.
        QTest::newRow("short 0.6 m² holds three children") << u"short"_s << 0.6 << QList<qint64>{3, 1, 0, 2};
        QTest::newRow("zero") << u"short"_s << 0.0 << QList<qint64>{};
        // Infinity passes a plain "greater than zero" check, so it must be turned down separately
        // before figures are converted to whole numbers.
        QTest::newRow("not finite") << u"long"_s << std::numeric_limits<double>::infinity() << QList<qint64>{};
    }
    void shelter()
    {
        QFETCH(QString, mode);
        QFETCH(double, sqm);
        QFETCH(QList<qint64>, figures);
        const std::optional<ShelterFigures> got = shelterFigures(mode, sqm);
        // An empty list in the row stands for "no figures expected". The return also keeps the
        // code below from reading an empty optional.
        if (figures.isEmpty()) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        QCOMPARE((QList<qint64>{got->childrenOnly, got->adultsOnly, got->mixChildren, got->mixAdults}), figures);
    }
};

// The class with Q_OBJECT is declared in this source file, so its generated .moc has to be
// included here, after the class. Without it the meta-object is undefined when linking.
NUVELA_TEST_GUILESS_MAIN(TstCapacityCalculation)
#include "tst_capacity_calculation.moc"
