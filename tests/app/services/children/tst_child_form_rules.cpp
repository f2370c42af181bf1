// The child form's rules: filling the values from a child (the parents
// from the father and mother keys, the contacts, the checklist and the
// allergy codes), the request body with the older parent keys, the
// allergy chips and the payment chips.

#include "services/children/child_form_rules.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::child_form;

namespace {

// Malformed JSON gives a null document whose object() is empty, so a typo in a test's literal acts
// like {} and shows up only through the expectations that follow.
Child childFrom(const char *json)
{
    return Child::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

// A starting point with only the names set. The spaces round the first name are deliberate:
// theBodyAlwaysCarriesItsFixedKeys expects the trimmed name in the body, so removing them would
// empty that check.
Values named()
{
    Values v;
    v.firstName = u"  נועה "_s;
    v.lastName = u"כהן"_s;
    return v;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and the slot of
// the same name then runs once per row. QFETCH and QTEST find columns by their text name, and the
// fetched type must match the one given to addColumn, so a renamed or retyped column has to change
// in both slots.
class TestChildFormRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The column "second" tells whether the form shows a second parent. Only the first row, where
    // both the father and the mother have names, expects that.
    void parentsFromTheFatherAndMotherKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("secondFirst");
        QTest::newRow("both names") << R"({"father_name": "דוד בן חיים", "mother_name": "רות לוי"})"_ba << u"father"_s
                                    << u"דוד בן"_s << u"חיים"_s << true << u"רות"_s;
        // A father's phone without a name still makes parent 1 a father with empty names, and the
        // mother's name does not open the second parent.
        QTest::newRow("father phone and a mother name") << R"({"father_phone": "0501", "mother_name": "רות לוי"})"_ba
                                                        << u"father"_s << QString() << QString() << false << QString();
        // With no father keys the mother moves up to parent 1 and the type follows her. The spaces
        // in " רות " are trimmed, and a single word leaves the last name empty.
        QTest::newRow("mother only") << R"({"mother_name": " רות ", "mother_phone": "0502"})"_ba << u"mother"_s
                                     << u"רות"_s << QString() << false << QString();
        // The older parent_name key fills parent 1 as a father, split like the other names.
        QTest::newRow("the older keys") << R"({"parent_name": "יעל ביטון"})"_ba << u"father"_s << u"יעל"_s << u"ביטון"_s
                                        << false << QString();
        QTest::newRow("nobody") << R"({})"_ba << u"father"_s << QString() << QString() << false << QString();
    }
    void parentsFromTheFatherAndMotherKeys()
    {
        QFETCH(QByteArray, json);
        // The starting values hold a shown second parent with an old name, so the rows expecting
        // false and an empty name prove that populate resets these fields instead of leaving them.
        Values typed;
        typed.showParent2 = true;
        typed.p2FirstName = u"ישן"_s;
        typed.p1Occupation = u"מורה"_s;
        const Values v = populate(childFrom(json.constData()), typed);
        QTEST(v.parent1Type, "type");
        QTEST(v.p1FirstName, "first");
        QTEST(v.p1LastName, "last");
        QTEST(v.showParent2, "second");
        QTEST(v.p2FirstName, "secondFirst");
        // The second parent's type is "mother" in every row, also where no second parent is shown
        // and where the mother became parent 1.
        QCOMPARE(v.parent2Type, u"mother"_s);
        // What filling never touches stays as typed.
        QCOMPARE(v.p1Occupation, u"מורה"_s);
    }

    // The last word becomes the last name and everything before it the first name, so "דוד בן
    // חיים" gives "דוד בן" and "חיים".
    void namesSplitAtTheLastWord_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("three words") << u"דוד בן חיים"_s << u"דוד בן"_s << u"חיים"_s;
        // Outer spaces are dropped and a mixed run of spaces and a tab counts as one separator, so
        // no empty word can end up as the last name.
        QTest::newRow("runs of spaces") << u"  דוד \t  כהן "_s << u"דוד"_s << u"כהן"_s;
        // A single word is a first name; the last name stays empty.
        QTest::newRow("one word") << u"דוד"_s << u"דוד"_s << QString();
        QTest::newRow("blank") << u"   "_s << QString() << QString();
    }
    void namesSplitAtTheLastWord()
    {
        QFETCH(QString, name);
        const auto [first, last] = splitFullName(name);
        QTEST(first, "first");
        QTEST(last, "last");
    }

