// The staff member form's rules: the body of a new staff member, the week
// and its hours and percentage, the manual fields, filling from a record
// (old employment types and roles, the pension preset, times written
// loosely, a week of one day) and the position calculator's figures.

#include "services/staff/employee_form_rules.h"
#include "services/staff/employment_calc.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::employee_form;

namespace {

// Text that does not parse gives an empty object, so a typo in a test's JSON shows up as a record
// without fields, not as a parse error.
Employee employeeFrom(const char *json)
{
    return Employee::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

// The smallest form the tests start from; whatever is not set here keeps the default of Values.
// The blanks around the first name are there to be trimmed by collectData.
Values named()
{
    Values v;
    v.firstName = u" דנה "_s;
    v.lastName = u"לוי"_s;
    v.phone = u"0501112233"_s;
    return v;
}

// Only the flags are cleared. The default start and end times stay in place, so a result of zero
// hours has to come from the flag and not from missing times.
Week allOff()
{
    Week week = defaultWeek();
    for (DayHours &day : week)
        day.works = false;
    return week;
}

} // namespace

// A slot whose name ends in _data fills a table, and Qt Test runs the slot of the same name once
// for each of its rows. The column names in QFETCH and QTEST must match those in addColumn
// exactly, and so must the types.
class TestEmployeeFormRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aNewStaffMembersBody()
    {
        // The keys are read before toObject() because QJsonObject sorts its keys, and the order of
        // the body would be lost there.
        const OrderedJson body = collectData(named());
        const QStringList keys = body.keys();
        // The fixed order of the body, as far as a new staff member fills it.
        const QStringList expected{u"first_name"_s,
                                   u"last_name"_s,
                                   u"status"_s,
                                   u"role"_s,
                                   u"is_manager"_s,
                                   u"ai_assistant_enabled"_s,
                                   u"phone"_s,
                                   u"employment_type"_s,
                                   u"sector_type"_s,
                                   u"day_off_type"_s,
                                   u"work_hours_sunday"_s,
                                   u"work_hours_monday"_s,
                                   u"work_hours_tuesday"_s,
                                   u"work_hours_wednesday"_s,
                                   u"work_hours_thursday"_s,
                                   u"work_hours_friday"_s,
                                   u"work_days"_s,
                                   u"work_days_per_week"_s,
                                   u"workdays_per_week"_s,
                                   u"weekly_hours"_s,
                                   u"position_percent"_s,
                                   u"salary_type"_s,
                                   u"pension_start_type"_s,
                                   u"pension_employer_rate"_s,
                                   u"travel_allowance_eligible"_s,
                                   u"gps_mode"_s,
                                   u"force_hardened"_s,
                                   u"notification_method"_s,
                                   u"can_manage_attendance"_s,
                                   u"can_message_parents"_s,
                                   u"allergies_json"_s,
                                   u"can_verify_documents"_s,
                                   u"app_prominent_staff_clock"_s,
                                   u"prefers_morning"_s,
                                   u"prefers_afternoon"_s,
                                   u"can_open"_s,
                                   u"can_close"_s,
                                   u"can_substitute"_s,
                                   u"send_sms_app_employee"_s,
                                   u"send_sms_app_emergency"_s,
                                   u"travel_calc_mode"_s,
                                   u"travel_pass_type"_s,
                                   u"fixed_monthly_bonus_type"_s};
        // The whole list is compared, so a key that is added, dropped or moved fails here and the
        // list has to be changed with it.
        QCOMPARE(keys, expected);
        const QJsonObject o = body.toObject();
        QCOMPARE(o.value(u"first_name"_s).toString(), u"דנה"_s);
        QCOMPARE(o.value(u"status"_s).toString(), u"active"_s);
        QCOMPARE(o.value(u"role"_s).toString(), u"teacher"_s);
        for (const char *day : {"sunday", "monday", "tuesday", "wednesday", "thursday"})
            QCOMPARE(o.value(u"work_hours_"_s + QLatin1String(day)).toString(), u"07:00-16:00"_s);
        // Friday has its own shorter default, which is why it is left out of the loop above.
        QCOMPARE(o.value(u"work_hours_friday"_s).toString(), u"07:00-13:00"_s);
        QCOMPARE(o.value(u"work_days"_s).toArray().size(), 6);
        // The same count goes out under two spellings of the key, and both have to stay in step.
        QCOMPARE(o.value(u"work_days_per_week"_s), QJsonValue(6));
        QCOMPARE(o.value(u"workdays_per_week"_s), QJsonValue(6));
        // The default week adds up to 5 x 9 + 6 = 51 hours, yet the body carries 42 and 100
        // percent. The plain sums, 51 and 121, come from the compute functions tested below.
        QCOMPARE(o.value(u"weekly_hours"_s).toDouble(), 42.0);
        QCOMPARE(o.value(u"position_percent"_s), QJsonValue(100));
        QCOMPARE(o.value(u"pension_employer_rate"_s).toDouble(), 6.33);
        // No allergies are sent as an empty array, so the key is present even when there is
        // nothing to list.
        QCOMPARE(o.value(u"allergies_json"_s), QJsonValue(QJsonArray()));
        QCOMPARE(o.value(u"send_sms_app_employee"_s), QJsonValue(0));
        QCOMPARE(o.value(u"send_sms_app_emergency"_s), QJsonValue(0));
        QCOMPARE(o.value(u"can_open"_s), QJsonValue(1));
        QCOMPARE(o.value(u"travel_calc_mode"_s).toString(), u"none"_s);
        // Flags are integers, never JSON booleans.
        QVERIFY(!o.value(u"can_manage_attendance"_s).isBool());
    }

