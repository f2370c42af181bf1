// The kiosk tablet end to end: the role router against the local backend.
// The demo owner opens "📱 ניהול טאבלטים" from the drawer's settings group
// and creates a class tablet; signed out, the login screen's "מצב טאבלט"
// activates it with its code, the kiosk lists only that class and a child's
// tap is recorded; the corner gesture and the PIN switch the device to
// "all_classes" and, after a restart, the kiosk has no class of its own
// (the backend still gives a class tablet its class's children only); its
// emergency page alerts the managers, whose notifications sheet lists it;
// the owner of daycare 2 opens "🏷️ יצירת QR לילד" from the fixed drawer.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/session_view.h"
#include "screens/auth/login_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_notifications_sheet.h"
#include "screens/owner/security/qr_generate_screen.h"
#include "screens/owner/security/tablet_management_screen.h"
#include "screens/tablet/emergency_kiosk_screen.h"
#include "screens/tablet/tablet_kiosk_home.h"
#include "screens/tablet/tablet_router.h"
#include "services/attendance/tablet_mode.h"
#include "widgets/attendance/qr_code_view.h"
#include "widgets/base/custom_button.h"

#include "support/router_program.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// The first four tests are one story and need their order: the first stores the code, the second
// activates the tablet with it, the third changes that tablet's mode and restarts the router, and
// the fourth raises the alert from the kiosk the third left open. An early failure therefore takes
// the later ones with it. The last test signs in for itself and needs just the login view.
class TstKioskTabletFlow : public QObject, public RouterProgram {
    Q_OBJECT

    QString code; // the new tablet's activation code

    // Finds a widget by object name within the page on top. The dialogs are navigator pages too,
    // so the same call serves screens and dialogs. The default type is for waits where presence
    // alone matters; the result is null when there is no page or no match.
    template <typename T = QWidget>
    T *inTop(const QString &name) const
    {
        QWidget *top = navigator->currentPage();
        return top ? top->findChild<T *>(name) : nullptr;
    }

    // Follows the chain from the router's page through the tablet router and its switcher to the
    // kiosk, giving null as soon as a step is absent. It is called anew at each use instead of
    // being stored, because the restart in the third test replaces the whole chain.
    TabletKioskHome *kiosk() const
    {
        auto *tablet = qobject_cast<TabletRouter *>(router->currentPage());
        return tablet && tablet->switcher() ? qobject_cast<TabletKioskHome *>(tablet->switcher()->child()) : nullptr;
    }

