// The owner's people rules: the attendance buttons' keys, labels and
// bodies, the searches, sorting and grouping of the lists, the employment
// chips, the parent invitation's target, the staffing week and reply, and
// the readings of a held-back mark.

#include "services/owner/owner_people_rules.h"
#include "support/json_text.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::owner_people;
using nuvela::test::jsonObject;

namespace {

// An empty phone argument leaves the field as a new record has it, so the test data tells a person
// without a phone from one whose phone is blank text.
Employee peopleStaff(qint64 id, const QString &first, const QString &last, const QString &role,
                     const QString &phone = {})
{
    Employee e;
    e.id = id;
    e.firstName = first;
    e.lastName = last;
    e.role = role;
    if (!phone.isEmpty())
        e.phone = phone;
    return e;
}

// The class name is optional here because the rules meet both a child with no class at all and one
// whose class name is an empty string; childrenSortAndGroup uses one of each.
Child peopleChild(qint64 id, const QString &first, const QString &last, const std::optional<QString> &cls,
                  const QString &status = u"not_marked"_s)
{
    Child c;
    c.id = id;
    c.firstName = first;
    c.lastName = last;
    c.className = cls;
    c.attendanceStatus = status;
    return c;
}

// Keeps the list's order, so comparing the result checks the sorting as well as which children
// were picked.
QList<qint64> childIds(const QList<Child> &children)
{
    QList<qint64> out;
    for (const Child &c : children)
        out.append(c.id);
    return out;
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data only fills the table for
// the slot with the same stem. No fields are shared, so each test builds its own records and can
// be changed alone.
class TstOwnerPeopleRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several raw statuses lead to one button: clocked_in and present both light "arrived". An
    // unmarked person has no button key but still gets a label, so key and label have to be
    // checked separately.
    void staffStatusKeysAndLabels_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("clocked_in") << u"clocked_in"_s << u"arrived"_s << u"הגיע"_s;
        QTest::newRow("present") << u"present"_s << u"arrived"_s << u"הגיע"_s;
        QTest::newRow("clocked_out") << u"clocked_out"_s << u"left"_s << u"יצא"_s;
        QTest::newRow("late") << u"late"_s << u"late"_s << u"מאחר"_s;
        QTest::newRow("sick") << u"sick"_s << u"sick"_s << u"חולה"_s;
        QTest::newRow("not_clocked_in") << u"not_clocked_in"_s << QString() << u"לא מסומן"_s;
        QTest::newRow("empty") << QString() << QString() << u"לא מסומן"_s;
    }
    void staffStatusKeysAndLabels()
    {
        QFETCH(QString, status);
        QFETCH(QString, key);
        QFETCH(QString, label);
        // A table cell cannot hold "no status" directly, so the empty row is turned into nullopt
        // here. That row therefore tests an absent status and not an empty string.
        const std::optional<QString> given = status.isEmpty() ? std::nullopt : std::optional<QString>(status);
        QCOMPARE(employeeButtonKey(given), key);
        QCOMPARE(todayAttendanceLabel(given), label);
    }