    // The expected figures follow from the times. Six mornings of 4 hours make 24, and 24 / 42 =
    // 57.1 gives 57 in the private sector. These functions do not stop at 100 percent.
    void theWeekAndItsPercentage_data()
    {
        QTest::addColumn<QStringList>("days"); // six "start-end" texts, empty for a day off
        QTest::addColumn<QString>("sector");
        QTest::addColumn<double>("hours");
        QTest::addColumn<int>("percent");
        const QString full = u"07:00-16:00"_s;
        QTest::newRow("default private") << QStringList{full, full, full, full, full, u"07:00-13:00"_s} << u"private"_s
                                         << 51.0 << 121;
        // The same week is set against fewer full-time hours in the public sector, so the
        // percentage is higher. 51 / 40 is 127.5 and 127 is expected, so a change in how halves
        // are rounded shows up in this row.
        QTest::newRow("default public") << QStringList{full, full, full, full, full, u"07:00-13:00"_s} << u"public"_s
                                        << 51.0 << 127;
        const QString morning = u"08:00-12:00"_s;
        QTest::newRow("mornings") << QStringList{morning, morning, morning, morning, morning, morning} << u"private"_s
                                  << 24.0 << 57;
        // An end before the start runs past midnight: 16:00 to 07:00 is 15 hours, and 15 / 42 =
        // 35.7 rounds to 36.
        QTest::newRow("overnight") << QStringList{u"16:00-07:00"_s, {}, {}, {}, {}, {}} << u"private"_s << 15.0 << 36;
        // Equal times count as a full day of 24 hours, not as zero.
        QTest::newRow("equal times") << QStringList{u"08:00-08:00"_s, {}, {}, {}, {}, {}} << u"public"_s << 24.0 << 60;
        // Times outside the quarter-hour options still count to the minute: 17 hours and 40
        // minutes.
        QTest::newRow("off the grid") << QStringList{u"05:30-23:10"_s, {}, {}, {}, {}, {}} << u"private"_s
                                      << (17 * 60 + 40) / 60.0 << 42;
    }
    void theWeekAndItsPercentage()
    {
        QFETCH(QStringList, days);
        QFETCH(QString, sector);
        QFETCH(double, hours);
        QFETCH(int, percent);
        // Starting from a week that is all off keeps the seventh day, which the table does not
        // cover, out of the sum.
        Week week = allOff();
        for (int day = 0; day < 6; ++day) {
            // Splitting an empty text gives one part, not two, so a day off in the table leaves
            // the day untouched.
            const QStringList parts = days.at(day).split(u'-');
            if (parts.size() == 2)
                week[std::size_t(day)] = {true, parts.at(0), parts.at(1)};
        }
        QCOMPARE(computePartialWeekHours(week), hours);
        QCOMPARE(computePositionPercentRounded(week, sector), percent);
    }

