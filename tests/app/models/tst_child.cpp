/*
 * Checks how Child, Parent and Employee records are read from JSON, copied and written back. Slots
 * turn literal JSON text into an object with parse(), hand it to fromJson(), and compare the
 * resulting fields, keys or allergy notice. Two slots are data-driven: Qt Test runs the matching
 * _data slot first, and the column names and types declared there must agree with what QFETCH asks
 * for. Child has two written forms with different contracts: toJson() drops some fields, while
 * toCacheJson() must give back an equal record. The slots share no state, so they can run singly
 * or in another order.
 */
#include "models/child.h"
#include "models/employee.h"
#include "models/parent.h"

#include "json_fixture.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::test::parse;

using OptText = std::optional<QString>;
// Lets an optional text serve as a data column: allergic_data() declares one with addColumn and
// allergic() fetches it. The macro specialises a Qt template, so it has to stay at global scope,
// outside the namespace below.
Q_DECLARE_METATYPE(OptText)

namespace {
// Notice expected for a child who is flagged allergic but has neither free text nor codes. It is
// compared character by character, dash included. The employee sentence in employeeNotice() ends
// earlier, so this constant can't be shared with it.
const QString kFixedNotice = u"מסומן אלרגי במערכת — לא הוזן פירוט; יש לוודא מול המנהלת או הרישום."_s;
}

// Qt Test finds the slots through the meta-object, so a new test runs once it is declared under
// private Q_SLOTS; a plain member function would compile but be skipped.
class TestChild : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aliasesAndDefaults();
    void idReadings_data();
    void idReadings();
    void allergic_data();
    void allergic();
    void notifyFlags();
    void embeddedJson();
    void toJsonOrderAndRoundTrip();
    void cacheFormKeepsEverything();
    void withDayAttendance();
    void parentRecord();
    void employeeNotice();
};

void TestChild::aliasesAndDefaults()
{
    // The null date_of_birth counts as absent, so birth_date still supplies the value. The other
    // three keys are alternative names for father_name, health_issues and profile_photo_url.
    const Child fromAlias = Child::fromJson(parse(R"({"parent_name":"אבי","birth_date":"2024-01-02",
        "date_of_birth":null,"medical_notes":"אסטמה","photo":"p.jpg"})"));
    QCOMPARE(fromAlias.fatherName, OptText(u"אבי"_s));
    QCOMPARE(fromAlias.dateOfBirth, OptText(u"2024-01-02"_s));
    QCOMPARE(fromAlias.healthIssues, OptText(u"אסטמה"_s));
    QCOMPARE(fromAlias.profilePhotoUrl, OptText(u"p.jpg"_s));
    // Alternative names are accepted on reading but not written back: the value comes out under
    // father_name.
    QCOMPARE(fromAlias.toJson().value(u"father_name"_s).toString(), u"אבי"_s);
    QVERIFY(!fromAlias.toJson().contains(u"parent_name"_s));

    // An empty string, unlike null, is a value: father_name wins with "" and parent_name is not
    // consulted.
    const Child emptyWins = Child::fromJson(parse(R"({"father_name":"","parent_name":"אבי"})"));
    QCOMPARE(emptyWins.fatherName, OptText(u""_s));

    // An empty object must still give a usable record: id 0, status active, attendance not marked
    // but allowed to be marked, and optionals left absent.
    const Child none = Child::fromJson({});
    QCOMPARE(none.id, 0);
    QCOMPARE(none.status, u"active"_s);
    QCOMPARE(none.attendanceStatus, u"not_marked"_s);
    QVERIFY(none.canMarkAttendance);
    QVERIFY(!none.classId && !none.createdAt);
    // The child's name is joined with one space and not trimmed, so an empty last name leaves a
    // trailing space. Parent::fullName() behaves differently, see parentRecord().
    QCOMPARE(Child::fromJson(parse(R"({"first_name":"נועה","last_name":""})")).fullName(), u"נועה "_s);
    QCOMPARE(Child::fromJson(parse(R"({"id":3,"first_name":"א","last_name":"ב"})")).toString(),
             u"Child(id: 3, name: א ב, status: active)"_s);
    // Empty or unreadable timestamps become absent instead of being held as an invalid date.
    QVERIFY(!Child::fromJson(parse(R"({"created_at":""})")).createdAt);
    QVERIFY(!Child::fromJson(parse(R"({"updated_at":"yesterday"})")).updatedAt);
    // A blank between date and time is accepted in place of the ISO "T". The expected QDateTime is
    // in local time, so text without a zone must be read as local.
    QCOMPARE(Child::fromJson(parse(R"({"created_at":"2026-01-05 08:30:00"})")).createdAt->value(),
             QDateTime(QDate(2026, 1, 5), QTime(8, 30)));
}

