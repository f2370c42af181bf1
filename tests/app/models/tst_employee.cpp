/*
 * Checks how Employee records are read from JSON, copied with changes and written back. Reading
 * has to untangle a "status" key that may hold either employment or today's clock state, and to
 * bring loosely typed flags, allergy codes and photo addresses into one form. The copy methods
 * return a new record and leave their source alone. Written output is checked from several sides:
 * key order, left-out keys, total key count and a short text form that must not show secrets. Data
 * slots feed their partner row by row, with opt() making absent text comparable.
 */
#include "models/employee.h"
#include "support/json_text.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::test::jsonObject;

namespace {

// Turns an absent value into visible text, so absent and empty stay distinct in a comparison and
// data columns can use plain QString. Expected columns must spell the marker exactly like this.
QString opt(const std::optional<QString> &v)
{
    return v.value_or(u"<absent>"_s);
}

} // namespace

class TestEmployee : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statuses_data();
    void statuses();
    void integerFlags_data();
    void integerFlags();
    void allergic_data();
    void allergic();
    void photoAddressFallsBackToPhoto();
    void classListsKeepOnlyObjects();
    void toJsonOrderAndRoundTrip();
    void toJsonWritesEveryWrittenField();
    void toStringLeavesOutSecrets();
    void withDayAttendance_data();
    void withDayAttendance();
    void withPhotoKeepsWhatIsNotGiven();
};

// The rows sort out one ambiguous key: "status" goes to today's state if it is a known clock
// state, otherwise to employment. The keys employment_status and today_status, when given, take
// precedence over it for their own field.
void TestEmployee::statuses_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("employment");
    QTest::addColumn<QString>("today");
    QTest::addColumn<bool>("atWork");
    // "sick" is a state of the day, so employment falls back to active and the person is not at
    // work.
    QTest::newRow("sick clock status") << QByteArray(R"({"status":"sick"})") << u"active"_s << u"sick"_s << false;
    // This value belongs to employment instead, and today's state stays absent.
    QTest::newRow("on_vacation is employment")
        << QByteArray(R"({"status":"on_vacation"})") << u"on_vacation"_s << u"<absent>"_s << false;
    // With employment settled by its own key, "status" still supplies today's state. Being at work
    // follows from that state alone, so it is true even for someone marked as left.
    QTest::newRow("employment_status wins")
        << QByteArray(R"({"employment_status":"left","status":"clocked_in"})") << u"left"_s << u"clocked_in"_s << true;
    QTest::newRow("neither key") << QByteArray("{}") << u"active"_s << u"<absent>"_s << false;
    // "clocked_out" is passed over because today_status is given. Being late counts as being at
    // work.
    QTest::newRow("today_status wins") << QByteArray(R"({"status":"clocked_out","today_status":"late"})") << u"active"_s
                                       << u"late"_s << true;
    // The number becomes the text "5". It is no known clock state, so it lands in employment, and
    // isActive() is then false.
    QTest::newRow("status as number") << QByteArray(R"({"status":5})") << u"5"_s << u"<absent>"_s << false;
}

void TestEmployee::statuses()
{
    QFETCH(QByteArray, json);
    const Employee e = Employee::fromJson(jsonObject(json.constData()));
    QTEST(e.employmentStatus, "employment");
    QTEST(opt(e.todayStatus), "today");
    QTEST(e.isAtWorkToday(), "atWork");
    // Being active depends on employment alone, not on whether the person is present today.
    QCOMPARE(e.isActive(), e.employmentStatus == u"active"_s);
}

// The manager flag is held as an integer, not a bool. True, "1" and 1 all give 1, but a word such
// as "yes" is not an integer and gives 0, although some flags of other records accept it.
void TestEmployee::integerFlags_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("isManager");
    QTest::newRow("true") << QByteArray(R"({"is_manager":true})") << qint64(1);
    QTest::newRow("text 1") << QByteArray(R"({"is_manager":"1"})") << qint64(1);
    QTest::newRow("number 1") << QByteArray(R"({"is_manager":1})") << qint64(1);
    QTest::newRow("yes is no integer") << QByteArray(R"({"is_manager":"yes"})") << qint64(0);
    QTest::newRow("missing") << QByteArray("{}") << qint64(0);
}