    void manualHoursOnlyWithoutAWeek_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QJsonValue>("sentHours");
        QTest::addColumn<QJsonValue>("sentPercent");
        // QJsonObject returns Undefined for a key it does not have, so this value stands for "the
        // key is not sent".
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("full") << u"full"_s << u"30"_s << u"75"_s << QJsonValue(30.0) << QJsonValue(75);
        // For part-time staff the hours come from the week alone. With all days off that is 0,
        // whatever the manual fields say.
        QTest::newRow("partial ignores") << u"partial"_s << u"30"_s << u"75"_s << QJsonValue(0.0) << QJsonValue(0);
        // Manual figures are cut to the full-time ones: 50 hours become 42 and 120 percent becomes
        // 100.
        QTest::newRow("above the baseline") << u"full"_s << u"50"_s << u"120"_s << QJsonValue(42.0) << QJsonValue(100);
        // The two fields treat unreadable text differently. Hours that are not a number fall back
        // to 42, while a percentage that is not a whole number, such as 7.5, is left out.
        QTest::newRow("not a number") << u"full"_s << u"הרבה"_s << u"7.5"_s << QJsonValue(42.0) << none;
        // Empty is not the same as unreadable: an empty hours field sends no key, where letters
        // send 42.
        QTest::newRow("empty") << u"full"_s << QString() << QString() << none << none;
    }
    void manualHoursOnlyWithoutAWeek()
    {
        QFETCH(QString, type);
        QFETCH(QString, hours);
        QFETCH(QString, percent);
        QFETCH(QJsonValue, sentHours);
        QFETCH(QJsonValue, sentPercent);
        Values v = named();
        // With no working day in the week, the manual fields are what a full-time form has left to
        // send.
        v.week = allOff();
        v.employmentType = type;
        v.manualWeeklyHours = hours;
        v.manualPositionPercent = percent;
        const QJsonObject body = collectData(v).toObject();
        QCOMPARE(body.value(u"weekly_hours"_s), sentHours);
        QCOMPARE(body.value(u"position_percent"_s), sentPercent);
        QCOMPARE(body.value(u"work_days"_s), QJsonValue(QJsonArray()));
        // The number of days does not fall below 1 here, even though work_days itself is empty.
        QCOMPARE(body.value(u"work_days_per_week"_s), QJsonValue(1));
        QCOMPARE(body.value(u"work_hours_sunday"_s).toString(), QString());
    }

    void aDayWithoutATimeIsNotCounted()
    {
        Values v = named();
        // The day is still marked as working; only its end is blank. That is enough to send no
        // hours for Monday and to count five days in place of six.
        v.week[1].end = u"  "_s;
        const QJsonObject body = collectData(v).toObject();
        QCOMPARE(body.value(u"work_hours_monday"_s).toString(), QString());
        QCOMPARE(body.value(u"work_days"_s).toArray().size(), 5);
        QCOMPARE(body.value(u"work_days_per_week"_s), QJsonValue(5));
    }

    void fillingFromARecord()
    {
        // The record mixes old names, loose times, a bad allergies text and missing fields, so
        // that one call to populate goes through many of its conversions.
        const Employee e = employeeFrom(R"({"id": 9, "first_name": "מיה", "last_name": "בר", "role": "educator",
            "employment_type": "part_time", "pension_employer_rate": 7.5, "salary_amount": 0,
            "weekly_hours": 40, "position_percent": 95, "work_hours_sunday": "7:5 - 15:30",
            "work_hours_monday": "", "work_hours_tuesday": "08:00", "can_open": 0, "prefers_morning": 1,
            "qualification_types": "training_220h,training_390h", "safe_conduct_date": "2024-01-01",
            "gps_custom_radius": 100, "allergies_json": "not json", "employment_status": "left"})");
        const Values v = populate(e);
        // The old role "educator" opens as "caregiver", and "part_time" below as "partial". Saving
        // then writes the new names.
        QCOMPARE(v.role, u"caregiver"_s);
        QCOMPARE(v.employmentType, u"partial"_s);
        QCOMPARE(v.status, u"left"_s);
        // 7.5 is not one of the preset rates, so the choice becomes "custom" and the number moves
        // to the text field. A preset such as 8.33, at the end of this test, is chosen directly.
        QCOMPARE(v.pensionRateChoice, u"custom"_s);
        QCOMPARE(v.pensionCustomRate, u"7.5"_s);
        // A salary of 0 opens as an empty field, not as "0".
        QCOMPARE(v.salaryAmount, QString());
        // Hours are a double and keep their ".0", while the percentage is an integer and has none;
        // safeStr makes that difference.
        QCOMPARE(v.manualWeeklyHours, u"40.0"_s);
        QCOMPARE(v.manualPositionPercent, u"95"_s);
        // Each part is padded to two digits and the blanks around the dash are dropped, so "7:5 -
        // 15:30" becomes 07:05 and 15:30.
        QCOMPARE(v.week[0], (DayHours{true, u"07:05"_s, u"15:30"_s}));
        // Days without a "start-end" open off with the defaults for later.
        QCOMPARE(v.week[1], (DayHours{false, u"07:00"_s, u"16:00"_s}));
        // Tuesday has a single time and no dash, which is not enough to make it a working day.
        QCOMPARE(v.week[2].works, false);
        QCOMPARE(v.week[5], (DayHours{false, u"07:00"_s, u"13:00"_s}));
        QCOMPARE(v.week[6].works, false);
        // A stored 0 must survive: can_open is in the record and stays 0, while can_close is
        // missing and takes the default 1.
        QCOMPARE(v.canOpen, 0);
        QCOMPARE(v.canClose, 1);
        QCOMPARE(v.prefersMorning, 1);
        QCOMPARE(v.qualificationTypes, (QStringList{u"training_220h"_s, u"training_390h"_s}));
        // The record has no flag for this; the date alone switches it on.
        QVERIFY(v.safeConduct);
        // The record holds metres and the form shows kilometres with three decimals. Saving turns
        // 0.100 back into 100, as checked below.
        QCOMPARE(v.gpsCustomRadiusKm, u"0.100"_s);
        // Allergies text that is not JSON opens as an empty list and does not stop the rest from
        // being filled.
        QVERIFY(v.allergies.isEmpty());

        // Saved untouched: Monday to Friday empty again; an emptied custom rate gives 6.33.
        Values edited = v;
        // The choice stays on "custom" while its text is emptied, so collectData has no rate to
        // read and uses the default.
        edited.pensionCustomRate.clear();
        const QJsonObject body = collectData(edited).toObject();
        QCOMPARE(body.value(u"employment_type"_s).toString(), u"partial"_s);
        QCOMPARE(body.value(u"work_hours_sunday"_s).toString(), u"07:05-15:30"_s);
        for (const char *day : {"monday", "tuesday", "wednesday", "thursday", "friday"})
            QCOMPARE(body.value(u"work_hours_"_s + QLatin1String(day)).toString(), QString());
        QCOMPARE(body.value(u"pension_employer_rate"_s).toDouble(), 6.33);
        QCOMPARE(body.value(u"qualification_types"_s).toString(), u"training_220h,training_390h"_s);
        QCOMPARE(body.value(u"safe_conduct_date"_s).toString(), u"2024-01-01"_s);
        QCOMPARE(body.value(u"gps_custom_radius"_s), QJsonValue(100));

        // A record this sparse shows the defaults: with no role given, the form opens on teacher.
        const Values full =
            populate(employeeFrom(R"({"employment_type": "full_time", "pension_employer_rate": 8.33})"));
        QCOMPARE(full.employmentType, u"full"_s);
        QCOMPARE(full.role, u"teacher"_s);
        QCOMPARE(full.pensionRateChoice, u"8.33"_s);
    }

    void addressNumbersAndTheClock()
    {
        Values v = named();
        // With no street or house number, the old one-line address goes out as it is, brackets
        // included.
        v.address = u"הרצל 1 (ישן)"_s;
        QCOMPARE(collectData(v).toObject().value(u"address"_s).toString(), u"הרצל 1 (ישן)"_s);
        // Once a street is given it replaces the old address. It is trimmed before the number is
        // joined, so a single blank stands between them.
        v.street = u"דיזנגוף "_s;
        v.houseNumber = u"12"_s;
        QCOMPARE(collectData(v).toObject().value(u"address"_s).toString(), u"דיזנגוף 12"_s);
        v.address.clear();
        v.street.clear();
        v.houseNumber.clear();
        QVERIFY(!collectData(v).toObject().contains(u"address"_s));

        // There are three outcomes for amounts: an unreadable salary is sent as 0, an unreadable
        // travel cost as null, and a field left empty is not sent.
        v.salaryAmount = u"שכר"_s;
        v.travelDailyRoundTripCost = u"x"_s;
        const QJsonObject body = collectData(v).toObject();
        QCOMPARE(body.value(u"salary_amount"_s), QJsonValue(0.0));
        QCOMPARE(body.value(u"travel_daily_round_trip_cost"_s), QJsonValue(QJsonValue::Null));
        QVERIFY(!body.contains(u"travel_monthly_pass_cost"_s));

        // The prominent clock only for a manager.
        v.appProminentStaffClock = 1;
        QCOMPARE(collectData(v).toObject().value(u"app_prominent_staff_clock"_s), QJsonValue(0));
        v.role = u"manager"_s;
        QCOMPARE(collectData(v).toObject().value(u"app_prominent_staff_clock"_s), QJsonValue(1));
    }

    void timesAndOptions()
    {
        // Four options an hour over the 17 hours from 06 to 22 make 68.
        QCOMPARE(quarterHourOptions().size(), 68);
        QCOMPARE(quarterHourOptions().first(), u"06:00"_s);
        QCOMPARE(quarterHourOptions().last(), u"22:45"_s);
        QCOMPARE(hhmmFromPart(u" 7:5 "_s), u"07:05"_s);
        // Text without a colon is returned unchanged, not split into hours and minutes.
        QCOMPARE(hhmmFromPart(u"0730"_s), u"0730"_s);
        // A part that is not a number becomes 00 here, whereas dayDurationHours below gives no
        // value for such a time.
        QCOMPARE(hhmmFromPart(u"x:30"_s), u"00:30"_s);
        // Seconds are accepted and dropped.
        QCOMPARE(normalizeTimeFragment(u"07:30:00"_s), (std::optional<std::pair<int, int>>({7, 30})));
        QVERIFY(!normalizeTimeFragment(u"07"_s));
        QVERIFY(!dayDurationHours(u"ab:00"_s, u"08:00"_s));
        // The type decides the text, not the value: 40 as a double reads "40.0", as an integer
        // "40".
        QCOMPARE(safeStr(std::optional<double>(40)), u"40.0"_s);
        QCOMPARE(safeStr(std::optional<double>(6.33)), u"6.33"_s);
        QCOMPARE(safeStr(std::optional<qint64>(40)), u"40"_s);
        QCOMPARE(kmFromMeters(u"1500"_s), u"1.500"_s);
        // A radius of zero metres opens as an empty field, not as "0.000".
        QCOMPARE(kmFromMeters(u"0"_s), QString());
    }

    // Break minutes are 45 for each day that earns a break, so 225 is five days and 270 is six.
    // Monthly hours are weekly hours x 52 / 12: 42 x 52 / 12 = 182.
    void theCalculator_data()
    {
        QTest::addColumn<QString>("sector");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("breakOn");
        QTest::addColumn<QString>("weekly");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<int>("breakMinutes");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("band");
        QTest::newRow("private 5") << u"private"_s << 5 << u"range"_s << true << u"42.0"_s << u"182.0"_s << 225
                                   << u"100.0"_s << u"משרה מלאה (100%)"_s;
        QTest::newRow("public 5") << u"public"_s << 5 << u"range"_s << true << u"40.0"_s << u"173.3"_s << 225
                                  << u"100.0"_s << u"משרה מלאה (100%)"_s;
        // Six days but only five breaks, 225 minutes: one day is too short to earn one.
        QTest::newRow("public 6") << u"public"_s << 6 << u"range"_s << true << u"40.8"_s << u"176.6"_s << 225
                                  << u"101.9"_s << u"101.9% — מעבר למשרה מלאה (שעות נוספות)"_s;
        // Monthly and percent come from the unrounded week. 46.25 gives 200.4 a month and 110.1
        // percent, while the 46.3 shown would give 200.6 and 110.2.
        QTest::newRow("private 6") << u"private"_s << 6 << u"range"_s << true << u"46.3"_s << u"200.4"_s << 270
                                   << u"110.1"_s << u"110.1% — מעבר למשרה מלאה (שעות נוספות)"_s;
        // In this mode the break comes off the 42 hours entered: 42 - 3.75 = 38.25, shown as 38.3,
        // and 38.25 / 42 = 91.1 percent.
        QTest::newRow("hours, break") << u"private"_s << 5 << u"hours"_s << true << u"38.3"_s << u"165.8"_s << 225
                                      << u"91.1"_s << u"91.1% משרה"_s;
        QTest::newRow("hours, no break") << u"private"_s << 5 << u"hours"_s << false << u"42.0"_s << u"182.0"_s << 0
                                         << u"100.0"_s << u"משרה מלאה (100%)"_s;
    }
    void theCalculator()
    {
        using namespace nuvela::employment_calc;
        QFETCH(QString, sector);
        QFETCH(int, days);
        QFETCH(QString, mode);
        QFETCH(bool, breakOn);
        const Settings settings{sector, days, mode, breakOn};
        // The number of days goes both to buildDays and into the settings, and the two must agree.
        const Result result = calculate(buildDays(sector, days), settings);
        // QTEST compares with the column named in its second argument for the current row, so
        // these columns need no QFETCH.
        QTEST(oneDecimal(result.weeklyHours), "weekly");
        QTEST(oneDecimal(result.monthlyHours), "monthly");
        QCOMPARE(result.workingDays, days);
        QTEST(result.breakMinutes, "breakMinutes");
        QTEST(oneDecimal(result.percent), "percent");
        QTEST(bandFor(result.percent).text, "band");
    }

    void calculatorDaysAndBands()
    {
        using namespace nuvela::employment_calc;
        // The default settings take the break off, as the 45 minutes in the texts below show.
        const Settings range;
        const QList<DayData> week = buildDays(u"private"_s, 5);
        QCOMPARE(dayTitle(0), u"א׳ ראשון"_s);
        QCOMPARE(netHoursText(week.at(0), range), u"8:36 נטו (-45ד׳)"_s);
        // The last day is an hour shorter. Four days of 8:36 and one of 7:36 make exactly 42
        // hours, the private week in the table above.
        QCOMPARE(netHoursText(week.at(4), range), u"7:36 נטו (-45ד׳)"_s);
        // A break is taken off from six hours up: 6 - 0.75 = 5.25. One minute less, on the next
        // line, and the day counts in full.
        QCOMPARE(dayNetHours(DayData{true, QTime(8, 0), QTime(14, 0), 0}, range), 5.25);
        QCOMPARE(dayNetHours(DayData{true, QTime(8, 0), QTime(13, 59), 0}, range), 5 + 59 / 60.0);
        // The calculator does not wrap past midnight as the form's week does. Equal times show a
        // dash here, not 24 hours, and an end before the start is no working day.
        QCOMPARE(netHoursText(DayData{true, QTime(9, 0), QTime(9, 0), 0}, range), u"—"_s);
        const Result backwards = calculate({DayData{true, QTime(10, 0), QTime(9, 0), 0}}, range);
        QCOMPARE(backwards.workingDays, 0);
        QCOMPARE(backwards.weeklyHours, 0.0);
        // Everything from 99.5 to 100.5, both ends included, counts as a full position and shows a
        // flat 100%. Just outside, the text carries the figure with one decimal.
        QCOMPARE(bandFor(99.5).text, u"משרה מלאה (100%)"_s);
        QCOMPARE(bandFor(100.5).text, u"משרה מלאה (100%)"_s);
        QCOMPARE(bandFor(100.6).text, u"100.6% — מעבר למשרה מלאה (שעות נוספות)"_s);
        QCOMPARE(bandFor(99.4).text, u"99.4% משרה"_s);
        QCOMPARE(oneDecimal(95.24), u"95.2"_s);
        // 46.25 is exact in binary, so this is a true half, and it goes up.
        QCOMPARE(oneDecimal(46.25), u"46.3"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestEmployeeFormRules)
#include "tst_employee_form_rules.moc"
