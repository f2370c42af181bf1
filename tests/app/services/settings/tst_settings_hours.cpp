// The rules of the settings sections of hours and holiday pay: where the
// time picker opens, copying Sunday's hours, the Friday line, the range
// checks of "שמירה" and the holiday-pay document as the card reads it.

#include "services/settings/holiday_pay_settings.h"
#include "services/settings/settings_hours.h"

#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

// A slot with a twin named _data runs once for each row the twin adds, with QFETCH picking the
// columns by name. The class has no fields, so no slot depends on what another left behind.
class TstSettingsHours : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pickerStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("start");
        // Missing text opens the picker at 07:00, the same start that text without readable
        // numbers gets in the "letters" row.
        QTest::newRow("empty") << QString() << QTime(7, 0);
        QTest::newRow("hour") << u"9"_s << QTime(9, 0);
        QTest::newRow("hour and minute") << u"8:30"_s << QTime(8, 30);
        // Seconds are dropped, so a stored "18:30:00" opens at 18:30.
        QTest::newRow("seconds") << u"18:30:00"_s << QTime(18, 30);
        QTest::newRow("letters") << u"ab:cd"_s << QTime(7, 0);
        // Numbers past the end of the day are not treated as unreadable: 27:75 is pulled back to
        // 23:59 and does not fall to 07:00.
        QTest::newRow("beyond the clock") << u"27:75"_s << QTime(23, 59);
    }
    void pickerStart()
    {
        QFETCH(QString, text);
        QFETCH(QTime, start);
        QCOMPARE(settings_hours::pickerStart(text), start);
    }

    void copyingSundaysHours()
    {
        // Index 0 is Sunday and 6 is Saturday; each entry holds opening, closing and the closed
        // flag. Sunday has spaces around its opening hour and is marked closed, so the case covers
        // trimming and shows that the flag is not copied. Days 3 and 4 start with no hours at all
        // and must be filled as well.
        std::array<SettingsDayHours, 7> days{{{u" 07:00 "_s, u"16:00"_s, true},
                                              {u"08:00"_s, u"15:00"_s, false},
                                              {u"08:00"_s, u"15:00"_s, true},
                                              {},
                                              {},
                                              {u"07:30"_s, u"12:30"_s, false},
                                              {u"09:00"_s, u"10:00"_s, true}}};
        // The array is changed in place. The result only says whether the copy happened and which
        // line to show.
        const settings_hours::CopyResult result = settings_hours::applyWeekdayHoursFromSunday(days);
        QVERIFY(result.applied);
        // The message is built from the trimmed hours, so " 07:00 " appears without its spaces.
        QCOMPARE(result.message, u"הוחל 07:00–16:00 על שני׳–חמישי"_s);
        // Sunday itself stays closed; Monday to Thursday open with its hours.
        QVERIFY(days.at(0).closed);
        // Only indexes 1 to 4 take the hours. Day 2 was closed with 08:00–15:00 and must come out
        // open with 07:00–16:00.
        for (size_t day = 1; day <= 4; ++day) {
            QCOMPARE(days.at(day).open, u"07:00"_s);
            QCOMPARE(days.at(day).close, u"16:00"_s);
            QVERIFY(!days.at(day).closed);
        }
        // Friday and Saturday lie outside the copy, so they keep their own hours and Saturday
        // stays closed.
        QCOMPARE(days.at(5).close, u"12:30"_s);
        QVERIFY(days.at(6).closed);
        QCOMPARE(days.at(6).open, u"09:00"_s);

        // A closing hour of spaces counts as missing, and one missing hour is enough to refuse
        // although Sunday's opening is still there. Monday is set to 10:00 first, so even a
        // partial copy would show as 07:00.
        days.at(0).close = u"  "_s;
        days.at(1).open = u"10:00"_s;
        const settings_hours::CopyResult refused = settings_hours::applyWeekdayHoursFromSunday(days);
        QVERIFY(!refused.applied);
        QCOMPARE(refused.message, u"הזן שעות פתיחה וסגירה ביום ראשון תחילה"_s);
        QCOMPARE(days.at(1).open, u"10:00"_s);
    }

    void fridayLines()
    {
        QCOMPARE(settings_hours::fridayModeSubtitle(u"alternate"_s), u"פתוח שבוע כן, שבוע לא"_s);
        QCOMPARE(settings_hours::fridayModeSubtitle(u"monthly"_s), u"פתוח רק בשישי הראשון/אחרון של כל חודש"_s);
        QCOMPARE(settings_hours::fridayModeSubtitle(u"closed"_s), u"שישי סגור בכל השבועות"_s);
        // Every mode without a line of its own, the null string included, gets the line that
        // points to the Friday hours above.
        for (const QString &other : {u"normal"_s, u"gate"_s, QString()})
            QCOMPARE(settings_hours::fridayModeSubtitle(other), u"לפי הגדרת שעות יום שישי למעלה"_s);
    }

    void ranges_data()
    {
        using Check = std::optional<QString> (*)(const QString &);
        // The check travels through the table as an integer, and ranges() casts it back before the
        // call. The Check alias in both functions must stay the same, because calling a function
        // through another type is undefined.
        QTest::addColumn<quintptr>("check");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // An empty error text in a row means that the input is accepted.
        const auto row = [](const char *name, Check check, const QString &text, const QString &error) {
            QTest::newRow(name) << quintptr(check) << text << error;
        };
        row("staff 0", &settings_hours::validateStaffCount, u"0"_s, u"בין 1 ל־10"_s);
        row("staff 1", &settings_hours::validateStaffCount, u"1"_s, QString());
        // Spaces around the number are ignored, and the upper bound itself is allowed.
        row("staff 10", &settings_hours::validateStaffCount, u" 10 "_s, QString());
        row("staff 11", &settings_hours::validateStaffCount, u"11"_s, u"בין 1 ל־10"_s);
        // 2.5 lies between 1 and 10 but is refused for not being whole, so the whole-number test
        // answers before the range does.
        row("staff 2.5", &settings_hours::validateStaffCount, u"2.5"_s, u"מספר שלם בלבד"_s);
        // A blank field is no error here: the staff check limits what is typed and does not make
        // the field required.
        row("staff empty", &settings_hours::validateStaffCount, u"  "_s, QString());
        row("vacation 50", &settings_hours::validateLeaveDays, u"50"_s, QString());
        row("vacation 51", &settings_hours::validateLeaveDays, u"51"_s, u"בין 0 ל־50"_s);
        // A minus sign still reads as a whole number, so -1 gets the range message and not the one
        // about whole numbers.
        row("vacation -1", &settings_hours::validateLeaveDays, u"-1"_s, u"בין 0 ל־50"_s);
        // Zero is a valid notice, while the reminder delay below starts at 1 and refuses it.
        row("notice 0", &settings_hours::validateMinVacNotice, u"0"_s, QString());
        row("notice 365", &settings_hours::validateMinVacNotice, u"365"_s, QString());
        row("notice 366", &settings_hours::validateMinVacNotice, u"366"_s, u"בין 0 ל־365"_s);
        row("delay 0", &settings_hours::validateReminderDelay, u"0"_s, u"בין 1 ל־60"_s);
        row("delay 60", &settings_hours::validateReminderDelay, u"60"_s, QString());
        row("delay 61", &settings_hours::validateReminderDelay, u"61"_s, u"בין 1 ל־60"_s);
        row("delay letters", &settings_hours::validateReminderDelay, u"abc"_s, u"מספר שלם בלבד"_s);
    }
    void ranges()
    {
        using Check = std::optional<QString> (*)(const QString &);
        QFETCH(quintptr, check);
        QFETCH(QString, text);
        QFETCH(QString, error);
        const std::optional<QString> got = reinterpret_cast<Check>(check)(text);
        // value_or() makes "no error" and "an empty error" look alike, so the next check tells
        // them apart: accepted input must return no value at all.
        QCOMPARE(got.value_or(QString()), error);
        QCOMPARE(got.has_value(), !error.isEmpty());
    }

    void holidayPayDocument()
    {
        // Nothing stored: on, on, off, 90, 3, 90.
        const HolidayPaySettings defaults = HolidayPaySettings::fromJson({});
        QVERIFY(defaults.payHolidayPremium);
        QVERIFY(defaults.cholHamoedShortDay);
        QVERIFY(!defaults.concentratedLeaveAutoDeduct);
        QCOMPARE(defaults.lookbackDays, 90);
        QCOMPARE(defaults.minDaysPerWeek, 3);
        QCOMPARE(defaults.minTenureDays, 90);
        // Only the number 1 is on; a number may come as text.
        const HolidayPaySettings stored = HolidayPaySettings::fromJson(
            QJsonDocument::fromJson(R"({"pay_holiday_premium": true, "chol_hamoed_short_day": "1",
                "concentrated_leave_auto_deduct": 1, "holiday_pay_lookback_days": "120",
                "presumption_of_workday_min_days_per_week": "x", "holiday_pay_min_tenure_days": 0})")
                .object());
        // JSON true is not the number 1, so the switch goes off even though its default is on. A
        // stored value of the wrong kind does not bring the default back.
        QVERIFY(!stored.payHolidayPremium);
        // Text is accepted for the number fields only; "1" as text leaves a switch off.
        QVERIFY(!stored.cholHamoedShortDay);
        QVERIFY(stored.concentratedLeaveAutoDeduct);
        QCOMPARE(stored.lookbackDays, 120);
        // Text that is not a number falls back to the default of 3.
        QCOMPARE(stored.minDaysPerWeek, 3);
        // A stored 0 is a real value and is kept; it does not count as missing, which would give
        // 90.
        QCOMPARE(stored.minTenureDays, 0);
    }

    void holidayPayNumbersTaken()
    {
        // The fields are picked by their position in the list, so a new order in numberFields()
        // would test the wrong limits below.
        const QList<HolidayPaySettings::NumberField> &fields = HolidayPaySettings::numberFields();
        const auto taken = [&](int field, const QString &text) {
            return HolidayPaySettings::accepted(fields.at(field), text);
        };
        // Field 0 takes 7 to 365 with both ends included. A number outside gives no value and is
        // not moved to the nearest limit.
        QCOMPARE(taken(0, u"6"_s), std::nullopt);
        QCOMPARE(taken(0, u"7"_s), std::optional<qint64>(7));
        QCOMPARE(taken(0, u"365"_s), std::optional<qint64>(365));
        QCOMPARE(taken(0, u"366"_s), std::nullopt);
        // Field 1 takes 1 to 7, so both 0 and 8 are refused.
        QCOMPARE(taken(1, u"0"_s), std::nullopt);
        QCOMPARE(taken(1, u"8"_s), std::nullopt);
        QCOMPARE(taken(1, u"7"_s), std::optional<qint64>(7));
        // Field 2 allows zero, but it must be a whole number: 12.5 is refused, not rounded.
        QCOMPARE(taken(2, u"0"_s), std::optional<qint64>(0));
        QCOMPARE(taken(2, u"12.5"_s), std::nullopt);
    }
};

// The class is declared in a .cpp file, so its moc code is included below, after the full
// definition that it needs.
NUVELA_TEST_GUILESS_MAIN(TstSettingsHours)
#include "tst_settings_hours.moc"
