// The capacity calculator's saved scenarios (format, reading back, the
// entries' texts) and the conversion of the daycare's data into its model.

#include "services/children/capacity_scenarios.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::capacity;

namespace {

// Malformed JSON gives an empty object and no error, so a typing slip in one of the literals below
// shows up as missing keys and default values, not as a parse failure.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

// The tests follow a scenario both ways: model to JSON object to stored text, and back through
// decodeScenarios() and loadScenario() into a model. The later ones check the small mapping
// functions for age group, role and time, and then loadFromDaycare(), where those mappings show up
// together. Damaged input is expected to lead to defaults or kept values, not to a failed load.
class TstCapacityScenarios : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fixes the stored text character by character, then loads it again. Scenarios already saved
    // depend on this format, so a changed key, order or number style would show here.
    void savedFormat()
    {
        CapacityModel model;
        // One digit for the hour and one for the minute: the stored form is "7:5", without leading
        // zeros.
        model.openTime = QTime(7, 5);
        model.closeTime = QTime(16, 30);
        model.sector = u"public_45"_s;
        model.addClassroom();
        model.addClassroom();
        // The reference points into the model's list, so it is filled in completely before
        // removeClassroom() changes that list.
        Classroom &third = model.addClassroom();
        third.ageGroup = kMixed;
        third.children = 5;
        third.roomSqm = 20.5;
        third.mixed0_15 = 2;
        third.mixed24Plus = 3;
        model.removeClassroom(2); // the third is now the second in the list
        // Id 3 is the room's id in the model, but the room is now second in the list. The saved
        // text must therefore hold 2, the position, because ids are not stored with the
        // classrooms.
        model.addStaff().assignedClassId = 3;
        StaffMember &cook = model.addStaff();
        // The role also switches countsForRatio off, which is why the cook is saved with false
        // without the test setting it.
        CapacityModel::setRole(cook, u"cook"_s);
        cook.assignedClassId = kAllClassrooms;
        // Left unassigned, so that null appears in the text beside a position (2) and the value
        // for all classrooms (-1).
        model.addStaff();

        const QJsonObject scenario =
            scenarioFromModel(model, u"א"_s, QDateTime(QDate(2026, 12, 14), QTime(9, 30, 12, 345)));
        const QByteArray text = encodeScenarios({scenario});
        // A QJsonObject keeps its keys sorted, so the order expected here, with name and date
        // first, has to come from encodeScenarios(). The raw strings are joined without any space
        // or line break. Whole numbers are written without a decimal point: 0, but 20.5.
        QCOMPARE(
            QString::fromUtf8(text),
            uR"([{"name":"א","date":"2026-12-14T09:30:12.345","regType":"standard","sector":"public_45",)"
            uR"("openTime":"7:5","closeTime":"16:30","workingDays":[true,true,true,true,true,false,false],)"
            uR"("classrooms":[{"name":"כיתה 1","ageGroup":"0_15","children":0,"roomSqm":0,"mixed0_15":0,)"
            uR"("mixed15_24":0,"mixed24Plus":0},{"name":"כיתה 3","ageGroup":"mixed","children":5,"roomSqm":20.5,)"
            uR"("mixed0_15":2,"mixed15_24":0,"mixed24Plus":3}],"staff":[{"name":"עובד/ת 1","role":"caregiver",)"
            uR"("countsForRatio":true,"assignedClassId":2},{"name":"עובד/ת 2","role":"cook","countsForRatio":false,)"
            uR"("assignedClassId":-1},{"name":"עובד/ת 3","role":"caregiver","countsForRatio":true,)"
            uR"("assignedClassId":null}]}])"_s);

        // Read back, the assignment still points at the same classroom.
        CapacityModel loaded;
        loadScenario(loaded, decodeScenarios(QString::fromUtf8(text)).scenarios.first());
        QCOMPARE(loaded.classrooms.size(), 2);
        // Loading numbers the classrooms afresh from 1, so the room that had id 3 now has id 2.
        // The stored position equals the new id, which is what keeps the assignment right; its
        // name stays "כיתה 3".
        QCOMPARE(loaded.classrooms.at(1).id, 2);
        QCOMPARE(loaded.classrooms.at(1).name, u"כיתה 3"_s);
        QCOMPARE(loaded.staff.at(0).assignedClassId, std::optional<qint64>(2));
        QCOMPARE(loaded.staff.at(1).assignedClassId, std::optional<qint64>(kAllClassrooms));
        QCOMPARE(loaded.staff.at(2).assignedClassId, std::nullopt);
        QCOMPARE(loaded.openTime, QTime(7, 5));
        QCOMPARE(loaded.sector, u"public_45"_s);
        // The counters continue after what was loaded, two classrooms and three members. Otherwise
        // the next one added would take an id already in use.
        QCOMPARE(loaded.nextClassroomId, 3);
        QCOMPARE(loaded.nextStaffId, 4);
    }