    // Parent 1 is "אבי כהן" in every row; only the types and the second parent vary. An empty
    // father or mother column means that the key must be missing from the body, not that it is
    // sent empty.
    void legacyParentKeys_data()
    {
        QTest::addColumn<QString>("type1");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("type2");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<QString>("father");
        QTest::addColumn<QString>("mother");
        // A guardian has no older key of its own. Alone, it goes under father_name.
        QTest::newRow("guardian first") << u"guardian"_s << false << QString() << QString() << u"אבי כהן"_s
                                        << QString();
        QTest::newRow("mother first") << u"mother"_s << false << QString() << QString() << QString() << u"אבי כהן"_s;
        // Beside a mother the guardian takes the free father key; beside a father, two rows down,
        // it takes the mother key. Neither parent overwrites the other.
        QTest::newRow("guardian beside a mother")
            << u"mother"_s << true << u"guardian"_s << u"משה"_s << u"משה"_s << u"אבי כהן"_s;
        // A second parent without a name writes no older name key, so father_name is absent and
        // not empty.
        QTest::newRow("unnamed guardian beside a mother")
            << u"mother"_s << true << u"guardian"_s << QString() << QString() << u"אבי כהן"_s;
        QTest::newRow("guardian beside a father")
            << u"father"_s << true << u"guardian"_s << u"משה"_s << u"אבי כהן"_s << u"משה"_s;
        // Both parents map to father_name, and the second one's name "משה" replaces "אבי כהן". No
        // mother_name appears.
        QTest::newRow("two fathers: the second wins")
            << u"father"_s << true << u"father"_s << u"משה"_s << u"משה"_s << QString();
        // The name typed for a second parent stays in the values while it is hidden, but must not
        // reach the body.
        QTest::newRow("hidden second parent")
            << u"father"_s << false << u"mother"_s << u"רות"_s << u"אבי כהן"_s << QString();
    }
    void legacyParentKeys()
    {
        QFETCH(QString, type1);
        QFETCH(bool, second);
        QFETCH(QString, type2);
        QFETCH(QString, name2);
        QFETCH(QString, father);
        QFETCH(QString, mother);
        Values v = named();
        v.parent1Type = type1;
        // The stray spaces check that each part is trimmed before joining: " אבי" and "כהן " must
        // give "אבי כהן" with a single space.
        v.p1FirstName = u" אבי"_s;
        v.p1LastName = u"כהן "_s;
        v.p1Phone = u"0501"_s;
        v.showParent2 = second;
        // An empty column keeps the default type of Values; the rows that use it hide the second
        // parent.
        if (!type2.isEmpty())
            v.parent2Type = type2;
        v.p2FirstName = name2;
        // The second argument is true for an edit and false for a new child.
        const QJsonObject body = collectData(v, false);
        QCOMPARE(body.value(u"father_name"_s).toString(), father);
        QCOMPARE(body.value(u"mother_name"_s).toString(), mother);
        // toString() gives an empty string for a missing key as well as for an empty one, so
        // contains() is needed to tell them apart.
        QCOMPARE(body.contains(u"father_name"_s), !father.isEmpty());
        QCOMPARE(body.contains(u"mother_name"_s), !mother.isEmpty());
        // The type and the SMS flag go out whenever the second parent is shown, while the first
        // name goes out only when it is not empty.
        QCOMPARE(body.contains(u"parent2_type"_s), second);
        QCOMPARE(body.contains(u"parent2_first_name"_s), second && !name2.isEmpty());
        QCOMPARE(body.contains(u"send_sms_parent2"_s), second);
        // The phone goes with parent 1's keys unless a named second parent of the same keys replaced only the name.
        QCOMPARE(body.value(type1 == u"mother" ? u"mother_phone"_s : u"father_phone"_s).toString(), u"0501"_s);
    }

