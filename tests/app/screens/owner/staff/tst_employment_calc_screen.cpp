// The position calculator's page: the default week and its results, the
// settings that rebuild the days or keep them, a day's time picker, the
// hours mode and a day switched off after a calculation.

#include "screens/owner/staff/employment_calc_screen.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/pickers/time_picker_dialog.h"

#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Works the page through its own buttons, switches and fields. Each test opens a fresh page, so no
// setting or typed value carries over to the next. Day indexes start at 0, so the sixth day is
// index 5 and has no card in a five-day week.
class TstEmploymentCalcScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<NavigatorWindow> window;
    // Usable only between open() and cleanup(); the window is built around it and the tests never
    // delete it themselves.
    EmploymentCalcScreen *screen = nullptr;

    void open()
    {
        screen = new EmploymentCalcScreen;
        window = std::make_unique<NavigatorWindow>(screen, QSize(500, 1400));
        QVERIFY(QTest::qWaitForWindowExposed(window->root.get()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        ensureBundledAssets();
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void cleanup()
    {
        window.reset();
        // Objects passed to deleteLater() go only once their DeferredDelete event is handled, so
        // those events are flushed here instead of running into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void theDefaultWeek()
    {
        open();
        QVERIFY(screen->segment(u"private"_s)->isChecked());
        QVERIFY(screen->segment(u"5"_s)->isChecked());
        QVERIFY(screen->segment(u"range"_s)->isChecked());
        QVERIFY(screen->breakSwitch()->isChecked());
        QVERIFY(!screen->dayCard(5));
        // Net time is the day's span less the 45-minute break. From 8:00 to 17:21 is 9:21, which
        // leaves 8:36. The last day is an hour shorter.
        QCOMPARE(screen->netLabel(0)->text(), u"8:36 נטו (-45ד׳)"_s);
        QCOMPARE(screen->netLabel(4)->text(), u"7:36 נטו (-45ד׳)"_s);
        QCOMPARE(screen->timeButton(0, true)->text(), u"17:21"_s);
        QVERIFY(screen->resultsPanel()->isHidden());
        screen->calculateButton()->click();
        QVERIFY(!screen->resultsPanel()->isHidden());
        // Four days of 8:36 and one of 7:36 add up to 42:00. Over a month that is 42 × 52 / 12 =
        // 182, the breaks are 5 × 45 = 225 minutes, and 42 hours make exactly 100%.
        QCOMPARE(screen->figure(u"שעות שבועיות"_s), u"42.0"_s);
        QCOMPARE(screen->figure(u"שעות חודשיות"_s), u"182.0"_s);
        QCOMPARE(screen->figure(u"ימי עבודה"_s), u"5"_s);
        QCOMPARE(screen->figure(u"דקות הפסקה"_s), u"225"_s);
        QCOMPARE(screen->percentText(), u"100.0%"_s);
        QCOMPARE(screen->bandText(), u"משרה מלאה (100%)"_s);
        // Lets the layout take in the newly shown results before the picture is taken.
        QCoreApplication::processEvents();
        saveShot(window->root.get(), u"employment_calc_1_results"_s);
    }

    void settingsRebuildOrKeepTheDays()
    {
        open();
        screen->segment(u"6"_s)->click();
        QVERIFY(screen->dayCard(5));
        screen->calculateButton()->click();
        // The percentage comes from the unrounded total: 46.25 / 42 gives 110.1%, while the
        // rounded 46.3 would give 110.2%.
        QCOMPARE(screen->figure(u"שעות שבועיות"_s), u"46.3"_s);
        QCOMPARE(screen->percentText(), u"110.1%"_s);
        QCOMPARE(screen->bandText(), u"110.1% — מעבר למשרה מלאה (שעות נוספות)"_s);

        // A day switched off after a calculation leaves the results as they were.
        screen->daySwitch(5)->click();
        QTRY_VERIFY(!screen->timeButton(5, false));
        QVERIFY(!screen->resultsPanel()->isHidden());
        QCOMPARE(screen->percentText(), u"110.1%"_s);

        // The input mode keeps the days and hides the results.
        screen->segment(u"hours"_s)->click();
        QVERIFY(screen->resultsPanel()->isHidden());
        QVERIFY(!screen->days().at(5).works);
        QCOMPARE(screen->hoursField(0)->text(), u"7.5"_s);
        QLineEdit *hours = screen->hoursField(1);
        hours->setText(u"שמונה"_s);
        // setText() does not emit textEdited, which Qt keeps for typing by the user, so the signal
        // is sent by hand. Text that is not a number counts as 0 hours and the net label falls
        // back to a dash.
        Q_EMIT hours->textEdited(hours->text());
        QCOMPARE(screen->days().at(1).hours, 0.0);
        QCOMPARE(screen->netLabel(1)->text(), u"—"_s);

        // The sector brings every day back to its default.
        screen->segment(u"public"_s)->click();
        // The sector resets what the days hold but not how many there are: the six chosen earlier
        // stay.
        QCOMPARE(screen->days().size(), 6);
        QVERIFY(screen->days().at(5).works);
        QCOMPARE(screen->days().at(1).hours, 7.0);
        // Typed hours count as gross: 5 × 6.25 + 5 = 36.25 hours.
        screen->calculateButton()->click();
        // A 7-hour day less 45 minutes is 6.25. Against a 40-hour full week, 36.25 / 40 = 90.6%.
        QCOMPARE(screen->percentText(), u"90.6%"_s);
        QCOMPARE(screen->bandText(), u"90.6% משרה"_s);
        screen->breakSwitch()->click();
        QVERIFY(screen->resultsPanel()->isHidden());
    }

    void aDaysTimePicker()
    {
        open();
        screen->timeButton(0, true)->click();
        QTRY_VERIFY(window->navigator->findChild<TimePickerDialog *>());
        auto *picker = window->navigator->findChild<TimePickerDialog *>();
        QCOMPARE(picker->hourBox()->value(), 17);
        picker->hourBox()->setValue(14);
        picker->minuteBox()->setValue(0);
        picker->okButton()->click();
        QTRY_COMPARE(screen->timeButton(0, true)->text(), u"14:00"_s);
        // Exactly six hours lose the break.
        QCOMPARE(screen->netLabel(0)->text(), u"5:15 נטו (-45ד׳)"_s);
        // Waits for the first picker to be gone; otherwise the next findChild() could return the
        // closing one.
        QTRY_VERIFY(!window->navigator->findChild<TimePickerDialog *>());

        screen->timeButton(0, true)->click();
        QTRY_VERIFY(window->navigator->findChild<TimePickerDialog *>());
        picker = window->navigator->findChild<TimePickerDialog *>();
        // Only the hour changes, since the picker opens on the stored 14:00 and keeps its minutes.
        picker->hourBox()->setValue(7);
        picker->okButton()->click();
        QTRY_COMPARE(screen->timeButton(0, true)->text(), u"07:00"_s);
        // An end of 07:00 lies before the 8:00 start. It is not read as a night shift: the day has
        // no net time and drops out of the working days, leaving 4 of 5.
        QCOMPARE(screen->netLabel(0)->text(), u"—"_s);
        screen->calculateButton()->click();
        QCOMPARE(screen->figure(u"ימי עבודה"_s), u"4"_s);
    }
};

NUVELA_TEST_MAIN(TstEmploymentCalcScreen)
#include "tst_employment_calc_screen.moc"
