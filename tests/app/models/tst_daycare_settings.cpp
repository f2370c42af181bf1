/*
 * Checks how daycare settings are read from JSON, where values may be wrapped in an inner object,
 * typed loosely or missing. Most cases go through withValue(), which builds a one-key record, so
 * the field under test stands against defaults elsewhere. The flags don't share one reading rule:
 * the rows show which spellings count as true for which key. The last slot pins the order and
 * choice of written keys.
 */
#include "models/daycare_settings.h"
#include "support/json_text.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::test::jsonObject;

namespace {

// Neither key nor value is escaped or quoted here: the value must be a complete JSON fragment, so
// text needs its own quotes, as in "\"3\"".
DaycareSettings withValue(const char *key, const QByteArray &value)
{
    return DaycareSettings::fromJson(jsonObject("{\"" + QByteArray(key) + "\":" + value + "}"));
}

} // namespace

class TestDaycareSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void innerSettingsObject();
    void openingTimes();
    void staffForOpening_data();
    void staffForOpening();
    void flags_data();
    void flags();
    void gpsCentre_data();
    void gpsCentre();
    void textRules();
    void dorvanForms_data();
    void dorvanForms();
    void toJson();
};

// An inner "settings" object replaces the outer one as the source: the inner name wins over
// "outer", and raw holds the inner keys without the wrapper. A "settings" value that is plain text
// doesn't unwrap, and the outer keys count.
void TestDaycareSettings::innerSettingsObject()
{
    const DaycareSettings inner = DaycareSettings::fromJson(
        jsonObject(R"({"daycare_name":"outer","settings":{"daycare_name":"פנים","extra":5}})"));
    QCOMPARE(inner.daycareName, std::optional<QString>(u"פנים"_s));
    QCOMPARE(inner.raw.value(u"extra").toInt(), 5);
    QVERIFY(!inner.raw.contains(u"settings"));
    const DaycareSettings outer = DaycareSettings::fromJson(jsonObject(R"({"daycare_name":"outer","settings":"x"})"));
    QCOMPARE(outer.daycareName, std::optional<QString>(u"outer"_s));
}

void TestDaycareSettings::openingTimes()
{
    const DaycareSettings s = DaycareSettings::fromJson(
        jsonObject(R"({"open_time_sunday":730,"close_time_sunday":"16:00","open_time_monday":null})"));
    // The map has an entry for each of the seven weekdays even when no time is known, so a day
    // without a time is an entry holding nothing.
    QCOMPARE(s.openTimes.size(), 7);
    // A number is turned into text as it stands: 730 becomes "730" and is not reshaped into
    // "07:30".
    QCOMPARE(s.openTimes.value(u"sunday"_s), std::optional<QString>(u"730"_s));
    QVERIFY(!s.openTimes.value(u"monday"_s));
    // Opening and closing times are judged separately: an absent opening time leaves out its key,
    // while the closing time of the same day is still written.
    const DaycareSettings noSunday =
        DaycareSettings::fromJson(jsonObject(R"({"open_time_sunday":null,"close_time_sunday":"16:00"})"));
    const QStringList keys = noSunday.toOrderedJson().keys();
    QVERIFY(!keys.contains(u"open_time_sunday"_s));
    QVERIFY(keys.contains(u"close_time_sunday"_s));
}

// The default is 2. A JSON number is cut, so 3.9 gives 3, but the text "3.5" is no integer and
// falls back to 2, as do null and true.
void TestDaycareSettings::staffForOpening_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("text 3") << QByteArray(R"("3")") << qint64(3);
    QTest::newRow("number 3.9") << QByteArray("3.9") << qint64(3);
    QTest::newRow("text 3.5 gives default") << QByteArray(R"("3.5")") << qint64(2);
    QTest::newRow("null gives default") << QByteArray("null") << qint64(2);
    QTest::newRow("flag gives default") << QByteArray("true") << qint64(2);
}

void TestDaycareSettings::staffForOpening()
{
    QFETCH(QByteArray, value);
    QTEST(withValue("staff_for_opening", value).staffForOpening, "expected");
}

// Three flags with three rules. Saturday accepts 1, "1" and lower-case "true", but not 2, "yes" or
// "TRUE". Cross-class coverage defaults to true. Paycall accepts 1 and "1" but refuses "true".
// Merging them into one shared reader would change results.
void TestDaycareSettings::flags_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("saturday 2") << QByteArray("is_open_saturday") << QByteArray("2") << false;
    QTest::newRow("saturday yes") << QByteArray("is_open_saturday") << QByteArray(R"("yes")") << false;
    QTest::newRow("saturday TRUE") << QByteArray("is_open_saturday") << QByteArray(R"("TRUE")") << false;
    QTest::newRow("saturday 1") << QByteArray("is_open_saturday") << QByteArray("1") << true;
    QTest::newRow("saturday text 1") << QByteArray("is_open_saturday") << QByteArray(R"("1")") << true;
    QTest::newRow("saturday text true") << QByteArray("is_open_saturday") << QByteArray(R"("true")") << true;
    QTest::newRow("saturday list") << QByteArray("is_open_saturday") << QByteArray("[1]") << false;
    // Uses a key that is none of the flags, so the coverage key is missing from the record and its
    // default of true is what gets checked.
    QTest::newRow("coverage absent") << QByteArray("unrelated") << QByteArray("0") << true;
    QTest::newRow("coverage 0") << QByteArray("allow_cross_class_coverage") << QByteArray("0") << false;
    // A value that can't be a flag leaves the default, whereas the Saturday list above ends as
    // false.
    QTest::newRow("coverage list keeps default")
        << QByteArray("allow_cross_class_coverage") << QByteArray("[]") << true;
    QTest::newRow("paycall text true") << QByteArray("paycall_active") << QByteArray(R"("true")") << false;
    QTest::newRow("paycall 1") << QByteArray("paycall_active") << QByteArray("1") << true;
    QTest::newRow("paycall text 1") << QByteArray("paycall_active") << QByteArray(R"("1")") << true;
}

