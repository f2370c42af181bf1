// End to end against the local backend: the shared holders, a navigator
// and the role router offscreen; each demo user signs in through the
// session holder and the router has to reach that role's home, passing
// the cloud prompt ("דלג בינתיים"), the lock offer ("דלג") and the settings
// wizard where they come. Sign-out and the next user in the same run meet
// the per-sign-in checks again, not the start-up timers.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/auth/login_screen.h"
#include "screens/auth_wrapper.h"
#include "screens/common/cloud_connect_screen.h"
#include "screens/owner/home/owner_dashboard_tab.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/security/app_lock_setup_screen.h"
#include "services/api/api_core.h"
#include "services/shell/app_update_service.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/push_permission_dialog.h"

#include "support/fake_clock.h"
#include "support/role_router_walk.h"
#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// The gates a sign-in met on its way home.
struct Road {
    bool cloudPrompt = false;
    bool lockOffer = false;
    bool wizard = false;
    bool pushPrompt = false; // the homes' notifications prompt, put off
    bool reached = false;
};

} // namespace

class TstSignInRoles : public QObject, public RouterProgram {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock;

    int versionChecks() const
    {
        int count = 0;
        for (const QJsonValue &request : backend->requests()) {
            if (request.toObject().value(u"path"_s).toString().endsWith(u"/app/version"_s))
                ++count;
        }
        return count;
    }

    void signIn(const QString &phone, const QString &role)
    {
        const auto requested = runTask(auth()->requestOtp(phone, role));
        QVERIFY2(requested.ok(), qPrintable(requested.message()));
        const auto verified = runTask(auth()->verifyOtp(u"123456"_s, phone, role));
        QVERIFY2(verified.ok(), qPrintable(verified.message()));
        QVERIFY(auth()->isAuthenticated());
    }

    // The kiosk tablet's connection as a user makes it: the login screen's
    // kiosk mode, the activation code typed as printed on the card.
    void connectTablet(const QString &code)
    {
        auto *login = qobject_cast<LoginScreen *>(router->currentPage());
        QVERIFY(login);
        login->tabletModeButton()->click();
        QVERIFY(login->isTabletMode());
        QTest::keyClicks(login->deviceKeyField(), code);
        QCOMPARE(login->deviceKeyField()->text(), code.toUpper());
        login->submitButton()->click();
        QTRY_VERIFY(auth()->isAuthenticated());
    }

