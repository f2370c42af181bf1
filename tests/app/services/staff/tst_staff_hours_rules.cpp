// The rules of the staff member's attendance history, monthly report,
// leave request and own monthly hours: month stepping, the rows and figures
// shown, when a report may be answered, what a leave request sends and
// refuses, and the member's labels of the hours record.

#include "services/staff/staff_hours_rules.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::staff_hours;

namespace {

// Text that is not valid JSON gives an empty object and no error, so a slip in a literal shows up
// as a record without any keys.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Absent figures and an empty list both come out as an empty list here, so the tests check absence
// on the optional itself.
QStringList values(const std::optional<QList<Figure>> &figures)
{
    QStringList out;
    for (const Figure &figure : figures.value_or(QList<Figure>()))
        out.append(figure.label + u'=' + figure.value);
    return out;
}

} // namespace

class TstStaffHoursRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void monthSteps()
    {
        // Stepping back from month 1 lands on month 12 of the year before, and stepping forward
        // from 12 on month 1 of the next.
        QCOMPARE(previousMonth({2026, 1}), (Period{2025, 12}));
        QCOMPARE(nextMonth({2025, 12}), (Period{2026, 1}));
        QCOMPARE(previousMonth({2025, 7}), (Period{2025, 6}));
        QCOMPARE(monthTitle(previousMonth({2026, 1})), u"דצמבר 2025"_s);
    }

    void historyRows_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("shown"); // date, in, out, hours
        QTest::addColumn<bool>("late");
        // A full date loses its year, so 2025-03-07 shows as 03-07. Missing times show a dash, and
        // missing hours show a dash that keeps the unit.
        QTest::newRow("date only") << QByteArray(R"({"date": "2025-03-07"})")
                                   << QStringList{u"03-07"_s, u"—"_s, u"—"_s, u"— ש׳"_s} << false;
        // Both spellings of the date and of the hours are present with different values, so the
        // row proves which key wins: 03-08 over 03-01 and 8.5 over 3. An empty clock_out reads
        // like a missing one.
        QTest::newRow("attendance date first, worked hours")
            << QByteArray(R"({"attendance_date": "2025-03-08", "date": "2025-03-01", "clock_in": "07:30",
                             "clock_out": "", "worked_hours": 8.5, "hours": 3, "status": "late"})")
            << QStringList{u"03-08"_s, u"07:30"_s, u"—"_s, u"8.5 ש׳"_s} << true;
        // A date that is not in the long form is shown whole, and hours given as text are
        // accepted. The status is compared with its case, so "LATE" does not count as late.
        QTest::newRow("short date whole, hours, capital LATE")
            << QByteArray(R"({"date": "7/3", "clock_out": "15:00", "hours": "6", "status": "LATE"})")
            << QStringList{u"7/3"_s, u"—"_s, u"15:00"_s, u"6 ש׳"_s} << false;
    }
    void historyRows()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, shown);
        QFETCH(bool, late);
        const QJsonObject history{{u"records"_s, QJsonArray{QJsonDocument::fromJson(record).object()}}};
        // The namespace is spelled out because this slot has the same name and would otherwise
        // hide the function.
        const QList<HistoryRow> rows = staff_hours::historyRows(history);
        // QCOMPARE leaves the function when it fails, so rows[0] below is never read from an empty
        // list.
        QCOMPARE(rows.size(), 1);
        QCOMPARE((QStringList{rows[0].date, rows[0].in, rows[0].out, rows[0].hours}), shown);
        QCOMPARE(rows[0].late, late);
    }

    // Entries and exits listed one by one make one row per day: the first
    // entry, the last exit and the day's hours together.
    void historyRowsAreOnePerDay()
    {
        // The records for 03-02 are split by one for 03-03, so grouping must go by date and not by
        // neighbouring records. That day takes 07:30 rather than 13:00 as its entry, 16:15 rather
        // than 12:00 as its exit, and 4.5 + 3.25 = 7.75 hours.
        const QList<HistoryRow> rows = staff_hours::historyRows(object(R"({"records": [
            {"date": "2025-03-02", "action": "in", "time": "07:30", "clock_in": "07:30", "status": "late"},
            {"date": "2025-03-02", "action": "out", "time": "12:00", "clock_out": "12:00", "worked_hours": 4.5},
            {"date": "2025-03-03", "action": "in", "time": "08:00", "clock_in": "08:00"},
            {"date": "2025-03-02", "action": "in", "time": "13:00", "clock_in": "13:00"},
            {"date": "2025-03-02", "action": "out", "time": "16:15", "clock_out": "16:15", "worked_hours": 3.25},
            {"action": "in", "clock_in": "09:00"}, {"action": "out", "clock_out": "10:00", "worked_hours": 1}]})"));
        // Two dated days plus the two undated records, which are not paired with each other.
        QCOMPARE(rows.size(), 4);
        QCOMPARE((QStringList{rows[0].date, rows[0].in, rows[0].out, rows[0].hours}),
                 (QStringList{u"03-02"_s, u"07:30"_s, u"16:15"_s, u"7.75 ש׳"_s}));
        // One late record marks the whole day, although the day's later records carry no status.
        QVERIFY(rows[0].late);
        // A day still open: its entry and no exit, no hours yet.
        QCOMPARE((QStringList{rows[1].date, rows[1].in, rows[1].out, rows[1].hours}),
                 (QStringList{u"03-03"_s, u"08:00"_s, u"—"_s, u"— ש׳"_s}));
        QVERIFY(!rows[1].late);
        // Records without a date stay rows of their own.
        QCOMPARE((QStringList{rows[2].in, rows[2].out, rows[3].in, rows[3].out}),
                 (QStringList{u"09:00"_s, u"—"_s, u"—"_s, u"10:00"_s}));
    }

    void figures()
    {
        // Without a summary there are no figures at all, which is not the same as figures of zero.
        QVERIFY(!historyFigures(object(R"({"records": []})")));
        // Once a summary exists, the counts it lacks show as 0, and hours given as text such as
        // "26:50" pass through unchanged.
        QCOMPARE(values(historyFigures(object(R"({"summary": {"work_days": 4, "total_hours": "26:50"}})"))),
                 (QStringList{u"ימים=4"_s, u"שעות=26:50"_s, u"איחורים=0"_s, u"היעדרויות=0"_s}));
        // A null summary is treated like a missing one.
        QVERIFY(!reportFigures(object(R"({"summary": null})")));
        QCOMPARE(values(reportFigures(object(R"({"summary": {"total_hours": 26.83, "overtime_hours": 1.5}})"))),
                 (QStringList{u"ימי עבודה=0"_s, u"סה\"כ שעות=26.83"_s, u"שעות נוספות=1.5"_s}));
    }

    void reportStatusAndRows()
    {
        // No report and a report without a status both read as pending.
        QCOMPARE(reportStatus(std::nullopt), u"pending"_s);
        QCOMPARE(reportStatus(object(R"({"days": []})")), u"pending"_s);
        QCOMPARE(reportStatusLook(u"approved"_s).label, u"מאושר"_s);
        QCOMPARE(reportStatusLook(u"disputed"_s).label, u"בערעור"_s);
        // An unknown status gets the look of a pending one. That affects the label alone:
        // offersAnswer still refuses a status that is not exactly "pending".
        QCOMPARE(reportStatusLook(u"in_review"_s).label, u"ממתין לאישור"_s);
        QCOMPARE(reportIssues(object(R"({"issues": ["a", "b"]})")), (QStringList{u"a"_s, u"b"_s}));
        // Here an empty clock_out stays empty, unlike in historyRows, which turns it into a dash.
        const QList<ReportRow> rows = reportRows(object(
            R"({"days": [{"date": "2025-03-07", "clock_in": "07:30", "clock_out": "", "hours": 8},
                         {"date": "2025-03-08", "clock_in": null}]})"));
        QCOMPARE(rows.size(), 2);
        // An empty exit shows nothing after the arrow; a missing one a dash.
        QCOMPARE((QStringList{rows[0].date, rows[0].in, rows[0].out, rows[0].hours}),
                 (QStringList{u"03-07"_s, u"07:30"_s, QString(), u"8 ש׳"_s}));
        // A null clock_in and a clock_out that is not there at all are both shown as a dash.
        QCOMPARE((QStringList{rows[1].in, rows[1].out, rows[1].hours}), (QStringList{u"—"_s, u"—"_s, u"— ש׳"_s}));
    }

    // Approve and dispute need a report loaded for the month shown, pending exactly.
    void offersAnswer_data()
    {
        // The month on screen is fixed at March 2025 in the test, so a heldMonth of 3 matches it
        // and 2 does not.
        QTest::addColumn<QByteArray>("report"); // empty: nothing held
        QTest::addColumn<int>("heldMonth");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("offered");
        QTest::newRow("pending, this month") << QByteArray(R"({"status": "pending"})") << 3 << false << true;
        // A missing status counts as pending, so a report that is just "{}" can still be answered.
        QTest::newRow("no status") << QByteArray("{}") << 3 << false << true;
        QTest::newRow("nothing held (failed fetch)") << QByteArray() << 3 << false << false;
        QTest::newRow("held for another month") << QByteArray(R"({"status": "pending"})") << 2 << false << false;
        // The report held is the right one and pending, but a load under way may replace it, so no
        // answer is offered.
        QTest::newRow("while loading") << QByteArray(R"({"status": "pending"})") << 3 << true << false;
        QTest::newRow("approved") << QByteArray(R"({"status": "approved"})") << 3 << false << false;
        // "review" would be labelled as awaiting approval, yet it offers no answer.
        QTest::newRow("other status") << QByteArray(R"({"status": "review"})") << 3 << false << false;
    }
    void offersAnswer()
    {
        QFETCH(QByteArray, report);
        QFETCH(int, heldMonth);
        QFETCH(bool, loading);
        QFETCH(bool, offered);
        // Empty bytes leave the optional unset, as after a failed fetch; "{}" is not empty and so
        // counts as a held report.
        std::optional<HeldReport> held;
        if (!report.isEmpty())
            held = HeldReport{QJsonDocument::fromJson(report).object(), {2025, heldMonth}};
        // Qualified because the slot's own name hides the function.
        QCOMPARE(staff_hours::offersAnswer(held, {2025, 3}, loading), offered);
    }

    void leaveSent_data()
    {
        // Several categories can share one leave type: "sick" and "medical_checkup" are both sent
        // as "sick", and the reason text is what tells them apart.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("leaveType");
        QTest::addColumn<QString>("reason");
        QTest::newRow("family event, empty") << u"family_event"_s << u""_s << u"personal"_s << u"אירוע משפחתי"_s;
        // The reason is the category's label, a colon and the trimmed text. When the text is empty
        // or blank, as in the "sick" row, the label stands alone without a colon.
        QTest::newRow("abroad") << u"travel_abroad"_s << u"  לונדון "_s << u"vacation"_s << u"נסיעה לחו\"ל: לונדון"_s;
        QTest::newRow("sick") << u"sick"_s << u"   "_s << u"sick"_s << u"מחלה"_s;
        QTest::newRow("checkup") << u"medical_checkup"_s << u""_s << u"sick"_s << u"בדיקות רפואיות"_s;
        QTest::newRow("other") << u"other"_s << u"הובלה"_s << u"other"_s << u"אחר: הובלה"_s;
    }
    void leaveSent()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, leaveType);
        QFETCH(QString, reason);
        const LeaveCategory &category = leaveCategory(key);
        QCOMPARE(category.leaveType, leaveType);
        QCOMPARE(leaveReason(category, text), reason);
    }

    void leaveRefusals()
    {
        const QDate day(2026, 5, 3);
        // Both days are needed; a first day without a last is refused before anything is sent.
        QCOMPARE(leaveRefusal(day, std::nullopt, leaveCategory(u"sick"_s), {}), u"יש לבחור תאריך התחלה וסיום"_s);
        // "other" says nothing by itself, so it needs a text, and spaces do not count as one.
        QCOMPARE(leaveRefusal(day, day, leaveCategory(u"other"_s), u"   "_s),
                 u"יש לפרט את סיבת הבקשה כשנבחר \"אחר\""_s);
        // The other side of that rule: a named category passes without any text. The first and
        // last day are equal here, so a leave of one day is allowed.
        QVERIFY(!leaveRefusal(day, day, leaveCategory(u"family_event"_s), u"   "_s));
        QCOMPARE(leaveCategories().size(), 5);
        // The order of the categories is fixed as well as their number.
        QCOMPARE(leaveCategories().constFirst().key, u"family_event"_s);
    }

    void leaveDays()
    {
        const QDate today(2026, 5, 3);
        // A first day after the last clears it; on or before keeps it.
        QCOMPARE(lastDayAfterNewFirst(today.addDays(5), today.addDays(4)), std::optional<QDate>());
        // Equal days are kept, since they make a leave of one day.
        QCOMPARE(lastDayAfterNewFirst(today.addDays(4), today.addDays(4)), std::optional<QDate>(today.addDays(4)));
        // With nothing chosen yet, the first day can run from today to 365 days ahead and starts
        // on today.
        const DateRange first = firstDayRange(today, std::nullopt);
        QCOMPARE((QList<QDate>{first.earliest, first.latest, first.initial}),
                 (QList<QDate>{today, today.addDays(365), today}));
        // The earliest last day moves with the chosen first day, but the latest is still counted
        // from today: today + 365, not today + 7 + 365.
        const DateRange last = lastDayRange(today, today.addDays(7), std::nullopt);
        QCOMPARE((QList<QDate>{last.earliest, last.latest, last.initial}),
                 (QList<QDate>{today.addDays(7), today.addDays(365), today.addDays(7)}));
    }

    void memberRecord()
    {
        // These labels address the member, so "pending_employee" reads as waiting for your
        // signature, and "draft" reads as no report yet.
        QCOMPARE(memberStatusChip(u"pending_employee"_s).label, u"ממתין לחתימתך"_s);
        QCOMPARE(memberStatusChip(u"sent_to_accountant"_s).label, u"נשלח לרואה חשבון"_s);
        QCOMPARE(memberStatusChip(u"draft"_s).label, u"אין דוח"_s);
        QVERIFY(isSignedStatus(u"manager_signed"_s) && !isSignedStatus(u"pending_employee"_s));

        // The address joins street and number, then the city, with the floor in parentheses. In
        // the daily travel mode the line shows the daily cost and leaves out the 4200 metres.
        // Amounts get two decimals, so 18 becomes ₪18.00, and the bonus type "net" is added in
        // Hebrew.
        const QList<work_hours::ExtraLine> lines = memberExtraLines(object(
            R"({"address_street": "S", "address_house_number": "12", "address_floor": "3", "city": "C",
                "travel_calc_mode": "auto_daily", "travel_distance_meters": 4200, "travel_daily_round_trip_cost": 18,
                "fixed_monthly_bonus_amount": 500, "fixed_monthly_bonus_type": "net"})"));
        QStringList shown;
        for (const work_hours::ExtraLine &line : lines)
            shown.append(line.label + u'|' + line.value);
        QCOMPARE(shown,
                 (QStringList{u"כתובת|S 12, C (קומה 3)"_s, u"נסיעות|חישוב יומי • ₪18.00 ליום"_s,
                              u"תוספת חודשית|₪500.00 (נטו)"_s}));
        // A travel mode of "none" adds no line, and neither do an absent address or bonus, so the
        // list is empty.
        QVERIFY(memberExtraLines(object(R"({"travel_calc_mode": "none"})")).isEmpty());

        // Seconds are dropped from "07:45:00", while the shorter "7:45" stays as it came. The row
        // shows the first pair of times; the second entry at 12:00 does not appear in it.
        const QList<work_hours::HoursRow> rows = memberHoursRows(
            QJsonDocument::fromJson(
                R"([{"date": "x", "check_in_1": "07:45:00", "check_out_1": "7:45", "check_in_2": "12:00"}, {"hours": 5}])")
                .array());
        QCOMPARE(rows.size(), 2);
        // Hours that are missing show as "0" here, not as the dash used in the history rows.
        QCOMPARE((QStringList{rows[0].date, rows[0].in, rows[0].out, rows[0].hours}),
                 (QStringList{u"x"_s, u"07:45"_s, u"7:45"_s, u"0"_s}));
        // A missing date stays empty while missing times become hyphens, so a record with hours
        // alone still makes a row.
        QCOMPARE((QStringList{rows[1].date, rows[1].in, rows[1].out, rows[1].hours}),
                 (QStringList{QString(), u"-"_s, u"-"_s, u"5"_s}));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstStaffHoursRules)
#include "tst_staff_hours_rules.moc"
