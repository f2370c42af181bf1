// The biometric administration end to end: the role router against the
// local backend. The demo owner opens "משתמשים נעולים" from the daycare's
// settings and releases a lockout; the owner of the second daycare (whose
// home shows the built-in drawer) opens "🔐 אימות נוכחות (פנים)", switches
// face recognition on the kiosks on and opens the failed attempts; דנה
// אברהם opens "אימות אישי" from her drawer and registers her device after
// its prompt. With NUVELA_SCREENSHOT_DIR set it saves a picture of each page.

#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/employee/attendance/employee_biometric_self_screen.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/security/biometric_attempts_screen.h"
#include "screens/owner/security/biometric_settings_screen.h"
#include "screens/owner/security/owner_lockouts_screen.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "services/api_service.h"
#include "services/attendance/biometric_service.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"

#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Walks three users through the lockouts, the face recognition settings and a device's
// registration, on one router and one backend started in initTestCase. Each slot signs in, works
// through the pages and signs out to the login, where the next begins. What a page shows is
// checked together with what reached the backend, either by the requests it recorded or by reading
// the stored values back, and the bridge holds the snack bars shown.
class TstBiometricAdminFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <typename T>
    T *top() const
    {
        // Null while another page is on top, so it can be polled until the wanted one has opened.
        return qobject_cast<T *>(navigator->currentPage());
    }
    void signOut()
    {
        // Closes the pages above the first before the logout, so the login isn't covered by one of
        // them.
        while (navigator->depth() > 1)
            navigator->pop();
        runTask(auth()->logout());
        QTRY_COMPARE(router->view(), View::login);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The backend comes first, as the router's sign-ins go to it; its error text is printed if
        // it doesn't start.
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(500, 860));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerReleasesALockedUser()
    {
        auto *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        // "⚙️ הגדרות מעון" of the drawer's settings group.
        QTRY_VERIFY(home->drawer()->itemLabelled(u"⚙️ הגדרות מעון"_s));
        home->drawer()->itemLabelled(u"⚙️ הגדרות מעון"_s)->click();
        OwnerSettingsScreen *settings = nullptr;
        QTRY_VERIFY((settings = top<OwnerSettingsScreen>()));
        auto *lockedUsers = settings->findChild<QPushButton *>(u"OwnerSettingsLockedUsers"_s);
        QVERIFY(lockedUsers);
        shot(u"biometric_flow_1_settings_row"_s);
        lockedUsers->click();

        OwnerLockoutsScreen *lockouts = nullptr;
        QTRY_VERIFY((lockouts = top<OwnerLockoutsScreen>()));
        QTRY_VERIFY_WITH_TIMEOUT(!lockouts->isLoading(), 10000);
        QVERIFY(!lockouts->error());
        // The count and the order matter: the states below are read by row, and the second row is
        // the one released.
        QCOMPARE(lockouts->rows().size(), 3);
        QStringList states;
        for (QWidget *row : lockouts->rows())
            states << row->findChild<QLabel *>(u"LockoutState"_s)->text();
        // One row of each kind: blocked by hand until released, locked for a time, and already run
        // out.
        QCOMPARE(states.at(0), u"הורה · חסום ידנית עד שחרור"_s);
        // Only the start is compared, because the time left that follows goes down while the test
        // runs.
        QVERIFY2(states.at(1).startsWith(u"עובד/ת · נעול עוד "_s), qPrintable(states.at(1)));
        QCOMPARE(states.at(2), u"רו\"ח · פג"_s);
        shot(u"biometric_flow_2_lockouts"_s);

        // "שחרר" on גלית אדלר's lock, confirmed.
        bridge->clear();
        // Set up before the click, so that the signal can't be missed however soon the call ends.
        QSignalSpy ended(lockouts, &OwnerLockoutsScreen::unlockEnded);
        lockouts->rows().at(1)->findChild<QPushButton *>(u"LockoutRelease"_s)->click();
        ConfirmDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = shown<ConfirmDialog>()));
        QCOMPARE(confirm->findChild<QLabel *>(u"OwnerConfirmText"_s)->text(),
                 u"לשחרר את גלית אדלר? המשתמש יוכל להתחבר מיד."_s);
        shot(u"biometric_flow_3_release_confirm"_s);
        confirm->confirmButton()->click();
        // The dialog's answer starts a call to the backend; the message and the rows are read only
        // after its end.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QCOMPARE(lastSnack(), u"גלית אדלר שוחרר/ה"_s);
        // The released row is gone without the page being opened again: three less one.
        QCOMPARE(lockouts->rows().size(), 2);
        // The backend's own record shows that one confirmation sent one request.
        const QList<QJsonObject> sent = backend->requestsTo(u"POST"_s, u"/owner/lockouts/unlock"_s);
        QCOMPARE(sent.size(), 1);
        shot(u"biometric_flow_4_released"_s);
        signOut();
    }

    void northOwnerSwitchesFlagsAndReadsTheAttempts()
    {
        auto *home = signInHome<OwnerHomeScreen>(u"0505678901"_s, u"owner"_s);
        QVERIFY(home);
        OwnerDrawerItem *entry = nullptr;
        QTRY_VERIFY((entry = home->drawer()->itemLabelled(u"🔐 אימות נוכחות (פנים)"_s)));
        entry->click();
        BiometricSettingsScreen *settings = nullptr;
        QTRY_VERIFY((settings = top<BiometricSettingsScreen>()));
        QTRY_VERIFY_WITH_TIMEOUT(settings->isLoaded(), 10000);
        // Off before the change, and checked again after it, to show that saving one switch leaves
        // the other as it was.
        QVERIFY(!settings->settings().adminLogsEnabled); // as stored for this daycare
        QCheckBox *kiosk = settings->switchFor(BiometricSettingsScreen::Flag::faceOnKiosk);
        QVERIFY(kiosk->isEnabled());
        QVERIFY(!kiosk->isChecked());

        QSignalSpy saved(settings, &BiometricSettingsScreen::saveEnded);
        // The click alone saves; there is no separate save button to press.
        kiosk->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        // The signal's first argument tells whether the save succeeded.
        QCOMPARE(saved.first().first().toBool(), true);
        QVERIFY(kiosk->isChecked());
        // Read back with the owner's token, so the check is on what was stored and not on the
        // switch.
        const QJsonObject stored = backend->send("GET", u"/owner/biometric/settings"_s, {}, *auth()->token())
                                       .json()
                                       .value(u"settings"_s)
                                       .toObject();
        QCOMPARE(stored.value(u"face_on_kiosk"_s), QJsonValue(true));
        // A missing key would give an undefined value, which is not equal to false, so the flag
        // has to be in the answer.
        QCOMPARE(stored.value(u"admin_logs_enabled"_s), QJsonValue(false));
        shot(u"biometric_flow_5_settings"_s);

        settings->attemptsRow()->click();
        BiometricAttemptsScreen *attempts = nullptr;
        QTRY_VERIFY((attempts = top<BiometricAttemptsScreen>()));
        QTRY_VERIFY_WITH_TIMEOUT(!attempts->isLoading(), 10000);
        QCOMPARE(attempts->rows().size(), 2);
        QCOMPARE(attempts->rows().at(0)->findChild<QLabel *>(u"BiometricAttemptOutcome"_s)->text(), u"פנים לא תאמו"_s);
        // The first outcome has a Hebrew wording; this one appears as the backend's own code,
        // unchanged.
        QCOMPARE(attempts->rows().at(1)->findChild<QLabel *>(u"BiometricAttemptOutcome"_s)->text(),
                 u"liveness_failed"_s);
        shot(u"biometric_flow_6_attempts"_s);
        signOut();
    }

    void staffMemberRegistersHerDevice()
    {
        auto *home = signInHome<EmployeeHomeScreen>(u"0503456789"_s, u"employee"_s);
        QVERIFY(home);
        home->openDrawer();
        QPushButton *entry = nullptr;
        // The row is looked up on each poll, as the drawer may still be opening.
        QTRY_VERIFY((entry = test::reached<QPushButton>(home->drawerWidget(), u"emp_drawer_biometric_self"_s)));
        entry->click();
        EmployeeBiometricSelfScreen *page = nullptr;
        QTRY_VERIFY((page = top<EmployeeBiometricSelfScreen>()));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        QVERIFY(page->status());
        QVERIFY(page->shownTexts().contains(u"✓ רשומה — תוכלי לאמת בעצמך"_s));
        QVERIFY(page->shownTexts().contains(u"ביומטריה במכשיר: טביעת אצבע"_s));
        QVERIFY(page->enrollButton());
        shot(u"biometric_flow_7_self"_s);

        // Emptied so that the first message read below belongs to the registration.
        bridge->clear();
        QSignalSpy ended(page, &EmployeeBiometricSelfScreen::actionEnded);
        page->enrollButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        // value(0) gives an empty string when no message came, so the comparison fails instead of
        // reading past the end of the list.
        QCOMPARE(bridge->snacks.value(0), u"המכשיר נרשם בהצלחה. כעת תוכלי לאמת נוכחות עם ביומטריית המכשיר."_s);
        // The page may load its state again after the action; its texts are read once that has
        // ended.
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->shownTexts().contains(u"✓ המכשיר רשום"_s));
        QVERIFY(page->unenrollButton());
        // The number in the path is her employee id, so the request is known to be for herself.
        const QList<QJsonObject> sent = backend->requestsTo(u"POST"_s, u"/app/employees/2/fingerprint/enroll"_s);
        QCOMPARE(sent.size(), 1);
        shot(u"biometric_flow_8_self_registered"_s);
        // Checked while she is signed in; otherwise the token's absence after the sign-out would
        // prove nothing.
        QVERIFY(BiometricService::instance().client().authToken());
        signOut();
        // The biometric client forgets the token of the ended session.
        QVERIFY(!BiometricService::instance().client().authToken());
    }
};

NUVELA_TEST_MAIN(TstBiometricAdminFlow)
#include "tst_biometric_admin_flow.moc"