    // The records form a chain: "left" is made from the arrived one, then "sick" and "late" are
    // each made from "left". Changing an early step changes what the later checks start from.
    void staffMarksSendAndPreview()
    {
        // "יצא" keeps the entry time and adds the exit; "חולה" clears both.
        Employee in = peopleStaff(2, u"דנה"_s, u"אברהם"_s, u"assistant"_s);
        in.todayStatus = u"arrived"_s;
        in.clockIn = u"07:58:10"_s;
        const Employee left = patchEmployee(in, u"left"_s, u"15:02:03"_s);
        QCOMPARE(left.todayStatus, std::optional<QString>(u"left"_s));
        QCOMPARE(left.clockIn, std::optional<QString>(u"07:58:10"_s));
        QCOMPARE(left.clockOut, std::optional<QString>(u"15:02:03"_s));
        // Starts from the record that holds both 07:58:10 and 15:02:03, because clearing can only
        // be seen where both times were set.
        const Employee sick = patchEmployee(left, u"sick"_s, u"15:03:00"_s);
        QVERIFY(!sick.clockIn && !sick.clockOut);
        // A late mark counts as a new entry: its own time replaces 07:58:10, and the earlier exit
        // is dropped so that no exit stands before the entry.
        const Employee late = patchEmployee(left, u"late"_s, u"09:10:00"_s);
        QCOMPARE(late.clockIn, std::optional<QString>(u"09:10:00"_s));
        QVERIFY(!late.clockOut);

        // The one time argument lands under a key that the mark chooses: clock_out for "left",
        // clock_in for "arrived". The comparison is between JSON objects, so the order of the keys
        // plays no part.
        QCOMPARE(
            employeeMarkBody(u"left"_s, u"2027-03-31"_s, u"15:02:03"_s),
            std::optional<QJsonObject>(jsonObject(R"({"date":"2027-03-31","clock_out":"15:02:03","status":"left"})")));
        QCOMPARE(employeeMarkBody(u"arrived"_s, u"2027-03-31"_s, u"07:05:09"_s),
                 std::optional<QJsonObject>(
                     jsonObject(R"({"date":"2027-03-31","clock_in":"07:05:09","status":"arrived"})")));
        // A vacation has no time of day. The time passed in is left out of the body, which carries
        // just the date and the status.
        QCOMPARE(employeeMarkBody(u"vacation"_s, u"2027-03-31"_s, u"07:05:09"_s),
                 std::optional<QJsonObject>(jsonObject(R"({"date":"2027-03-31","status":"vacation"})")));
        // "present" is a status that records can carry, but it is not the key of a button (its
        // button is "arrived"), so there is no body to send and the result is nullopt.
        QVERIFY(!employeeMarkBody(u"present"_s, u"2027-03-31"_s, u"07:05:09"_s));
    }

    void staffSearch()
    {
        const QList<Employee> list{peopleStaff(1, u"Dana"_s, u"Levi"_s, u"teacher"_s, u"0501112222"_s),
                                   peopleStaff(2, u"שירה"_s, u"מזרחי"_s, u"assistant"_s),
                                   peopleStaff(3, u"רונית"_s, u"כהן"_s, u"teacher"_s)};
        // Returns the ids in the order the filter gave them, so the checks below also hold the
        // filter to the list's own order.
        const auto ids = [&](const QString &query) {
            QList<qint64> out;
            for (const Employee &e : filterEmployees(list, query))
                out.append(e.id);
            return out;
        };
        // The stored role is "teacher" and no name contains this word, so both hits can come only
        // through the role's Hebrew label.
        QCOMPARE(ids(u"גננת"_s), (QList<qint64>{1, 3}));
        // The query is trimmed and compared without regard to case: "  DANA " still finds "Dana".
        QCOMPARE(ids(u"  DANA "_s), QList<qint64>{1});
        QCOMPARE(ids(u"סייעת"_s), QList<qint64>{2});
        // A phone matches on digits from its middle: 0501112222 contains 1112 after the 050.
        QCOMPARE(ids(u"1112"_s), QList<qint64>{1});
        // A query of blanks filters nothing and gives back the whole list.
        QCOMPARE(ids(u"   "_s), (QList<qint64>{1, 2, 3}));
        QCOMPARE(roleLabel(u"educator"_s), u"מטפל/ת / מחנך/ת"_s);
        // A role without a label of its own is shown as its raw key, so a new role stays visible
        // instead of turning blank.
        QCOMPARE(roleLabel(u"chef"_s), u"chef"_s);
    }

    void employmentChipsCount()
    {
        // Just two of the statuses have a count. The others must read as 0, and the closing "all"
        // chip is the sum, 5 + 2 = 7.
        const QMap<QString, qint64> counts{{u"active"_s, 5}, {u"left"_s, 2}};
        QStringList texts;
        for (const EmploymentChip &chip : employmentChips())
            texts.append(employmentChipText(chip, counts));
        QCOMPARE(texts,
                 (QStringList{u"🟢 פעילים (5)"_s, u"🔵 בחופשה (0)"_s, u"🟡 במחלה (0)"_s,
                              u"🟠 מושעים (0)"_s, u"🔴 עזבו (2)"_s, u"⚫ לא פעילים (0)"_s, u"הכל (7)"_s}));
        QCOMPARE(employmentStatusLabel(u"suspended"_s), u"מושעה"_s);
        QCOMPARE(employmentStatusLabel(u"retired"_s), u"retired"_s);
    }

