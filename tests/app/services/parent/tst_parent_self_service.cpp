// The rules of the parent's self-service pages: the profile form's checks,
// the pickup records' readers, forms and bodies, the child form's prefill
// and body, the clearance readers and the stored display preferences.

#include "services/parent/parent_self_service.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
namespace pss = nuvela::parent_self_service;

namespace {

// Text that fails to parse gives an empty object, not an error, so a typo in a literal shows up as
// a reader's missing-key result.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// Qt Test runs each private slot as a test of its own, in the order they are declared, and feeds a
// slot X from the table that X_data fills. The pairing goes by name, so a renamed test needs its
// _data partner renamed with it. The class has no fields: each slot builds its own input, so no
// test depends on what an earlier one left behind.
class TstParentSelfService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds both inputs and both expected messages, and an empty message means the input
    // is accepted. The plain literals are turned into QString from UTF-8 as they are streamed in,
    // which is why the columns are declared as QString.
    void profileChecks_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phoneMessage");
        QTest::addColumn<QString>("emailMessage");
        // The check counts digits, not characters. This phone has ten characters but eight digits
        // and is too short, while the ten characters of 0541234567 below pass. With the nine-digit
        // row the lower limit lies between eight and nine digits.
        QTest::newRow("eight digits with dashes") << "054-123-45"
                                                  << ""
                                                  << "מספר טלפון קצר מדי"
                                                  << "";
        QTest::newRow("nine digits") << "054-123-456"
                                     << "a@b.co"
                                     << ""
                                     << "";
        // The address has a name and a host, but the part after the @ must also contain a dot.
        QTest::newRow("no dot after @") << "0541234567"
                                        << "a@b"
                                        << ""
                                        << "כתובת מייל לא תקינה";
        QTest::newRow("spaces in the address") << "0541234567"
                                               << "a b@c.d"
                                               << ""
                                               << "כתובת מייל לא תקינה";
        // Spaces count as nothing typed: the phone gets the "fill in" message instead of "too
        // short". The blank email gets no message, so the email is optional and is checked once
        // something is entered.
        QTest::newRow("blank phone") << "   "
                                     << "  "
                                     << "נא למלא טלפון"
                                     << "";
    }
    void profileChecks()
    {
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, phoneMessage);
        QFETCH(QString, emailMessage);
        // A failed QCOMPARE returns from the slot, so the email of that row is not checked when
        // its phone already differs.
        QCOMPARE(pss::validatePhone(phone), phoneMessage);
        QCOMPARE(pss::validateEmail(email), emailMessage);
    }
    void requiredAndPhoneChange()
    {
        // The second argument is the field's label, which is appended to the message. A value made
        // of spaces counts as missing.
        QCOMPARE(pss::validateRequired(u"  "_s, u"שם פרטי"_s), u"נא למלא שם פרטי"_s);
        QVERIFY(pss::validateRequired(u"רונן"_s, u"שם פרטי"_s).isEmpty());
        // Spaces around the typed number are not a change, since the value is trimmed before it is
        // compared with the one read.
        QVERIFY(!pss::phoneChanged(u" 0541000003 "_s, u"0541000003"_s));
        QVERIFY(pss::phoneChanged(u"0541000009"_s, u"0541000003"_s));
        // Nothing was read: any phone is a change.
        QVERIFY(pss::phoneChanged(u"0541000003"_s, QString()));
    }

    void pickupReaders()
    {
        // The record uses alternative keys and loose types: the id is text and still reads as the
        // number 17, the name is trimmed, the phone comes from mobile and the relationship from
        // relation. It holds no ID number, so that reader answers with a dash.
        const QJsonObject textId = json(R"({"id": "17", "full_name": " דני ", "mobile": "052", "relation": "אבא"})");
        QCOMPARE(pss::pickupId(textId), std::optional<qint64>(17));
        QCOMPARE(pss::pickupName(textId), u"דני"_s);
        QCOMPARE(pss::pickupPhone(textId), u"052"_s);
        QCOMPARE(pss::pickupIdNumber(textId), u"—"_s);
        QCOMPARE(pss::pickupRelationship(textId), u"אבא"_s);
        // Without an id the reader takes auth_id.
        QCOMPARE(pss::pickupId(json(R"({"auth_id": 9})")), std::optional<qint64>(9));
        // A text that is not a number gives no id at all, so it cannot be mistaken for id 0.
        QCOMPARE(pss::pickupId(json(R"({"id": "x"})")), std::nullopt);
        QCOMPARE(pss::pickupName(json(R"({"name": ""})")), u"ללא שם"_s);
        // The empty photo_url settles it: no photo is returned although the photo key beside it
        // holds an address.
        QCOMPARE(pss::pickupPhoto(json(R"({"photo_url": "", "photo": "https:\/\/x\/p.jpg"})")), std::nullopt);
    }
    void expiryBadge_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("expiring");
        QTest::addColumn<QString>("badge");
        QTest::newRow("today") << R"({"is_expiring_soon": true, "days_until_expiry": 0})" << true << "פג היום";
        QTest::newRow("three days") << R"({"is_expiring_soon": true, "days_until_expiry": 3})" << true
                                    << "פג בעוד 3 ימים";
        // The two readers judge separately. The flag is true, so the record is expiring, but the
        // day count must be a JSON number, so the text "3" gives no badge.
        QTest::newRow("days as text") << R"({"is_expiring_soon": true, "days_until_expiry": "3"})" << true << "";
        // The flag must be JSON true. The number 1 leaves the record not expiring, and then the
        // valid count of 3 gives no badge either.
        QTest::newRow("one is not true") << R"({"is_expiring_soon": 1, "days_until_expiry": 3})" << false << "";
    }
    void expiryBadge()
    {
        QFETCH(QString, record);
        QFETCH(bool, expiring);
        QFETCH(QString, badge);
        const QJsonObject object = QJsonDocument::fromJson(record.toUtf8()).object();
        QCOMPARE(pss::pickupExpiringSoon(object), expiring);
        // A missing badge is turned into empty text here, which is how the rows write "no badge".
        QCOMPARE(pss::pickupExpiryBadge(object).value_or(QString()), badge);
    }
    void datesLine()
    {
        // The arguments are the kind, the start and the end. A temporary pickup shows both dates,
        // or the end alone, but a start without an end gives no line. A one-time pickup shows its
        // day from the end argument, and a permanent one ignores both dates.
        QCOMPARE(pss::pickupDatesLine(u"temporary"_s, u"1"_s, u"2"_s), u"תקף: 1 — 2"_s);
        QCOMPARE(pss::pickupDatesLine(u"temporary"_s, QString(), u"2"_s), u"תקף עד: 2"_s);
        QCOMPARE(pss::pickupDatesLine(u"temporary"_s, u"1"_s, QString()), QString());
        QCOMPARE(pss::pickupDatesLine(u"one_time"_s, QString(), u"2"_s), u"תאריך איסוף: 2"_s);
        QCOMPARE(pss::pickupDatesLine(u"permanent"_s, u"1"_s, u"2"_s), QString());
        QCOMPARE(pss::hebrewCardDate(u"not a date"_s), u"not a date"_s);
        // Only the month's name is checked, so the rest of the date's layout may change without
        // breaking this test.
        QVERIFY(pss::hebrewCardDate(u"2026-12-16"_s).contains(u"דצמבר"_s));
    }

    void pickupBodies()
    {
        pss::PickupForm form;
        form.name = u" שושנה "_s;
        form.phone = u"0527000801"_s;
        form.idNumber = u"012345672"_s;
        // Add: the unset dates and empty notes stay out.
        PickupPerson add = pss::pickupPerson(form, true);
        QCOMPARE(add.name, u"שושנה"_s);
        QCOMPARE(add.validFrom, std::nullopt);
        QCOMPARE(add.validUntil, std::nullopt);
        QCOMPARE(add.notes, std::nullopt);
        // Edit: all of them, empty when unset.
        PickupPerson edit = pss::pickupPerson(form, false);
        // An optional holding empty text is not equal to nullopt, so this fails if an edit drops
        // the field as an add does.
        QCOMPARE(edit.validFrom, std::optional<QString>(QString()));
        QCOMPARE(edit.validUntil, std::optional<QString>(QString()));
        QCOMPARE(edit.notes, std::optional<QString>(QString()));
        // One day goes as both dates.
        form.setKind(u"one_time"_s);
        form.setOneDay(QDate(2026, 12, 20));
        add = pss::pickupPerson(form, true);
        QCOMPARE(add.validFrom, std::optional<QString>(u"2026-12-20"_s));
        QCOMPARE(add.validUntil, std::optional<QString>(u"2026-12-20"_s));
        // A start after the end moves the end; permanent clears both.
        form.setKind(u"temporary"_s);
        // The end still stands at 20 December from the one-day step, so a start on the 25th passes
        // it and pulls it along. Where no end was set, as in pickupRefusals, a start alone leaves
        // the dates incomplete.
        form.setStart(QDate(2026, 12, 25));
        QCOMPARE(form.until, std::optional<QDate>(QDate(2026, 12, 25)));
        form.setKind(u"permanent"_s);
        QVERIFY(!form.from && !form.until);
    }
    void pickupRefusals()
    {
        pss::PickupForm form;
        form.name = u"דני"_s;
        form.phone = u"052"_s;
        // An add asks for the name, phone and ID number; the same form passes as an edit, which
        // does not ask for the ID number.
        QCOMPARE(pss::pickupFormError(form, true), u"נא למלא שם, טלפון ות״ז"_s);
        QVERIFY(pss::pickupFormError(form, false).isEmpty());
        // One digit is enough to move on to the date checks, so this check asks for presence and
        // not for a valid number.
        form.idNumber = u"1"_s;
        form.setKind(u"temporary"_s);
        form.setStart(QDate(2026, 12, 20));
        QCOMPARE(pss::pickupFormError(form, true), u"נא לבחור תאריך התחלה ותאריך סיום"_s);
        form.setKind(u"one_time"_s);
        form.from.reset();
        QCOMPARE(pss::pickupFormError(form, true), u"נא לבחור תאריך לאיסוף"_s);
        // The one-time date is still missing at this point, yet the message is about the name and
        // phone: those fields are tested before the dates.
        form.name = u" "_s;
        QCOMPARE(pss::pickupFormError(form, false), u"שם וטלפון הם שדות חובה"_s);
    }
    void pickupEditPrefill()
    {
        const pss::PickupForm form =
            pss::pickupFormFrom(json(R"({"id": 3, "relationship": "אבא", "authorization_type": "weekly",
                     "valid_from": "2026-01-02", "valid_until": "junk"})"));
        // The missing name arrives in the form as the same placeholder that pickupName shows.
        QCOMPARE(form.name, u"ללא שם"_s);
        // The stored relationship is not carried over as it stands but becomes "other". A record
        // without one gets the grandparent choice instead, as the last check shows. The kind
        // "weekly" likewise falls back to permanent.
        QCOMPARE(form.relationship, u"אחר"_s);
        QCOMPARE(form.kind, u"permanent"_s);
        // The dates are read whatever the kind.
        QCOMPARE(form.from, std::optional<QDate>(QDate(2026, 1, 2)));
        QCOMPARE(form.until, std::nullopt);
        QCOMPARE(pss::pickupFormFrom(QJsonObject()).relationship, u"סב/סבתא"_s);
    }

    void childForm()
    {
        // The codes arrive as JSON inside a string. The number, the empty text and the repeated
        // code are dropped, which leaves one "milk"; text that is not JSON gives an empty list.
        QCOMPARE(pss::childAllergyCodes(u"[3, \"\", \"milk\", \"milk\"]"_s), QStringList{u"milk"_s});
        QCOMPARE(pss::childAllergyCodes(u"not json"_s), QStringList());
        // English values match in any case, the Hebrew word for female is mapped to the word for a
        // girl, and an unknown value is shown unchanged.
        QCOMPARE(pss::genderHe(u"MALE"_s), u"בן"_s);
        QCOMPARE(pss::genderHe(u"נקבה"_s), u"בת"_s);
        QCOMPARE(pss::genderHe(u"x"_s), u"x"_s);
        // A whole amount has no decimals, another amount has two, and zero gives no text.
        QCOMPARE(pss::monthlyPaymentText(1200.0), u"₪1200 לחודש"_s);
        QCOMPARE(pss::monthlyPaymentText(1200.5), u"₪1200.50 לחודש"_s);
        QCOMPARE(pss::monthlyPaymentText(0.0), QString());

        // The record carries the second parent's phone and the mother's email and no other
        // contact, so this covers the fallback keys.
        Child child = Child::fromJson(json(R"({"id": 4, "first_name": "אלון", "last_name": "גולן",
            "second_parent_phone": "0549", "mother_email": "m@x.il", "address": "הגפן 3"})"));
        pss::ChildFields fields = pss::childFieldsOf(child);
        QCOMPARE(fields.parentPhone, u"0549"_s);
        QCOMPARE(fields.parentEmail, u"m@x.il"_s);
        // A blank address is left out of the details, while the phone, which was not touched, is
        // still sent.
        fields.address = u"  "_s;
        const ParentChildDetails details = pss::childDetails(fields, {});
        QCOMPARE(details.address, std::nullopt);
        QCOMPARE(details.parentPhone, std::optional<QString>(u"0549"_s));
        QCOMPARE(pss::childReadOnlyRows(child).size(), 1); // the full name only
    }

    void clearanceReaders()
    {
        // This flag accepts nothing but JSON true among the values tried, while documentVerified
        // also takes the number 1. Neither accepts text.
        QVERIFY(pss::clearanceRequired(json(R"({"requires_medical_clearance": true})")));
        QVERIFY(!pss::clearanceRequired(json(R"({"requires_medical_clearance": 1})")));
        QVERIFY(!pss::clearanceRequired(json(R"({"requires_medical_clearance": "true"})")));
        QVERIFY(pss::documentVerified(QJsonValue(1)));
        QVERIFY(pss::documentVerified(QJsonValue(true)));
        QVERIFY(!pss::documentVerified(QJsonValue(u"1"_s)));
        // Zero days is a real answer with its own line; a null value gives no line.
        QCOMPARE(pss::quarantineLine(QJsonValue(0)), u"אין ימי הרחקה"_s);
        QCOMPARE(pss::quarantineLine(QJsonValue(5)), u"מינימום 5 ימים"_s);
        QCOMPARE(pss::quarantineLine(QJsonValue()), QString());
        QCOMPARE(pss::clearanceDate(u"2026-12-14T09:30:00"_s), u"14/12/2026 09:30"_s);
        // The Z does not shift the hour: the time is shown as written, so the result does not
        // depend on the machine's time zone.
        QCOMPARE(pss::clearanceDate(u"2026-12-14T09:30:00Z"_s), u"14/12/2026 09:30"_s);
        QCOMPARE(pss::clearanceDate(u"אתמול"_s), u"אתמול"_s);
        QCOMPARE(pss::documentUploadLine(json(R"({"uploaded_by_name": "רונן", "uploaded_by_type": "parent",
                                                  "created_at": "2026-12-14T09:30:00"})")),
                 u"הועלה ע\"י רונן (הורה) · 14/12/2026 09:30"_s);
        // An unknown uploader type loses its brackets, and a missing date leaves the separator at
        // the end of the line.
        QCOMPARE(pss::documentUploadLine(json(R"({"uploaded_by_name": "רונן", "uploaded_by_type": "x"})")),
                 u"הועלה ע\"י רונן · "_s);
        QCOMPARE(pss::documentStatusLine(json(R"({"is_verified": true})")), u"אושר ע\"י המעון · "_s);
        QCOMPARE(pss::documentStatusLine(json(R"({"is_verified": "1"})")), u"ממתין לאישור המעון"_s);
    }
    void openableAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://nuvela.example/doc.pdf" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/files/1/a.png" << true;
        // A test for the prefix "http" would let this through; the scheme has to match as a whole.
        QTest::newRow("http prefix of another scheme") << "httpx://evil/doc" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // Three slashes leave the host empty, so a correct scheme alone is not enough.
        QTest::newRow("no host") << "https:///doc" << false;
    }
    void openableAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(pss::openableWebAddress(address).has_value(), openable);
    }

    void displayPreferences()
    {
        QCOMPARE(pss::displayPrefsFrom(QVariant()), QList<bool>(5, true));
        QCOMPARE(pss::displayPrefsFrom(QStringList{u"1"_s, u"0"_s, u"1"_s, u"1"_s, u"0"_s}),
                 (QList<bool>{true, false, true, true, false}));
        // Four values are too few for five switches, so the stored list is dropped and the
        // defaults return; otherwise the first four would be false.
        QCOMPARE(pss::displayPrefsFrom(QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s}), QList<bool>(5, true));
        // Five values are read and the sixth is ignored. "1" means on, while empty text and "yes"
        // both mean off.
        QCOMPARE(pss::displayPrefsFrom(QStringList{u""_s, u"1"_s, u"yes"_s, u"1"_s, u"1"_s, u"0"_s}),
                 (QList<bool>{false, true, false, true, true}));
        QCOMPARE(pss::displayPrefsToStore({true, true, false, true, true}),
                 (QStringList{u"1"_s, u"1"_s, u"0"_s, u"1"_s, u"1"_s}));
    }
};

// The .moc file included below holds the meta-object code for a Q_OBJECT class declared in a .cpp,
// so its name has to follow this file's name.
NUVELA_TEST_GUILESS_MAIN(TstParentSelfService)
#include "tst_parent_self_service.moc"