    // Walks the router to a home, passing each gate the way a user would.
    Road walkHome(const QString &homeName)
    {
        Road road;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 15000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (auto *prompt = qobject_cast<PushPermissionDialog *>(navigator->currentPage())) {
                road.pushPrompt = true;
                prompt->snoozeButton()->click();
                continue;
            }
            if (auto *offer = qobject_cast<AppLockSetupScreen *>(navigator->currentPage())) {
                road.lockOffer = true;
                if (offer->skipButton())
                    offer->skipButton()->click();
                continue;
            }
            if (router->view() == View::cloudPrompt) {
                road.cloudPrompt = true;
                if (auto *prompt = qobject_cast<CloudConnectScreen *>(router->currentPage()))
                    prompt->skipButton()->click();
                continue;
            }
            if (router->view() == View::ownerWizard) {
                road.wizard = true;
                if (auto *wizard = qobject_cast<OwnerSettingsScreen *>(router->currentPage()))
                    wizard->finishButton()->click();
                continue;
            }
            if (router->view() == View::home && navigator->depth() == 1 && router->currentPage()
                && router->currentPage()->objectName() == homeName && homeSettled(router->currentPage())) {
                // Settled: no check still running that could bring a gate
                // (the prompt comes at the turn after the first paint).
                router->currentPage()->repaint();
                QTest::qWait(300);
                if (router->view() == View::home && navigator->depth() == 1 && homeSettled(router->currentPage())) {
                    road.reached = true;
                    return road;
                }
            }
        }
        qWarning() << "stuck at" << router->view()
                   << (router->currentPage() ? router->currentPage()->objectName() : QString());
        return road;
    }

    void signOut()
    {
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router->view(), View::login);
        QVERIFY(qobject_cast<LoginScreen *>(router->currentPage()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        clock = std::make_unique<FakeClock>();
        QVERIFY2(startBackend(), qPrintable(backendError()));
        startRouter();
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase()
    {
        stopAll();
        clock.reset();
    }

    void ownerReachesTheOwnerHome()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        const Road road = walkHome(u"OwnerHomeScreen"_s);
        QVERIFY(road.reached);
        // The demo daycare has its cloud storage connected; the lock offer
        // comes at the first sign-in on this installation.
        QVERIFY(!road.cloudPrompt);
        QVERIFY(road.lockOffer);
        QVERIFY(road.wizard);
        QVERIFY(prefs->flag(u"nuvela_owner_wizard_dismissed_1"_s));
        // The home opens on "בית": the dashboard with its figures and key figures.
        auto *home = qobject_cast<OwnerHomeScreen *>(router->currentPage());
        QVERIFY(home);
        QCOMPARE(home->currentTabId(), u"attendance_today"_s);
        QTRY_VERIFY_WITH_TIMEOUT(home->dashboard()->kpis().has_value(), 10000);
        QTRY_COMPARE(
            (test::scrollThrough(home->dashboard()), home->dashboard()->findChildren<QWidget *>(u"DashTile"_s).size()),
            7);
        // The home's update strip asks for the version as it is shown; the
        // update dialog's check, after its delay, reads the strip's answer.
        QTRY_VERIFY(versionChecks() >= 1);
        const int strip = versionChecks();
        clock->advance(AuthWrapper::kUpdateCheckDelayMs);
        QTest::qWait(100);
        QCOMPARE(versionChecks(), strip);
        signOut();
    }

    // A staff member without cloud storage of her own is offered to connect
    // one (and skips); a parent who has one is not.
    void staffMemberMeetsOnlyTheCloudPrompt()
    {
        signIn(u"0503456789"_s, u"employee"_s);
        const Road road = walkHome(u"EmployeeHomeScreen"_s);
        QVERIFY(road.reached);
        QVERIFY(road.cloudPrompt);
        QVERIFY(!road.lockOffer);
        QVERIFY(!road.wizard);
        signOut();
    }

    void parentGoesStraightToTheParentHome()
    {
        signIn(u"0541000001"_s, u"parent"_s);
        QCOMPARE(router->view(), View::checkWaiting);
        const Road road = walkHome(u"ParentHomeScreen"_s);
        QVERIFY(road.reached);
        QVERIFY(!road.cloudPrompt);
        QVERIFY(!road.lockOffer);
        QVERIFY(!road.wizard);
        signOut();
    }

    void tabletGoesStraightToItsRouter()
    {
        connectTablet(u"demo-tabl-0001"_s);
        QCOMPARE(router->view(), View::home);
        QVERIFY(auth()->isTabletMode());
        QCOMPARE(auth()->userType(), std::optional(UserType::tablet));
        QVERIFY(auth()->token().has_value());
        QVERIFY(!auth()->refreshToken());
        QVERIFY(auth()->daycareId().has_value());
        QCOMPARE(secure->values.value(AuthProvider::kUserTypeKey), u"tablet"_s);
        QTRY_COMPARE(secure->values.value(LoginScreen::kTabletDeviceKey), u"DEMO-TABL-0001"_s);
        const Road road = walkHome(u"TabletRouter"_s);
        QVERIFY(road.reached);
        QVERIFY(!road.cloudPrompt);
        QVERIFY(!road.lockOffer);
        QVERIFY(!road.wizard);
        signOut();
    }

    void ownerAgainSkipsTheDismissedWizardAndTimersRanOnce()
    {
        // The first owner home's answer is no longer kept: this home's strip asks again.
        clock->advance(AppUpdateService::kReplyKept);
        signIn(u"0501234567"_s, u"owner"_s);
        const Road road = walkHome(u"OwnerHomeScreen"_s);
        QVERIFY(road.reached);
        QVERIFY(!road.wizard);
        QVERIFY(!road.lockOffer);
        // One check came with the first owner sign-in (the strip's, which
        // the dialog read) and one with this home's strip; the dialog's
        // check does not run again.
        QTRY_VERIFY(versionChecks() >= 2);
        const int strip = versionChecks();
        clock->advance(AuthWrapper::kRatingDelayMs * 2);
        QTest::qWait(100);
        QCOMPARE(versionChecks(), strip);
        signOut();
    }
};

NUVELA_TEST_MAIN(TstSignInRoles)
#include "tst_sign_in_roles.moc"