    void childrenSearchAndFilter()
    {
        // Only this child has a phone, and it is the father's, so the search by digits below shows
        // that the parents' numbers are searched too.
        Child a = peopleChild(1, u"נועה"_s, u"ביטון"_s, u"חצבים"_s, u"arrived"_s);
        a.fatherPhone = u"0541000001"_s;
        const Child b = peopleChild(2, u"איתי"_s, u"פרץ"_s, u"כלניות"_s, u"present"_s);
        // No class name, so the search must cope with a missing value; this child is still found
        // by the last name.
        const Child c = peopleChild(3, u"תמר"_s, u"גולן"_s, std::nullopt, u"not_coming"_s);
        const Child d = peopleChild(4, u"אלון"_s, u"גולן"_s, u"כלניות"_s, u"absent"_s);
        const QList<Child> all{a, b, c, d};
        // The filter compares the record's own status: "arrived" is not "present".
        QCOMPARE(childIds(listedChildren(all, QString(), u"present"_s)), QList<qint64>{2});
        QCOMPARE(childIds(listedChildren(all, QString(), u"absent"_s)), QList<qint64>{4});
        QCOMPARE(childIds(listedChildren(all, u"גולן"_s, std::nullopt)), (QList<qint64>{3, 4}));
        // Text and status must both hold: the class name matches children 2 and 4, and "absent"
        // leaves 4.
        QCOMPARE(childIds(listedChildren(all, u"כלניות"_s, u"absent"_s)), QList<qint64>{4});
        QCOMPARE(childIds(listedChildren(all, u"1000001"_s, std::nullopt)), QList<qint64>{1});
        // The button key folds "present" into "arrived", unlike the filter above. The two must
        // stay apart, or a button's look and a filtered list would follow the same rule.
        QCOMPARE(childUiKey(u"present"_s), u"arrived"_s);
        QCOMPARE(statusLabel(u"present"_s), u"הגיע"_s);
        QCOMPARE(statusLabel(u"not_marked"_s), u"לא מסומן"_s);
        QCOMPARE(attendanceFilterLabel(u"absent"_s), u"חסרים"_s);
    }

    void childrenSortAndGroup()
    {
        const QList<Child> all{
            peopleChild(1, u"נועה"_s, u"ביטון"_s, u"כיתת הכלניות"_s), peopleChild(2, u"איתי"_s, u"פרץ"_s, std::nullopt),
            peopleChild(3, u"אלון"_s, u"גולן"_s, u"כיתת החצבים"_s), peopleChild(4, u"מאיה"_s, u"אבן"_s, u""_s)};
        // The child with no class and the one with an empty class name both sort ahead of the
        // named classes. They come out as 2, 4, which is also their order in the input.
        QCOMPARE(childIds(sortChildren(all, u"class"_s)).mid(0, 2), (QList<qint64>{2, 4}));
        // Among the named classes the title decides: ח comes before כ, so child 3 precedes child
        // 1.
        QCOMPARE(childIds(sortChildren(all, u"class"_s)).mid(2), (QList<qint64>{3, 1}));
        QCOMPARE(childIds(sortChildren(all, u"last_name"_s)), (QList<qint64>{4, 1, 3, 2}));
        QCOMPARE(childIds(sortChildren(all, u"first_name"_s)), (QList<qint64>{2, 3, 4, 1}));
        // Grouping takes an already sorted list. The order of the groups comes from their titles,
        // while the order inside a group is whatever the sort before it produced.
        const auto groups = groupChildrenByClass(sortChildren(all, u"first_name"_s));
        QStringList titles;
        for (const auto &group : groups)
            titles.append(group.first + u':' + QString::number(group.second.size()));
        // The classless share one group, placed by the plain order of its title.
        QCOMPARE(titles, (QStringList{u"כיתת החצבים:1"_s, u"כיתת הכלניות:1"_s, u"לא משויך לכיתה:2"_s}));
        // Children 2 and 4 keep the first-name order they came in with, although one has no class
        // and the other an empty class name.
        QCOMPARE(childIds(groups.last().second), (QList<qint64>{2, 4}));
    }