    // Known keys come in the format's own order and unknown ones after them in alphabetical order:
    // name, staff, then alpha, zeta. Unknown keys are kept, so data from another writer survives a
    // save, and known keys that are absent are not added.
    void keysOfOtherWritersFollowTheirOwn()
    {
        const QJsonObject stored = object(R"({"zeta":1,"staff":[],"name":"ב","alpha":true})");
        QCOMPARE(encodeScenarios({stored}), QByteArray(R"([{"name":"ב","staff":[],"alpha":true,"zeta":1}])"));
    }

    // Loads two damaged scenarios one after the other into the same model. The values set
    // beforehand differ from the defaults, so it is visible whether a field was kept, replaced or
    // reset.
    void loadingAScenario()
    {
        CapacityModel model;
        model.openTime = QTime(8, 45);
        model.closeTime = QTime(17, 0);
        model.workingDays = {false, false, false, false, false, false, true};
        // This classroom must be gone after loading: the lists are replaced, not added to, and the
        // ids start at 1 again.
        model.addClassroom();
        loadScenario(model,
                     object(R"({"regType":"custom","sector":"north","openTime":"x:30","closeTime":"abc",)"
                            R"("workingDays":[true,true,true,true,true,true],)"
                            R"("classrooms":[{"name":5,"children":"7","roomSqm":"32.5"},{},3],)"
                            R"("staff":[{"role":"chef","countsForRatio":"no","assignedClassId":9},)"
                            R"({"assignedClassId":"2"},{"name":"ג"}]})"));
        // An unknown regulation type or sector is replaced by a fixed default and not carried
        // over, since later lookups go by these keys.
        QCOMPARE(model.regType, kStandard);
        QCOMPARE(model.sector, u"private_42"_s);
        QCOMPARE(model.openTime, QTime(7, 30)); // an unreadable hour takes 7
        QCOMPARE(model.closeTime, QTime(17, 0)); // no ":" keeps the time
        QCOMPARE(model.workingDays[6], true); // six items keep the days
        // The three entries give two rooms: the empty object becomes a classroom with defaults,
        // while the bare number 3 is dropped.
        QCOMPARE(model.classrooms.size(), 2);
        QCOMPARE(model.classrooms.at(0).id, 1);
        // Values of the wrong JSON type are converted where they can be read: the number 5 becomes
        // the name "5", and the texts "7" and "32.5" become numbers.
        QCOMPARE(model.classrooms.at(0).name, u"5"_s);
        QCOMPARE(model.classrooms.at(0).children, 7);
        QCOMPARE(model.classrooms.at(0).roomSqm, 32.5);
        QCOMPARE(model.classrooms.at(1).ageGroup, kInfants);
        QCOMPARE(model.classrooms.at(1).displayName(), u"כיתה 2"_s);
        QCOMPARE(model.staff.size(), 3);
        // An unknown role and a missing one are told apart: "chef" becomes other, while no role at
        // all, as in the next member, becomes caregiver.
        QCOMPARE(model.staff.at(0).role, u"other"_s);
        // The text "no" is not a JSON boolean and ends up as false. A missing key gives true, as
        // the second member shows.
        QVERIFY(!model.staff.at(0).countsForRatio);
        // An assignment is kept only if the classroom exists in the loaded list, so the classrooms
        // have to be known before this is decided.
        QCOMPARE(model.staff.at(0).assignedClassId, std::nullopt); // no classroom 9
        QCOMPARE(model.staff.at(1).role, u"caregiver"_s);
        QVERIFY(model.staff.at(1).countsForRatio);
        QCOMPARE(model.staff.at(1).assignedClassId, std::optional<qint64>(2));
        QCOMPARE(model.staff.at(2).name, u"ג"_s);
        QCOMPARE(model.staff.at(2).id, 3);

        loadScenario(model,
                     object(R"({"openTime":"25:99","closeTime":"x:15","workingDays":[true,1,"true",false,)"
                            R"(true,false,true]})"));
        QCOMPARE(model.regType, kStandard);
        // Hour and minute are judged separately: 25 is out of range and becomes 7, 99 becomes 0.
        QCOMPARE(model.openTime, QTime(7, 0));
        // The closing time has its own default hour: the unreadable "x" gives 16 here, where the
        // opening time takes 7. The readable 15 minutes are kept.
        QCOMPARE(model.closeTime, QTime(16, 15));
        // Seven items are taken over one by one, and only a real true counts: the number 1 and the
        // text "true" both become false.
        QCOMPARE(model.workingDays, (std::array<bool, 7>{true, false, false, false, true, false, true}));
        // A scenario without classrooms empties the list from the previous load and resets the
        // counter; nothing is left over from it.
        QVERIFY(model.classrooms.isEmpty());
        QCOMPARE(model.nextClassroomId, 1);
    }