    // A failed check in here returns from this helper alone. The failure is recorded, yet the
    // calling test goes on with its next line.
    void signOut()
    {
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router->view(), View::login);
    }

    // The children of the demo daycare, as the kiosk's holder holds them.
    QSet<qint64> classesOf(const QList<QWidget *> &tiles) const
    {
        // A tile carries just the person's id, so the class is looked up among the loaded
        // children. Tiles of children in class 1 give {1}; one child without a class would add 0,
        // and a tile with an unknown id adds nothing.
        QSet<qint64> classes;
        for (QWidget *tile : tiles)
            for (const Child &child : scope->children()->children())
                if (child.id == tile->property("personId").toLongLong())
                    classes.insert(child.classId.value_or(0));
        return classes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(500, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerCreatesAClassTablet()
    {
        auto *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        // This owner's drawer is not the fixed list, unlike that of the owner in the last test.
        // The wait makes sure the drawer has settled before an entry is looked up once, without
        // polling.
        QTRY_VERIFY(!home->drawer()->showsFixedList());
        home->openDrawer();
        OwnerDrawerItem *entry = home->drawer()->itemLabelled(u"📱 ניהול טאבלטים"_s);
        QVERIFY(entry);
        entry->click();
        QTRY_VERIFY(qobject_cast<TabletManagementScreen *>(navigator->currentPage()));
        auto *screen = qobject_cast<TabletManagementScreen *>(navigator->currentPage());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->card(1), 10000);
        shot(u"kiosk_flow_1_tablets"_s);

        screen->createButton()->click();
        QTRY_VERIFY(inTop(u"TabletTypeField"_s));
        auto *type = inTop<QComboBox>(u"TabletTypeField"_s);
        type->setCurrentIndex(type->findData(u"class"_s));
        auto *cls = inTop<QComboBox>(u"TabletClassField"_s);
        // Class 1 is what the later tests expect of the kiosk. The check of the label catches an
        // id that is missing from the box or names another class.
        cls->setCurrentIndex(cls->findData(1));
        QCOMPARE(cls->currentText(), u"כיתת החצבים"_s);
        inTop<QLineEdit>(u"TabletNameField"_s)->setText(u"טאבלט בדיקה"_s);
        shot(u"kiosk_flow_2_create_dialog"_s);
        inTop<QPushButton>(u"TabletDialogConfirm"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(inTop(u"TabletCodeText"_s), 10000);
        // Read from the dialog while it is still open and kept in the member, since the next test
        // types it into the login screen.
        code = inTop<QLabel>(u"TabletCodeText"_s)->text();
        QCOMPARE(code.size(), 12);
        shot(u"kiosk_flow_3_code_dialog"_s);
        inTop<QPushButton>(u"TabletCodeDone"_s)->click();
        // The new tablet makes four. The optional list is tested before its size is read, and the
        // && order matters for that.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->tablets() && screen->tablets()->size() == 4, 10000);
        shot(u"kiosk_flow_4_tablets_after"_s);
        navigator->pop();
        signOut();
    }

    void theTabletActivatesAndMarksAChild()
    {
        // Stops at once when the first test got no code, instead of failing later on a login that
        // cannot work.
        QVERIFY(!code.isEmpty());
        auto *login = qobject_cast<LoginScreen *>(router->currentPage());
        QVERIFY(login);
        // Switches the login form to tablet mode first, so that the code typed next goes into the
        // device key field.
        login->tabletModeButton()->click();
        QTest::keyClicks(login->deviceKeyField(), code);
        shot(u"kiosk_flow_5_login_tablet"_s);
        login->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(auth()->isAuthenticated(), 10000);
        QCOMPARE(auth()->tabletType(), std::optional<QString>(u"class"_s));
        // The session exists before the kiosk page does, so this polls until the chain is complete
        // and the kiosk has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(kiosk() && !kiosk()->isLoading(), 15000);
        QCOMPARE(kiosk()->classId(), std::optional<qint64>(1));
        const QList<QWidget *> children = kiosk()->personTiles(u"child"_s);
        QVERIFY(!children.isEmpty());
        // Exactly {1}: a child of another class, or one without a class, would enlarge the set and
        // fail.
        QCOMPARE(classesOf(children), QSet<qint64>{1});
        QVERIFY(!kiosk()->personTiles(u"employee"_s).isEmpty());
        shot(u"kiosk_flow_6_class_kiosk"_s);
        QTest::mouseClick(children.first(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"כניסת ילד נרשמה"_s, 10000);
    }

    void theCornerGestureSwitchesToAllClasses()
    {
        auto *tablet = qobject_cast<TabletRouter *>(router->currentPage());
        QVERIFY(tablet);
        // Five clicks in a row make the gesture. The position is given because mouseClick() would
        // otherwise aim at the centre of the corner widget.
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(tablet->switcher()->corner(), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(inTop(u"TabletPinField"_s));
        QTest::keyClicks(inTop<QLineEdit>(u"TabletPinField"_s), u"8642"_s);
        shot(u"kiosk_flow_7_pin"_s);
        inTop<QPushButton>(u"TabletPinContinue"_s)->click();
        // The mode choice follows once the PIN has been accepted, so this wait fails if it was
        // refused.
        QTRY_VERIFY(inTop(u"TabletModeAllClasses"_s));
        shot(u"kiosk_flow_8_modes"_s);
        inTop<QPushButton>(u"TabletModeAllClasses"_s)->click();
        QTRY_COMPARE(lastSnack(), u"מצב הוחלף ל-all_classes. הפעל מחדש את האפליקציה."_s);
        // The switch is written to the preferences, and the restart below is what brings it into
        // effect.
        QCOMPARE(prefs->string(tablet_mode::kActiveModeKey), u"all_classes"_s);
        // This run keeps the class kiosk.
        QTRY_COMPARE(navigator->depth(), 1);
        // With the dialogs gone, the running kiosk must still have class 1: the new mode must not
        // take hold halfway through a run.
        QCOMPARE(kiosk()->classId(), std::optional<qint64>(1));

        // Stands for restarting the app. The backend keeps running and the tablet is not signed
        // out, so the kiosk has to come back without the code being entered again.
        stopRouter();
        startRouter(QSize(500, 900));
        QTRY_VERIFY_WITH_TIMEOUT(kiosk() && !kiosk()->isLoading(), 20000);
        // The kiosk without a class: every child the backend gives the
        // tablet (a class tablet's own backend list stays its class's).
        QCOMPARE(kiosk()->classId(), std::nullopt);
        QVERIFY(kiosk()->classLabel().isEmpty());
        // One tile for each child the provider holds, so the kiosk itself filters nobody out in
        // this mode.
        QCOMPARE(kiosk()->personTiles(u"child"_s).size(), scope->children()->children().size());
        shot(u"kiosk_flow_9_all_classes"_s);
    }

    void theEmergencyAlertReachesTheOwner()
    {
        // Uses the kiosk that the previous test restarted and left open.
        kiosk()->emergencyButton()->click();
        QTRY_VERIFY(qobject_cast<EmergencyKioskScreen *>(navigator->currentPage()));
        auto *page = qobject_cast<EmergencyKioskScreen *>(navigator->currentPage());
        // Awaits the sent state before leaving, as the owner's sheet is checked for this alert
        // next.
        QTRY_COMPARE_WITH_TIMEOUT(page->status(), EmergencyKioskScreen::Status::sent, 10000);
        shot(u"kiosk_flow_10_emergency"_s);
        navigator->pop();
        signOut();

        auto *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        home->showNotifications();
        QTRY_VERIFY(qobject_cast<OwnerNotificationsSheet *>(navigator->currentPage()));
        auto *sheet = qobject_cast<OwnerNotificationsSheet *>(navigator->currentPage());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isLoading() && !sheet->items().isEmpty(), 10000);
        // The alert has just been raised, so it is expected at the top of the sheet.
        QCOMPARE(sheet->items().first().value(u"title"_s).toString(), u"🚨 חירום בקיוסק"_s);
        shot(u"kiosk_flow_11_owner_sheet"_s);
        navigator->pop();
        signOut();
    }

    void northOwnerMakesAChildCode()
    {
        auto *home = signInHome<OwnerHomeScreen>(u"0505678901"_s, u"owner"_s);
        QVERIFY(home);
        QTRY_VERIFY(home->drawer()->showsFixedList());
        home->openDrawer();
        OwnerDrawerItem *entry = home->drawer()->itemLabelled(u"🏷️ יצירת QR לילד"_s);
        QVERIFY(entry);
        entry->click();
        QTRY_VERIFY(qobject_cast<QrGenerateScreen *>(navigator->currentPage()));
        auto *screen = qobject_cast<QrGenerateScreen *>(navigator->currentPage());
        QTRY_VERIFY_WITH_TIMEOUT(screen->picker()->count() > 0, 10000);
        shot(u"kiosk_flow_12_qr_empty"_s);
        // The picker keeps each child's id as item data, and the first one will do. The wait above
        // guarantees that item 0 exists.
        screen->selectChild(screen->picker()->itemData(0).toLongLong());
        QTRY_VERIFY_WITH_TIMEOUT(screen->qrText().has_value(), 10000);
        // Having the text is not enough: the view must also have turned it into a code it can
        // draw.
        QVERIFY(screen->code()->isEncoded());
        shot(u"kiosk_flow_13_qr_code"_s);
        navigator->pop();
        signOut();
    }
};

NUVELA_TEST_MAIN(TstKioskTabletFlow)
#include "tst_kiosk_tablet_flow.moc"
