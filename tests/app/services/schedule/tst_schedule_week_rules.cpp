// The weekly staff schedule's rules without widgets: a week read as cells,
// the daycare's hours of a day, the rows a save sends (with an approved
// exception), the availability check, the week counted from its Sunday,
// the setup check, the staffing figures and the generator's preferences
// and messages.

#include "services/schedule/schedule_week_rules.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
namespace sw = nuvela::schedule_week;

namespace {

// Text that is not valid JSON, or whose top level is not an object, gives an empty object and no
// failure. A typo in a sample therefore looks like an empty reply.
QJsonObject parsed(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Without an argument the Sunday hours stay unset, which differs from being set to an empty text.
// The other days get no hours in either case.
Employee member(const QString &sunday = {})
{
    Employee employee;
    employee.id = 5;
    employee.firstName = u"דנה"_s;
    if (!sunday.isEmpty())
        employee.workHoursSunday = sunday;
    return employee;
}

// The closed_ flags are read from raw, while the opening time sits in its own map. It carries
// seconds so that the cut to 07:30 can be checked.
DaycareSettings settingsWith(const QJsonObject &raw)
{
    DaycareSettings settings;
    settings.raw = raw;
    settings.openTimes.insert(u"tuesday"_s, u"07:30:00"_s);
    return settings;
}

} // namespace

class TstScheduleWeekRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aWeekIsReadLeniently()
    {
        const sw::Cells cells = sw::cellsOf(parsed(R"({"schedule": [
            {"employee_id": "12", "shifts": {
                "sunday": {"is_opening_staff": "1", "shift_start": "07:30:00"},
                "monday": {"is_opening_staff": true, "class_id": 3},
                "tuesday": [{"class_id": 0, "role_in_shift": "Floating"}, {"class_id": 9}],
                "wednesday": {"class_id": 0, "role_in_shift": "regular"},
                "thursday": "nonsense"}},
            {"employee_id": "x12", "shifts": {"sunday": {"is_closing_staff": 1}}}]})"));
        // The text "12" serves as the employee's id and the text "1" as a set flag. An opening
        // shift takes the place of a class, the start loses its seconds, and the missing end
        // becomes 16:00.
        QCOMPARE(cells.value(12).value(u"sunday"_s), (sw::Cell{u"opening"_s, u"07:30"_s, u"16:00"_s, {}, {}}));
        // Monday has both an opening flag and class 3, and the class is what the cell holds.
        QCOMPARE(cells.value(12).value(u"monday"_s).classId, u"3"_s);
        // When a day is a list, its first shift counts and class 9 in the second is passed over.
        // Class 0 is no class, but with the floating role, in whatever letter case, it still makes
        // a cell.
        QCOMPARE(cells.value(12).value(u"tuesday"_s).classId, u"floating"_s);
        // Class 0 with a regular role assigns nothing, so no cell is made at all; the same goes
        // for Thursday, where the shift is not an object.
        QVERIFY(!cells.value(12).contains(u"wednesday"_s));
        QVERIFY(!cells.value(12).contains(u"thursday"_s));
        // An id that is not a number does not drop the row: its shifts land under employee 0.
        QCOMPARE(cells.value(0).value(u"sunday"_s).classId, u"closing"_s);
        // A schedule that is an object where a list is expected reads as a week without cells.
        QCOMPARE(sw::cellsOf(parsed(R"({"schedule": {"a": 1}})")).size(), 0);
    }

    void theSetupCheckCountsOnlyTrue()
    {
        // The number 1 is not the JSON value true, so the check is not passed.
        QVERIFY(!sw::setupCheckOf(parsed(R"({"setup_check": {"ok": 1, "items": [{"message": "x"}, {}, 3]}})")).ok);
        // Of the three items one remains: the empty object has no message and 3 is not an object.
        QCOMPARE(
            sw::setupCheckOf(parsed(R"({"setup_check": {"ok": 1, "items": [{"message": "x"}, {}, 3]}})")).items.size(),
            1);
        QVERIFY(sw::setupCheckOf(parsed(R"({"setup_check": {"ok": true}})")).ok);
        // A setup check of the wrong type counts as passed, in contrast to a proper one whose ok
        // is not true.
        QVERIFY(sw::setupCheckOf(parsed(R"({"setup_check": 5})")).ok);
        QCOMPARE(sw::setupActionLabel(u"classes"_s), u"ניהול כיתות"_s);
        // An action the app does not know still gets a usable label, the general one for going on.
        QCOMPARE(sw::setupActionLabel(u"x"_s), u"המשך"_s);
        QCOMPARE(sw::setupEmployeeId(QJsonValue(u"7"_s)), 7);
        QVERIFY(!sw::setupEmployeeId(QJsonValue(u"x"_s)));
    }

    void theDaycaresHoursOfADay()
    {
        const std::optional<DaycareSettings> none;
        // Without settings the fallback day runs from 07:00 to 17:00, with Friday ending at 13:00
        // and Saturday closed.
        QCOMPARE(sw::daycareHoursForDay(none, u"friday"_s).end, u"13:00"_s);
        QCOMPARE(sw::daycareHoursForDay(none, u"monday"_s).end, u"17:00"_s);
        QCOMPARE(sw::daycareHoursForDay(none, u"monday"_s).start, u"07:00"_s);
        QVERIFY(sw::daycareHoursForDay(none, u"saturday"_s).closed);
        // Saturday is the day left out; the settings further down bring it back as the seventh.
        QCOMPARE(sw::visibleDayKeys(none).size(), 6);
        // The closing flag may come as a number or as a boolean, and both have to close the day.
        for (const QJsonValue &closed : {QJsonValue(1), QJsonValue(true)})
            QVERIFY(sw::daycareHoursForDay(settingsWith({{u"closed_tuesday"_s, closed}}), u"tuesday"_s).closed);
        // A flag of 0 means open even though the key is present, and the start then comes from the
        // settings, not from the 07:00 fallback.
        const sw::DayHours open = sw::daycareHoursForDay(settingsWith({{u"closed_tuesday"_s, 0}}), u"tuesday"_s);
        QVERIFY(!open.closed);
        QCOMPARE(open.start, u"07:30"_s);
        DaycareSettings saturday = settingsWith({});
        saturday.isOpenSaturday = true;
        QCOMPARE(sw::visibleDayKeys(saturday).size(), 7);
    }

    void theAvailabilityCheck()
    {
        // Blanks around the hours and a one-digit hour are accepted. The shift asked for equals
        // the availability exactly, so both ends belong to it.
        QVERIFY(sw::checkAvailability(member(u" 7:30 - 14:00 "_s), u"sunday"_s, u"07:30"_s, u"14:00"_s).fits);
        // The start fits and the end runs an hour over, which is enough to fail. The message gives
        // both the hours asked for and those available, so a manager can judge the exception.
        const sw::AvailabilityCheck over =
            sw::checkAvailability(member(u"07:00-15:00"_s), u"sunday"_s, u"07:00"_s, u"16:00"_s);
        QVERIFY(!over.fits);
        QCOMPARE(over.message,
                 u"חלון השעות (07:00–16:00) חורג מזמינות העובד/ת בראשון (07:00–15:00). דרוש אישור מנהל לחריגה."_s);
        // "Off" has its own message, since there are no hours to compare with.
        QCOMPARE(sw::checkAvailability(member(u"Off"_s), u"sunday"_s, u"08:00"_s, u"09:00"_s).message,
                 u"העובד/ת אינו/ה עובד/ת בראשון לפי הגדרת הזמינות בכרטיס."_s);
        // A dash with no times on either side counts as not available.
        QVERIFY(!sw::checkAvailability(member(u" - "_s), u"sunday"_s, u"08:00"_s, u"09:00"_s).fits);
        // Free text that holds no hours does not restrict anything, so even 08:00 to 19:00 fits.
        QVERIFY(sw::checkAvailability(member(u"רק בבקרים"_s), u"sunday"_s, u"08:00"_s, u"19:00"_s).fits);
        // The "Off" belongs to Sunday. Saturday has no hours recorded for this employee, and a day
        // without a record does not stand in the way.
        QVERIFY(sw::checkAvailability(member(u"Off"_s), u"saturday"_s, u"08:00"_s, u"09:00"_s).fits);
        // Text that cannot be read as a time puts the picker at 07:00.
        QCOMPARE(sw::pickerTime(u"ab"_s), QTime(7, 0));
    }

    void aSaveSendsTheAssignedCellsWithTheirApproval()
    {
        sw::Cells cells;
        cells[3].insert(u"sunday"_s, {u"2"_s, u"07:00"_s, u"16:00"_s, {}, {}});
        // This cell has hours but no assignment, so it is not sent: four cells give three rows.
        cells[3].insert(u"monday"_s, {QString(), u"07:00"_s, u"16:00"_s, {}, {}});
        // Empty hours are filled with 07:00 and 16:00 on saving. The approval is sent, but a note
        // made up of blanks is left out of the row altogether.
        cells[4].insert(u"tuesday"_s, {u"opening"_s, QString(), QString(), true, u"   "_s});
        cells[4].insert(u"thursday"_s, {u"1"_s, u"08:00"_s, u"12:00"_s, true, u" חתונה "_s});
        const QJsonArray rows = sw::saveRows(cells);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).toObject().keys().size(), 5);
        // Days follow the map's order of their keys.
        QJsonObject tuesday;
        QJsonObject thursday;
        // The rows are found by the name of the day and not by index, because sorted as text
        // thursday comes before tuesday.
        for (const QJsonValue &row : rows) {
            if (row[u"day"].toString() == u"tuesday")
                tuesday = row.toObject();
            if (row[u"day"].toString() == u"thursday")
                thursday = row.toObject();
        }
        QCOMPARE(tuesday.value(u"shift_start"_s).toString(), u"07:00"_s);
        QCOMPARE(tuesday.value(u"shift_end"_s).toString(), u"16:00"_s);
        QVERIFY(tuesday.value(u"override_availability"_s).toBool());
        QVERIFY(!tuesday.contains(u"override_note"_s));
        QCOMPARE(thursday.value(u"override_note"_s).toString(), u"חתונה"_s);
        QCOMPARE(sw::saveRows({}).size(), 0);
    }

    void theWeekIsCountedByCalendarDays()
    {
        // The autumn clock change (Israel, 2026-10-25) does not move the Sunday.
        const QDate sunday = sw::sundayOf(QDate(2026, 10, 22));
        // 22 October 2026 is a Thursday, so its week began four days earlier, on the 18th.
        QCOMPARE(sunday, QDate(2026, 10, 18));
        // Qt numbers the days from Monday as 1, which makes Sunday 7.
        QCOMPARE(sunday.addDays(7).dayOfWeek(), 7);
        // A Sunday belongs to the week it opens and is not moved back to the 18th.
        QCOMPARE(sw::sundayOf(QDate(2026, 10, 25)), QDate(2026, 10, 25));
        // The range ends on Friday, five days after the Sunday, and the year is written once at
        // the end.
        QCOMPARE(sw::weekRangeText(QDate(2026, 10, 25)), u"25/10 - 30/10/2026"_s);
    }

    void theStaffingFigures()
    {
        const sw::StaffingByDay staffing = sw::staffingOf(parsed(R"({"days": {
            "sunday": {"per_class": {"1": {"required": 2, "planned_open": "1", "planned_close": 2.9},
                                     "x": {"required": 1}, "2": 4}},
            "monday": {"per_class": 3}}})"));
        // The class keyed "2" holds a number instead of figures and is dropped. The key "x" is
        // kept, as keys need not be numeric.
        QCOMPARE(staffing.value(u"sunday"_s).size(), 2);
        const std::optional<sw::DaySummary> sunday = sw::daySummary(staffing, u"sunday"_s);
        // The day adds up its classes: 2 from "1" and 1 from "x" make 3 required. Text figures
        // count, and 2.9 planned at closing is cut to 2, not rounded to 3.
        QCOMPARE(sunday->reqOpen, 3);
        QCOMPARE(sunday->plannedOpen, 1);
        QCOMPARE(sunday->plannedClose, 2);
        // A day without usable classes has no summary, so it cannot be mistaken for a day that
        // needs nobody.
        QVERIFY(!sw::daySummary(staffing, u"monday"_s));
    }

    void theGeneratorsPreferences()
    {
        Employee employee = member();
        // An employee without weekly hours is taken as full time.
        QCOMPARE(sw::scopePercent(sw::empPrefFor(employee).weeklyHours), 100);
        employee.weeklyHours = 21;
        // Full time is 42 hours: 21 of them make 50 percent, and 45 make 107, so the share is not
        // capped at 100.
        QCOMPARE(sw::scopePercent(sw::empPrefFor(employee).weeklyHours), 50);
        employee.weeklyHours = 45;
        QCOMPARE(sw::scopePercent(sw::empPrefFor(employee).weeklyHours), 107);
        employee.workDaysPerWeek = 7;
        // Seven work days come out as five in the preferences.
        QCOMPARE(sw::empPrefFor(employee).daysPerWeek, 5);
        QVERIFY(sw::empPrefFor(employee).canSubstitute);
        employee.isManager = 1;
        // A manager with neither flag set is assumed able to open and to close.
        QVERIFY(sw::empPrefFor(employee).canOpen && sw::empPrefFor(employee).canClose);
        employee.canClose = 1;
        // As soon as one of the two flags is set, the assumption for managers no longer applies.
        // Closing is now stated, so opening counts as not possible until it is stated too.
        QVERIFY(!sw::empPrefFor(employee).canOpen);
        QMap<qint64, sw::EmpPref> prefs{{5, sw::empPrefFor(employee)}, {6, sw::EmpPref()}};
        const QJsonObject json = sw::preferencesJson(prefs);
        // The keys are the employee ids as text, since JSON objects have no numeric keys.
        QCOMPARE(json.keys(), (QStringList{u"5"_s, u"6"_s}));
        QCOMPARE(json.value(u"5"_s).toObject().keys().size(), 8);
    }

    void theGeneratorsMessages()
    {
        QCOMPARE(sw::messagesBarText(2, 1), u"אזהרות ומידע (2+1) — לחץ לפתיחה"_s);
        // With no warnings the bar drops their count and speaks of information alone instead of
        // showing 0+1.
        QCOMPARE(sw::messagesBarText(0, 1), u"מידע (1) — לחץ לפתיחה"_s);
        QCOMPARE(sw::messagesSheetTitle(2, 1), u"הודעות מהמחולל (2 אזהרות + 1 מידע)"_s);
        QCOMPARE(sw::messagesSheetTitle(0, 3), u"מידע מהלוח (3)"_s);
        // The numbering starts again at 1 in each section, and an empty line parts the two.
        QCOMPARE(sw::messagesClipboardText({u"א"_s}, {u"ב"_s, u"ג"_s}),
                 u"אזהרות (1):\n1. א\n\nמידע (2):\n1. ב\n2. ג"_s);
        // With no messages at all there are no headings either, so the text is empty.
        QVERIFY(sw::messagesClipboardText({}, {}).isEmpty());
        // A text where the list belongs is an error, whereas a missing key, checked next, means
        // there are no messages.
        QVERIFY_THROWS_EXCEPTION(std::exception, sw::messageList(parsed(R"({"warnings": "x"})"), u"warnings"_s));
        QCOMPARE(sw::messageList(QJsonObject(), u"warnings"_s).size(), 0);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstScheduleWeekRules)

#include "tst_schedule_week_rules.moc"