    void invitationTarget()
    {
        Child c = peopleChild(9, u"עדי"_s, u"לוי"_s, std::nullopt);
        c.fatherName = u"משה"_s;
        c.motherName = u"רחל"_s;
        c.motherPhone = u"0541234567"_s;
        // Name and phone are chosen separately. The father has a name but no phone, so the name is
        // his and the number is the mother's.
        const InviteTarget target = inviteTarget(c);
        QCOMPARE(target.name, u"משה"_s);
        QCOMPARE(target.phone, u"0541234567"_s);
        // The keys go out in this order, not sorted.
        QCOMPARE(invitationBody(c, target).toBytes(),
                 QByteArray(R"({"entity_type":"parent","name":"משה","phone":"0541234567","child_id":9})"));
        // With an email on the record the body gains one key, placed between phone and child_id.
        // Without one the key is left out altogether, as the bytes above show.
        c.fatherEmail = u"moshe@example.com"_s;
        QCOMPARE(invitationBody(c, inviteTarget(c)).keys(),
                 QStringList({u"entity_type"_s, u"name"_s, u"phone"_s, u"email"_s, u"child_id"_s}));
        QCOMPARE(invitationBody(c, inviteTarget(c)).value(u"email"_s).toString(), u"moshe@example.com"_s);
        // The send dialog's fields, whatever order they came in.
        QCOMPARE(invitationRequest(jsonObject(R"({"phone":"0541","name":"דנה","entity_type":"employee"})")).toBytes(),
                 QByteArray(R"({"entity_type":"employee","name":"דנה","phone":"0541"})"));
        QCOMPARE(
            invitationRequest(jsonObject(R"({"email":"a@b.c","phone":"1","name":"x","entity_type":"contact"})")).keys(),
            QStringList({u"entity_type"_s, u"name"_s, u"phone"_s, u"email"_s}));
        // A child with no parent details still yields a target, and its empty phone is what tells
        // the caller that there is no number to send to.
        QVERIFY(inviteTarget(peopleChild(1, u"א"_s, u"ב"_s, std::nullopt)).phone.isEmpty());
    }

