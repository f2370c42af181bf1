// Support and diagnostics end to end against the local backend: the owner
// opens both log screens from the drawer (the server log shows this run's
// uploads), exports and shares the report and long-presses the version line
// for the debug screen; a parent requests, confirms and cancels the deletion
// of their account; a staff member and a parent send help requests from the
// app bar; the support administrator finds the request, changes its status,
// searches a user, enters the demo daycare and comes back. With
// NUVELA_SCREENSHOT_DIR set each page is saved at 500 and 1400 pixels wide.

#include "providers/auth_provider.h"
#include "screens/admin/debug_state_screen.h"
#include "screens/admin/support_admin_home_screen.h"
#include "screens/admin/user_search_tab.h"
#include "screens/auth_wrapper.h"
#include "screens/common/account_deletion_screen.h"
#include "screens/common/app_logs_screen.h"
#include "screens/common/local_error_log_screen.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/link_pages.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/home/parent_home_screens.h"
#include "services/shell/app_log_service.h"
#include "widgets/frame/drawer_branded_header.h"
#include "widgets/frame/navigator.h"
#include "widgets/support/support_help_request_button.h"

#include "support/recording_share_sink.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Drives the running program as successive users against one local backend that is started once
// and stopped at the end. The test functions run in the order they are declared and share the
// backend, the window, the navigator and the router, so data written by one is still there for the
// next. Each function signs in, works through pages found with top() or shown(), and ends with
// signOut(), because the next one starts from the login view. Waiting is done with the QTRY
// macros, which keep the event loop running while replies arrive.
class TstSupportFlow : public QObject, public RouterProgram {
    Q_OBJECT

    QTemporaryDir documents;

