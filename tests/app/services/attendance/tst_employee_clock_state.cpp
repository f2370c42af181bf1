// The dashboard's clock state (cache entry, history reconciliation and its
// guard against overtaken replies, the frame), the week strip's readings and
// the dashboard's figures.

#include "services/attendance/employee_clock_state.h"
#include "services/staff/employee_dashboard_figures.h"
#include "services/staff/week_schedule_strip.h"

#include "support/fake_clock.h"
#include "support/fake_preferences.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The envelope of a history reply. Success has to be the JSON value true, or applyHistory ignores
// the reply.
QJsonObject historyWith(const QJsonArray &days)
{
    return QJsonObject{{u"success"_s, true}, {u"days"_s, days}};
}

// Builds one history row. A null time or an empty status leaves its key out altogether, so
// day(date, QJsonValue()) is a day without an arrival.
QJsonObject day(const QString &date, const QJsonValue &in, const QJsonValue &out = {}, const QString &status = {})
{
    QJsonObject row{{u"attendance_date"_s, date}};
    if (!in.isNull())
        row.insert(u"check_in_1"_s, in);
    if (!out.isNull())
        row.insert(u"check_out_1"_s, out);
    if (!status.isEmpty())
        row.insert(u"status"_s, status);
    return row;
}

} // namespace

class TstEmployeeClockState : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<FakePreferences> prefs;
    const QDate today{2026, 12, 15}; // a Tuesday