    // A list entry that is not an object is skipped without an error, so the 7 costs nothing but
    // itself. Text that is not JSON, or whose top level is not an array, sets error; the object
    // case also checks that no scenario is returned with it.
    void storedText()
    {
        StoredScenarios stored = decodeScenarios(u"[{\"name\":\"א\"},7,{\"name\":\"ב\"}]"_s);
        QVERIFY(!stored.error);
        QCOMPARE(stored.scenarios.size(), 2);
        stored = decodeScenarios(u"{\"name\":\"א\"}"_s);
        QVERIFY(stored.error);
        QVERIFY(stored.scenarios.isEmpty());
        stored = decodeScenarios(u"not json"_s);
        QVERIFY(stored.error);
    }

    void entryTexts()
    {
        // The date has six decimals of a second, more than the three that scenarioFromModel()
        // writes, and must still be readable.
        const QJsonObject full = object(R"({"name":"תכנון","date":"2026-12-14T09:30:12.345678",)"
                                        R"("classrooms":[{},{},{}],"staff":[{},{},{},{},{}]})");
        QCOMPARE(scenarioTitle(full, 1), u"תכנון"_s);
        QCOMPARE(scenarioSubtitle(full), u"14/12/2026 | 3 כיתות, 5 עובדים"_s);
        // With neither name nor date, the title falls back to the number passed in and the
        // subtitle keeps its separator after an empty date.
        const QJsonObject bare = object("{}");
        QCOMPARE(scenarioTitle(bare, 2), u"תרחיש 2"_s);
        QCOMPARE(scenarioSubtitle(bare), u" | 0 כיתות, 0 עובדים"_s);
        // The expected warning has to be announced before the call that logs it, and its text must
        // match exactly. If it does not arrive, the test fails.
        QTest::ignoreMessage(QtWarningMsg,
                             "[capacityCalc/buildSubtitle] DateTime.parse failed on \"yesterday\" — subtitle stays "
                             "empty: not an ISO 8601 date");
        // staff is an object here, not an array, so it counts as 0 workers.
        QCOMPARE(scenarioSubtitle(object(R"({"date":"yesterday","staff":{}})")), u" | 0 כיתות, 0 עובדים"_s);
    }

