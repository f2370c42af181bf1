// What the staff home's children screens derive from records: class groups
// and chips, marks and statuses, the quick sheet's selection order, the
// child card's phones and texts, the quick care log's entries, the
// allergies summary and the gate list's entries.

#include "services/attendance/waiting_at_gate.h"
#include "services/children/daycare_allergies_summary.h"
#include "services/staff/caregiver_quick_log.h"
#include "services/staff/staff_children_rules.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::staff_children;

namespace {

// Goes through Child::fromJson instead of filling fields, so the parsing of the record takes part
// in every test that uses it. The extra keys are inserted after the three base ones, and
// QJsonObject::insert replaces an existing key, so an extra "id" or "first_name" would win over
// the argument.
Child child(qint64 id, const QString &first, const QString &last, const QJsonObject &extra = {})
{
    QJsonObject json{{u"id"_s, id}, {u"first_name"_s, first}, {u"last_name"_s, last}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return Child::fromJson(json);
}

// Takes a QJsonValue rather than a QString so that a test can also pass JSON null as the class
// name.
Child inClass(qint64 id, const QJsonValue &className)
{
    return child(id, u"ילד"_s + QString::number(id), u"x"_s, {{u"class_name"_s, className}});
}

// Both counts are optional because an unknown count and a count of zero give different chip texts.
DaycareClass cls(const QString &name, std::optional<qint64> count, std::optional<qint64> registered = std::nullopt)
{
    DaycareClass c;
    c.name = name;
    c.childrenCount = count;
    c.registeredChildrenCount = registered;
    return c;
}

// Comparing the ids in list order checks membership and order in one step.
QList<qint64> ids(const QList<Child> &children)
{
    QList<qint64> out;
    for (const Child &c : children)
        out.append(c.id);
    return out;
}

// Renders each label through chipText, so one comparison covers the label's name, its count in
// parentheses and the order of the labels.
QStringList labelTexts(const QList<allergy_summary::Label> &labels)
{
    QStringList out;
    for (const auto &label : labels)
        out.append(allergy_summary::chipText(label));
    return out;
}

// Sets the type alone and leaves the other choices at their defaults, so each case adds just the
// choices it is about.
quick_log::Choices choose(const QString &type)
{
    quick_log::Choices c;
    c.type = type;
    return c;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per row, so the column names there must match the QFETCH
// names.
class TstStaffChildrenRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void groupsByTrimmedClassInCodeUnitOrder()
    {
        // Ids 1 and 3 differ by one trailing space and must share a group; id 2 is blank and id 4
        // is JSON null, and both must land in the group for children without a class.
        const QList<Child> children{inClass(1, u"ב "_s),      inClass(2, u"   "_s),   inClass(3, u"ב"_s),
                                    inClass(4, QJsonValue()), inClass(5, u"Zebra"_s), inClass(6, u"א"_s)};
        const auto groups = groupByClass(children);
        QStringList names;
        for (const auto &group : groups)
            names.append(group.first);
        // Latin before Hebrew; "ללא כיתה" sorted by its letters.
        QCOMPARE(names, (QStringList{u"Zebra"_s, u"א"_s, u"ב"_s, u"ללא כיתה"_s}));
        // Inside a group the children keep their input order, so 1 comes before 3 here and 2
        // before 4 below.
        QCOMPARE(ids(groups.at(2).second), (QList<qint64>{1, 3}));
        QCOMPARE(ids(groups.at(3).second), (QList<qint64>{2, 4}));
        // The card's own label keeps the blank name as it came.
        QCOMPARE(children.at(1).className, std::optional<QString>(u"   "_s));
    }

    void chipLabels()
    {
        // A class with an unknown count adds nothing to the total: 12 plus unknown shows 12, and
        // no classes at all shows 0.
        QCOMPARE(allClassesChipLabel({cls(u"א"_s, 12), cls(u"ב"_s, std::nullopt)}), u"הכל (12)"_s);
        QCOMPARE(allClassesChipLabel({}), u"הכל (0)"_s);
        // The chip shows children/registered when both are known and the children count alone when
        // the other is missing. A registered count without a children count is not shown, so 14 by
        // itself leaves the bare name.
        QCOMPARE(classChipLabel(cls(u"החצבים"_s, 12, 14)), u"החצבים (12/14)"_s);
        QCOMPARE(classChipLabel(cls(u"החצבים"_s, 12)), u"החצבים (12)"_s);
        QCOMPARE(classChipLabel(cls(u"החצבים"_s, std::nullopt, 14)), u"החצבים"_s);
    }

    void initialsAndSearch()
    {
        // One letter comes from each name that has one, and the question mark stands in when both
        // are empty.
        QCOMPARE(initials(u"נועה"_s, u"ביטון"_s), u"נב"_s);
        QCOMPARE(initials(u"נועה"_s, QString()), u"נ"_s);
        QCOMPARE(initials(QString(), QString()), u"?"_s);
        // The names are not trimmed first: the leading space of the first name is itself taken as
        // its initial.
        QCOMPARE(initials(u" דן"_s, u"כץ"_s), u" כ"_s);

        const QList<Child> list{child(1, u"noa"_s, u"biton"_s), child(2, u"itay"_s, u"peretz"_s)};
        // The search ignores case.
        QCOMPARE(ids(filterByName(list, u"NOA"_s)), QList<qint64>{1});
        // "ay pe" runs across the gap between "itay" and "peretz", so it matches only if the
        // search looks at the full name joined by a space, not at each name alone.
        QCOMPARE(ids(filterByName(list, u"ay pe"_s)), QList<qint64>{2});
        QCOMPARE(ids(filterByName(list, QString())), (QList<qint64>{1, 2}));
        QVERIFY(filterByName(list, u"zz"_s).isEmpty());
    }

    // "sent" holds the report status for rows where "report" is true and the attendance action for
    // the others. The kind, the value sent and the status shown afterwards can all differ: "out"
    // sends "check_out" and leaves the child as "left", while "absent" sends "not_coming" and
    // reads "absent".
    void marks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("report");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        QTest::newRow("in") << u"in"_s << false << u"check_in"_s << u"present"_s << u"נוכחות נרשמה"_s;
        QTest::newRow("out") << u"out"_s << false << u"check_out"_s << u"left"_s << u"יציאה נרשמה"_s;
        QTest::newRow("late") << u"late"_s << true << u"late"_s << u"late"_s << u"מאחר/ת — נרשם"_s;
        QTest::newRow("absent") << u"absent"_s << true << u"not_coming"_s << u"absent"_s << u"היעדרות נרשמה"_s;
        QTest::newRow("sick") << u"sick"_s << true << u"sick"_s << u"sick"_s << u"חולה — נרשם"_s;
        QTest::newRow("vacation") << u"vacation"_s << true << u"vacation"_s << u"vacation"_s << u"חופשה — נרשם"_s;
    }
    void marks()
    {
        QFETCH(QString, kind);
        QFETCH(bool, report);
        QFETCH(QString, sent);
        QFETCH(QString, after);
        QFETCH(QString, message);
        const MarkPlan plan = planMark(kind);
        QCOMPARE(plan.absenceReport, report);
        // A plan carries its value in one of two fields, and absenceReport tells which one to
        // read.
        QCOMPARE(report ? plan.reportStatus : plan.action, sent);
        QCOMPARE(plan.statusAfter, after);
        QCOMPARE(actionMessage(kind), message);
        // A kind without a message of its own falls back to a general "updated" text. This check
        // and the two below do not depend on the row.
        QCOMPARE(actionMessage(u"x"_s), u"עודכן"_s);
        QVERIFY(isGpsFailureCode(u"gps_timeout"_s));
        QVERIFY(!isGpsFailureCode(u"gps"_s));
    }

    void statusesOfADay()
    {
        // Each record tests one rule. "Arrived" is matched in any case and becomes "present"; a
        // record with no person_type and a text id "2" still counts as a child; an empty status
        // becomes "unmarked"; the employee is left out; of the two records for 5 the later one
        // wins; "x" and 6.5 are not whole ids and are dropped.
        const QJsonObject reply = QJsonDocument::fromJson(R"({"attendance": [
            {"person_type": "child", "person_id": 1, "status": "Arrived"},
            {"person_id": "2", "status": "not_coming"},
            {"person_type": "child", "person_id": 3, "status": ""},
            {"person_type": "employee", "person_id": 4, "status": "arrived"},
            {"person_type": "child", "person_id": 5, "status": "sick"},
            {"person_type": "child", "person_id": 5, "status": "left"},
            {"person_type": "child", "person_id": "x", "status": "left"},
            {"person_type": "child", "person_id": 6.5, "status": "left"}]})")
                                      .object();
        const QHash<qint64, QString> statuses = childStatuses(reply);
        // The whole hash is compared, so a stray key, such as 6 from a truncated 6.5, would fail
        // the test.
        QCOMPARE(statuses,
                 (QHash<qint64, QString>{{1, u"present"_s}, {2, u"absent"_s}, {3, u"unmarked"_s}, {5, u"left"_s}}));
    }

    void selectionKeepsTheOrderOfChoice()
    {
        OrderedSelection selection;
        // Traced: [1], then [1, 2], then [2] as the third call removes 1, then [2, 1] because a
        // child chosen again goes to the end and does not regain its old place.
        selection.toggle(1); // A
        selection.toggle(2); // B
        selection.toggle(1);
        selection.toggle(1);
        QCOMPARE(selection.ids(), (QList<qint64>{2, 1}));
        // Select all gives the list order; again clears.
        selection.toggleAll({7, 1, 2});
        // The selection held 2 and 1 but not 7, so toggleAll filled it instead of clearing it, and
        // the list's order replaced the order of choice.
        QCOMPARE(selection.ids(), (QList<qint64>{7, 1, 2}));
        QVERIFY(selection.coversAll({7, 1, 2}));
        selection.remove({7, 2});
        QCOMPARE(selection.ids(), QList<qint64>{1});
        // After the removal the selection is just 1, which covers the whole list {1}, so the same
        // call now clears it.
        selection.toggleAll({1});
        QVERIFY(selection.isEmpty());
        // An empty list counts as all chosen.
        QVERIFY(selection.coversAll({}));
        QCOMPARE(markedCountMessage(3), u"נוכחות נרשמה ל-3 ילדים"_s);
    }

    void phones_data()
    {
        QTest::addColumn<bool>("canView");
        QTest::addColumn<bool>("canCall");
        QTest::addColumn<QString>("phone"); // "<none>" for an absent number
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("reader");
        // The permission to view is checked before anything else: a number exists and calling is
        // allowed, yet neither text reveals it. The long dash means hidden, while the short hyphen
        // in the last two rows means that no number is recorded.
        QTest::newRow("hidden") << false << true << u"050"_s << u"—"_s << u"טלפון הורה: מוסתר לפי הרשאות המעון"_s;
        QTest::newRow("shown, callable") << true << true << u" 050-1 "_s << u"050-1"_s << u"טלפון הורה: 050-1"_s;
        QTest::newRow("view only") << true << false << u"050"_s << u"050"_s
                                   << u"טלפון הורה: 050 — לצפייה בלבד, אין הרשאה להתקשר מהאפליקציה"_s;
        QTest::newRow("blank") << true << true << u"  "_s << u"-"_s << u"טלפון הורה: אין מספר רשום"_s;
        // The view-only note depends on the call permission alone, so it is added even when there
        // is no number.
        QTest::newRow("none") << true << false << u"<none>"_s << u"-"_s
                              << u"טלפון הורה: אין מספר רשום — לצפייה בלבד, אין הרשאה להתקשר מהאפליקציה"_s;
    }
    void phones()
    {
        QFETCH(bool, canView);
        QFETCH(bool, canCall);
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        QFETCH(QString, reader);
        // The marker stands for an absent number because a QString column cannot hold an empty
        // optional; the "blank" row covers the separate case of a number made of spaces.
        const std::optional<QString> number = phone == u"<none>"_s ? std::nullopt : std::optional(phone);
        QCOMPARE(phoneFieldDisplay(canView, number), shown);
        QCOMPARE(phoneSemanticsLabel(u"טלפון הורה"_s, canView, number, canCall), reader);
    }

    void dialling()
    {
        // Spaces and hyphens are removed and the leading plus is kept.
        QCOMPARE(dialTarget(u" +972-50 123 "_s).number, u"+97250123"_s);
        QCOMPARE(dialTarget(u"  "_s).error, std::optional<QString>(u"לא רשום מספר טלפון."_s));
        QCOMPARE(dialTarget(std::nullopt).error, std::optional<QString>(u"לא רשום מספר טלפון."_s));
        // Text was recorded here, but nothing is left to dial once the hyphens are gone, so the
        // error says the number is invalid rather than missing.
        QCOMPARE(dialTarget(u"--"_s).error, std::optional<QString>(u"מספר הטלפון אינו תקין."_s));
    }

    void cardTexts()
    {
        // The status is trimmed and lower-cased for the lookup only; an unknown one, such as
        // Custom_Mark below, comes back in its own case.
        QCOMPARE(attendanceStatusHe(u"PRESENT "_s), u"נוכח/ת"_s);
        QCOMPARE(attendanceStatusHe(u"out"_s), u"אינו/אינה במעון"_s);
        QCOMPARE(attendanceStatusHe(u"not_marked"_s), u"לא סומן היום"_s);
        // The day's marks as the backend stores them read as their Hebrew state.
        QCOMPARE(attendanceStatusHe(u"arrived"_s), u"נוכח/ת"_s);
        QCOMPARE(attendanceStatusHe(u"left"_s), u"אינו/אינה במעון"_s);
        QCOMPARE(attendanceStatusHe(u"vacation"_s), u"בחופשה"_s);
        QCOMPARE(attendanceStatusHe(u"Late"_s), u"מאחר/ת"_s);
        QCOMPARE(attendanceStatusHe(u"Custom_Mark"_s), u"Custom_Mark"_s);
        // The code is matched after trimming and in any case. A value already in Hebrew passes
        // through, an unknown one is shown trimmed, and an absent one becomes a hyphen.
        QCOMPARE(genderHe(u" F "_s), u"נקבה"_s);
        QCOMPARE(genderHe(u"זכר"_s), u"זכר"_s);
        QCOMPARE(genderHe(u" other "_s), u"other"_s);
        QCOMPARE(genderHe(std::nullopt), u"-"_s);
        // The name is read from the nested "employee" object, and a first name alone must not
        // leave a trailing space.
        QCOMPARE(staffPersonName(QJsonObject{{u"employee"_s, QJsonObject{{u"first_name"_s, u"דנה"_s}}}}), u"דנה"_s);
        QCOMPARE(staffPersonName(QJsonObject{}), u"עובד/ת"_s);
        QCOMPARE(daycareNameOr(std::nullopt), u"מעון"_s);
        // The exception's type name and the colon after it are cut off, which leaves the message
        // meant for the user.
        QCOMPARE(errorTextWithoutKind(u"NuvelaApiException: אין כיתות"_s), u"אין כיתות"_s);
        QCOMPARE(errorTextWithoutKind(u"Exception: שגיאה בתקשורת עם השרת"_s), u"שגיאה בתקשורת עם השרת"_s);
    }

    void quickLogEntries()
    {
        // buildEntry has three outcomes: no entry when no type is chosen, an entry whose "missing"
        // holds the prompt to show when a needed choice is lacking, and otherwise an entry with
        // its fields filled.
        quick_log::Choices drink = choose(u"drink"_s);
        drink.drinkType = u"water"_s;
        drink.drinkAmount = u"half_cup"_s;
        const auto water = quick_log::buildEntry(drink);
        QVERIFY(water && !water->missing);
        QCOMPARE(water->entryType, u"drink"_s);
        QCOMPARE(water->fields, (QJsonObject{{u"drink_type"_s, u"water"_s}, {u"drink_amount"_s, u"half_cup"_s}}));
        QVERIFY(!water->content);
        QCOMPARE(quick_log::savedMessage(u"drink"_s), u"נשמר: שתייה"_s);

        quick_log::Choices diaper = choose(u"diaper"_s);
        diaper.stoolType = u"soft"_s; // chosen, then the stool box was unticked
        diaper.note = u"   "_s;
        const auto empty = quick_log::buildEntry(diaper);
        // Both boxes are sent as the numbers 0 or 1 even when unticked, and the stool type still
        // held in the choices is left out while its box is off. The blank note gives no content at
        // all, not an empty text.
        QCOMPARE(empty->fields, (QJsonObject{{u"has_urine"_s, 0}, {u"has_stool"_s, 0}}));
        QVERIFY(!empty->content);
        // Ticking the box brings the type chosen earlier back into the fields, so the choices need
        // not be made again.
        diaper.stool = true;
        diaper.note = u" רגיל "_s;
        QCOMPARE(quick_log::buildEntry(diaper)->fields.value(u"stool_type"_s), QJsonValue(u"soft"_s));
        QCOMPARE(quick_log::buildEntry(diaper)->content, std::optional<QString>(u"רגיל"_s));

        quick_log::Choices meal = choose(u"meal"_s);
        meal.mealType = u"lunch"_s;
        // A meal needs both a type and a rating; the type alone still gives the prompt.
        QCOMPARE(quick_log::buildEntry(meal)->missing, std::optional<QString>(u"בחר סוג ארוחה ודירוג"_s));

        quick_log::Choices sleep = choose(u"sleep"_s);
        // The times are trimmed but not parsed or reformatted: "1230" is sent as typed.
        sleep.sleepStart = u"1230"_s;
        QCOMPARE(quick_log::buildEntry(sleep)->missing, std::optional<QString>(u"הזן שעת התחלה וסיום שינה"_s));
        sleep.sleepEnd = u" 14:00 "_s;
        QCOMPARE(quick_log::buildEntry(sleep)->fields,
                 (QJsonObject{{u"sleep_start"_s, u"1230"_s}, {u"sleep_end"_s, u"14:00"_s}}));

        QCOMPARE(quick_log::buildEntry(choose(u"mood"_s))->missing, std::optional<QString>(u"בחר מצב רוח"_s));
        // With no type there is no entry, so callers must test the optional before they read
        // "missing".
        QVERIFY(!quick_log::buildEntry(quick_log::Choices{}));
    }

    void allergySummary()
    {
        const QList<Child> none{child(1, u"א"_s, u"א"_s)};
        QVERIFY(allergy_summary::summarize(none).isEmpty());

        // Child 1 has milk both as a code and as Hebrew text, which must count once. Child 2 is
        // flagged without detail and gets the label for an unspecified type. "kiwi" has no
        // translation and stays as it is. Child 4 appears twice but is counted once, and the empty
        // pieces between its separators are ignored. Milk is therefore children 1 and 4, which
        // gives 2, and so is sesame.
        const QList<Child> children{
            child(1, u"נועה"_s, u"ב"_s,
                  {{u"allergies_json"_s, QJsonArray{u"milk"_s, u"eggs"_s}}, {u"allergies"_s, u"חלב; שומשום"_s}}),
            child(2, u"אבי"_s, u"כ"_s, {{u"is_allergic"_s, true}}),
            child(3, u"דן"_s, u"ל"_s, {{u"allergies_json"_s, QJsonArray{u"kiwi"_s}}}),
            child(4, u"גל"_s, u"מ"_s, {{u"allergies"_s, u" חלב ,;;  שומשום;   "_s}}),
            child(4, u"גל"_s, u"מ"_s, {{u"allergies"_s, u"חלב"_s}}),
        };
        const auto labels = allergy_summary::summarize(children);
        QCOMPARE(labelTexts(labels),
                 (QStringList{u"kiwi (1)"_s, u"אלרגיה (ללא פירוט סוג) (1)"_s, u"ביצים (1)"_s, u"חלב (2)"_s,
                              u"שומשום (2)"_s}));
        // Within a label, by full name.
        QCOMPARE(ids(labels.at(3).children), (QList<qint64>{4, 1}));
    }

    void gateEntries()
    {
        // The types are read strictly: the text "7" is not taken as an id, and the number 1 is not
        // taken as true. This differs from childStatuses, which accepts an id given as text.
        const auto entry = gate::WaitingChild::fromJson(QJsonDocument::fromJson(R"({
            "child_id": "7", "first_name": " דן", "status": "being_received",
            "acknowledged_by_name": "  ", "requires_medical_clearance": 1})")
                                                            .object());
        QVERIFY(!entry.childId);
        QCOMPARE(entry.name, u"דן"_s);
        QVERIFY(entry.beingReceived);
        QVERIFY(!entry.requiresMedicalClearance);
        // A name made of spaces counts as none, so the text falls back to the general word for a
        // caregiver.
        QCOMPARE(entry.onTheWayText, u"מטפל/ת בדרך לקבל את הילד/ה"_s);
        const auto named = gate::WaitingChild::fromJson(
            {{u"child_id"_s, 7}, {u"acknowledged_by_name"_s, u"הילה שמש"_s}, {u"status"_s, u"other"_s}});
        QCOMPARE(named.childId, std::optional<qint64>(7));
        QVERIFY(!named.beingReceived);
        QCOMPARE(named.onTheWayText, u"הילה שמש בדרך לקבל את הילד/ה"_s);
        QVERIFY(named.classLine.isEmpty());
        // The seed's class names already say "כיתת".
        QCOMPARE(gate::WaitingChild::fromJson({{u"class_name"_s, u"הרקפות"_s}}).classLine, u"כיתת הרקפות"_s);
        QCOMPARE(gate::WaitingChild::fromJson({{u"class_name"_s, u"כיתת הרקפות"_s}}).classLine, u"כיתת הרקפות"_s);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included here,
// after the class.
NUVELA_TEST_GUILESS_MAIN(TstStaffChildrenRules)
#include "tst_staff_children_rules.moc"
