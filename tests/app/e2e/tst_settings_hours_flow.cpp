// The settings of hours, leave, holiday pay and the attendance model end to
// end, the whole root against the local backend: the seed owner opens
// "⚙️ הגדרות מעון" from the drawer, changes Sunday's hours and copies them
// to the week, changes a leave field and a holiday-pay switch, closes and
// reopens the screen and finds them stored; the attendance model set to
// `direct` then changes what the parent's home offers.

#include "providers/owner_provider.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_cards.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/home/parent_home_tab.h"
#include "widgets/pickers/time_picker_dialog.h"

#include "support/app_program.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Changes settings through the owner's screen and checks each result from the other side, by
// asking the backend directly with a token of its own. The screen stores in three ways here: the
// holiday-pay switch goes out on its click, the hours and the leave field with the automatic save,
// and the attendance model with the save button. The parent's slot depends on that last change, so
// it has to run second, in the order of declaration.
class TstSettingsHoursFlow : public QObject, AppProgram {
    Q_OBJECT

    QString ownerToken;

    // Waits up to 10 seconds for a page of this type and returns at once if it is already current.
    // The result of the wait is dropped because a timeout shows as a null pointer, which the
    // callers check.
    template <typename T>
    T *top()
    {
        T *page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = qobject_cast<T *>(navigator()->currentPage())) != nullptr; }, 10000);
        return page;
    }
    void shoot(const QString &name, QWidget *shown)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        for (int width : {500, 1400}) {
            app->resize(width, 860);
            QTest::qWait(300);
            saveShotShowing(app.get(), shown, u"settings_hours_flow_"_s + name + u'_' + QString::number(width));
        }
        app->resize(1100, 800);
        QTest::qWait(100);
    }
    // Gives null when the entry or the screen doesn't appear in time. The last wait lets the
    // stored settings reach the fields, so that the callers don't read or edit them before they
    // are filled.
    OwnerSettingsScreen *openFromDrawer(OwnerHomeScreen *home)
    {
        OwnerDrawerItem *entry = nullptr;
        (void)QTest::qWaitFor([&] { return (entry = home->drawer()->itemLabelled(u"⚙️ הגדרות מעון"_s)); },
                              10000);
        if (!entry)
            return nullptr;
        entry->click();
        OwnerSettingsScreen *screen = top<OwnerSettingsScreen>();
        if (screen)
            (void)QTest::qWaitFor([&] { return screen->settingsApplied(); }, 10000);
        return screen;
    }
    // A card sits inside a group, so the group whose letter matches is opened before the card
    // itself. The body name must belong to an existing card, as the result is used without a
    // check.
    static SettingsSectionCard *openCard(OwnerSettingsScreen *screen, const QString &body)
    {
        SettingsSectionCard *card = screen->sectionCard(body);
        for (SettingsGroupCard *group : screen->groupCards())
            if (group->group().letter == card->section().group)
                group->setExpanded(true);
        card->setExpanded(true);
        return card;
    }
    // The text fields share one object name, so the accessible name tells them apart.
    static QLineEdit *fieldLabelled(QWidget *in, const QString &label)
    {
        for (QLineEdit *edit : in->findChildren<QLineEdit *>(u"SettingsTextField"_s))
            if (edit->accessibleName() == label)
                return edit;
        return nullptr;
    }
    // Each call sends a new request, so a QTRY macro around it polls the backend until the value
    // arrives.
    QJsonObject stored() { return backend->send("GET", u"/owner/settings"_s, {}, ownerToken).json(); }
    QJsonObject storedPay() { return backend->send("GET", u"/owner/holiday-pay-settings"_s, {}, ownerToken).json(); }
    void closeScreen()
    {
        navigator()->pop();
        QTRY_COMPARE(navigator()->depth(), 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(startProgram());
        ownerToken = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
    }
    void cleanupTestCase() { stopProgram(); }

    void ownerSetsTheWeekLeaveAndHolidayPay()
    {
        auto *home = signIn<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        OwnerSettingsScreen *screen = openFromDrawer(home);
        QVERIFY(screen);

        // Sunday opens at 07:00, then the week takes Sunday's hours.
        SettingsSectionCard *hours = openCard(screen, u"working_hours"_s);
        // The first time field in the row is the opening hour; the 07:30 expected below confirms
        // it.
        QPushButton *sundayOpen = hours->findChild<QWidget *>(u"WorkingDay_sunday"_s)
                                      ->findChildren<QPushButton *>(u"SettingsTimeField"_s)
                                      .first();
        QCOMPARE(sundayOpen->text(), u"07:30"_s);
        sundayOpen->click();
        TimePickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = app->findChild<TimePickerDialog *>()) && picker->isVisible());
        QCOMPARE(picker->time(), QTime(7, 30));
        picker->hourBox()->setValue(7);
        picker->minuteBox()->setValue(0);
        picker->okButton()->click();
        QTRY_COMPARE(sundayOpen->text(), u"07:00"_s);
        // The copy covers Monday to Thursday, as the message says. Friday keeps its own 07:30,
        // which is checked once the save is through.
        hours->findChild<QToolButton *>(u"WorkingHoursCopySunday"_s)->click();
        QVERIFY(sawSnack(u"הוחל 07:00–16:30 על שני׳–חמישי"_s));
        shoot(u"1_hours"_s, hours);

        // A leave field and a holiday-pay switch.
        SettingsSectionCard *leave = openCard(screen, u"leave_settings"_s);
        QLineEdit *vacation = fieldLabelled(leave, u"ימי חופשה שנתיים"_s);
        QCOMPARE(vacation->text(), u"12"_s);
        // With the old text selected, the typed digits replace it: 12 becomes 14 instead of
        // gaining two digits. Typing also emits textEdited, which setText doesn't.
        vacation->selectAll();
        QTest::keyClicks(vacation, u"14"_s);
        SettingsSectionCard *pay = openCard(screen, u"holiday_pay"_s);
        QCheckBox *deduct = nullptr;
        QTRY_VERIFY((deduct = pay->findChild<QCheckBox *>(u"HolidayPay_concentrated_leave_auto_deduct"_s))
                    && deduct->isVisibleTo(pay));
        QVERIFY(!deduct->isChecked());
        deduct->click();
        // The backend holds the switch as the number 1. A JSON true would read as 0 here, since
        // toInteger falls back to its default for anything but a number.
        QTRY_COMPARE(storedPay().value(u"concentrated_leave_auto_deduct"_s).toInteger(), 1);
        shoot(u"2_group_b"_s, pay);

        // The automatic save stores the rest.
        QTRY_COMPARE_WITH_TIMEOUT(stored().value(u"vacation_days_per_year"_s).toInteger(), 14, 8000);
        QCOMPARE(stored().value(u"open_time_thursday"_s).toString(), u"07:00"_s);
        QCOMPARE(stored().value(u"open_time_friday"_s).toString(), u"07:30"_s);
        closeScreen();

        // Opened again, the screen shows what was stored.
        screen = openFromDrawer(home);
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->owner()->isLoading(), 10000);
        // Counted from Sunday at 0, index 4 is Thursday, the last day the copy reached.
        QTRY_COMPARE(screen->values().days.at(4).open, u"07:00"_s);
        QCOMPARE(screen->values().vacationDaysPerYear, u"14"_s);
        pay = openCard(screen, u"holiday_pay"_s);
        // The screen is a new one, so the switch has to be found again; the earlier pointer
        // belongs to the closed screen.
        QTRY_VERIFY((deduct = pay->findChild<QCheckBox *>(u"HolidayPay_concentrated_leave_auto_deduct"_s))
                    && deduct->isVisibleTo(pay) && deduct->isChecked());

        // Groups C and D as the owner sees them.
        SettingsSectionCard *model = openCard(screen, u"attendance_model"_s);
        openCard(screen, u"staffing"_s);
        shoot(u"3_group_c"_s, model);
        SettingsSectionCard *birthday = openCard(screen, u"reminders_birthday"_s);
        openCard(screen, u"reminders_parents"_s);
        shoot(u"4_group_d"_s, birthday);

        // The attendance model goes to `direct`.
        model->findChild<QRadioButton *>(u"AttendanceModel_direct"_s)->click();
        screen->saveButton()->click();
        QVERIFY(sawSnack(u"ההגדרות נשמרו בהצלחה"_s));
        // Read once without polling, because the message awaited above comes when the save has
        // succeeded.
        QCOMPARE(stored().value(u"attendance_model"_s).toString(), u"direct"_s);
        closeScreen();
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router()->view(), AuthWrapper::View::login);
    }

    void theParentsHomeFollowsTheModel()
    {
        auto *home = signIn<ParentHomeScreen>(u"0541000001"_s, u"parent"_s);
        QVERIFY(home);
        auto *tab = qobject_cast<ParentHomeTab *>(home->currentTab());
        QVERIFY(tab);
        // The wording comes with the direct model that the owner's slot stored.
        QTRY_COMPARE_WITH_TIMEOUT(tab->callToActionText(), u"דיווח כניסה"_s, 10000);
        shoot(u"5_parent_home"_s, tab->callToAction());
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router()->view(), AuthWrapper::View::login);
    }
};

NUVELA_TEST_MAIN(TstSettingsHoursFlow)
#include "tst_settings_hours_flow.moc"