    // The week begins on Sunday. Each row gives a day, the Sunday its week began on, and the key
    // under which the staffing plan files that day.
    void staffingWeek_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("sunday");
        QTest::addColumn<QString>("key");
        QTest::newRow("sunday") << QDate(2025, 1, 5) << QDate(2025, 1, 5) << u"sunday"_s;
        // Wednesday is three days after Sunday, so 1 January goes back to 29 December of the
        // previous year.
        QTest::newRow("wednesday across the year") << QDate(2025, 1, 1) << QDate(2024, 12, 29) << u"wednesday"_s;
        QTest::newRow("friday") << QDate(2025, 1, 3) << QDate(2024, 12, 29) << u"friday"_s;
        // The clocks move forward on Friday 28 March 2025 in Israel.
        QTest::newRow("after the clock change") << QDate(2025, 4, 2) << QDate(2025, 3, 30) << u"wednesday"_s;
        // Saturday still belongs to the week begun six days earlier, but it has no plan key; the
        // empty string stands for nullopt.
        QTest::newRow("saturday") << QDate(2025, 1, 4) << QDate(2024, 12, 29) << QString();
    }
    void staffingWeek()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, sunday);
        QFETCH(QString, key);
        QCOMPARE(weekSunday(day), sunday);
        QCOMPARE(dayKey(day).value_or(QString()), key);
    }

    void staffingReply()
    {
        // The reply mixes kinds on purpose: ids as number and as text, a list member that is no
        // object, a class without a name, and counts given as text, fraction or boolean.
        const QJsonObject reply = jsonObject(R"({
            "classes": [{"class_id": 1, "class_name": "חצבים"}, {"class_id": "2", "class_name": "כלניות"}, 7,
                        {"class_id": 3}],
            "days": {"wednesday": {"per_class": {"1": {"required": "3", "planned_open": 2.9},
                                                 "3": {"required": 1}}}},
            "present_now": {"1": {"staff_present": 2.0, "children_present": "x"}, "2": {"staff_present": 1},
                            "3": {"staff_present": true}}})");
        // 1 January 2025 is a Wednesday, so the plan is read from the "wednesday" member.
        const auto entries = staffingFromReply(reply, QDate(2025, 1, 1));
        QVERIFY(entries);
        // The bare 7 is dropped, and the three objects remain in their order.
        QCOMPARE(entries->size(), 3);
        const StaffingEntry &first = entries->at(0);
        QCOMPARE(first.className, u"חצבים"_s);
        // A number sent as text counts, so "3" reads as 3. Fractions are cut, not rounded (2.9
        // planned becomes 2), and text that is no number, like "x", becomes 0.
        QCOMPARE(first.required, 3);
        QCOMPARE(first.plannedOpen, 2);
        QCOMPARE(first.staffPresent, 2);
        QCOMPARE(first.childrenPresent, 0);
        QVERIFY(!first.met());
        // No plan for the class today: nothing is required, so it is met.
        QCOMPARE(entries->at(1).required, 0);
        QVERIFY(entries->at(1).met());
        // A class without a name stays in the list with an empty one, so its staffing is not lost.
        QCOMPARE(entries->at(2).className, QString());
        // A boolean is not taken for a number: true reads as 0, not 1.
        QCOMPARE(entries->at(2).staffPresent, 0);

        QVERIFY(!staffingFromReply(reply, QDate(2025, 1, 4))); // Saturday
        // Classes that are not a list make the reply unreadable, which gives nullopt. An empty
        // list, checked next, is a good reply with no entries; callers can tell the two apart.
        QVERIFY(!staffingFromReply(jsonObject(R"({"classes": {}})"), QDate(2025, 1, 1)));
        QCOMPARE(staffingFromReply(jsonObject(R"({"classes": []})"), QDate(2025, 1, 1))->size(), 0);
    }

    void pendingMarks()
    {
        // The keys end in a number that differs from mark to mark, so the readings go by the key's
        // beginning and not by one fixed name.
        QCOMPARE(firstCheckIn(jsonObject(R"({"check_in_3":"07:55:00","check_out_1":"16:05:00"})")), u"07:55:00"_s);
        QCOMPARE(lastCheckOut(jsonObject(R"({"check_in_3":"07:55:00","check_out_1":"16:05:00"})")), u"16:05:00"_s);
        // Of two exits the one under check_out_4 is given, and its text is returned as it came,
        // with no seconds added.
        QCOMPARE(lastCheckOut(jsonObject(R"({"check_out_2":"12:00","check_out_4":"15:40"})")), u"15:40"_s);
        // An empty time is passed over in favour of the next one, and a number is turned into text
        // instead of being dropped.
        QCOMPARE(firstCheckIn(jsonObject(R"({"check_in_1":"","check_in_2":745})")), u"745"_s);
        QCOMPARE(firstCheckIn(QJsonObject()), u"—"_s);
        QCOMPARE(lastCheckOut(QJsonObject()), u"—"_s);
        QCOMPARE(humanReason(QString()), u"לא ידוע"_s);
        QCOMPARE(humanReason(u"qr_disabled"_s), u"סריקת QR כבויה במעון"_s);
        // An unknown reason code is shown as it is, while an empty one gets the "unknown" text.
        QCOMPARE(humanReason(u"new_code"_s), u"new_code"_s);
        // Members of the list that are not objects are skipped, so two of the four remain.
        QCOMPARE(pendingItems(jsonObject(R"({"pending":[{"id":1},3,"x",{"id":2}]})")).size(), 2);
        QVERIFY(pendingItems(jsonObject(R"({"pending":{"id":1}})")).isEmpty());
        QVERIFY(pendingItems(QJsonObject()).isEmpty());
        // Thirty calendar days back, also across the spring clock change.
        QCOMPARE(pendingRange(QDate(2025, 4, 10)), qMakePair(QDate(2025, 3, 11), QDate(2025, 4, 10)));
        // Thirty days before 15 January is 16 December, so the range also crosses a year's end.
        QCOMPARE(pendingRange(QDate(2025, 1, 15)).first, QDate(2024, 12, 16));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc file has to be included after it for
// the test to link.
NUVELA_TEST_APPLESS_MAIN(TstOwnerPeopleRules)
#include "tst_owner_people_rules.moc"