    // A QJsonValue column can hold either a value or nothing, which the test turns into an
    // optional. The text is tried first and the age in months comes second.
    void ageGroupOfAClass_data()
    {
        QTest::addColumn<QJsonValue>("type"); // null: none
        QTest::addColumn<QJsonValue>("minAge");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Hebrew toddlers") << QJsonValue(u"פעוטות"_s) << QJsonValue() << kToddlers;
        // The age of 30 months contradicts the text on purpose of the check: the text wins.
        QTest::newRow("Hebrew infants") << QJsonValue(u"תינוקות"_s) << QJsonValue(30) << kInfants;
        QTest::newRow("Hebrew seniors") << QJsonValue(u"בוגרים"_s) << QJsonValue() << kSeniors;
        QTest::newRow("Hebrew mixed") << QJsonValue(u"כיתה מעורבת"_s) << QJsonValue() << kMixed;
        QTest::newRow("English word") << QJsonValue(u"Toddlers"_s) << QJsonValue() << kToddlers;
        QTest::newRow("key") << QJsonValue(u"0_15"_s) << QJsonValue() << kInfants;
        // Without a text the age decides: 10 and 14 months give infants, 20 gives toddlers. With
        // no age either, the result is seniors.
        QTest::newRow("no type, 20 months") << QJsonValue() << QJsonValue(20) << kToddlers;
        QTest::newRow("no type, 10 months") << QJsonValue() << QJsonValue(10) << kInfants;
        QTest::newRow("no type, no age") << QJsonValue() << QJsonValue() << kSeniors;
        QTest::newRow("unknown type falls to the age") << QJsonValue(u"גן"_s) << QJsonValue(14) << kInfants;
    }
    void ageGroupOfAClass()
    {
        QFETCH(QJsonValue, type);
        QFETCH(QJsonValue, minAge);
        QFETCH(QString, expected);
        // A null value in the row becomes an empty optional, which mapAgeGroupType() treats
        // differently from a text it does not recognise only in that there is nothing to match.
        const std::optional<QString> text = type.isString() ? std::optional<QString>(type.toString()) : std::nullopt;
        const std::optional<qint64> age = minAge.isDouble() ? std::optional<qint64>(minAge.toInteger()) : std::nullopt;
        QCOMPARE(mapAgeGroupType(text, age), expected);
    }

    // Hebrew and English words lead to the same role keys, and capital letters make no difference,
    // as "Teacher" and "CLEANER" show.
    void roleOfAStaffRecord_data()
    {
        QTest::addColumn<QJsonValue>("role"); // null: none
        QTest::addColumn<QString>("expected");
        QTest::newRow("סייעת") << QJsonValue(u"סייעת"_s) << u"assistant"_s;
        QTest::newRow("מנהלת") << QJsonValue(u"מנהלת"_s) << u"manager"_s;
        QTest::newRow("מטפלת") << QJsonValue(u"מטפלת"_s) << u"caregiver"_s;
        QTest::newRow("Teacher") << QJsonValue(u"Teacher"_s) << u"caregiver"_s;
        QTest::newRow("טבחית") << QJsonValue(u"טבחית"_s) << u"cook"_s;
        QTest::newRow("cleaner") << QJsonValue(u"CLEANER"_s) << u"cleaner"_s;
        // An empty role and no role are different cases: the empty text matches no word and
        // becomes other, while an absent one becomes caregiver, and a caregiver counts for the
        // ratio by default.
        QTest::newRow("empty") << QJsonValue(u""_s) << u"other"_s;
        QTest::newRow("none") << QJsonValue() << u"caregiver"_s;
    }
    void roleOfAStaffRecord()
    {
        QFETCH(QJsonValue, role);
        QFETCH(QString, expected);
        QCOMPARE(mapEmployeeRole(role.isString() ? std::optional<QString>(role.toString()) : std::nullopt), expected);
    }

    // Seconds are dropped. Unlike loadScenario(), which repairs "x:30" to 7:30, this function
    // rejects the whole text if one part is bad, so the caller can keep the time it had.
    void timeTexts()
    {
        QCOMPARE(parseTimeString(u"07:30"_s), std::optional<QTime>(QTime(7, 30)));
        QCOMPARE(parseTimeString(u"07:30:00"_s), std::optional<QTime>(QTime(7, 30)));
        for (const QString &bad : {u"7"_s, u"x:30"_s, u"25:00"_s, u""_s})
            QCOMPARE(parseTimeString(bad), std::nullopt);
    }