    // Some keys go out whatever their value, others are left out when they have none. The values
    // below put one field after another into its empty or unreadable state.
    void theBodyAlwaysCarriesItsFixedKeys()
    {
        Values v = named();
        // Zero stands for no class, so class_id is left out.
        v.classId = 0;
        // Unreadable text is sent as 0.0, while the blank insurance cost on the next line leaves
        // its key out.
        v.monthlyPayment = u"abc"_s;
        v.insuranceCost = u"  "_s;
        v.notifyInApp = false;
        v.hmo.clear();
        const QJsonObject body = collectData(v, false);
        QCOMPARE(body.value(u"first_name"_s).toString(), u"נועה"_s);
        // Flags such as this one are sent as the numbers 0 and 1. The checklist below uses JSON
        // booleans, and QJsonValue(0) does not equal QJsonValue(false), so the two forms cannot be
        // swapped.
        QCOMPARE(body.value(u"send_sms_parent1"_s), QJsonValue(0));
        QCOMPARE(body.value(u"notification_method"_s).toString(), u"none"_s);
        // Only notifyInApp was switched off, so the push flag stays at 1.
        QCOMPARE(body.value(u"notify_push"_s), QJsonValue(1));
        QCOMPARE(body.value(u"notify_in_app"_s), QJsonValue(0));
        QVERIFY(body.value(u"registration_checklist_json"_s).isObject());
        QCOMPARE(body.value(u"registration_checklist_json"_s).toObject().value(u"contract_ok"_s), QJsonValue(false));
        QVERIFY(body.value(u"allergies_json"_s).isArray());
        QCOMPARE(body.value(u"monthly_payment"_s), QJsonValue(0.0));
        // The loop passes the key as the message, so a failure names the key that should have been
        // absent.
        for (const QString &key : {u"class_id"_s, u"insurance_cost"_s, u"hmo"_s, u"contacts"_s, u"emergency_contact"_s,
                                   u"emergency_phone"_s, u"parent2_type"_s, u"personal_id"_s, u"allergies"_s})
            QVERIFY2(!body.contains(key), qPrintable(key));

        // An edit always sends the contacts; a new child sends them with the first as the emergency contact.
        QCOMPARE(collectData(v, true).value(u"contacts"_s), QJsonValue(QJsonArray()));
        // The name has outer spaces, and the emergency contact copied from it must come out
        // trimmed.
        Contact grandma;
        grandma.name = u" סבתא "_s;
        grandma.phone = u"0509"_s;
        v.contacts = {grandma};
        const QJsonObject withContact = collectData(v, false);
        QCOMPARE(withContact.value(u"emergency_contact"_s).toString(), u"סבתא"_s);
        QCOMPARE(withContact.value(u"emergency_phone"_s).toString(), u"0509"_s);
        QCOMPARE(withContact.value(u"contacts"_s).toArray().size(), 1);
        // With the same contact in place, an edit leaves out the separate emergency keys and
        // relies on the list.
        QVERIFY(!collectData(v, true).contains(u"emergency_contact"_s));
    }