void TestDaycareSettings::flags()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    const DaycareSettings s = withValue(key.constData(), value);
    bool actual = false;
    // Picks the field that belongs to the row's key. Keys not named here fall through to coverage,
    // so a row for another flag needs its own branch or it would check the wrong field.
    if (key == "is_open_saturday")
        actual = s.isOpenSaturday;
    else if (key == "paycall_active")
        actual = s.paycallActive;
    else
        actual = s.allowCrossClassCoverage;
    QTEST(actual, "expected");
}

// Null means no coordinate, but text that isn't a number gives 0.0 and therefore counts as
// present. The marker -1 stands for absent and is not used as a real value by a row.
void TestDaycareSettings::gpsCentre_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("expected"); // -1: absent
    QTest::newRow("null") << QByteArray("null") << -1.0;
    QTest::newRow("not a number") << QByteArray(R"("north")") << 0.0;
    QTest::newRow("text 31.5") << QByteArray(R"("31.5")") << 31.5;
    QTest::newRow("number") << QByteArray("34.78") << 34.78;
}

void TestDaycareSettings::gpsCentre()
{
    QFETCH(QByteArray, value);
    QTEST(withValue("gps_center_lat", value).gpsCenterLat.value_or(-1.0), "expected");
    QVERIFY(!DaycareSettings::fromJson({}).gpsCenterLat);
}

void TestDaycareSettings::textRules()
{
    const DaycareSettings s = DaycareSettings::fromJson(jsonObject(
        R"({"role_permissions":{"teacher":[]},"vacation_calendar_sector":"","vacation_calendar_audience":"staff"})"));
    // Permissions are accepted as text alone: a JSON object gives absent, while the text "{}"
    // further down is kept unchanged and not decoded.
    QVERIFY(!s.rolePermissions);
    // An empty sector is treated as not set, unlike a child's empty father_name, which is kept as
    // a value.
    QVERIFY(!s.vacationCalendarSector);
    QCOMPARE(s.vacationCalendarAudience, std::optional<QString>(u"staff"_s));
    QCOMPARE(withValue("role_permissions", R"("{}")").rolePermissions, std::optional<QString>(u"{}"_s));
    // Defaults for an empty record. The three switches start out as true, so a missing key must
    // not be read as "off".
    const DaycareSettings defaults = DaycareSettings::fromJson({});
    QCOMPARE(defaults.vacationDaysPerYear, 12);
    QCOMPARE(defaults.sickDaysPerYear, 18);
    QCOMPARE(defaults.gpsRadius, 100);
    QVERIFY(defaults.autoInvoiceEnabled && defaults.sendInvoiceEmail && defaults.requireVacationApproval);
}

// The preset counts as enabled for 1 or "1"; "yes" is refused. An agent that is null or plain text
// must give false instead of failing.
void TestDaycareSettings::dorvanForms_data()
{
    QTest::addColumn<QByteArray>("agent");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("number 1") << QByteArray(R"({"preset_dorvan":1})") << true;
    QTest::newRow("text 1") << QByteArray(R"({"preset_dorvan":"1"})") << true;
    QTest::newRow("text yes") << QByteArray(R"({"preset_dorvan":"yes"})") << false;
    QTest::newRow("no agent") << QByteArray("null") << false;
    QTest::newRow("agent not an object") << QByteArray(R"("agent")") << false;
}

void TestDaycareSettings::dorvanForms()
{
    QFETCH(QByteArray, agent);
    QTEST(withValue("insurance_agent", agent).insuranceFormsDorvanEnabled(), "enabled");
}

void TestDaycareSettings::toJson()
{
    const DaycareSettings s = DaycareSettings::fromJson(jsonObject(
        R"({"id":3,"daycare_id":9,"email":"a@b","manager_name":"m","open_time_monday":"07:30",
            "gps_clock_enabled":"true","gps_required":0})"));
    const OrderedJson json = s.toOrderedJson();
    // manager_name is given but not written back. gps_radius appears although the input lacks it,
    // with its default of 100, and the keys follow the record's fixed order.
    QCOMPARE(json.keys(),
             (QStringList{u"id"_s, u"daycare_id"_s, u"email"_s, u"open_time_monday"_s, u"gps_clock_enabled"_s,
                          u"gps_required"_s, u"gps_radius"_s}));
    // The text "true" comes back as the integer 1, so the written form doesn't repeat the spelling
    // that was read. A flag of 0 is written too and not left out.
    QCOMPARE(json.value(u"gps_clock_enabled"_s).toInteger(), 1);
    QCOMPARE(json.value(u"gps_required"_s).toInteger(), 0);
    QCOMPARE(json.value(u"gps_radius"_s).toInteger(), 100);
}

NUVELA_TEST_GUILESS_MAIN(TestDaycareSettings)
#include "tst_daycare_settings.moc"
