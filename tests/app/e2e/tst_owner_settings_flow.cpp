// The daycare's settings end to end, the whole root against the local
// backend: the seed owner sees the settings card on the dashboard (no SMS
// sender: 75 %), opens "⚙️ הגדרות מעון" from the drawer, lets a staff
// permission save itself and finds it stored when the screen opens again,
// searches "Gps" and saves with "שמירה"; the seed's manager reaches the
// same screen through "ניהול מעון" → "הגדרות מעון באפליקציה"; other staff
// members have no way there.

#include "providers/owner_provider.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/employee/home/staff_home_actions.h"
#include "screens/link_pages.h"
#include "screens/owner/home/owner_dashboard_tab.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/settings/missing_required_sheet.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/owner/settings/settings_cards.h"
#include "widgets/settings/owner_settings_progress_meter.h"

#include "support/app_program.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstOwnerSettingsFlow : public QObject, AppProgram {
    Q_OBJECT

    template <typename T>
    T *top()
    {
        T *page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = qobject_cast<T *>(navigator()->currentPage())) != nullptr; }, 10000);
        return page;
    }
    // `shown`, when given, is scrolled into view first.
    void shoot(const QString &name, QWidget *shown = nullptr)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        for (int width : {500, 1400}) {
            app->resize(width, 860);
            QTest::qWait(300);
            saveShotShowing(app.get(), shown, u"owner_settings_flow_"_s + name + u'_' + QString::number(width));
        }
        app->resize(1100, 800);
        QTest::qWait(100);
    }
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
    static QCheckBox *permissionBox(OwnerSettingsScreen *screen, const QString &key)
    {
        for (QCheckBox *box : screen->findChildren<QCheckBox *>(u"SettingsCheckRow"_s))
            if (box->property("permissionKey").toString() == key)
                return box;
        return nullptr;
    }
    static void openPermissions(OwnerSettingsScreen *screen)
    {
        screen->groupCards().last()->setExpanded(true);
        screen->sectionCard(u"permissions"_s)->setExpanded(true);
    }
    QJsonObject storedPermissions(const QString &ownerToken)
    {
        const QJsonObject settings = backend->send("GET", u"/owner/settings"_s, {}, ownerToken).json();
        return QJsonDocument::fromJson(settings.value(u"role_permissions"_s).toString().toUtf8()).object();
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(startProgram());
        // The program's start registers the pages opened by name.
        registerLinkPages();
    }
    void cleanupTestCase() { stopProgram(); }

    void ownerWorksThroughTheSettings()
    {
        auto *home = signIn<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        // The dashboard's card: three of four required sections.
        OwnerSettingsProgressMeter *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = home->dashboard()->findChild<OwnerSettingsProgressMeter *>()), 10000);
        QCOMPARE(card->percentLabel()->text(), u"75%"_s);
        QCOMPARE(card->missingChip()->text(), u"חובה אחת חסרה"_s);
        QVERIFY(!card->optionalBox());
        shoot(u"1_dashboard"_s);

        OwnerSettingsScreen *screen = openFromDrawer(home);
        QVERIFY(screen);
        QCOMPARE(screen->meter()->percentLabel()->text(), u"75%"_s);
        shoot(u"2_groups"_s);

        // A staff permission saves itself two seconds after the toggle.
        openPermissions(screen);
        QCheckBox *payroll = permissionBox(screen, u"employee.view_payroll"_s);
        QVERIFY(payroll);
        QVERIFY(!payroll->isChecked());
        payroll->click();
        shoot(u"3_permissions"_s, screen->sectionCard(u"permissions"_s));
        const QString ownerToken = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        QTRY_VERIFY_WITH_TIMEOUT(
            storedPermissions(ownerToken).value(u"employee"_s).toObject().value(u"view_payroll"_s).toBool(), 8000);
        QVERIFY(!snacksShown.contains(u"ההגדרות נשמרו בהצלחה"_s));
        navigator()->pop();
        QTRY_COMPARE(navigator()->depth(), 1);

        // Opened again, the box shows what was stored.
        screen = openFromDrawer(home);
        QVERIFY(screen);
        openPermissions(screen);
        QTRY_VERIFY(!screen->owner()->isLoading());
        QTRY_VERIFY(permissionBox(screen, u"employee.view_payroll"_s)->isChecked());
        QVERIFY(!permissionBox(screen, u"employee.send_messages"_s)->isChecked());

        // The search.
        QTest::keyClicks(screen->searchField(), u"Gps"_s);
        QStringList shown;
        for (SettingsSectionCard *section : screen->sectionCards())
            if (section->isVisibleTo(screen))
                shown.append(section->section().title);
        QCOMPARE(shown, QStringList{u"הגדרות מיקום (GPS)"_s});
        QVERIFY(screen->lockedUsersTile()->isVisibleTo(screen));
        shoot(u"4_search"_s);
        screen->searchClearButton()->click();

        // The sheet of the missing required sections: nothing but the SMS sender, which it does not list.
        QTest::mouseClick(screen->meter(), Qt::LeftButton);
        MissingRequiredSheet *sheet = top<MissingRequiredSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->hintLabel()->text(), u"כל שדות החובה מולאו — תודה!"_s);
        shoot(u"5_sheet"_s);
        sheet->finish();
        QTRY_COMPARE(navigator()->currentPage(), screen);

        // "שמירה": no lock is set, so it saves at once.
        screen->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(snacksShown.contains(u"ההגדרות נשמרו בהצלחה"_s), 10000);
        shoot(u"7_saved"_s);
        QVERIFY(storedPermissions(ownerToken).value(u"employee"_s).toObject().value(u"view_payroll"_s).toBool());
        navigator()->pop();
        QTRY_COMPARE(navigator()->depth(), 1);
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router()->view(), AuthWrapper::View::login);
    }

    void managerReachesTheSameScreen()
    {
        auto *home = signIn<EmployeeHomeScreen>(u"0502345678"_s, u"employee"_s);
        QVERIFY(home);
        home->openDrawer();
        QToolButton *toggle = nullptr;
        QTRY_VERIFY((toggle = test::reached<QToolButton>(home, u"DaycareManagementToggle"_s)));
        toggle->click();
        auto *inApp = home->findChild<QPushButton *>(u"DaycareSettingsInApp"_s);
        QVERIFY(inApp);
        QTRY_VERIFY(inApp->isVisible());
        inApp->click();
        OwnerSettingsScreen *screen = top<OwnerSettingsScreen>();
        QVERIFY(screen);
        QVERIFY(!screen->wizardMode());
        QTRY_VERIFY_WITH_TIMEOUT(screen->settingsApplied(), 10000);
        QCOMPARE(screen->values().name, u"גן נובלה הדגמה"_s);
        openPermissions(screen);
        QVERIFY(permissionBox(screen, u"employee.view_payroll"_s)->isChecked());
        shoot(u"6_manager"_s);
        navigator()->pop();
        QTRY_COMPARE(navigator()->depth(), 1);
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router()->view(), AuthWrapper::View::login);
    }

    void managerOpensTheOwnersScreensByName()
    {
        // The staff home asks the navigator for the owner's screens by name;
        // each is the real screen, not the placeholder of a missing page.
        auto *home = signIn<EmployeeHomeScreen>(u"0502345678"_s, u"employee"_s);
        QVERIFY(home);
        const QList<std::pair<QString, const char *>> screens{
            {u"JournalScreen"_s, "nuvela::JournalScreen"},
            {u"ShoppingListScreen"_s, "nuvela::ShoppingListScreen"},
            {u"SuppliersListScreen"_s, "nuvela::SuppliersListScreen"},
            {u"OwnerSettingsScreen"_s, "nuvela::OwnerSettingsScreen"},
            {u"FinanceScreen"_s, "nuvela::FinanceScreen"},
        };
        for (const auto &[screen, className] : screens) {
            const std::unique_ptr<QWidget> page(staff_home_actions::createScreen(screen));
            QVERIFY2(page, qPrintable(screen));
            QCOMPARE(page->metaObject()->className(), className);
        }
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router()->view(), AuthWrapper::View::login);
    }

    void otherStaffHaveNoWayThere()
    {
        auto *home = signIn<EmployeeHomeScreen>(u"0503456789"_s, u"employee"_s);
        QVERIFY(home);
        home->openDrawer();
        QTest::qWait(300);
        QVERIFY(!home->findChild<QPushButton *>(u"DaycareSettingsInApp"_s));
        // Even asked for by name, the manager's screens are not built for them.
        for (const QString &screen : {u"OwnerSettingsScreen"_s, u"FinanceScreen"_s}) {
            const std::unique_ptr<QWidget> page(staff_home_actions::createScreen(screen));
            QVERIFY(page);
            QCOMPARE(page->metaObject()->className(), "nuvela::PlaceholderPage");
        }
    }
};

NUVELA_TEST_MAIN(TstOwnerSettingsFlow)
#include "tst_owner_settings_flow.moc"