void TestEmployee::integerFlags()
{
    QFETCH(QByteArray, json);
    QTEST(Employee::fromJson(jsonObject(json.constData())).isManager, "isManager");
}

// Rows cover the derived flag and the stored codes. An explicit flag decides first; otherwise
// non-blank free text or a non-empty code list makes the employee allergic.
void TestEmployee::allergic_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("allergic");
    QTest::addColumn<QString>("codes");
    // Even a text meaning "none" counts as an allergy here. Child gives words for "none" a special
    // meaning, so the two readers can't be exchanged.
    QTest::newRow("free text whatever it says") << QByteArray(R"({"allergies":"אין"})") << true << u"<absent>"_s;
    QTest::newRow("flag wins over text") << QByteArray(R"({"is_allergic":false,"allergies":"חלב"})") << false
                                         << u"<absent>"_s;
    // A real list is stored as compact JSON text.
    QTest::newRow("code list") << QByteArray(R"({"allergies_json":["milk"]})") << true << uR"(["milk"])"_s;
    QTest::newRow("empty code list") << QByteArray(R"({"allergies_json":[]})") << false << u"[]"_s;
    QTest::newRow("codes as text") << QByteArray(R"({"allergies_json":"[\"eggs\"]"})") << true << uR"(["eggs"])"_s;
    // Codes that arrive as text are kept as they came, blanks included, yet they are decoded for
    // the decision: an empty list means not allergic.
    QTest::newRow("empty list as text") << QByteArray(R"({"allergies_json":" [] "})") << false << u" [] "_s;
    // Text that can't be decoded is kept but doesn't count as an allergy, so the stored codes
    // being present is no proof of one.
    QTest::newRow("undecodable text") << QByteArray(R"({"allergies_json":"milk,"})") << false << u"milk,"_s;
    // A number is neither a list nor text, so nothing is stored.
    QTest::newRow("number is no codes") << QByteArray(R"({"allergies_json":3})") << false << u"<absent>"_s;
    QTest::newRow("blank free text") << QByteArray(R"({"allergies":"  "})") << false << u"<absent>"_s;
}

void TestEmployee::allergic()
{
    QFETCH(QByteArray, json);
    const Employee e = Employee::fromJson(jsonObject(json.constData()));
    QTEST(e.isAllergic, "allergic");
    QTEST(opt(e.allergiesJson), "codes");
}

