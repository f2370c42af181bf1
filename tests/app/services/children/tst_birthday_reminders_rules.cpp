// The birthday reminders' rules on a fixed day: which birthdays are listed
// under today, this week and this month, the three tracks read from the
// owner settings and written back, and the templates' shortcodes.

#include "services/children/birthday_reminders_rules.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::birthday_reminders;

namespace {

// Feeds the birthday rules children built through Child::fromJson and a fixed date or time, so the
// results do not depend on the day the tests run. The list of upcoming birthdays is checked with
// its section, age and date. Stored settings are read into three tracks and written back, compared
// byte for byte. Templates are filled for a child or for a sample employee. In the helper, an
// extra field replaces the default of the same key, so a test names only what matters to it.
Child child(qint64 id, const QJsonObject &extra)
{
    QJsonObject json{
        {u"id"_s, id}, {u"first_name"_s, QString(u"ילד"_s + QString::number(id))}, {u"last_name"_s, u"כהן"_s}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return Child::fromJson(json);
}

// Passes the date on as text without checking it, so blank and unreadable dates can be tested as
// well.
Child bornOn(qint64 id, const QString &date)
{
    return child(id, {{u"date_of_birth"_s, date}});
}

} // namespace

class TstBirthdayRemindersRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Tuesday 15 December 2026 at 09:00.
    void sectionsOfAFixedDay()
    {
        // From 15 December the week reaches to the 22nd inclusive and the month to the 31st. A
        // birthday earlier in December has moved to next year and is not listed.
        const QDateTime now(QDate(2026, 12, 15), QTime(9, 0));
        const QList<Child> children{
            bornOn(1, u"2024-12-23"_s), // in eight days, still this month
            bornOn(2, u"2022-12-22"_s), // exactly seven days ahead
            bornOn(3, u" 2023-12-15 "_s), // today
            bornOn(4, u"2021-01-05"_s), // next month
            bornOn(5, u"2020-12-01"_s), // earlier this month: next year
            bornOn(6, u"לא תאריך"_s), // unreadable
            bornOn(7, u""_s), // blank
            child(8, {{u"birth_date"_s, u"2025-12-15T18:30:00"_s}}), // a date and time, by the alias
            child(9, {}), // none
            bornOn(10, u"2019-12-31"_s), // the month's last day
        };
        // The rows come back by date, not in the order given. Child 2 turns 4 on the 22nd, seven
        // days ahead, and is in the week; child 1 is one day later and falls under the month.
        const QList<Row> rows = upcomingBirthdays(children, now);
        QStringList got;
        // Writes a row as id, section, age and date. The sections count from 0 for today, through
        // 1 for this week, to 2 for this month.
        for (const Row &row : rows)
            got.append(u"%1:%2:%3:%4"_s.arg(row.child.id)
                           .arg(int(row.section))
                           .arg(row.age)
                           .arg(row.date.toString(Qt::ISODate)));
        QCOMPARE(got,
                 (QStringList{u"3:0:3:2026-12-15"_s, u"8:0:1:2026-12-15"_s, u"2:1:4:2026-12-22"_s,
                              u"1:2:2:2026-12-23"_s, u"10:2:7:2026-12-31"_s}));
    }