    void daycareData()
    {
        // The first class has a Hebrew age group and a size; the second has an empty name and both
        // a type and an age. Its type "mixed" must win over the 18 months.
        const QList<DaycareClass> classes{
            DaycareClass::fromJson(
                object(R"({"id":10,"name":"כיתת החצבים","age_group":"תינוקות","room_size_sqm":32})")),
            DaycareClass::fromJson(object(R"({"id":20,"name":"","min_age":18,"age_group_type":"mixed"})")),
        };
        // Two children belong to class 10, one to class 20 and one to no class. The last one must
        // not be counted in either room.
        const QList<Child> children{
            Child::fromJson(object(R"({"id":1,"class_id":10})")), Child::fromJson(object(R"({"id":2,"class_id":10})")),
            Child::fromJson(object(R"({"id":3,"class_id":20})")), Child::fromJson(object(R"({"id":4})"))};
        // Class 20 exists, class 99 does not, and the third record has neither role nor class, so
        // each takes a different path through the assignment.
        const QList<Employee> staff{
            Employee::fromJson(
                object(R"({"id":7,"first_name":"דנה","last_name":"אברהם","role":"סייעת","class_id":20})")),
            Employee::fromJson(
                object(R"({"id":8,"first_name":"מיכל","last_name":"לוי","role":"מנהלת","class_id":99})")),
            Employee::fromJson(object(R"({"id":9,"first_name":"רון","last_name":"כץ"})")),
        };
        // The opening time is readable and the closing time is not, which shows that the two are
        // taken over independently.
        const std::optional<DaycareSettings> settings =
            DaycareSettings::fromJson(object(R"({"open_time_sunday":"07:30:00","close_time_sunday":"later"})"));

        CapacityModel model;
        // The values set from here on fall into two kinds: regulation type and sector must survive
        // the import, while the classroom and the member added must be replaced.
        model.regType = kExtended;
        model.sector = u"arab_sector"_s;
        model.closeTime = QTime(15, 0);
        model.addClassroom();
        model.addStaff();
        loadFromDaycare(model, classes, children, staff, settings);

        QCOMPARE(model.classrooms.size(), 2);
        QCOMPARE(model.classrooms.at(0).id, 1);
        QCOMPARE(model.classrooms.at(0).name, u"כיתת החצבים"_s);
        QCOMPARE(model.classrooms.at(0).ageGroup, kInfants);
        QCOMPARE(model.classrooms.at(0).children, 2);
        QCOMPARE(model.classrooms.at(0).roomSqm, 32.0);
        // The room gets a new id within the model, 1, and keeps the daycare's own id 10
        // separately. Members' class ids are matched against the latter.
        QCOMPARE(model.classrooms.at(0).sourceClassId, std::optional<qint64>(10));
        QCOMPARE(model.classrooms.at(1).ageGroup, kMixed);
        QCOMPARE(model.classrooms.at(1).children, 1);
        // The daycare's data says how many children a class has but not how a mixed class is split
        // by age, so the count is 1 while the split stays at 0.
        QCOMPARE(model.classrooms.at(1).mixed0_15, 0);
        QCOMPARE(model.classrooms.at(1).displayName(), u"כיתה 2"_s);
        QCOMPARE(model.staff.size(), 3);
        QCOMPARE(model.staff.at(0).name, u"דנה אברהם"_s);
        QCOMPARE(model.staff.at(0).role, u"assistant"_s);
        QVERIFY(model.staff.at(0).countsForRatio);
        // Class 20 was the second in the list, so the member's assignment is translated from 20 to
        // the model's id 2.
        QCOMPARE(model.staff.at(0).assignedClassId, std::optional<qint64>(2));
        QCOMPARE(model.staff.at(1).role, u"manager"_s);
        // The flag follows from the mapped role, as with setRole(): the manager is not counted,
        // the assistant is.
        QVERIFY(!model.staff.at(1).countsForRatio);
        // The unknown class 99 leaves the member unassigned; the member itself is still imported.
        QCOMPARE(model.staff.at(1).assignedClassId, std::nullopt);
        QCOMPARE(model.staff.at(2).role, u"caregiver"_s);
        QCOMPARE(model.staff.at(2).id, 3);
        QCOMPARE(model.openTime, QTime(7, 30));
        // "later" is not a time, so the 15:00 set before the import stays and is not replaced by a
        // default.
        QCOMPARE(model.closeTime, QTime(15, 0));
        QCOMPARE(model.regType, kExtended);
        QCOMPARE(model.sector, u"arab_sector"_s);

        // Without settings the times stay.
        loadFromDaycare(model, {}, {}, {}, std::nullopt);
        QCOMPARE(model.openTime, QTime(7, 30));
        // Empty input still replaces the lists, so importing a daycare without classes leaves no
        // classrooms, although the times are untouched.
        QVERIFY(model.classrooms.isEmpty());
    }
};

NUVELA_TEST_GUILESS_MAIN(TstCapacityScenarios)
#include "tst_capacity_scenarios.moc"
