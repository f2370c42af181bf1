/*
 * Checks the class records of a daycare, the natural text order their sorting relies on, and the
 * defaults of children in the registration pipeline. The compare function is tested first on its
 * own, for sign and symmetry, and then through sortListLikeWp(), which ranks by age group before
 * name. The remaining slots read JSON with fromJson() and look at fields or at the written keys.
 */
#include "models/daycare_class.h"
#include "support/json_text.h"
#include "support/test_main.h"
#include "utils/natural_compare.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::test::jsonObject;

namespace {

// Builds a record with just a name and, if given, a group. An empty group leaves the key out
// altogether, so the sort test sees a missing group and not an empty one.
DaycareClass named(const QString &name, const QString &group = {})
{
    QJsonObject o{{u"name"_s, name}};
    if (!group.isEmpty())
        o.insert(u"age_group_type"_s, group);
    return DaycareClass::fromJson(o);
}

} // namespace

class TestDaycareClass : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void naturalCompare_data();
    void naturalCompare();
    void sortByAgeGroupThenName();
    void ageGroupKeysFillEachOther();
    void overrideCompliance_data();
    void overrideCompliance();
    void toJsonOrderAndOmissions();
    void pipelineChildDefaults();
};

// The sign column is -1, 0 or 1 for left before, equal to or after right.
void TestDaycareClass::naturalCompare_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("sign");
    // Digit runs compare by value, so 2 comes before 10; plain text order would put "10" first.
    QTest::newRow("number runs") << u"כיתה 2"_s << u"כיתה 10"_s << -1;
    QTest::newRow("prefix in runs first") << u"גן 1"_s << u"גן 1א"_s << -1;
    // Letters compare by character code and not by alphabet: "B" is 66 and "a" is 97.
    QTest::newRow("capital before small") << u"Bees"_s << u"ants"_s << -1;
    // A result of 0 means equal rank, not identical text, so it must not be used to test for the
    // same name.
    QTest::newRow("leading zeros equal") << u"Room 07"_s << u"Room 7"_s << 0;
    // Both runs are too long for a 64-bit integer, so they compare as text: "9" comes after "1",
    // although the left number is the smaller one.
    QTest::newRow("huge runs compare as text") << u"x99999999999999999999"_s << u"x100000000000000000000"_s << 1;
    QTest::newRow("empty first") << QString() << u"a"_s << -1;
    QTest::newRow("digit before letter") << u"1"_s << u"a"_s << -1;
    QTest::newRow("same") << u"a1b2"_s << u"a1b2"_s << 0;
}

void TestDaycareClass::naturalCompare()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, sign);
    const int result = naturalCompareStrings(left, right);
    // Reduces the result to its sign, since the size of the number is not part of the contract.
    // The swapped call must give the opposite sign, as a comparison that disagrees with itself
    // can't be used for sorting.
    QCOMPARE((result > 0) - (result < 0), sign);
    const int reverse = naturalCompareStrings(right, left);
    QCOMPARE((reverse > 0) - (reverse < 0), -sign);
}

void TestDaycareClass::sortByAgeGroupThenName()
{
    // The input is out of order in both group and name, so a sort that looks at one of them alone
    // would fail.
    QList<DaycareClass> list{
        named(u"מעורבת"_s, u"mixed"_s),   named(u"כיתה 10"_s, u"0_15"_s), named(u"ללא"_s),
        named(u"בוגרים"_s, u"24_plus"_s), named(u"אחר"_s, u"weird"_s),    named(u"כיתה 2"_s, u"0_15"_s),
        named(u"אמצע"_s, u"15_24"_s)};
    DaycareClass::sortListLikeWp(list);
    QStringList names;
    for (const DaycareClass &c : list)
        names << c.name;
    // Groups rank 0_15, 15_24, 24_plus, mixed. Inside 0_15 the names follow natural order, which
    // puts class 2 before class 10.
    QCOMPARE(names.mid(0, 5), (QStringList{u"כיתה 2"_s, u"כיתה 10"_s, u"אמצע"_s, u"בוגרים"_s, u"מעורבת"_s}));
    // Unknown and missing groups share the last rank, ordered by name.
    QCOMPARE(names.mid(5), (QStringList{u"אחר"_s, u"ללא"_s}));
}

