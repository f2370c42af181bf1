// The weekend-parent rota end to end, the whole program against the local
// backend: the owner of "גן נובלה צפון" opens "⭐ אבא ואמא של שבת" from the
// fixed drawer, switches the module on, starts the rotation of a class,
// generates its ceremonies, marks one done, swaps an absent child and makes a
// certificate, through the screen's own dialogs; then the staff member of
// "כיתת הרקפות" finds the swapped turn under the same row of her drawer.
// With NUVELA_SCREENSHOT_DIR set the three tabs are saved at 500 and 1400
// pixels wide.

#include "nuvela_app.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/employee/home/employee_drawer.h"
#include "screens/employee/home/employee_drawer_reorder_view.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/employee/self_service/employee_shabbat_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/weekend_rota/shabbat_parents_screen.h"
#include "widgets/frame/navigator.h"

#include "support/app_program.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstWeekendRotaFlow : public QObject, AppProgram {
    Q_OBJECT

    void shoot(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        app->resize(500, 900);
        QTest::qWait(250);
        saveShot(app.get(), u"weekend_rota_flow_"_s + name);
        app->resize(1400, 900);
        QTest::qWait(250);
        saveShot(app.get(), u"weekend_rota_flow_"_s + name + u"_wide"_s);
        app->resize(500, 900);
    }
    // Clicks the button named `name` on the dialog shown now.
    void answer(const QString &dialog, const QString &button)
    {
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->currentPage()->objectName(), dialog, 10000);
        QPushButton *choice = navigator()->currentPage()->findChild<QPushButton *>(button);
        QVERIFY2(choice, qPrintable(button));
        choice->click();
    }
    QString lastSnack() const { return snacksShown.isEmpty() ? QString() : snacksShown.constLast(); }
    QWidget *cardOf(ShabbatParentsScreen *screen, qint64 id)
    {
        for (QWidget *card : screen->cards())
            if (card->property("turnId").toLongLong() == id)
                return card;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(startProgram(QSize(500, 900)));
    }
    void cleanupTestCase() { stopProgram(); }

    void theOwnerRunsTheRotaAndTheStaffSeesTheSwap()
    {
        OwnerHomeScreen *home = signIn<OwnerHomeScreen>(u"0505678901"_s, u"owner"_s);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(u"⭐ אבא ואמא של שבת"_s), 15000);
        home->drawer()->itemLabelled(u"⭐ אבא ואמא של שבת"_s)->click();
        QTRY_VERIFY(qobject_cast<ShabbatParentsScreen *>(navigator()->currentPage()));
        auto *rota = qobject_cast<ShabbatParentsScreen *>(navigator()->currentPage());
        QTRY_VERIFY_WITH_TIMEOUT(!rota->isLoading(), 10000);
        shoot(u"1_schedule_off"_s);

        // The module on.
        rota->selectTab(2);
        QSignalSpy saved(rota, &ShabbatParentsScreen::saveEnded);
        rota->findChild<QCheckBox *>(u"ShabbatEnabled"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QVERIFY(rota->generateAction()->isVisible());
        shoot(u"2_settings"_s);

        // The second class's rotation, then its ceremonies.
        rota->selectTab(1);
        QSignalSpy rotated(rota, &ShabbatParentsScreen::rotationLoaded);
        QComboBox *classes = rota->classBox(1);
        classes->setCurrentIndex(classes->findData(8));
        Q_EMIT classes->activated(classes->currentIndex());
        QTRY_COMPARE_WITH_TIMEOUT(rotated.size(), 1, 10000);
        rota->findChild<QPushButton *>(u"ShabbatInitRotation"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!rota->girls().isEmpty(), 10000);
        shoot(u"3_rotation"_s);
        rota->generateAction()->click();
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->currentPage()->objectName(), u"ShabbatWeeksDialog"_s, 10000);
        navigator()->currentPage()->findChild<QLineEdit *>(u"ShabbatWeeksField"_s)->setText(u"8"_s);
        answer(u"ShabbatWeeksDialog"_s, u"ShabbatWeeksCreate"_s);
        QTRY_VERIFY_WITH_TIMEOUT(lastSnack().startsWith(u"נוצרו "_s), 10000);

        // Back to "כיתת הרקפות": its first turn done for the boy, the girl absent, a certificate.
        rota->selectTab(0);
        QSignalSpy loaded(rota, &ShabbatParentsScreen::scheduleLoaded);
        classes = rota->classBox(0);
        classes->setCurrentIndex(classes->findData(3));
        Q_EMIT classes->activated(classes->currentIndex());
        QTRY_VERIFY_WITH_TIMEOUT(loaded.size() >= 1, 10000);
        // This week's turn is on its Friday, next week's a week later: each is
        // shown in the month of its own Friday, which may be the next one.
        const QDate friday = QDate::currentDate().addDays(5 - QDate::currentDate().dayOfWeek() % 7);
        const QDate nextFriday = friday.addDays(7);
        rota->chooseYear(nextFriday.year());
        rota->chooseMonth(nextFriday.month());
        QTRY_VERIFY_WITH_TIMEOUT(cardOf(rota, 10), 10000);
        cardOf(rota, 10)->findChild<QToolButton *>(u"ShabbatCompleteButton"_s)->click();
        answer(u"ShabbatCompleteDialog"_s, u"ShabbatCompleteDialogYes"_s);
        QVERIFY(sawSnack(u"הטכס סומן כבוצע"_s));
        rota->chooseYear(friday.year());
        rota->chooseMonth(friday.month());
        QTRY_VERIFY_WITH_TIMEOUT(cardOf(rota, 9), 10000);
        cardOf(rota, 9)->findChild<QToolButton *>(u"ShabbatSwapButton"_s)->click();
        answer(u"ShabbatSwapDialog"_s, u"ShabbatSwapDialog_female"_s);
        QTRY_VERIFY_WITH_TIMEOUT(lastSnack().startsWith(u"הוחלף: "_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            cardOf(rota, 9) && cardOf(rota, 9)->findChild<QLabel *>(u"ShabbatGirlName"_s)->property("struck").toBool(),
            10000);
        cardOf(rota, 9)->findChild<QToolButton *>(u"ShabbatCertificateButton"_s)->click();
        answer(u"ShabbatCertificateDialog"_s, u"ShabbatCertificateDialog_male"_s);
        QVERIFY(sawSnack(u"תעודה נוצרה!"_s));
        shoot(u"4_schedule"_s);

        // The staff member of the class.
        while (navigator()->depth() > 1)
            navigator()->pop();
        runTask(auth()->logout());
        QTRY_COMPARE_WITH_TIMEOUT(router()->view(), AuthWrapper::View::login, 10000);
        auto *staff = signIn<EmployeeHomeScreen>(u"0506789012"_s, u"employee"_s);
        QVERIFY(staff);
        // Her built-in drawer shows the rota once an order is saved.
        staff->openDrawer();
        EmployeeDrawer *drawer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((drawer = qobject_cast<EmployeeDrawer *>(staff->drawerWidget())), 10000);
        if (!drawer->entryIds().contains(u"shabbat_parents"_s)) {
            Q_EMIT drawer->longPressed();
            QCoreApplication::processEvents();
            auto *reorder = qobject_cast<EmployeeDrawerReorderView *>(staff->drawerWidget());
            QVERIFY(reorder);
            reorder->findChild<QPushButton *>(u"ReorderSave"_s)->click();
            QVERIFY(sawSnack(u"סדר התפריט נשמר"_s));
            staff->closeDrawer();
            staff->openDrawer();
        }
        QPushButton *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (entry = test::reached<QPushButton>(staff->drawerWidget(), u"emp_drawer_shabbat_parents"_s)), 10000);
        entry->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<EmployeeShabbatScreen *>(navigator()->currentPage()), 10000);
        auto *upcoming = qobject_cast<EmployeeShabbatScreen *>(navigator()->currentPage());
        QTRY_VERIFY_WITH_TIMEOUT(!upcoming->isLoading(), 10000);
        bool swapped = false;
        for (const QJsonObject &week : upcoming->weeks())
            swapped = swapped
                || (week.value(u"id"_s).toInteger() == 9
                    && week.value(u"girl_status"_s).toString() == u"absent_swapped"_s);
        QVERIFY(swapped);
        shoot(u"5_staff_upcoming"_s);
    }
};

NUVELA_TEST_MAIN(TstWeekendRotaFlow)
#include "tst_weekend_rota_flow.moc"
