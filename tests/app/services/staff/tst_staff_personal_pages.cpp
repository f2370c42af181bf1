// What the staff member's personal pages read from the backend's replies:
// the profile form and its salary and employment texts, the save body and
// the answer after a photo, the medical upload time, the rota's dates and
// chips, the daycare page's class names, and which links may open.

#include "services/staff/staff_personal_pages.h"

#include "support/fake_url_launcher.h"
#include "support/recording_ui_bridge.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QVariantMap>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
namespace sp = nuvela::staff_personal;

namespace {

// Reads a piece of JSON the way a field of a reply would arrive. The brackets make it an array,
// since a document's root is an array or an object, so bare values such as null, 3 or "text" can
// be tested too. Text that does not parse leaves an empty array, and at(0) then gives an undefined
// value, so a typing mistake in a test's JSON shows up as a missing value and not as a parse
// error.
QJsonValue parsed(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

} // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data fills a table, and
// the slot of the same name without the ending then runs once for each row.
class TstStaffPersonalPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void salary_data()
    {
        QTest::addColumn<QString>("type");
        // The amount stays JSON source so that one column can hold a number, a quoted text or
        // null.
        QTest::addColumn<QString>("amount"); // JSON
        QTest::addColumn<QString>("expected");
        QTest::newRow("monthly whole") << "monthly"
                                       << "9000" << u"₪9000 לחודש"_s;
        // A text amount is read as a number, and a fraction is padded to two decimals: "45.5"
        // gives 45.50, while 120.0 below counts as whole and loses its decimals.
        QTest::newRow("hourly text with decimals") << "hourly"
                                                   << "\"45.5\"" << u"₪45.50 לשעה"_s;
        QTest::newRow("other type") << "global"
                                    << "120" << u"₪120"_s;
        QTest::newRow("no type") << ""
                                 << "120.0" << u"₪120"_s;
        // Zero, negative and unreadable amounts give an empty text, which is what keeps the salary
        // row out of the profile details.
        QTest::newRow("zero") << "monthly"
                              << "0" << QString();
        QTest::newRow("negative") << "monthly"
                                  << "-50" << QString();
        QTest::newRow("empty text") << "hourly"
                                    << "\"\"" << QString();
        QTest::newRow("not a number") << "hourly"
                                      << "\"abc\"" << QString();
        QTest::newRow("absent") << "monthly"
                                << "null" << QString();
        QTest::newRow("infinite text") << "monthly"
                                       << "\"inf\"" << QString();
    }
    void salary()
    {
        QFETCH(QString, type);
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        // A default QJsonValue is null, so the row with an empty type tests a null type and not an
        // empty string.
        const QJsonValue typeValue = type.isEmpty() ? QJsonValue() : QJsonValue(type);
        // The byte array made by toUtf8 lives until the end of the whole expression, so the
        // pointer stays valid while parsed() copies the text.
        QCOMPARE(sp::formatSalary(typeValue, parsed(amount.toUtf8().constData())), expected);
    }

    // The form from `personal_info`: the five fields as sent, the details
    // trimmed and translated, rows only for details that are not blank.
    void profileForm()
    {
        // The second phone is absent, the first name and ID are padded with spaces, and the salary
        // is 0; each of these shapes a check below.
        const QJsonValue info = parsed(R"({"email": "dana@x.example", "phone": "050-1234567", "city": "תל אביב",
            "first_name": "  דנה ", "personal_id": " 203948571 ", "position": "מטפלת",
            "start_date": "2022-08-15", "employment_type": "part_time", "salary_type": "monthly",
            "salary_amount": 0})");
        const std::optional<sp::ProfileForm> form = sp::profileFromPersonalInfo(info);
        // QVERIFY leaves the slot when it fails, so the lines below never read through an empty
        // optional.
        QVERIFY(form);
        QCOMPARE(form->fields.email, u"dana@x.example"_s);
        QCOMPARE(form->fields.phone, u"050-1234567"_s);
        QCOMPARE(form->fields.phoneSecondary, QString());
        QCOMPARE(form->fields.city, u"תל אביב"_s);
        QCOMPARE(form->details.fullName, u"דנה"_s); // no trailing space without a last name
        QCOMPARE(form->details.employmentType, u"משרה חלקית"_s);
        const QList<std::pair<QString, QString>> rows = form->details.rows();
        QStringList labels;
        // The labels are compared as a whole list, which fixes the order of the rows as well as
        // which ones appear.
        for (const auto &row : rows)
            labels << row.first;
        // Salary 0 leaves out "שכר".
        QCOMPARE(labels,
                 (QStringList{u"שם מלא"_s, u"תעודת זהות"_s, u"תפקיד"_s, u"תאריך תחילת עבודה"_s, u"סוג העסקה"_s}));
        // The label check has already established five rows, so index 1 exists and is the ID row,
        // with its spaces trimmed.
        QCOMPARE(rows.at(1).second, u"203948571"_s);