    // When the week runs past the month's end, next month's birthdays of the
    // week are listed under it and nothing is left for the month.
    void aWeekIntoTheNextMonth()
    {
        // The week from 28 December ends on 4 January, so the birthday on the 3rd is in it and the
        // one on the 6th is out. The late hour must not matter: whole days are counted.
        const QList<Row> rows = upcomingBirthdays({bornOn(1, u"2024-01-03"_s), bornOn(2, u"2024-01-06"_s)},
                                                  QDateTime(QDate(2026, 12, 28), QTime(23, 59)));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().child.id, 1);
        QCOMPARE(rows.first().section, Section::thisWeek);
    }

    // Born on 29 February: 1 March in a year without it, the age reached that day.
    void leapDayBirthdays()
    {
        const QDate born(2024, 2, 29);
        // 2027 has no 29 February, so the birthday moves forward to 1 March and not back to the
        // 28th.
        QCOMPARE(nextBirthday(born, QDate(2027, 2, 25)), QDate(2027, 3, 1));
        QCOMPARE(turningAgeOn(born, QDate(2027, 3, 1)), 3);
        // In a leap year the real date is used again.
        QCOMPARE(nextBirthday(born, QDate(2028, 2, 1)), QDate(2028, 2, 29));
        // 1 March is four days after 25 February, so the moved birthday falls in this week
        // although it lies in the next month.
        const QList<Row> rows =
            upcomingBirthdays({bornOn(1, u"2024-02-29"_s)}, QDateTime(QDate(2027, 2, 25), QTime(8, 0)));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().date.toString(u"dd/MM"_s), u"01/03"_s);
        QCOMPARE(rows.first().section, Section::thisWeek);
        QCOMPARE(rows.first().age, 3);
    }

    void sendTimes_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one-digit hour") << QJsonValue(u"7:05"_s) << u"07:05"_s;
        // The hour and the minute are limited separately: 24 becomes 23 and 75 becomes 59.
        QTest::newRow("beyond the clock") << QJsonValue(u"24:75"_s) << u"23:59"_s;
        QTest::newRow("with seconds") << QJsonValue(u"06:30:00"_s) << u"06:30"_s;
        // A one-digit minute is too short to be read, so the fallback is shown; a one-digit hour,
        // as in the first row, is accepted.
        QTest::newRow("too short") << QJsonValue(u"7:5"_s) << u"08:00"_s;
        QTest::newRow("no separator") << QJsonValue(u"630"_s) << u"08:00"_s;
        QTest::newRow("a dot") << QJsonValue(u"7.30"_s) << u"08:00"_s;
        // Only text is read as a time. The number 1730 gives the fallback and is not taken as
        // 17:30.
        QTest::newRow("a number") << QJsonValue(1730) << u"08:00"_s;
        // The shape is right but the parts are not numbers. The result is 06:30, not the 08:00
        // passed in as the fallback.
        QTest::newRow("unreadable parts") << QJsonValue(u"aa:bb"_s) << u"06:30"_s;
        QTest::newRow("missing") << QJsonValue() << u"08:00"_s;
    }
    void sendTimes()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, shown);
        // The fallback is 08:00, so a row showing that time was not read from the stored value.
        QCOMPARE(timeLabel(parseTimeLabel(stored, QTime(8, 0))), shown);
    }

    void flagsDaysAndChannels()
    {
        // A track stored as true is on, whether JSON or text.
        for (const QJsonValue &on : {QJsonValue(1), QJsonValue(u"1"_s), QJsonValue(true), QJsonValue(u"true"_s)})
            QVERIFY(readOnOff(on, false));
        // The fallback is true here, so a false result must come from the value itself. The text
        // "yes" is therefore off, not unknown.
        for (const QJsonValue &off : {QJsonValue(0), QJsonValue(u"0"_s), QJsonValue(false), QJsonValue(u"yes"_s)})
            QVERIFY(!readOnOff(off, true));
        // A null is no answer, and the fallback decides.
        QVERIFY(readOnOff(QJsonValue(QJsonValue::Null), true));

        // The days are held between 1 and 30: 45 comes down to 30 and a stored 0 goes up to 1.
        QCOMPARE(readDaysBefore(45), 30);
        QCOMPARE(readDaysBefore(u"0"_s), 1);
        // Text that is not a number gives 3 days, the default.
        QCOMPARE(readDaysBefore(u"שלושה"_s), 3);
        QCOMPARE(readDaysBefore(2.5), 3);

        QCOMPARE(parseChannels(QJsonArray{u"email"_s}), QStringList{u"email"_s});
        // The channels may also be stored as text holding a JSON array, which is parsed and keeps
        // its order.
        QCOMPARE(parseChannels(u"[\"push\",\"email\"]"_s), (QStringList{u"push"_s, u"email"_s}));
        // A bare word is not a list, so it counts as unreadable and gives push alone, even when
        // the word is "email". The object and the missing value below end the same way.
        QCOMPARE(parseChannels(u"email"_s), QStringList{u"push"_s});
        QCOMPARE(parseChannels(u"{\"email\": 1}"_s), QStringList{u"push"_s});
        QCOMPARE(parseChannels(QJsonValue()), QStringList{u"push"_s});
    }

    void settingsReadAndSaved()
    {
        // Mixes the stored forms: numeric text and a boolean for the switches, a list and a bare
        // word for the channels, templates with surrounding blanks, and missing keys for the rest.
        const QJsonObject stored = QJsonDocument::fromJson(R"({
            "birthday_reminder_enabled": "0", "birthday_reminder_send_time": "7:05",
            "birthday_reminder_template": "  שלום {child_name}  ", "birthday_reminder_channels": ["email"],
            "birthday_celebration_enabled": true, "birthday_celebration_days_before": 0,
            "staff_birthday_reminder_template": "   ", "staff_birthday_reminder_channels": "email",
            "daycare_name": "גן הדקל", "manager_name": "רות"})")
                                       .object();
        Settings s = Settings::fromJson(stored);
        QVERIFY(!s.greeting.enabled);
        QVERIFY(s.greeting.email);
        QVERIFY(s.celebration.enabled);
        // The send time was not stored, and the default depends on the track: 08:00 for the
        // celebration, 06:30 for the staff track.
        QCOMPARE(s.celebration.sendTime, QTime(8, 0));
        QCOMPARE(s.staff.sendTime, QTime(6, 30));
        // The staff switch is missing from the settings, and a missing switch means on.
        QVERIFY(s.staff.enabled);
        // The stored channels are the bare word "email", which is unreadable as a list, so email
        // stays off.
        QVERIFY(!s.staff.email);
        QCOMPARE(s.daysBefore, 1);
        QCOMPARE(s.daycareName, u"גן הדקל"_s);

        const OrderedJson body = saveBody(s);
        // All three tracks are written in full, including values that were never stored. The
        // daycare and manager names are read from the settings but not sent back.
        QCOMPARE(body.keys(),
                 (QStringList{u"birthday_reminder_enabled"_s, u"birthday_reminder_send_time"_s,
                              u"birthday_reminder_template"_s, u"birthday_reminder_channels"_s,
                              u"birthday_celebration_enabled"_s, u"birthday_celebration_days_before"_s,
                              u"birthday_celebration_send_time"_s, u"birthday_celebration_template"_s,
                              u"birthday_celebration_channels"_s, u"staff_birthday_reminder_enabled"_s,
                              u"staff_birthday_reminder_send_time"_s, u"staff_birthday_reminder_template"_s,
                              u"staff_birthday_reminder_channels"_s}));
        // The switches go out as 0 or 1 and the time with two-digit hours. Push is in every list
        // here and email is added when its flag is set, so the stored ["email"] goes back as
        // ["push","email"].
        QCOMPARE(
            body.toBytes(),
            QByteArray(
                R"({"birthday_reminder_enabled":0,"birthday_reminder_send_time":"07:05",)"
                R"("birthday_reminder_template":"שלום {child_name}","birthday_reminder_channels":["push","email"],)"
                R"("birthday_celebration_enabled":1,"birthday_celebration_days_before":1,)"
                R"("birthday_celebration_send_time":"08:00","birthday_celebration_template":"",)"
                R"("birthday_celebration_channels":["push"],"staff_birthday_reminder_enabled":1,)"
                R"("staff_birthday_reminder_send_time":"06:30","staff_birthday_reminder_template":"",)"
                R"("staff_birthday_reminder_channels":["push"]})"));
    }

    void shortcodes()
    {
        const QString all = u"{father_name}|{mother_name}|{child_name}|{child_first_name}|{child_full_name}|"
                            u"{daycare_name}|{birthday_of_phrase}|{your_child_phrase}|{class_name}|{manager_name}|"
                            u"{unknown}"_s;
        // The gender matches whatever its case, and parent_name fills in for the father. The
        // mother's name is present but blank, which differs from a missing key.
        const Child girl = child(1,
                                 {{u"gender"_s, u"FeMale"_s},
                                  {u"class_name"_s, u" כיתת הכלניות "_s},
                                  {u"parent_name"_s, u"עומר"_s},
                                  {u"mother_name"_s, u""_s}});
        // The blank mother's name stays blank, the class and manager names are trimmed, and an
        // unknown shortcode is left as it was typed.
        QCOMPARE(applyShortcodes(all, girl, u"גן הדקל"_s, u" רות "_s),
                 u"עומר||ילד1|ילד1|ילד1 כהן|גן הדקל|ליוום הולדתה של|בתכם|כיתת הכלניות|רות|{unknown}"_s);
        // Without class, parents, daycare or manager names: the placeholders.
        const Child other = child(2, {{u"gender"_s, u" male "_s}, {u"class_name"_s, u"  "_s}});
        // The parents' keys are missing here, so they get placeholders. The gender " male " is not
        // trimmed and so not recognised, which gives the neutral phrases; the check below has it
        // without blanks and gets the masculine ones.
        QCOMPARE(applyShortcodes(all, other, QString(), u"  "_s),
                 u"שם אבא|שם אמא|ילד2|ילד2|ילד2 כהן|שם המעון|ליוום הולדתו/ה של|ילדכם|כיתה|מנהל/ת|{unknown}"_s);
        QVERIFY(
            applyShortcodes(u"{birthday_of_phrase} {your_child_phrase}"_s, child(3, {{u"gender"_s, u"male"_s}}), {}, {})
            == u"ליוום הולדתו של בנכם"_s);

        // A blank template previews the built-in one; the staff preview has sample names.
        const QString preview = previewForChild(u"  \n "_s, builtInGreeting(), girl, u"גן הדקל"_s, u"רות"_s);
        QVERIFY(preview.startsWith(u"שלום עומר ו-,\n\nיום הולדת שמח לילד1!"_s));
        QVERIFY(preview.endsWith(u"רות וצוות גן הדקל"_s));
        // An empty template falls back to the staff text with the sample first name, and the
        // missing daycare name shows its placeholder.
        QCOMPARE(staffPreview(QString(), QString(), QString()),
                 u"שלום דנה,\nיום הולדת שמח! צוות שם המעון מאחל לך יום מלא בשמחה."_s);
        // A template of one's own is trimmed and filled with the sample employee's name, role and
        // class, while the manager's name is the one passed in.
        QCOMPARE(staffPreview(u" {employee_full_name} · {role_label} · {class_name} · {manager_name} "_s, {}, u"רות"_s),
                 u"דנה כהן · גננת · פרחים · רות"_s);
    }
};

// The macro supplies a main without a GUI, enough for rules that touch no widgets.
NUVELA_TEST_GUILESS_MAIN(TstBirthdayRemindersRules)
#include "tst_birthday_reminders_rules.moc"