void TestEmployee::photoAddressFallsBackToPhoto()
{
    // A null address counts as missing, and "photo" steps in. With both given, profile_photo_url
    // wins.
    const Employee e = Employee::fromJson(jsonObject(R"({"profile_photo_url":null,"photo":"https://x/p.jpg"})"));
    QCOMPARE(opt(e.profilePhotoUrl), u"https://x/p.jpg"_s);
    const Employee both = Employee::fromJson(jsonObject(R"({"profile_photo_url":"a","photo":"b"})"));
    QCOMPARE(opt(both.profilePhotoUrl), u"a"_s);
}

void TestEmployee::classListsKeepOnlyObjects()
{
    // "classes" is a single object and not a list, so the whole field is absent; it is not wrapped
    // into a list of one. In the other list the number 3 is dropped and the order kept, which puts
    // id 4 at index 1.
    const Employee e =
        Employee::fromJson(jsonObject(R"({"classes":{"id":1},"assigned_classes":[{"id":2},3,{"id":4}]})"));
    QVERIFY(!e.classes);
    QVERIFY(e.assignedClassesData);
    QCOMPARE(e.assignedClassesData->size(), 2);
    QCOMPARE(e.assignedClassesData->at(1).value(u"id").toInt(), 4);
}

void TestEmployee::toJsonOrderAndRoundTrip()
{
    // Mixes fields that must be written with others that must not, such as the id, clock-in and
    // access code. "clocked_in" sits in "status", and photo_id comes as text.
    const Employee e = Employee::fromJson(jsonObject(R"({
        "id": 7, "first_name": "דנה", "last_name": "לוי", "status": "clocked_in",
        "photo_id": "12", "phone": "050", "city": "חיפה", "salary_type": "hourly",
        "profile_photo_url": "https://x/p.jpg", "clock_in": "08:00", "access_code": "991122",
        "bank_account": "123456", "day_off_type": "fixed"})"));
    const OrderedJson json = e.toOrderedJson();
    const QStringList keys = json.keys();
    // Order is checked by neighbours and not by the full list, so fields may be added elsewhere
    // without touching this test.
    QCOMPARE(keys.mid(0, 3), (QStringList{u"first_name"_s, u"last_name"_s, u"status"_s}));
    QCOMPARE(keys.indexOf(u"photo_id"_s), keys.indexOf(u"city"_s) + 1);
    QCOMPARE(keys.indexOf(u"salary_type"_s), keys.indexOf(u"photo_id"_s) + 1);
    QVERIFY(keys.indexOf(u"phone"_s) < keys.indexOf(u"is_manager"_s));
    // Keys that belong to reading or to the server's side of the record must stay out of the
    // written form, even where the input had them.
    for (const char16_t *never :
         {u"id", u"profile_photo_url", u"photo", u"today_status", u"clock_in", u"access_code", u"day_off_type"})
        QVERIFY2(!json.contains(QString::fromUtf16(never)), qPrintable(QString::fromUtf16(never)));
    // The clock state was moved to todayStatus on reading, so the written "status" is the
    // employment state. Writing "clocked_in" back here would mix the two meanings up again.
    QCOMPARE(json.value(u"status"_s).toString(), u"active"_s);
    QCOMPARE(json.value(u"photo_id"_s).toInteger(), 12);
    QCOMPARE(json.value(u"is_manager"_s).toInteger(), 0);
    QCOMPARE(json.value(u"bank_account"_s).toString(), u"123456"_s); // needed by the staff form
    // Looks at the bytes because a QJsonObject sorts its keys; the wanted order exists in
    // OrderedJson and must survive to the text.
    QVERIFY(json.toBytes().startsWith(R"({"first_name":")"));

    // The written form is not a full copy: the id returns as 0 and today's state as absent, while
    // names and the photo id survive.
    const Employee back = Employee::fromJson(e.toJson());
    QCOMPARE(back.id, 0);
    QVERIFY(!back.todayStatus);
    QCOMPARE(back.fullName(), u"דנה לוי"_s);
    QCOMPARE(back.photoId, std::optional<qint64>(12));
}

// Guards the full extent of the written form, including fields the smaller samples don't set.
void TestEmployee::toJsonWritesEveryWrittenField()
{
    // Every key present: the written form has exactly 82 keys.
    static const char *const keys[] = {"photo_id",
                                       "first_name",
                                       "last_name",
                                       "personal_id",
                                       "phone",
                                       "phone_secondary",
                                       "email",
                                       "gender",
                                       "date_of_birth",
                                       "role",
                                       "class_id",
                                       "is_manager",
                                       "ai_assistant_enabled",
                                       "app_prominent_staff_clock",
                                       "force_hardened",
                                       "hardened_consent_at",
                                       "employment_status",
                                       "start_date",
                                       "address",
                                       "city",
                                       "salary_type",
                                       "salary_amount",
                                       "sector_type",
                                       "employment_type",
                                       "weekly_hours",
                                       "position_percent",
                                       "work_days_per_week",
                                       "day_off_type",
                                       "day_off",
                                       "flexible_day_off",
                                       "pension_start_type",
                                       "pension_employer_rate",
                                       "pension_fund_type",
                                       "pension_policy_number",
                                       "pension_bank_name",
                                       "pension_bank_branch",
                                       "pension_bank_account",
                                       "global_weekly_hours",
                                       "global_monthly_hours",
                                       "travel_allowance_eligible",
                                       "bank_code",
                                       "bank_name",
                                       "bank_branch",
                                       "bank_account",
                                       "bank_owner_name",
                                       "work_hours_sunday",
                                       "work_hours_monday",
                                       "work_hours_tuesday",
                                       "work_hours_wednesday",
                                       "work_hours_thursday",
                                       "work_hours_friday",
                                       "emergency_contact_name",
                                       "emergency_contact_phone",
                                       "emergency_contact_relationship",
                                       "first_aid_type",
                                       "first_aid_date",
                                       "safe_conduct_date",
                                       "qualification_types",
                                       "qualification_commitment_date",
                                       "caregiver_commitment_date",
                                       "gps_mode",
                                       "gps_custom_radius",
                                       "gps_consent_date",
                                       "notification_method",
                                       "can_manage_attendance",
                                       "can_message_parents",
                                       "privacy_consent_date",
                                       "biometric_consent_date",
                                       "auth_method",
                                       "access_code",
                                       "access_code_expires",
                                       "preferred_language",
                                       "permissions_override",
                                       "prefers_morning",
                                       "prefers_afternoon",
                                       "can_open",
                                       "can_close",
                                       "can_substitute",
                                       "external_employee_number",
                                       "address_street",
                                       "address_house_number",
                                       "address_entrance",
                                       "address_floor",
                                       "address_apartment",
                                       "travel_calc_mode",
                                       "travel_distance_meters",
                                       "travel_daily_round_trip_cost",
                                       "travel_monthly_pass_cost",
                                       "travel_monthly_fixed_amount",
                                       "travel_pass_type",
                                       "fixed_monthly_bonus_amount",
                                       "fixed_monthly_bonus_type",
                                       "fixed_monthly_bonus_label",
                                       "break_policy_override",
                                       "notes",
                                       "hmo",
                                       "allergies_json",
                                       "can_verify_documents",
                                       "total_assigned_percent",
                                       "today_status",
                                       "clock_in",
                                       "clock_out"};
    // The text "1" can be read as text, integer and decimal alike, so one value is enough to fill
    // fields of different types.
    QJsonObject full;
    for (const char *key : keys)
        full.insert(QString::fromLatin1(key), u"1"_s);
    const OrderedJson json = Employee::fromJson(full).toOrderedJson();
    // The input list is longer than the output, because some keys are read and not written. A new
    // written field needs its key in the list above and a higher number here; without the key, an
    // absent optional could go unnoticed.
    QCOMPARE(json.size(), 82);
    // Both keys are set in the input, so their absence shows that they are left out on purpose and
    // not for lack of a value.
    QVERIFY(!json.contains(u"access_code"_s));
    QVERIFY(!json.contains(u"bank_code"_s));
    // Shows that the text "1" ended up as a real number in the output.
    QCOMPARE(json.value(u"salary_amount"_s).toDouble(), 1.0);
}

// The text form may end up in logs, so it is compared in full: adding the access code, the bank
// account or another field would break the match. An absent role is shown as "null".
void TestEmployee::toStringLeavesOutSecrets()
{
    const Employee e = Employee::fromJson(
        jsonObject(R"({"id":3,"first_name":"A","last_name":"B","access_code":"5566","bank_account":"778899"})"));
    QCOMPARE(e.toString(), u"Employee(id: 3, name: A B, role: null)"_s);
}

// Starting from clock-in 08:00 and clock-out 12:00, the rows vary the new times and the clear
// switches. A null QString in a time column means "not given", which differs from an empty time.
void TestEmployee::withDayAttendance_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("clockIn");
    QTest::addColumn<QString>("clockOut");
    QTest::addColumn<bool>("clearIn");
    QTest::addColumn<bool>("clearOut");
    QTest::addColumn<QString>("expectIn");
    QTest::addColumn<QString>("expectOut");
    // The clock-in isn't given and stays at 08:00, while the clock-out moves from 12:00 to 16:00.
    QTest::newRow("left keeps clock-in") << u"left"_s << QString() << u"16:00"_s << false << false << u"08:00"_s
                                         << u"16:00"_s;
    // An absent person has no times, so both are cleared explicitly. Leaving the clock-in out
    // would not be enough, as the row before shows.
    QTest::newRow("sick clears both") << u"sick"_s << QString() << QString() << true << true << u"<absent>"_s
                                      << u"<absent>"_s;
    // A fresh arrival replaces the time and clears the old clock-out.
    QTest::newRow("arrived replaces clock-in")
        << u"arrived"_s << u"09:15"_s << QString() << false << true << u"09:15"_s << u"<absent>"_s;
    // The two times are not treated alike: with nothing given and no clear switch, the clock-in
    // stays at 08:00 but the clock-out of 12:00 is dropped. A caller who wants to keep the
    // clock-out has to pass it again.
    QTest::newRow("nothing given drops clock-out")
        << u"present"_s << QString() << QString() << false << false << u"08:00"_s << u"<absent>"_s;
}

void TestEmployee::withDayAttendance()
{
    QFETCH(QString, status);
    QFETCH(QString, clockIn);
    QFETCH(QString, clockOut);
    QFETCH(bool, clearIn);
    QFETCH(bool, clearOut);
    // Also sets two fields that have nothing to do with attendance, to see whether the copy
    // carries them over.
    const Employee e = Employee::fromJson(jsonObject(
        R"({"id":1,"today_status":"clocked_in","clock_in":"08:00","clock_out":"12:00","ai_assistant_enabled":1,"total_assigned_percent":80})"));
    Employee::DayAttendance change;
    // The optional is set just for a given time. Assigning a null QString would make it present
    // and hide the "not given" case.
    if (!clockIn.isNull())
        change.clockIn = clockIn;
    if (!clockOut.isNull())
        change.clockOut = clockOut;
    change.clearClockIn = clearIn;
    change.clearClockOut = clearOut;
    const Employee copy = e.withDayAttendance(status, change);
    QCOMPARE(opt(copy.todayStatus), status);
    QTEST(opt(copy.clockIn), "expectIn");
    QTEST(opt(copy.clockOut), "expectOut");
    // The copy must keep fields outside the day's attendance; one forgotten in the copying would
    // fall back to its default.
    QCOMPARE(copy.aiAssistantEnabled, 1);
    QCOMPARE(copy.totalAssignedPercent, std::optional<qint64>(80));
    QCOMPARE(opt(e.clockOut), u"12:00"_s); // the original is unchanged
}

// In both arguments nullopt means "keep": setting the address leaves photo id 4, and setting id 9
// leaves the address "old". Passing nullopt is therefore no way to remove a photo.
void TestEmployee::withPhotoKeepsWhatIsNotGiven()
{
    const Employee e = Employee::fromJson(jsonObject(R"({"photo_id":4,"profile_photo_url":"old"})"));
    const Employee a = e.withPhoto(std::nullopt, u"new"_s);
    QCOMPARE(a.photoId, std::optional<qint64>(4));
    QCOMPARE(opt(a.profilePhotoUrl), u"new"_s);
    const Employee b = e.withPhoto(9, std::nullopt);
    QCOMPARE(b.photoId, std::optional<qint64>(9));
    QCOMPARE(opt(b.profilePhotoUrl), u"old"_s);
}

NUVELA_TEST_GUILESS_MAIN(TestEmployee)
#include "tst_employee.moc"