        // An empty object still counts as a profile and gives a form without rows. A value that is
        // no object gives no form at all, so callers can tell a bare profile from an unusable
        // reply.
        QVERIFY(sp::profileFromPersonalInfo(parsed(R"({})"))->details.rows().isEmpty());
        for (const char *notObject : {"null", "[]", "\"text\"", "3"})
            QVERIFY2(!sp::profileFromPersonalInfo(parsed(notObject)), notObject);
    }

    void employmentType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full") << "full_time" << u"משרה מלאה"_s;
        QTest::newRow("part") << "part_time" << u"משרה חלקית"_s;
        QTest::newRow("hourly") << "hourly" << u"שעתי"_s;
        // A type without a translation is shown as it was sent.
        QTest::newRow("other") << "contract" << u"contract"_s;
    }
    void employmentType()
    {
        QFETCH(QString, type);
        QFETCH(QString, shown);
        QCOMPARE(sp::employmentTypeHe(type), shown);
    }

    void saveBodyTrimsAndLeavesOutEmptyFields()
    {
        // The values go in by position: email, phone, second phone, address, city. Reordering the
        // struct's fields would compile and put these texts in the wrong places.
        const sp::ProfileUpdate update =
            sp::profileUpdate({u"  a@b.example "_s, u"0501234567"_s, u"   "_s, QString(), u" חיפה"_s});
        // The marker keeps a field that is left out apart from one sent as an empty text; falling
        // back to an empty string would make the two look the same.
        const auto sent = [](const std::optional<QString> &field) { return field.value_or(u"<left out>"_s); };
        QCOMPARE(sent(update.email), u"a@b.example"_s);
        QCOMPARE(sent(update.phone), u"0501234567"_s);
        QCOMPARE(sent(update.phoneSecondary), u"<left out>"_s);
        QCOMPARE(sent(update.address), u"<left out>"_s);
        QCOMPARE(sent(update.city), u"חיפה"_s);
        const sp::ProfileUpdate none = sp::profileUpdate({});
        QVERIFY(!none.email && !none.phone && !none.phoneSecondary && !none.address && !none.city);
    }

    void photoAnswer()
    {
        // A usable address comes back as a map with the same key as the reply.
        const QVariant withUrl = sp::photoUploadAnswer({{u"profile_photo_url"_s, u"https://x.example/p.png"_s}});
        QCOMPARE(withUrl.toMap(), (QVariantMap{{u"profile_photo_url"_s, u"https://x.example/p.png"_s}}));
        // The address is absent, empty, or a number in these three replies. Each time the answer
        // is the plain value true instead of a map, so a reader of the answer must handle both
        // shapes.
        for (const QJsonObject &reply :
             {QJsonObject{}, QJsonObject{{u"profile_photo_url"_s, u""_s}}, QJsonObject{{u"profile_photo_url"_s, 7}}})
            QCOMPARE(sp::photoUploadAnswer(reply), QVariant(true));
    }

    void uploadTime_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("iso") << "2024-03-05T08:07:00" << u"05/03 08:07"_s;
        QTest::newRow("space") << "2024-03-05 08:07:00" << u"05/03 08:07"_s;
        // The clock digits are shown as they stand, with no conversion to local time, so 23:30Z
        // and 23:30+02:00 read the same and the result does not depend on the machine's time zone.
        QTest::newRow("zone kept as sent") << "2024-12-31T23:30:00Z" << u"31/12 23:30"_s;
        QTest::newRow("offset kept as sent") << "2024-12-31T23:30:00+02:00" << u"31/12 23:30"_s;
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("unreadable") << "yesterday" << u"yesterday"_s;
        // February has no 31st, so no valid date comes out and the whole text is returned
        // unchanged, as with any other unreadable one.
        QTest::newRow("impossible day") << "2024-02-31T08:00:00" << u"2024-02-31T08:00:00"_s;
    }
    void uploadTime()
    {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QCOMPARE(sp::uploadTime(sent), shown);
    }

    void rotaDate_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        // The weekday is worked out from the date, as the reply holds only the date: 14 March 2025
        // was a Friday.
        QTest::newRow("friday") << "2025-03-14" << u"יום שישי · 14/3/2025"_s;
        QTest::newRow("no leading zeros") << "2025-01-05" << u"יום ראשון · 5/1/2025"_s;
        QTest::newRow("not a date") << "next week" << u"next week"_s;
        QTest::newRow("empty") << "" << QString();
    }
    void rotaDate()
    {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QCOMPARE(sp::rotaDate(sent), shown);
    }

    void rotaWeeksKeepOnlyObjectsInOrder()
    {
        // The number and the text between the two objects are dropped and the gap closes, so the
        // entry at index 3 of the reply becomes index 1 of the result.
        const QJsonObject reply =
            parsed(R"({"schedule": [{"ceremony_date": "2025-03-14"}, 7, "x", {"ceremony_date": "2025-03-21"}]})")
                .toObject();
        const QList<QJsonObject> weeks = sp::rotaWeeks(reply);
        QCOMPARE(weeks.size(), 2);
        QCOMPARE(sp::rotaText(weeks.at(0), u"ceremony_date"_s), u"2025-03-14"_s);
        QCOMPARE(sp::rotaText(weeks.at(1), u"ceremony_date"_s), u"2025-03-21"_s);
        // A schedule that is an object instead of a list gives no weeks.
        QVERIFY(sp::rotaWeeks(parsed(R"({"schedule": {"a": 1}})").toObject()).isEmpty());
    }

    void turnChips_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text"); // empty: no chip
        QTest::addColumn<QString>("color");
        // An ordinary turn and a missing status show no chip. A status that is not known still
        // gets one, with its own text and the general colour.
        QTest::newRow("scheduled") << "scheduled" << QString() << QString();
        QTest::newRow("empty") << "" << QString() << QString();
        QTest::newRow("completed") << "completed" << u"בוצע"_s << u"turnCompleted"_s;
        QTest::newRow("swapped") << "absent_swapped" << u"הוחלף"_s << u"declinedOrange"_s;
        QTest::newRow("manual") << "manual" << u"ידני"_s << u"turnManual"_s;
        QTest::newRow("unknown") << "postponed" << u"postponed"_s << u"turnOther"_s;
    }
    void turnChips()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QString, color);
        const std::optional<sp::TurnChip> chip = sp::turnChip(status);
        // An empty expected text stands for "no chip", so the presence of the chip is compared
        // with it before the chip is read.
        QCOMPARE(chip.has_value(), !text.isEmpty());
        if (chip) {
            QCOMPARE(chip->text, text);
            QCOMPARE(chip->colorToken, color);
        }
    }

    void rotaPhotosAndClassNames()
    {
        QVERIFY(sp::loadsRotaPhoto(u"https://x.example/a.jpg"_s));
        // A path without scheme and host is not loaded, even though it ends like a picture's
        // address.
        QVERIFY(!sp::loadsRotaPhoto(u"/wp-content/uploads/a.jpg"_s));
        QVERIFY(!sp::loadsRotaPhoto(QString()));
        QCOMPARE(sp::className(parsed(R"({"name": " כיתת הרקפות "})")), u"כיתת הרקפות"_s);
        // An object without a name and a value that is no object both end in the dash; the bare
        // text is not taken as the name.
        QCOMPARE(sp::className(parsed(R"({"id": 3})")), u"—"_s);
        QCOMPARE(sp::className(parsed(R"("כיתה")")), u"—"_s);
        // The phone arrives as a number here and must come out as its plain digits, without
        // decimals or an exponent. A city of spaces counts as empty.
        const std::optional<QJsonObject> daycare = parsed(R"({"city": "   ", "phone": 35551234})").toObject();
        QCOMPARE(sp::infoText(daycare, u"city"_s), QString());
        QCOMPARE(sp::infoText(daycare, u"phone"_s), u"35551234"_s);
        // No daycare at all reads the same as a blank field, so the page needs no separate check.
        QCOMPARE(sp::infoText(std::nullopt, u"name"_s), QString());
    }

    // Only http and https addresses with a host open; anything else shows
    // "קישור לא תקין" and goes nowhere.
    void links_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://nuvela.example/policy" << true;
        QTest::newRow("http") << "http://nuvela.example/doc.pdf" << true;
        // Without a scheme the text is a relative path, and it is not completed with https.
        QTest::newRow("bare host") << "example.org" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("tel") << "tel:0501234567" << false;
        // The scheme is right but the host is empty, so checking the scheme alone would let this
        // through.
        QTest::newRow("no host") << "https://" << false;
    }
    void links()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        // openWebLink receives nothing but the address, so both fakes have to stand before it is
        // called in order to record what it does.
        test::FakeUrlLauncher launcher;
        test::RecordingUiBridge bridge;
        QCOMPARE(sp::openWebLink(address), opens);
        // A refused address must not reach the launcher, and an opened one must leave no message.
        QCOMPARE(launcher.opened.size(), opens ? 1 : 0);
        QCOMPARE(bridge.snacks, opens ? QStringList() : QStringList{u"קישור לא תקין"_s});
    }
    void linkTheSystemCannotOpen()
    {
        test::FakeUrlLauncher launcher;
        // The address itself is valid here and the failure comes from the system, which has a
        // different message from the one for a bad link.
        launcher.systemOpens = false;
        test::RecordingUiBridge bridge;
        QVERIFY(!sp::openWebLink(u"https://nuvela.example/policy"_s));
        QCOMPARE(bridge.snacks, QStringList{u"לא ניתן לפתוח את הקישור"_s});
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code has to be included
// after it; without that include its meta-object would be missing at link time.
NUVELA_TEST_GUILESS_MAIN(TstStaffPersonalPages)
#include "tst_staff_personal_pages.moc"