// Ids may arrive as text or as a real number. A missing key and unreadable text both give 0, so 0
// stands for "no id" and can't tell the two cases apart.
void TestChild::idReadings_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("id");
    QTest::newRow("text") << QByteArray(R"({"id":"42"})") << qint64(42);
    QTest::newRow("real") << QByteArray(R"({"id":42.0})") << qint64(42);
    QTest::newRow("missing") << QByteArray("{}") << qint64(0);
    QTest::newRow("garbage") << QByteArray(R"({"id":"x"})") << qint64(0);
}

void TestChild::idReadings()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, id);
    QCOMPARE(Child::fromJson(parse(json)).id, id);
}

// Rows fix the order of precedence: the is_allergic flag decides first, then the free text, then
// the codes. The notice follows the same order.
void TestChild::allergic_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("allergic");
    QTest::addColumn<OptText>("notice");
    // A word for "none" in the free text settles the matter, so the milk code is ignored and there
    // is no notice.
    QTest::newRow("none-word beats codes")
        << QByteArray(R"({"allergies":"ללא","allergies_json":["milk"]})") << false << OptText();
    // The trailing blank must be trimmed before the text is compared with the words for "none".
    QTest::newRow("None with blank") << QByteArray(R"({"allergies":"None "})") << false << OptText();
    // The sentence the child forms store when no allergy is known.
    QTest::newRow("nothing known, as the forms write it")
        << QByteArray(R"({"allergies":" לא ידוע לי על אלרגיות ","allergies_json":"[]"})") << false << OptText();
    // Starts with the same words as the stored sentence above but goes on to name peanuts. The
    // sentence must therefore be matched as a whole; a prefix or substring test would hide a real
    // allergy from caregivers.
    QTest::newRow("a sentence about an allergy")
        << QByteArray(R"({"allergies":"לא ידוע לי על אלרגיות נוספות מלבד בוטנים"})") << true
        << OptText(u"לא ידוע לי על אלרגיות נוספות מלבד בוטנים"_s);
    // The flag is given as the text "0", which must read as false and not as a non-empty, hence
    // true, string.
    QTest::newRow("flag 0 beats texts") << QByteArray(
        R"({"is_allergic":"0","allergies":"בוטנים","allergies_json":["milk"]})")
                                        << false << OptText();
    // A flagged child must not end up with an empty notice, so the fixed sentence steps in.
    QTest::newRow("flag with nothing filled") << QByteArray(R"({"is_allergic":1})") << true << OptText(kFixedNotice);
    QTest::newRow("free text") << QByteArray(R"({"allergies":" בוטנים "})") << true << OptText(u"בוטנים"_s);
    // Known codes become Hebrew labels, the unknown "x" is shown as it is, and the list order is
    // kept, joined by " · ". Dropping unknown codes would lose information.
    QTest::newRow("codes as list") << QByteArray(R"({"allergies_json":["milk","x","eggs"]})") << true
                                   << OptText(u"חלב · x · ביצים"_s);
    // The same list may come as JSON text inside a string; it is decoded before the labels are
    // looked up.
    QTest::newRow("codes as text") << QByteArray(R"({"allergies_json":"[\"sesame\"]"})") << true
                                   << OptText(u"שומשום"_s);
    QTest::newRow("empty list text") << QByteArray(R"({"allergies_json":"[]"})") << false << OptText();
    // Bare text that doesn't decode as JSON is not taken as a code, so "milk" here does not make
    // the child allergic.
    QTest::newRow("not JSON") << QByteArray(R"({"allergies_json":"milk"})") << false << OptText();
}

// The flag and the notice are checked together because they must agree: in the rows above, the
// notice is absent exactly where allergic is false.
void TestChild::allergic()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, allergic);
    QFETCH(OptText, notice);
    const Child c = Child::fromJson(parse(json));
    QCOMPARE(c.isAllergic, allergic);
    QCOMPARE(c.allergiesNoticeForCaregivers(), notice);
}

void TestChild::notifyFlags()
{
    QVERIFY(Child::fromJson({}).notifyPush);
    // "off" is understood as false, while the unknown word "maybe" leaves the default of true in
    // place.
    const Child off = Child::fromJson(parse(R"({"notify_push":"off","notify_in_app":"maybe"})"));
    QVERIFY(!off.notifyPush);
    QVERIFY(off.notifyInApp);
    // Flags are written as the integers 0 and 1. A JSON boolean would not equal these QJsonValue
    // numbers, so the test would fail.
    QCOMPARE(off.toJson().value(u"notify_push"_s), QJsonValue(0));
    QCOMPARE(off.toJson().value(u"notify_in_app"_s), QJsonValue(1));
}