    // Filling the form and saving it untouched must not replace a status, gender, class or hmo
    // with some default.
    void unknownChoicesGoBackUnchanged()
    {
        const Child stored = childFrom(R"({"first_name": "א", "last_name": "ב", "status": "waiting",
            "gender": "other", "class_id": 99, "hmo": "private", "monthly_payment": 0, "insurance_cost": 123.6})");
        const Values v = populate(stored);
        // A stored payment of 0 fills the field with empty text, so the key is missing from the
        // body further down.
        QCOMPARE(v.monthlyPayment, QString());
        // The amount is shown as a whole number, and the body is built from that text: a stored
        // 123.6 becomes "124" and goes back as 124.
        QCOMPARE(v.insuranceCost, u"124"_s);
        const QJsonObject body = collectData(v, true);
        QCOMPARE(body.value(u"status"_s).toString(), u"waiting"_s);
        QCOMPARE(body.value(u"gender"_s).toString(), u"other"_s);
        QCOMPARE(body.value(u"class_id"_s).toInteger(), 99);
        QCOMPARE(body.value(u"hmo"_s).toString(), u"private"_s);
        QVERIFY(!body.contains(u"monthly_payment"_s));
        QCOMPARE(body.value(u"insurance_cost"_s).toDouble(), 124.0);
    }

    // Flags stored as text or numbers read as what they say; only an absent
    // or unreadable one takes the default.
    void contactFlagsReadLeniently_data()
    {
        // The defaults differ: an absent can_pickup reads as true and an absent app_access as
        // false. Rows that give only one key show the default of the other.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("canPickup");
        QTest::addColumn<bool>("appAccess");
        QTest::newRow("text 0") << R"({"can_pickup": "0"})"_ba << false << false;
        QTest::newRow("number 0") << R"({"can_pickup": 0})"_ba << false << false;
        // Any number other than 0 is meant to count as true, here 5.
        QTest::newRow("number 5") << R"({"can_pickup": 5})"_ba << true << false;
        QTest::newRow("text no") << R"({"can_pickup": "no"})"_ba << false << false;
        QTest::newRow("text 1") << R"({"app_access": "1"})"_ba << true << true;
        QTest::newRow("true") << R"({"app_access": true})"_ba << true << true;
        // Neither the word "maybe" nor an array can be read as a flag, so each key takes its own
        // default: pickup allowed, app access refused.
        QTest::newRow("unreadable") << R"({"can_pickup": "maybe", "app_access": [1]})"_ba << true << false;
        QTest::newRow("absent") << R"({})"_ba << true << false;
    }
    void contactFlagsReadLeniently()
    {
        QFETCH(QByteArray, json);
        const Contact c = Contact::fromJson(QJsonDocument::fromJson(json).object());
        QTEST(c.canPickup, "canPickup");
        QTEST(c.appAccess, "appAccess");
    }

    void contactsRoundTrip()
    {
        // The third entry is a plain string and is skipped, which leaves two contacts. The pickup
        // flag is text and the SMS flag a number, so both stored forms pass through the round
        // trip.
        const Child stored = childFrom(R"({"contacts": [
            {"name": "רחל", "phone": "0527", "relationship": "grandmother", "can_pickup": "0", "receive_sms": 1},
            {"name": "דן", "relationship": "cousin", "relationship_other": "בן דוד"},
            "not an object"]})");
        const Values v = populate(stored);
        QCOMPARE(v.contacts.size(), 2);
        const QJsonArray sent = collectData(v, true).value(u"contacts"_s).toArray();
        // An untouched save keeps a refused pickup refused.
        QCOMPARE(sent.at(0)[u"can_pickup"], QJsonValue(0));
        // Flags go back as numbers, whichever form they were stored in.
        QCOMPARE(sent.at(0)[u"receive_sms"], QJsonValue(1));
        // A code outside the list goes back as it was; the words only with "other".
        QCOMPARE(sent.at(1)[u"relationship"].toString(), u"cousin"_s);
        QVERIFY(!sent.at(1).toObject().contains(u"relationship_other"_s));
        // A copy of the second contact, changed only in its relationship. The words reappear in
        // its JSON, so reading the record kept them although they were not sent with "cousin".
        Contact other = v.contacts.at(1);
        other.relationship = u"other"_s;
        QCOMPARE(other.toJson().value(u"relationship_other"_s).toString(), u"בן דוד"_s);

        // Without a list, the single emergency contact with the default rights.
        const Values single = populate(childFrom(R"({"emergency_contact": "סבא", "emergency_phone": "0508"})"));
        QCOMPARE(single.contacts.size(), 1);
        QCOMPARE(single.contacts.first().phone, u"0508"_s);
        QVERIFY(single.contacts.first().canPickup);
        QVERIFY(!single.contacts.first().notifyPush);

        // Granting app access switches both notifications on; withdrawing it clears only appAccess
        // and leaves both notification flags set.
        Contact c;
        c.setAppAccess(true);
        QVERIFY(c.notifyPush && c.notifyInApp);
        c.setAppAccess(false);
        QVERIFY(c.notifyPush && c.notifyInApp && !c.appAccess);
    }

    void checklistFlagsKeepTheirValue()
    {
        Values typed;
        typed.paymentMethod = u"typed"_s;
        // Each flag is stored in another form: the number 1 and the text "true" read as true, the
        // text "0" as false, and a missing key as false.
        const Values v = populate(childFrom(R"({"registration_checklist_json": {"entrance_questionnaire_ok": 1,
            "contract_ok": "true", "insurance_paid": "0", "payment_method": 5}})"),
                                  typed);
        QVERIFY(v.entranceQuestionnaireOk);
        QVERIFY(v.contractOk);
        QVERIFY(!v.insurancePaid);
        QVERIFY(!v.epipenProvided);
        // The record replaces the typed payment method, and its number becomes text. A missing
        // text key gives an empty string.
        QCOMPARE(v.paymentMethod, u"5"_s);
        QCOMPARE(v.additionalSupport, QString());
        // Whatever the stored form, the checklist is sent with real JSON booleans.
        const QJsonObject sent = collectData(v, true).value(u"registration_checklist_json"_s).toObject();
        QCOMPARE(sent.value(u"entrance_questionnaire_ok"_s), QJsonValue(true));
        QCOMPARE(sent.value(u"contract_ok"_s), QJsonValue(true));
        // Without a checklist object the values stay as they were.
        QCOMPARE(populate(childFrom(R"({})"), typed).paymentMethod, u"typed"_s);
    }

    void allergyChips()
    {
        // One Values object goes through the next steps in order, so each expectation depends on
        // the toggles before it.
        Values v;
        toggleAllergy(v, u"milk"_s, true);
        QCOMPARE(v.allergies, u"חלב"_s);
        toggleAllergy(v, u"eggs"_s, true);
        QCOMPARE(v.allergies, u"חלב · ביצים"_s);
        // Switching a chip off removes only its code. The text keeps "חלב", and the next check
        // shows that only "eggs" is left among the codes.
        toggleAllergy(v, u"milk"_s, false);
        QCOMPARE(v.allergies, u"חלב · ביצים"_s);
        QCOMPARE(collectData(v, false).value(u"allergies_json"_s).toArray(), QJsonArray{u"eggs"_s});

        // A typed text that names the allergy already stays as it is.
        Values typed;
        // The text already contains the label "חלב" inside the word "לחלב", so the chip does not
        // append it a second time.
        typed.allergies = u"רגישות קלה לחלב"_s;
        toggleAllergy(typed, u"milk"_s, true);
        QCOMPARE(typed.allergies, u"רגישות קלה לחלב"_s);

        // "Nothing known" clears chips and text; a chip afterwards clears the box.
        setNoKnownAllergies(v, true);
        QVERIFY(v.allergies.isEmpty() && v.allergyCodes.isEmpty());
        // The text field is empty here, yet the body carries the fixed phrase, so the answer
        // "nothing known" differs from no answer.
        QCOMPARE(collectData(v, false).value(u"allergies"_s).toString(), kNoKnownAllergies.toString());
        QCOMPARE(collectData(v, false).value(u"allergies_json"_s).toArray(), QJsonArray());
        toggleAllergy(v, u"soy"_s, true);
        QVERIFY(!v.noKnownAllergies);

        // For medical issues the same kind of box only clears the text, and the key is left out
        // instead of carrying a phrase.
        Values health;
        health.healthIssues = u"אסתמה"_s;
        setNoKnownMedicalIssues(health, true);
        QVERIFY(!collectData(health, false).contains(u"health_issues"_s));

        // Untouched values need a confirmation, and text made only of spaces counts as untouched.
        QVERIFY(needsAllergyConfirmation(Values()));
        Values spaces;
        spaces.allergies = u"  "_s;
        QVERIFY(needsAllergyConfirmation(spaces));
    }

    void allergiesFromARecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("noKnown");
        // The number and the empty string are dropped and the repeated "milk" is kept once, in the
        // order of first appearance.
        QTest::newRow("list") << R"({"allergies_json": ["milk", 3, "", "eggs", "milk"]})"_ba
                              << QStringList{u"milk"_s, u"eggs"_s} << false;
        // The value here is a string that itself holds a JSON array, so it has to be parsed a
        // second time to give the code.
        QTest::newRow("text of a list") << QByteArray("{\"allergies_json\": \"[\\\"soy\\\"]\"}")
                                        << QStringList{u"soy"_s} << false;
        // Plain words are not split into codes; the list stays empty.
        QTest::newRow("not JSON") << R"({"allergies_json": "milk, eggs"})"_ba << QStringList() << false;
        // The stored phrase ticks the box even with spaces round it.
        QTest::newRow("nothing known") << R"({"allergies": " לא ידוע לי על אלרגיות "})"_ba << QStringList() << true;
    }
    void allergiesFromARecord()
    {
        QFETCH(QByteArray, json);
        const Values v = populate(childFrom(json.constData()));
        QTEST(v.allergyCodes, "codes");
        QTEST(v.noKnownAllergies, "noKnown");
    }

    void paymentChips()
    {
        Values v;
        v.paymentMethod = u"מזומן"_s;
        // The "custom" choice keeps the text already there, while a named choice such as "checks"
        // replaces it with its own label.
        choosePayment(v, u"custom"_s, true);
        QCOMPARE(v.paymentMethod, u"מזומן"_s);
        choosePayment(v, u"checks"_s, true);
        QCOMPARE(v.paymentMethod, u"צ'קים"_s);
        QCOMPARE(v.paymentChoice, u"checks"_s);
        // Switching the chip off clears the choice but leaves its label as ordinary text.
        choosePayment(v, u"checks"_s, false);
        QCOMPARE(v.paymentChoice, QString());
        QCOMPARE(v.paymentMethod, u"צ'קים"_s);
    }

    // An expected id of 0 means that no id was accepted, because the test turns an empty result
    // into 0.
    void newChildIds_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("id");
        QTest::newRow("integer") << QJsonValue(17) << qint64(17);
        QTest::newRow("text") << QJsonValue(u"17"_s) << qint64(17);
        QTest::newRow("zero") << QJsonValue(0) << qint64(0);
        QTest::newRow("negative text") << QJsonValue(u"-3"_s) << qint64(0);
        // A fraction is refused rather than cut down to 1.
        QTest::newRow("fraction") << QJsonValue(1.5) << qint64(0);
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << qint64(0);
        QTest::newRow("word") << QJsonValue(u"abc"_s) << qint64(0);
    }
    void newChildIds()
    {
        QFETCH(QJsonValue, value);
        QTEST(parsePositiveInt(value).value_or(0), "id");
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class, or the meta-object code would be missing.
NUVELA_TEST_GUILESS_MAIN(TestChildFormRules)
#include "tst_child_form_rules.moc"