// A record with one of the two keys fills both fields, and both keys are written. When both are
// given, neither overrides the other.
void TestDaycareClass::ageGroupKeysFillEachOther()
{
    const DaycareClass c = DaycareClass::fromJson(jsonObject(R"({"age_group":"mixed"})"));
    QCOMPARE(c.ageGroupType, std::optional<QString>(u"mixed"_s));
    QCOMPARE(c.ageGroup, std::optional<QString>(u"mixed"_s));
    const QJsonObject json = c.toJson();
    QCOMPARE(json.value(u"age_group_type").toString(), u"mixed"_s);
    QCOMPARE(json.value(u"age_group").toString(), u"mixed"_s);
    const DaycareClass both = DaycareClass::fromJson(jsonObject(R"({"age_group":"mixed","age_group_type":"0_15"})"));
    QCOMPARE(both.ageGroupType, std::optional<QString>(u"0_15"_s));
    QCOMPARE(both.ageGroup, std::optional<QString>(u"mixed"_s));
}

// Words are understood as well as digits: "yes" is true, the text "0" is false, and a missing key
// means false.
void TestDaycareClass::overrideCompliance_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("value");
    QTest::newRow("missing") << QByteArray("{}") << false;
    QTest::newRow("yes") << QByteArray(R"({"override_compliance":"yes"})") << true;
    QTest::newRow("zero text") << QByteArray(R"({"override_compliance":"0"})") << false;
}

void TestDaycareClass::overrideCompliance()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, value);
    const DaycareClass c = DaycareClass::fromJson(jsonObject(json));
    QCOMPARE(c.overrideCompliance, value);
    // The flag is written as 0 or 1 even when it was missing from the input.
    QCOMPARE(c.toJson().value(u"override_compliance").toInteger(), value ? 1 : 0);
}

void TestDaycareClass::toJsonOrderAndOmissions()
{
    const DaycareClass c = DaycareClass::fromJson(jsonObject(
        R"({"id":"4","daycare_id":2,"name":"א","capacity":12,"notes":"n","children_count":9,"staff_count":2,"registered_children_count":1})"));
    QCOMPARE(c.status, u"active"_s);
    QCOMPARE(c.childrenCount, std::optional<qint64>(9));
    // children_count and staff_count are read but not written back, whereas
    // registered_children_count is. The default status and compliance flag show up although the
    // input lacks them.
    QCOMPARE(c.toOrderedJson().keys(),
             (QStringList{u"id"_s, u"daycare_id"_s, u"name"_s, u"capacity"_s, u"override_compliance"_s, u"notes"_s,
                          u"status"_s, u"registered_children_count"_s}));
    QCOMPARE(c.toString(), u"DaycareClass(id: 4, name: א, status: active)"_s);
}

void TestDaycareClass::pipelineChildDefaults()
{
    // A checklist that is a list or text becomes an empty object, so callers can look up keys
    // without checking the type first.
    const RegisteredPipelineChild list = RegisteredPipelineChild::fromJson(
        jsonObject(R"({"registration_checklist":[1,2],"age_matches_class":"maybe"})"));
    QVERIFY(list.registrationChecklist.isEmpty());
    // The match has three states: the unknown word "maybe" gives absent, which must stay distinct
    // from a plain false.
    QVERIFY(!list.ageMatchesClass);
    QCOMPARE(list.documentsCount, 0);
    QCOMPARE(list.documentsPendingCount, 0);
    const RegisteredPipelineChild text = RegisteredPipelineChild::fromJson(jsonObject(
        R"({"registration_checklist":"done","age_matches_class":true,"full_name":"ד ל","documents_verified_count":"3"})"));
    QVERIFY(text.registrationChecklist.isEmpty());
    QCOMPARE(text.ageMatchesClass, std::optional<bool>(true));
    QCOMPARE(text.fullName, u"ד ל"_s);
    QCOMPARE(text.documentsVerifiedCount, 3);
    const RegisteredPipelineChild object =
        RegisteredPipelineChild::fromJson(jsonObject(R"({"registration_checklist":{"id_copy":true}})"));
    QVERIFY(object.registrationChecklist.value(u"id_copy").toBool());
}

NUVELA_TEST_GUILESS_MAIN(TestDaycareClass)
#include "tst_daycare_class.moc"
