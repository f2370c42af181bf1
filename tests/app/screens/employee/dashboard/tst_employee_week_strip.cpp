// The week strip follows the clock state: each change sets the days'
// colours and planned hours, the days already drawn keep their place, and
// a new week draws that week's days. The days' texts look as they did with
// a style sheet of their own each.

#include "screens/employee/dashboard/employee_week_strip.h"
#include "services/attendance/employee_clock_state.h"
#include "services/staff/week_schedule_strip.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "theme/theme.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// A shift on Sunday to Thursday, planned 07:30–16:00.
QJsonObject frameWithShifts()
{
    QJsonArray weekly;
    for (int dow = 0; dow < 7; ++dow)
        weekly.append(QJsonObject{{u"has_shift"_s, dow < 5}, {u"hours_display"_s, dow < 5 ? u"07:30–16:00"_s : u""_s}});
    return {{u"start"_s, u"07:30"_s}, {u"end"_s, u"16:00"_s}, {u"weekly_schedule"_s, weekly}};
}

int stateOf(const EmployeeWeekStrip &strip, int dow)
{
    return strip.dayBoxes().at(dow)->property("cellState").toInt();
}

QString snippetOf(const EmployeeWeekStrip &strip, int dow)
{
    return strip.dayBoxes().at(dow)->findChild<QLabel *>(u"WeekDaySnippet"_s)->text();
}

QString dayNumberOf(const EmployeeWeekStrip &strip, int dow)
{
    return strip.dayBoxes().at(dow)->findChild<QLabel *>(u"WeekDayNumber"_s)->text();
}

// Each text of every day against a label beside it with the text's own
// former style sheet: the same font size, weight and colour.
void compareDayTexts(const EmployeeWeekStrip &strip)
{
    struct Text {
        const char16_t *name;
        const char16_t *ownSheet;
    };
    static const Text kTexts[] = {{u"WeekDayLetter", u"color: @secondaryText; font-weight: 600;"},
                                  {u"WeekDayNumber", u"font-weight: bold; color: @text;"},
                                  {u"WeekDaySnippet", u"color: @text; font-size: @fs(9);"}};
    for (const QPushButton *box : strip.dayBoxes()) {
        for (const Text &text : kTexts) {
            const QString name = QString::fromUtf16(text.name);
            QLabel *label = box->parentWidget()->findChild<QLabel *>(name);
            QVERIFY2(label, qPrintable(name));
            label->ensurePolished();
            QLabel reference(u"1"_s, label->parentWidget());
            AppTheme::setStyle(&reference, QString::fromUtf16(text.ownSheet));
            reference.ensurePolished();
            QCOMPARE(label->font().pixelSize(), reference.font().pixelSize());
            QCOMPARE(label->font().weight(), reference.font().weight());
            QCOMPARE(label->palette().color(QPalette::WindowText), reference.palette().color(QPalette::WindowText));
        }
    }
}

} // namespace

class TstEmployeeWeekStrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }

    void followsTheStateAndTheWeek()
    {
        // Tuesday 15 December 2026: the week runs from Sunday the 13th.
        FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        EmployeeClockState state;
        EmployeeWeekStrip strip(&state);
        QCOMPARE(strip.sunday(), QDate(2026, 12, 13));
        QCOMPARE(strip.dayBoxes().size(), 7);
        for (int dow = 0; dow < 7; ++dow)
            QCOMPARE(stateOf(strip, dow), int(weekstrip::CellState::noSlot));

        const QPushButton *tuesday = strip.dayBoxes().at(2);
        state.applyFrame(frameWithShifts());
        strip.refresh();
        QCOMPARE(strip.dayBoxes().at(2), tuesday);
        QCOMPARE(stateOf(strip, 0), int(weekstrip::CellState::missing));
        QCOMPARE(stateOf(strip, 2), int(weekstrip::CellState::missing));
        QCOMPARE(stateOf(strip, 3), int(weekstrip::CellState::future));
        QCOMPARE(stateOf(strip, 5), int(weekstrip::CellState::noSlot));
        QCOMPARE(snippetOf(strip, 3), u"07:30–16:00"_s);

        // Today's arrival, then a history without it.
        const QJsonObject arrived{
            {u"success"_s, true},
            {u"days"_s,
             QJsonArray{QJsonObject{{u"attendance_date"_s, u"2026-12-15"_s}, {u"check_in_1"_s, u"07:35:00"_s}}}}};
        state.applyHistory(arrived, QDate(2026, 12, 15), 0);
        strip.refresh();
        QCOMPARE(stateOf(strip, 2), int(weekstrip::CellState::attended));
        state.applyHistory(QJsonObject{{u"success"_s, true}, {u"days"_s, QJsonArray()}}, QDate(2026, 12, 15), 0);
        strip.refresh();
        QCOMPARE(stateOf(strip, 2), int(weekstrip::CellState::missing));

        // Sunday of the next week: its days, its dates, every slot ahead but today's.
        clock.setNow(QDateTime(QDate(2026, 12, 20), QTime(8, 0)));
        strip.refresh();
        QCOMPARE(strip.sunday(), QDate(2026, 12, 20));
        QCOMPARE(dayNumberOf(strip, 0), u"20"_s);
        QCOMPARE(dayNumberOf(strip, 6), u"26"_s);
        QCOMPARE(stateOf(strip, 0), int(weekstrip::CellState::missing));
        QCOMPARE(stateOf(strip, 1), int(weekstrip::CellState::future));
        QCOMPARE(snippetOf(strip, 6), u""_s);
    }

    void theDaysTextsKeepTheirLook()
    {
        FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        EmployeeClockState state;
        state.applyFrame(frameWithShifts());
        EmployeeWeekStrip strip(&state);
        strip.ensurePolished();
        compareDayTexts(strip);
        // The days of a new week, made in a strip already styled.
        clock.setNow(QDateTime(QDate(2026, 12, 20), QTime(8, 0)));
        strip.refresh();
        compareDayTexts(strip);
        // A new text scale restyles them alike.
        AppTheme::apply(qApp, 1.3);
        compareDayTexts(strip);
        AppTheme::apply(qApp, 1.0);
    }
};

NUVELA_TEST_MAIN(TstEmployeeWeekStrip)

#include "tst_employee_week_strip.moc"