    template <typename T>
    T *top() const
    {
        // Gives null while a page of another type is on top, so the same call serves to wait for a
        // page to open and, negated, for it to close.
        return qobject_cast<T *>(navigator->currentPage());
    }
    void signOut()
    {
        // Pushed pages go first, down to the one at the bottom, so that no page of the old session
        // is left above the login view.
        while (navigator->depth() > 1)
            navigator->pop();
        runTask(auth()->logout());
        // The next sign-in needs the login view, so the switch is awaited here and not assumed
        // once the logout task has ended.
        QTRY_COMPARE(router->view(), View::login);
    }
    // The window at both widths.
    void shots(const QString &name)
    {
        shot(name + u"_500"_s);
        // The first picture uses the size the window already has, 500 by 860 from initTestCase().
        // That size is put back below, so each call leaves the window as it found it.
        window->root->resize(1400, 900);
        shot(name + u"_1400"_s);
        window->root->resize(500, 860);
        QTest::qWait(50);
    }
    // Sends a help request through the app bar's menu of `home`.
    void sendHelpRequest(QWidget *home, const QString &text)
    {
        auto *button = home->findChild<SupportHelpRequestAppBarButton *>();
        QVERIFY(button);
        // Both senders expect the same confirmation text, so a message recorded earlier must not
        // satisfy the wait at the end of this helper.
        bridge->clear();
        button->choose(u"new"_s);
        QPlainTextEdit *field = nullptr;
        // The assignment sits inside the retried condition, so the field keeps the pointer from
        // the poll that succeeded. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((field = shown<QPlainTextEdit>(u"SupportHelpRequestMessage"_s)));
        field->setPlainText(text);
        shots(u"support_flow_help_dialog"_s);
        shown<QPushButton>(u"SupportHelpRequestDialogYes"_s)->click();
        QTRY_COMPARE(lastSnack(), u"בקשת העזרה נשלחה"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, and the message carries the
        // backend's own error text.
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        registerLinkPages();
        // Exports go to the temporary directory, so the run leaves no log files in the user's own
        // folders.
        AppLogsScreen::setOutputFolderForTesting(documents.path());
        startRouter(QSize(500, 860));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase()
    {
        // The folder is a static setting of the screen class, while the directory is deleted
        // together with this object, so the path is withdrawn before that happens.
        AppLogsScreen::setOutputFolderForTesting({});
        stopAll();
    }

    void ownerLogsAndDebugScreen()
    {
        auto *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        // This text is the marker for the rest of the function: it is looked for among the
        // server's entries and again in the bytes of the shared report.
        AppLogService::instance().warn(u"support_flow"_s, u"an entry of this run"_s);
        QTRY_VERIFY(home->drawer()->itemLabelled(u"📋 יומן שגיאות (מכשיר זה)"_s));
        home->drawer()->itemLabelled(u"📋 יומן שגיאות (מכשיר זה)"_s)->click();
        LocalErrorLogScreen *errors = nullptr;
        QTRY_VERIFY((errors = top<LocalErrorLogScreen>()));
        QTRY_VERIFY(!errors->isLoading());
        QVERIFY(!errors->entries().isEmpty());
        shots(u"support_flow_1_local_error_log"_s);
        navigator->pop();

        home->drawer()->itemLabelled(u"📤 שלח לוג מלא לתמיכה"_s)->click();
        AppLogsScreen *logs = nullptr;
        QTRY_VERIFY((logs = top<AppLogsScreen>()));
        QTRY_VERIFY(!logs->isBusy());
        // The lambda runs anew on each poll. A miss asks the screen to reload and waits 300 ms
        // before giving false, since the upload of the entry may still be under way when the
        // screen first loads.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QVariantMap &entry : logs->serverEntries())
                    if (entry.value(u"message"_s).toString() == u"an entry of this run"_s)
                        return true;
                logs->refresh();
                QTest::qWait(300);
                return false;
            }(),
            10000);
        logs->setShowsLocal(false);
        shots(u"support_flow_2_app_logs_server"_s);
        // waitFor() runs an event loop until the coroutine has finished, so the message can be
        // checked straight away without a retry.
        QCoro::waitFor(logs->exportToFile());
        QVERIFY(lastSnack().startsWith(u"נשמר: nuvela-log-"_s));
        // The sink has to exist before the share starts, as it records what would otherwise be
        // handed on. One payload is expected, so a report shared twice fails too.
        RecordingShareSink shares;
        QCoro::waitFor(logs->shareFullReport());
        QCOMPARE(shares.payloads.size(), 1);
        QVERIFY(shares.bytes.first().contains("an entry of this run"));
        navigator->pop();

        // A long press on the drawer's version line.
        home->openDrawer();
        DrawerAppVersionLine *line = nullptr;
        QTRY_VERIFY((line = shown<DrawerAppVersionLine>()));
        // Press and release are sent separately: the retry between them keeps the event loop
        // turning while the button is held, which lets the long press run out. The limit is the
        // line's own press time plus 3000 ms for the page to open.
        QTest::mousePress(line, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(top<DebugStateScreen>(), DrawerAppVersionLine::longPressMs() + 3000);
        QTest::mouseRelease(line, Qt::LeftButton);
        // The check goes by position, so a row added before the sixth one in the debug screen
        // moves the role away from index 5.
        QCOMPARE(top<DebugStateScreen>()->rows().at(5).second, u"owner"_s);
        shots(u"support_flow_3_debug_state"_s);
        signOut();
    }

    void parentDeletesAndCancels()
    {
        auto *home = signInHome<ParentHomeScreen>(u"0541000002"_s, u"parent"_s);
        QVERIFY(home);
        // The page is opened by its name through the parent home's own table of screens, without a
        // click on a menu row.
        parent_home_screens::openScreen(home, u"AccountDeletionScreen"_s);
        AccountDeletionScreen *screen = nullptr;
        QTRY_VERIFY((screen = top<AccountDeletionScreen>()));
        QTRY_COMPARE(screen->phase(), AccountDeletionScreen::Phase::explain);
        shots(u"support_flow_4_deletion_explain"_s);
        screen->reasonField()->setPlainText(u"עברנו דירה"_s);
        screen->findChild<QPushButton *>(u"AccountDeletionRequest"_s)->click();
        // The phases have to be passed in order: explain, otp, success. Each is awaited before the
        // next button is pressed, as the change follows a reply.
        QTRY_COMPARE(screen->phase(), AccountDeletionScreen::Phase::otp);
        screen->codeField()->setText(u"123456"_s);
        shots(u"support_flow_5_deletion_otp"_s);
        screen->findChild<QPushButton *>(u"AccountDeletionConfirm"_s)->click();
        QTRY_COMPARE(screen->phase(), AccountDeletionScreen::Phase::success);
        shots(u"support_flow_6_deletion_success"_s);
        screen->findChild<QPushButton *>(u"AccountDeletionBack"_s)->click();
        QTRY_VERIFY(!top<AccountDeletionScreen>());

        parent_home_screens::openScreen(home, u"AccountDeletionScreen"_s);
        // The pointer is taken again because the first page has been closed. That the new page
        // starts in the pending phase shows the request outlives the page that made it.
        QTRY_VERIFY((screen = top<AccountDeletionScreen>()));
        QTRY_COMPARE(screen->phase(), AccountDeletionScreen::Phase::pending);
        shots(u"support_flow_7_deletion_pending"_s);
        screen->findChild<QPushButton *>(u"AccountDeletionCancel"_s)->click();
        QPushButton *yes = nullptr;
        // Cancelling takes a second answer in a dialog, and the phase goes back to explain after
        // that one.
        QTRY_VERIFY((yes = shown<QPushButton>(u"AccountDeletionCancelYes"_s)));
        shots(u"support_flow_8_deletion_cancel_dialog"_s);
        yes->click();
        QTRY_COMPARE(screen->phase(), AccountDeletionScreen::Phase::explain);
        // Asking for the deletion and withdrawing it must leave the session in place.
        QVERIFY(auth()->isAuthenticated());
        signOut();
    }

    void helpRequestsFromTheAppBars()
    {
        auto *staff = signInHome<EmployeeHomeScreen>(u"0503456789"_s, u"employee"_s);
        QVERIFY(staff);
        sendHelpRequest(staff, u"לא מצליחה להחתים כניסה"_s);
        signOut();
        auto *parent = signInHome<ParentHomeScreen>(u"0541000001"_s, u"parent"_s);
        QVERIFY(parent);
        sendHelpRequest(parent, u"צריכה עזרה עם הגלריה"_s);
        // The list must hold the parent's own requests: the seeded one and the new one make 2,
        // while the staff member's request from just before would make 3.
        parent->findChild<SupportHelpRequestAppBarButton *>()->choose(u"mine"_s);
        // The seed's request and the one just sent.
        QTRY_COMPARE(navigator->findChildren<QWidget *>(u"MySupportHelpRequestTile"_s).size(), 2);
        shots(u"support_flow_9_my_requests"_s);
        signOut();
    }

    void supportAdministrator()
    {
        // signIn() returns an error text, so an empty one means success.
        QVERIFY(signIn(u"0509876543"_s, u"support_admin"_s).isEmpty());
        SupportAdminHomeScreen *home = nullptr;
        QTRY_VERIFY((home = shown<SupportAdminHomeScreen>()));
        // The two requests sent by the previous function are still in the backend. Run alone, this
        // function starts with two fewer.
        QTRY_VERIFY(home->requests().size() >= 4);
        shots(u"support_flow_10_admin_requests"_s);
        const qint64 id = home->requests().first().value(u"id"_s).toInteger();
        // The spy is set up before the change is started, so that the signal cannot be missed.
        QSignalSpy ended(home, &SupportAdminHomeScreen::actionEnded);
        home->changeStatus(id, u"phone_resolved"_s);
        QVERIFY(ended.wait(10000));
        QCOMPARE(lastSnack(), u"הסטטוס עודכן"_s);
        // The first row is read again after the change, so this also relies on the changed request
        // keeping its place at the top.
        QCOMPARE(home->requests().first().value(u"status"_s).toString(), u"phone_resolved"_s);

        // The loop counts from one tab constant to the other, both included, so it covers the tabs
        // numbered between them. Nothing is checked on these pages, hence a fixed wait before each
        // picture, and the tab number keeps the file names apart.
        for (int tab = SupportAdminHomeScreen::auditTab; tab <= SupportAdminHomeScreen::statsTab; ++tab) {
            home->showTab(tab);
            QTest::qWait(600);
            shots(u"support_flow_11_admin_tab_%1"_s.arg(tab));
        }
        home->showTab(SupportAdminHomeScreen::userSearchTab);
        auto *search = home->findChild<UserSearchTab *>();
        search->field()->setText(u"דנה"_s);
        QCoro::waitFor(search->search());
        QVERIFY(search->resultCount() >= 1);
        shots(u"support_flow_12_admin_user_search"_s);

        home->showOrgBroadcastDialog();
        QTRY_VERIFY(shown<QPushButton>(u"OrgBroadcastSend"_s));
        shots(u"support_flow_13_broadcast_dialog"_s);
        // The dialog is left through its cancel button, so the run sends no broadcast and the next
        // steps find the page uncovered.
        shown<QPushButton>(u"OrgBroadcastCancel"_s)->click();

        home->showTab(SupportAdminHomeScreen::daycaresTab);
        QTRY_VERIFY(!home->daycares().isEmpty());
        shots(u"support_flow_14_admin_daycares"_s);
        home->promptAssumeDaycare(1, u"גן נובלה הדגמה"_s);
        QPushButton *yes = nullptr;
        QTRY_VERIFY((yes = shown<QPushButton>(u"SupportAssumeConfirm"_s)));
        yes->click();
        // Through the router's gates (the settings wizard of a managerial user) to the owner home.
        OwnerHomeScreen *owner = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(owner);
        // Reaching the owner home is not enough: the session must also know that it is a support
        // visit, and the exit button below has to clear that flag again.
        QVERIFY(auth()->supportAssumeActive());
        QTest::qWait(500);
        shots(u"support_flow_15_owner_home_support_mode"_s);
        QToolButton *exit = owner->findChild<QToolButton *>(u"OwnerSupportExit"_s);
        QVERIFY(exit && exit->isVisible());
        exit->click();
        QVERIFY(walkHome<SupportAdminHomeScreen>(navigator, router));
        QVERIFY(!auth()->supportAssumeActive());
        signOut();
    }
};

// The class is declared in a source file, so the code moc generates for it must be included below;
// without it the Q_OBJECT class does not link.
NUVELA_TEST_MAIN(TstSupportFlow)
#include "tst_support_flow.moc"