private Q_SLOTS:
    void init()
    {
        // Hydrating and persisting take no date, so today comes from this clock. It has to stand
        // at the date used in the cache keys below.
        clock = std::make_unique<FakeClock>(QDateTime(today, QTime(9, 0)));
        prefs = std::make_unique<FakePreferences>();
    }
    void cleanup()
    {
        // Torn down in the reverse order of init.
        prefs.reset();
        clock.reset();
    }

    void cacheEntries_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("atWork");
        QTest::addColumn<QString>("time");
        // The part before the bar says whether the employee is at work, the part after it holds
        // the arrival time.
        QTest::newRow("at work with time") << u"1|07:42"_s << true << u"07:42"_s;
        QTest::newRow("at work, no time") << u"1|"_s << true << QString();
        QTest::newRow("no bar") << u"1"_s << true << QString();
        QTest::newRow("clocked out") << u"0|"_s << false << QString();
        // Anything but "1" reads as not at work, yet the time behind the bar is still taken.
        QTest::newRow("damaged first part") << u"yes|08:00"_s << false << u"08:00"_s;
    }
    void cacheEntries()
    {
        QFETCH(QString, stored);
        QFETCH(bool, atWork);
        QFETCH(QString, time);
        prefs->setValue(u"nuvela_emp_clock_7_2026-12-15"_s, stored);
        // Yesterday's entry says at work since 06:00. If the key ignored the date, this value
        // would show up in the checks below.
        prefs->setValue(u"nuvela_emp_clock_7_2026-12-14"_s, u"1|06:00"_s);
        EmployeeClockState state;
        state.hydrateFromCache(7);
        QCOMPARE(state.atWork(), atWork);
        QCOMPARE(state.clockInTime().value_or(QString()), time);
        // An empty time in the entry must become no time, not an empty text.
        QCOMPARE(state.clockInTime().has_value(), !time.isEmpty());
    }

    void cacheKeyAndValue()
    {
        // Without an employee id the key uses 0.
        QCOMPARE(EmployeeClockState::cacheKey(std::nullopt, today), u"nuvela_emp_clock_0_2026-12-15"_s);
        EmployeeClockState state;
        state.hydrateFromCache(3); // nothing stored: initial values
        QVERIFY(!state.atWork());
        state.setClockedIn(u"07:42"_s);
        state.persist(3);
        QCOMPARE(prefs->value(u"nuvela_emp_clock_3_2026-12-15"_s).toString(), u"1|07:42"_s);
        state.setClockedOut(u"16:05"_s);
        // Clocking out moves the arrival into the finished day, so both times are known without
        // asking the server.
        QCOMPARE(state.finishedToday()->checkIn, u"07:42"_s);
        QCOMPARE(state.finishedToday()->checkOut, u"16:05"_s);
        state.persist(3);
        // The entry of a clocked-out employee keeps no time. The finished day is therefore not
        // restored from the cache.
        QCOMPARE(prefs->value(u"nuvela_emp_clock_3_2026-12-15"_s).toString(), u"0|"_s);
        // Entries are kept per employee: saving for 3 must not touch 4.
        QVERIFY(!prefs->contains(u"nuvela_emp_clock_4_2026-12-15"_s));
    }

    void historyReconciles()
    {
        EmployeeClockState state;
        // Four entries, two usable. The date with a time behind it is cut to its day; the text
        // "bad" and the incomplete date "2026-12" are skipped.
        const bool set = state.applyHistory(historyWith({day(u"2026-12-14"_s, u"07:00:00"_s, u"15:00:00"_s),
                                                         day(u"2026-12-15 00:00:00"_s, u"07:42:10"_s), u"bad"_s,
                                                         QJsonObject{{u"date"_s, u"2026-12"_s}}}),
                                            today, state.clockActionSerial());
        // The return value tells whether the reply set the clock, not whether it was readable.
        QVERIFY(set);
        QVERIFY(state.atWork());
        // Seconds are dropped: 07:42:10 becomes 07:42, the form the cache uses as well.
        QCOMPARE(*state.clockInTime(), u"07:42"_s);
        QCOMPARE(state.historyDays().keys(), (QStringList{u"2026-12-14"_s, u"2026-12-15"_s}));

        QVERIFY(!state.finishedToday());

        // Both times: not at work, the day finished.
        state.applyHistory(historyWith({day(u"2026-12-15"_s, u"07:42:10"_s, u"16:00:00"_s)}), today,
                           state.clockActionSerial());
        QVERIFY(!state.atWork());
        // Once the day is finished, the arrival is found only in finishedToday.
        QVERIFY(!state.clockInTime());
        QCOMPARE(state.finishedToday()->checkIn, u"07:42"_s);
        QCOMPARE(state.finishedToday()->checkOut, u"16:00"_s);

        // No row of today any more: nothing finished either.
        state.applyHistory(historyWith({day(u"2026-12-14"_s, u"07:00:00"_s, u"15:00:00"_s)}), today,
                           state.clockActionSerial());
        // A new reply replaces the finished day, so an old one cannot linger when today's row has
        // gone.
        QVERIFY(!state.finishedToday());
    }

    void unsuccessfulHistoryChangesNothing()
    {
        EmployeeClockState state;
        state.applyHistory(historyWith({day(u"2026-12-10"_s, u"07:00"_s)}), today, 0);
        // Success is 1 here, not true, so the reply is ignored. Had it been applied, its empty
        // list would have removed the stored day.
        QVERIFY(!state.applyHistory(QJsonObject{{u"success"_s, 1}, {u"days"_s, QJsonArray()}}, today, 0));
        QCOMPARE(state.historyDays().size(), 1);
    }

    void historyWithoutTodayKeepsAnArrival()
    {
        EmployeeClockState state;
        state.setClockedIn(u"08:00"_s);
        // The reply is current but has no row for today, so it says nothing about the clock and
        // the arrival just set stays.
        QVERIFY(!state.applyHistory(historyWith({}), today, state.clockActionSerial()));
        QVERIFY(state.atWork());
        QCOMPARE(*state.clockInTime(), u"08:00"_s);
    }

    // A history reply requested before a clock-in must not undo it.
    void overtakenHistoryLeavesTheClockAlone()
    {
        EmployeeClockState state;
        // The serial is taken when the request would go out, and the reply is judged by it later.
        const quint64 requestedAt = state.clockActionSerial();
        // The clock action between request and reply moves the serial on, which makes the reply
        // outdated.
        state.beginClockIn();
        state.setClockedIn(u"09:00"_s);
        state.endClockAction();
        // This row of today has no arrival. Applied to the clock, it would undo the clock-in at
        // 09:00.
        const bool set = state.applyHistory(historyWith({day(u"2026-12-15"_s, QJsonValue())}), today, requestedAt);
        QVERIFY(!set);
        QVERIFY(state.atWork());
        QCOMPARE(*state.clockInTime(), u"09:00"_s);
        // Only the clock is guarded; the days of the outdated reply are still stored.
        QCOMPARE(state.historyDays().size(), 1);
        // A reply asked for after the action applies as usual.
        QVERIFY(
            state.applyHistory(historyWith({day(u"2026-12-15"_s, u"09:00:05"_s)}), today, state.clockActionSerial()));
    }

    void frame()
    {
        EmployeeClockState state;
        // The blank auto_clock_out counts as none, so the planned end falls back to "end", 16:00.
        state.applyFrame(QJsonObject{{u"start"_s, u"07:30"_s},
                                     {u"end"_s, u"16:00"_s},
                                     {u"auto_clock_out"_s, u"  "_s},
                                     {u"weekly_schedule"_s, QJsonArray{QJsonObject{{u"has_shift"_s, 1}}, 5}}});
        QCOMPARE(state.frameStart(), u"07:30"_s);
        QCOMPARE(state.plannedEnd(), u"16:00"_s);
        QCOMPARE(state.weeklySchedule().size(), 2);
        // The 5 is no object but becomes an empty one. Dropping it would shift the later entries
        // to the wrong weekday.
        QVERIFY(state.weeklySchedule().at(1).isEmpty());
        state.applyFrame(QJsonObject{{u"auto_clock_out"_s, u"16:30"_s}});
        // A frame replaces the former one as a whole: without "end" the value is the default
        // 17:00, not the earlier 16:00.
        QCOMPARE(state.frameEnd(), u"17:00"_s);
        // An automatic clock-out wins over the end of the frame.
        QCOMPARE(state.plannedEnd(), u"16:30"_s);
        QVERIFY(state.weeklySchedule().isEmpty());
        state.applyFrameFailure();
        // A failure also drops the automatic clock-out of 16:30, which leaves the default.
        QCOMPARE(state.plannedEnd(), u"17:00"_s);
    }

    void weekSlots_data()
    {
        QTest::addColumn<QJsonValue>("hasShift");
        QTest::addColumn<bool>("slot");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("text 1") << QJsonValue(u"1"_s) << true;
        // The text "1" counts as a shift but the text "true" does not.
        QTest::newRow("text true") << QJsonValue(u"true"_s) << false;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("absent") << QJsonValue() << false;
    }
    void weekSlots()
    {
        QFETCH(QJsonValue, hasShift);
        QFETCH(bool, slot);
        QJsonObject element;
        // A null in the data table stands for an absent key, so the element stays empty.
        if (!hasShift.isNull())
            element.insert(u"has_shift"_s, hasShift);
        QCOMPARE(weekstrip::hasShift({element}, 0), slot);
        // The list has one element; an index past its end means no slot, so callers may pass a
        // short schedule.
        QVERIFY(!weekstrip::hasShift({element}, 3)); // beyond the list
    }

    void hoursSnippet()
    {
        const QList<QJsonObject> weekly{QJsonObject{{u"hours_display"_s, u"07:30–16:00 ab"_s}},
                                        QJsonObject{{u"hours_display"_s, u"07:30–16:00 abc"_s}}, QJsonObject{}};
        QCOMPARE(weekstrip::hoursSnippet(weekly, 0), u"07:30–16:00 ab"_s); // 14 characters
        // The twelfth character is the space after the hours, so it stays in front of the
        // ellipsis.
        QCOMPARE(weekstrip::hoursSnippet(weekly, 1), u"07:30–16:00 …"_s); // 15: 12 and "…"
        // An entry without hours and an index beyond the list give the same dash.
        QCOMPARE(weekstrip::hoursSnippet(weekly, 2), u"—"_s);
        QCOMPARE(weekstrip::hoursSnippet(weekly, 5), u"—"_s);
    }

    void weekBounds()
    {
        QCOMPARE(weekstrip::sundayOfWeekContaining(QDate(2026, 12, 13)), QDate(2026, 12, 13)); // Sunday
        QCOMPARE(weekstrip::sundayOfWeekContaining(QDate(2026, 12, 19)), QDate(2026, 12, 13)); // Saturday
        // A Wednesday: going back three days crosses into November.
        QCOMPARE(weekstrip::sundayOfWeekContaining(QDate(2026, 12, 2)), QDate(2026, 11, 29));
        // The letter is the fifth of the Hebrew alphabet, as Thursday is the fifth day counted
        // from Sunday.
        QCOMPARE(weekstrip::dayTitle(QDate(2026, 12, 17)), u"ה׳ · 17.12.2026"_s);
    }

    void cellsAndDaySheet_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("lastLine");
        const QJsonObject none;
        // This row and the next have no history; only the date's side of today, the 15th,
        // separates future from missing.
        QTest::newRow("future slot") << u"2026-12-17"_s << none << int(weekstrip::CellState::future)
                                     << u"לא דווחה כניסה"_s;
        QTest::newRow("past, no row") << u"2026-12-14"_s << none << int(weekstrip::CellState::missing)
                                      << u"לא דווחה כניסה"_s;
        // The blanks around the time are trimmed for the detail line.
        QTest::newRow("checked in") << u"2026-12-15"_s << day(u"2026-12-15"_s, u" 07:42 "_s)
                                    << int(weekstrip::CellState::attended) << u"07:42"_s;
        // cellState accepts either spelling of the status, but dayDetails has a wording only for
        // the lower-case one and otherwise falls back to the line for no arrival.
        QTest::newRow("Sick: green cell, no status line")
            << u"2026-12-14"_s << day(u"2026-12-14"_s, QJsonValue(), {}, u"Sick"_s)
            << int(weekstrip::CellState::reported) << u"לא דווחה כניסה"_s;
        QTest::newRow("sick") << u"2026-12-14"_s << day(u"2026-12-14"_s, QJsonValue(), {}, u"sick"_s)
                              << int(weekstrip::CellState::reported) << u"מחלה"_s;
    }
    void cellsAndDaySheet()
    {
        QFETCH(QString, date);
        QFETCH(QJsonObject, row);
        QFETCH(int, state);
        QFETCH(QString, lastLine);
        QList<QJsonObject> weekly;
        // A slot on all seven days, so the expected state depends only on the date and the history
        // row.
        for (int i = 0; i < 7; ++i)
            weekly.append(QJsonObject{{u"has_shift"_s, 1}, {u"hours_display"_s, u"07:30–16:00"_s}});
        QMap<QString, QJsonObject> history;
        if (!row.isEmpty())
            history.insert(date, row);
        const int dow = weekstrip::dowFromSunday(QDate::fromString(date, Qt::ISODate));
        QCOMPARE(int(weekstrip::cellState(weekly, history, date, dow, u"2026-12-15"_s)), state);
        const QList<weekstrip::DetailLine> lines = weekstrip::dayDetails(weekly, history, date, dow);
        QCOMPARE(lines.first().value, u"07:30–16:00"_s);
        QCOMPARE(lines.last().value, lastLine);
        // Without a slot the cell is noSlot whatever the history says, even in the row with an
        // arrival.
        QCOMPARE(int(weekstrip::cellState({}, history, date, dow, u"2026-12-15"_s)), int(weekstrip::CellState::noSlot));
        QCOMPARE(weekstrip::dayDetails({}, {}, date, dow).first().value, u"אין משבצת ביום זה"_s);
    }

    void greeting_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("11:59") << QTime(11, 59) << u"דנה"_s << u"בוקר טוב, דנה!"_s;
        // The hour itself already belongs to the next greeting, and blanks around the name are
        // removed.
        QTest::newRow("12:00") << QTime(12, 0) << u" דנה "_s << u"צהריים טובים, דנה!"_s;
        QTest::newRow("17:00") << QTime(17, 0) << QString() << u"ערב טוב!"_s;
        QTest::newRow("21:00") << QTime(21, 0) << u"  "_s << u"לילה טוב!"_s;
    }
    void greeting()
    {
        QFETCH(QTime, time);
        QFETCH(QString, name);
        QFETCH(QString, greeting);
        // Only a null name becomes an absent one. The row with two blanks passes a real text,
        // which the greeting must itself treat as no name.
        QCOMPARE(dashboard::greetingWithName(time, name.isNull() ? std::nullopt : std::optional(name)), greeting);
    }

    void childCounts()
    {
        // "Late" counts as arrived despite its capital. An entry without a person type is taken as
        // a child, the employee is left out, and the empty object is a child still waiting: 2 + 1
        // + 1 of five entries.
        const dashboard::ChildCounts counts = dashboard::countChildren(
            {QJsonObject{{u"status"_s, u"Late"_s}}, QJsonObject{{u"status"_s, u"present"_s}},
             QJsonObject{{u"person_type"_s, u"child"_s}, {u"status"_s, u"sick"_s}},
             QJsonObject{{u"person_type"_s, u"employee"_s}, {u"status"_s, u"present"_s}}, QJsonObject{}});
        QCOMPARE(counts.arrived, 2);
        QCOMPARE(counts.absent, 1);
        QCOMPARE(counts.waiting, 1);
    }

    void leaveValues()
    {
        const std::optional<QJsonObject> balance =
            QJsonObject{{u"a"_s, u"12"_s}, {u"b"_s, u"3.5"_s}, {u"c"_s, 3.5}, {u"d"_s, 0}, {u"e"_s, true}};
        QCOMPARE(dashboard::leaveInt(balance, u"a"_s), 12);
        // A text must be a whole number, so "3.5" gives 0, while the JSON number 3.5 is cut to 3.
        QCOMPARE(dashboard::leaveInt(balance, u"b"_s), 0);
        QCOMPARE(dashboard::leaveInt(balance, u"c"_s), 3);
        QCOMPARE(dashboard::leaveInt(balance, u"missing"_s), 0);
        // No balance at all reads as 0, just like a missing key.
        QCOMPARE(dashboard::leaveInt(std::nullopt, u"a"_s), 0);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstEmployeeClockState)
#include "tst_employee_clock_state.moc"