void TestChild::embeddedJson()
{
    // The text decodes properly, but to a list; the field holds an object, so the value is
    // dropped.
    QVERIFY(!Child::fromJson(parse(R"({"registration_checklist_json":"[1,2]"})")).registrationChecklistJson);
    QCOMPARE(Child::fromJson(parse(R"({"registration_checklist_json":"{\"a\":true}"})")).registrationChecklistJson,
             std::optional<QJsonObject>(QJsonObject{{u"a"_s, true}}));
    QVERIFY(!Child::fromJson(parse(R"({"registration_checklist_json":"{bad"})")).registrationChecklistJson);
    QVERIFY(!Child::fromJson(parse(R"({"contacts":{"a":1}})")).contacts);
    // Entries that aren't objects are dropped one by one: of the number 5 and the contact, one
    // entry remains. A contacts value that is no list, as in the check before, makes the whole
    // field absent.
    const Child mixed = Child::fromJson(parse(R"({"contacts":[5,{"name":"סבתא"}]})"));
    QCOMPARE(mixed.contacts->size(), 1);
    QCOMPARE(mixed.contacts->first().value(u"name"_s).toString(), u"סבתא"_s);
    // A list of codes is kept as compact JSON text, without blanks after the commas.
    QCOMPARE(Child::fromJson(parse(R"({"allergies_json":["milk","eggs"]})")).allergiesJson,
             OptText(u"[\"milk\",\"eggs\"]"_s));
}

// Pins the shorter written form: which keys appear, in which order, and what is lost when it is
// read again.
void TestChild::toJsonOrderAndRoundTrip()
{
    const Child c = Child::fromJson(parse(R"({"id":9,"daycare_id":1,"first_name":"נועה",
        "last_name":"לוי","class_id":2,"class_name":"חצבים","photo_id":4,"notes":"n","gender":"f",
        "allergies":"ללא","allergies_json":["milk"],"attendance_status":"arrived",
        "profile_photo_url":"u","hmo":"כללית"})"));
    // Although given, id, daycare_id, class_name, attendance_status, profile_photo_url,
    // allergies_json and hmo must not appear. Status and the two notify flags appear although the
    // input lacks them, because their defaults are written.
    QCOMPARE(c.toOrderedJson().keys(),
             (QStringList{u"first_name"_s, u"last_name"_s, u"status"_s, u"gender"_s, u"class_id"_s, u"photo_id"_s,
                          u"allergies"_s, u"notify_push"_s, u"notify_in_app"_s, u"notes"_s}));
    // Reading the short form back resets what it left out to defaults, so it can't replace
    // toCacheJson() for storing a record.
    const Child back = Child::fromJson(c.toJson());
    QCOMPARE(back.id, 0);
    QCOMPARE(back.daycareId, 0);
    QCOMPARE(back.attendanceStatus, u"not_marked"_s);
    QVERIFY(!back.className && !back.profilePhotoUrl && !back.allergiesJson && !back.hmo);
    QVERIFY(!back.isAllergic);
}

// The cache form must restore an equal record, including fields toJson() leaves out, such as ids,
// codes and attendance.
void TestChild::cacheFormKeepsEverything()
{
    // Uses awkward input on purpose: id and payment as text, a flag as 0, an empty father_name.
    // What must survive is the value after reading, and the empty name must not turn into an
    // absent one.
    const Child c = Child::fromJson(parse(R"({"id":"17","daycare_id":1,"first_name":"נועה",
        "last_name":"לוי","class_id":2,"class_name":"חצבים","profile_photo_url":"u",
        "allergies_json":["milk"],"attendance_status":"arrived",
        "today_attendance_full_status":"waiting_at_gate","can_mark_attendance":0,
        "contacts":[{"name":"סבתא"}],"registration_checklist_json":{"a":1},
        "father_name":"","created_at":"2026-01-05T08:30:00","monthly_payment":"2500.5"})"));
    QVERIFY(c.isAllergic);
    const Child back = Child::fromJson(c.toCacheJson());
    QCOMPARE(back, c);
    QCOMPARE(back.allergiesNoticeForCaregivers(), OptText(u"חלב"_s));

    // Every field set, none set, and every flag turned from its default.
    const Child full = Child::fromJson(parse(R"({"id":4,"daycare_id":2,"first_name":"a","last_name":"b",
        "class_id":3,"class_name":"c","photo_id":5,"personal_id":"d","date_of_birth":"2020-02-03","gender":"m",
        "profile_photo_url":"e","father_name":"f","father_phone":"g","father_email":"h","mother_name":"i",
        "mother_phone":"j","mother_email":"k","emergency_contact":"l","emergency_phone":"m","address":"n",
        "city":"o","health_issues":"p","allergies":"q","special_needs":"r","monthly_payment":1.25,"hmo":"s",
        "insurance_cost":7,"planned_entry_date":"t","registered_at":"u","notification_method":"v",
        "vacation_start":"w","vacation_until":"x","vacation_notes":"y","sick_start":"z","sick_until":"aa",
        "sick_notes":"bb","notes":"cc","today_attendance_full_status":"dd","today_acknowledged_at":"ee",
        "today_received_at":"ff","allergies_json":["milk"],"is_allergic":false,
        "registration_checklist_json":{"b":[1]},"notify_push":0,"notify_in_app":0,"contacts":[{"n":1},{}],
        "status":"left","attendance_status":"absent","can_mark_attendance":0,
        "created_at":"2026-01-05T08:30:00","updated_at":"2026-01-06T09:00:00.250"})"));
    // Makes sure the sample was really read, since two records that both lack a field would
    // compare equal. The false is_allergic goes against the text "q" and the milk code: if the
    // cache form left the flag out, reading would work out true again.
    QVERIFY(full.insuranceCost && full.updatedAt && !full.isAllergic && !full.notifyPush);
    // The default-constructed Child covers the opposite case: absent optionals must come back
    // absent, not as empty text or 0.
    for (const Child &child : {full, Child()})
        QCOMPARE(Child::fromJson(child.toCacheJson()), child);
}

void TestChild::withDayAttendance()
{
    const Child c = Child::fromJson(parse(R"({"id":5,"today_attendance_full_status":"x","first_name":"a"})"));
    // Leaving out the second argument keeps the old full status "x", so a caller that knows just
    // the short status doesn't erase it.
    const Child kept = c.withDayAttendance(u"arrived"_s);
    QCOMPARE(kept.attendanceStatus, u"arrived"_s);
    QCOMPARE(kept.todayAttendanceFullStatus, OptText(u"x"_s));
    const Child replaced = c.withDayAttendance(u"arrived"_s, u"waiting_at_gate"_s);
    QCOMPARE(replaced.todayAttendanceFullStatus, OptText(u"waiting_at_gate"_s));
    // Comparing whole records shows that the copy changes these two fields and carries the others
    // over.
    Child expected = c;
    expected.attendanceStatus = u"arrived"_s;
    expected.todayAttendanceFullStatus = u"waiting_at_gate"_s;
    QCOMPARE(replaced, expected);
}

void TestChild::parentRecord()
{
    const Parent p = Parent::fromJson(parse(R"({"id":"3","first_name":"  יעל ","last_name":"",
        "photo":"a.jpg","can_pickup":"no"})"));
    QCOMPARE(p.id, 3);
    QCOMPARE(p.parentType, u"guardian"_s);
    // Outer blanks are trimmed and an empty last name adds no space, so "  יעל " gives just the
    // name.
    QCOMPARE(p.fullName(), u"יעל"_s);
    QVERIFY(!p.canPickup);
    QVERIFY(p.receiveNotifications);
    QCOMPARE(p.profilePhotoUrl, OptText(u"a.jpg"_s));
    QCOMPARE(Parent::fromJson(parse(R"({"first_name":"","last_name":" ביטון"})")).fullName(), u"ביטון"_s);
    QCOMPARE(Parent::fromJson(parse(R"({"first_name":"יעל","last_name":"ביטון"})")).fullName(), u"יעל ביטון"_s);
    // A photo id given without an address keeps the old address; the call after next does the
    // reverse, passing nullopt for the id and replacing the address.
    const Parent changed = p.copyWith(8);
    QCOMPARE(changed.photoId, std::optional<qint64>(8));
    QCOMPARE(changed.profilePhotoUrl, OptText(u"a.jpg"_s));
    QCOMPARE(p.copyWith(std::nullopt, u"b.jpg"_s).profilePhotoUrl, OptText(u"b.jpg"_s));
}

// Employees share the codes, labels and separator with children. A flag of 0 again silences the
// codes, and the fixed sentence is the employee's own.
void TestChild::employeeNotice()
{
    QCOMPARE(Employee::fromJson(parse(R"({"is_allergic":0,"allergies_json":["milk"]})")).allergiesNoticeForCaregivers(),
             OptText());
    QCOMPARE(Employee::fromJson(parse(R"({"allergies_json":["milk","x"]})")).allergiesNoticeForCaregivers(),
             OptText(u"חלב · x"_s));
    QCOMPARE(Employee::fromJson(parse(R"({"is_allergic":true})")).allergiesNoticeForCaregivers(),
             OptText(u"מסומן אלרגי במערכת — לא הוזן פירוט; יש לוודא מול המנהלת."_s));
}

// The .moc include below has to follow the class, because a Q_OBJECT class defined in a .cpp file
// gets its meta-object code compiled into this same unit.
NUVELA_TEST_GUILESS_MAIN(TestChild)
#include "tst_child.moc"
