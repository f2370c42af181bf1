// The role router offscreen against a scripted backend: what it shows for
// each role, the cloud, app-lock and wizard gates, the flags that make the
// gates run once per sign-in, the start-up timers that run once per router,
// the stored invitation link and the notification hook.

#include "navigator_keys.h"
#include "providers/app_lock_provider.h"
#include "providers/app_scope.h"
#include "providers/children_provider.h"
#include "providers/cloud_provider.h"
#include "providers/session_view.h"
#include "screens/auth/login_screen.h"
#include "screens/auth_wrapper.h"
#include "screens/common/cloud_connect_screen.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/security/app_lock_setup_screen.h"
#include "services/api/api_core.h"
#include "services/shell/app_update_service.h"
#include "services/shell/local_error_log.h"
#include "services/shell/push_services.h"
#include "services/shell/rating_service.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/push_permission_dialog.h"

#include "support/auth_test_fixture.h"
#include "support/fake_device_authentication.h"
#include "support/navigator_window.h"
#include "support/recording_server.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

const QString kWizardKey7 = u"nuvela_owner_wizard_dismissed_7"_s;

QJsonObject oneConnection()
{
    return {{u"connections"_s, QJsonArray{QJsonObject{{u"id"_s, 1}, {u"provider"_s, u"google_drive"_s}}}}};
}

// Each paint of the widget named `name`, and whether its home's first
// data were in then.
struct PaintLog : QObject {
    QString name;
    QList<bool> paints;
    explicit PaintLog(QString watched) : name(std::move(watched)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == name)
            paints.append(watched->property("nuvelaBenchReady").toBool());
        return false;
    }
};

// Calls `seen` for each event of `type` that `watched` receives.
struct ObjectEventLog : QObject {
    QEvent::Type type;
    std::function<void(QEvent *)> seen;
    ObjectEventLog(QObject *watched, QEvent::Type eventType, std::function<void(QEvent *)> onEvent)
        : type(eventType),
          seen(std::move(onEvent))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            seen(event);
        return false;
    }
};

} // namespace

class TstAuthWrapper : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<FakeDeviceAuthentication> deviceAuth;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<NavigatorWindow> window;
    Navigator *navigator = nullptr;
    QPointer<AuthWrapper> router;
    AuthWrapper::Inputs in;

    void start()
    {
        router = new AuthWrapper(scope.get(), [this] { return in; });
        window = std::make_unique<NavigatorWindow>(router);
        navigator = window->navigator;
        nuvelaNavigatorKey().attach(navigator);
    }

    void signIn(UserType type, qint64 daycareId = 7)
    {
        in.isLoading = false;
        in.isAuthenticated = true;
        in.userType = type;
        in.primaryUserType = type;
        in.token = u"tok-"_s + userTypeText(type);
        in.daycareId = daycareId;
        in.isManager = type == UserType::owner;
        router->rebuild();
    }
    // The stored session is read; the backend has not said yet whether it holds.
    void readStoredSession(UserType type, const QString &token)
    {
        in.userType = type;
        in.primaryUserType = type;
        in.token = token;
        in.daycareId = 7;
        in.isManager = type == UserType::owner;
        router->rebuild();
    }
    void signOut()
    {
        in = AuthWrapper::Inputs{};
        in.isLoading = false;
        router->rebuild();
    }

    QString pageName() const
    {
        return router && router->currentPage() ? router->currentPage()->objectName() : QString();
    }
    QString topName() const { return navigator->currentPage() ? navigator->currentPage()->objectName() : QString(); }

    // The prompt after the cloud check, then "דלג בינתיים".
    bool skipCloudPrompt()
    {
        if (!QTest::qWaitFor([this] { return router->view() == View::cloudPrompt; }, 10000))
            return false;
        auto *prompt = qobject_cast<CloudConnectScreen *>(router->currentPage());
        if (!prompt || prompt->skipButton()->text() != u"דלג בינתיים"_s)
            return false;
        prompt->skipButton()->click();
        return true;
    }
    bool finishWizard()
    {
        if (!QTest::qWaitFor([this] { return router->view() == View::ownerWizard; }, 10000))
            return false;
        auto *wizard = qobject_cast<OwnerSettingsScreen *>(router->currentPage());
        if (!wizard || !wizard->wizardMode())
            return false;
        wizard->finishButton()->click();
        return true;
    }
    bool waitHome(const QString &name)
    {
        return QTest::qWaitFor([&] { return router->view() == View::home && pageName() == name; }, 3000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        deviceAuth = std::make_unique<FakeDeviceAuthentication>();
        AppScope::Options options;
        options.followNetwork = false;
        options.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(options));
        // The lock offer is made in its own test only.
        fx->prefs.setValue(QString::fromLatin1(AppLockSetupScreen::kOfferedKey), true);
        // The homes' notifications prompt was put off just now: these cases
        // are about the router's own gates.
        fx->prefs.setValue(PushPermissionDialog::kSnoozeKey, fx->clock.nowMs());
        RatingService::instance().resetForTests();
        in = AuthWrapper::Inputs{};
    }
    void cleanup()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        deviceAuth.reset();
        fx.reset();
    }

    void waitingThenLoginAndTheTimersOnce()
    {
        start();
        QCOMPARE(router->view(), View::startupWaiting);
        QCOMPARE(pageName(), u"EntryToneScaffold"_s);
        QCOMPARE(router->currentPage()->accessibleName(), u"Nuvela, טוען"_s);
        QVERIFY(!router->flags().startupTimersStarted);
        saveShot(window->root.get(), u"router_startup"_s);
        signOut();
        QCOMPARE(router->view(), View::login);
        QVERIFY(qobject_cast<LoginScreen *>(router->currentPage()));
        QVERIFY(router->flags().startupTimersStarted);
        QCOMPARE(fx->prefs.value(RatingService::kFirstSeenKey).toLongLong(), fx->clock.nowMs());
        fx->clock.advance(5'999);
        QCoreApplication::processEvents();
        QCOMPARE(fx->server.countFor(u"/app/version"_s), 0);
        fx->clock.advance(1);
        QTRY_COMPARE(fx->server.countFor(u"/app/version"_s), 1);
        QVERIFY(!fx->server.last().hasHeader("authorization"));
        // A new device: the rating prompt waits for its first week.
        fx->clock.advance(19'000);
        QCoreApplication::processEvents();
        QVERIFY(!RatingService::instance().shownThisRun());
    }

    void parentWithoutCloudMeetsThePromptAndSkipLeadsHome()
    {
        start();
        signIn(UserType::parent);
        QCOMPARE(router->view(), View::checkWaiting);
        QTRY_COMPARE(pageName(), u"CloudCheckWaitingScreen"_s);
        QCOMPARE(router->currentPage()->accessibleName(), u"טוענים, בודקים חיבור לשירות"_s);
        saveShot(window->root.get(), u"router_check_waiting"_s);
        QVERIFY(QTest::qWaitFor([this] { return router->view() == View::cloudPrompt; }, 10000));
        QCOMPARE(fx->server.countFor(u"/cloud/connections"_s), 1);
        QCOMPARE(fx->server.last().header("authorization"), QByteArray("Bearer tok-parent"));
        saveShot(window->root.get(), u"router_cloud_prompt"_s);
        auto *prompt = qobject_cast<CloudConnectScreen *>(router->currentPage());
        QVERIFY(prompt);
        // Without a connected storage "המשך" stays off even with the box ticked.
        prompt->acknowledgeBox()->setChecked(true);
        QVERIFY(!prompt->continueButton()->isEnabled());
        QVERIFY(skipCloudPrompt());
        QVERIFY(waitHome(u"ParentHomeScreen"_s));
        QCOMPARE(router->homeType(), std::optional<UserType>(UserType::parent));
        QCOMPARE(fx->server.countFor(u"/owner/settings"_s), 0);
        saveShot(window->root.get(), u"router_parent_home"_s);
    }

    // A parent (or staff member) whose check the backend refuses may not
    // see the daycare's storage: no prompt, straight to the home.
    void refusedCloudCheckMeansNoPrompt()
    {
        fx->server.enqueue(CannedReply::json(403,
                                             QJsonObject{{u"code"_s, u"rest_forbidden"_s},
                                                         {u"message"_s, u"אין הרשאה"_s},
                                                         {u"data"_s, QJsonObject{{u"status"_s, 403}}}}));
        start();
        signIn(UserType::parent);
        QVERIFY(waitHome(u"ParentHomeScreen"_s));
        QCOMPARE(fx->server.countFor(u"/cloud/connections"_s), 1);
        QVERIFY(router->flags().cloudChecked && !router->flags().showCloudPrompt);

        // Any other failure still leads to the prompt.
        signOut();
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
        signIn(UserType::parent);
        QVERIFY(skipCloudPrompt());
    }

    void lockOfferComesOnceBetweenTheGates()
    {
        fx->prefs.remove(QString::fromLatin1(AppLockSetupScreen::kOfferedKey));
        start();
        signIn(UserType::parent);
        QVERIFY(skipCloudPrompt());
        QVERIFY(QTest::qWaitFor([this] { return topName() == u"AppLockSetupScreen"_s; }, 10000));
        QCOMPARE(router->view(), View::checkWaiting);
        QVERIFY(fx->prefs.flag(QString::fromLatin1(AppLockSetupScreen::kOfferedKey)));
        auto *offer = qobject_cast<AppLockSetupScreen *>(navigator->currentPage());
        QVERIFY(offer && offer->skipButton());
        QCOMPARE(offer->skipButton()->text(), u"דלג"_s);
        offer->skipButton()->click();
        QVERIFY(waitHome(u"ParentHomeScreen"_s));
        QCOMPARE(navigator->depth(), 1);

        // The next sign-in: the offer was made once for this installation.
        signOut();
        signIn(UserType::parent);
        QVERIFY(skipCloudPrompt());
        QVERIFY(waitHome(u"ParentHomeScreen"_s));
        QCoreApplication::processEvents();
        QCOMPARE(navigator->depth(), 1);
    }

    void noOfferWithALockSet()
    {
        fx->prefs.remove(QString::fromLatin1(AppLockSetupScreen::kOfferedKey));
        fx->secure.values[u"app_lock_method"_s] = u"pin"_s;
        start();
        signIn(UserType::parent);
        QVERIFY(skipCloudPrompt());
        QVERIFY(waitHome(u"ParentHomeScreen"_s));
        QTRY_VERIFY(router->flags().appLockOfferChecked && scope->appLock()->loaded());
        QCoreApplication::processEvents();
        QCOMPARE(navigator->depth(), 1);
        QVERIFY(!fx->prefs.contains(QString::fromLatin1(AppLockSetupScreen::kOfferedKey)));
    }

    void tabletHasNoCloudGateNorOffer()
    {
        fx->prefs.remove(QString::fromLatin1(AppLockSetupScreen::kOfferedKey));
        start();
        signIn(UserType::tablet);
        QCOMPARE(router->view(), View::home);
        QCOMPARE(pageName(), u"TabletRouter"_s);
        QTest::qWait(50);
        QCOMPARE(fx->server.count(), 0);
        QCOMPARE(navigator->depth(), 1);
        QVERIFY(!router->flags().appLockOfferChecked);
    }

    // The wizard saves the daycare's settings, which a tablet may not: a
    // manager tablet goes to its home, never dismissed or not.
    void managerTabletSkipsTheWizard()
    {
        start();
        in.tabletType = u"manager"_s;
        signIn(UserType::tablet);
        QCOMPARE(router->view(), View::home);
        QCOMPARE(pageName(), u"TabletRouter"_s);
        QTest::qWait(50);
        QCOMPARE(router->view(), View::home);
        QCOMPARE(fx->server.countFor(u"/owner/settings"_s), 0);
        QCOMPARE(fx->server.countFor(u"/cloud/connections"_s), 0);
        QVERIFY(!fx->prefs.flag(kWizardKey7));
    }

    void supportAdminActingOrNot()
    {
        start();
        signIn(UserType::supportAdmin);
        QCOMPARE(router->view(), View::home);
        QCOMPARE(pageName(), u"SupportAdminHomeScreen"_s);
        QTest::qWait(50);
        QCOMPARE(fx->server.count(), 0);

        // Acting for a daycare: the cloud and wizard gates now apply.
        in.supportAssumeActive = true;
        router->rebuild();
        QCOMPARE(router->view(), View::checkWaiting);
        QVERIFY(skipCloudPrompt());
        QVERIFY(finishWizard());
        QVERIFY(waitHome(u"OwnerHomeScreen"_s));
        // The router's check (the prompt may reload the list itself).
        QVERIFY(fx->server.countFor(u"/cloud/connections"_s) >= 1);
        QCOMPARE(fx->server.countFor(u"/owner/settings"_s), 1);
    }

    void ownerWizardGate_data()
    {
        QTest::addColumn<qint64>("daycareId");
        QTest::addColumn<bool>("dismissedBefore");
        QTest::addColumn<int>("settingsStatus");
        QTest::addColumn<bool>("wizard");
        QTest::newRow("dismissed for the daycare") << qint64(7) << true << 200 << false;
        QTest::newRow("never dismissed") << qint64(7) << false << 200 << true;
        QTest::newRow("no daycare id") << qint64(0) << true << 200 << true;
        QTest::newRow("settings request fails") << qint64(7) << true << 500 << true;
    }
    void ownerWizardGate()
    {
        QFETCH(qint64, daycareId);
        QFETCH(bool, dismissedBefore);
        QFETCH(int, settingsStatus);
        QFETCH(bool, wizard);
        if (dismissedBefore) {
            fx->prefs.setValue(kWizardKey7, true);
            fx->prefs.setValue(u"nuvela_owner_wizard_dismissed_0"_s, true);
        }
        fx->server.enqueueFor(u"/cloud/connections"_s, CannedReply::json(200, oneConnection()));
        fx->server.enqueueFor(u"/owner/settings"_s,
                              CannedReply::json(settingsStatus, QJsonObject{{u"message"_s, u"תקלה"_s}}));
        start();
        signIn(UserType::owner, daycareId);
        if (wizard) {
            QVERIFY(finishWizard());
        }
        QVERIFY(waitHome(u"OwnerHomeScreen"_s));
        QCOMPARE(fx->server.countFor(u"/owner/settings"_s), 1);
        const auto entries = runTask(LocalErrorLog::load());
        QVERIFY(entries.ok());
        const auto gateEntries =
            std::count_if(entries.value->cbegin(), entries.value->cend(), [](const QVariantMap &e) {
                return e.value(u"code"_s).toString() == u"owner_onboarding_gate"_s;
            });
        QCOMPARE(gateEntries, settingsStatus == 200 ? 0 : 1);
        if (gateEntries) {
            const QVariantMap entry =
                *std::find_if(entries.value->cbegin(), entries.value->cend(), [](const QVariantMap &e) {
                    return e.value(u"code"_s).toString() == u"owner_onboarding_gate"_s;
                });
            QCOMPARE(entry.value(u"context"_s).toString(), u"auth_wrapper"_s);
            QVERIFY(entry.value(u"message"_s).toString().contains(u'\n'));
        }
    }

    // The wizard's read and the owner home's first loads do not wait for
    // the cloud check's answer, but the gates still come in their order (the
    // prompt, then the wizard, then the home), and the home asks for nothing
    // that was read while they waited.
    void theLaterReadsGoOutWithTheCloudCheck()
    {
        fx->server.enqueueFor(u"/cloud/connections"_s,
                              CannedReply::json(200, QJsonObject{{u"connections"_s, QJsonArray{}}}).delayed(1500));
        start();
        signIn(UserType::owner);
        QVERIFY(QTest::qWaitFor(
            [this] {
                return fx->server.countFor(u"/owner/settings"_s) == 1
                    && fx->server.countFor(u"/owner/dashboard"_s) == 1;
            },
            1000));
        QVERIFY(!router->flags().cloudChecked);
        QCOMPARE(router->view(), View::checkWaiting);
        QVERIFY(skipCloudPrompt());
        QVERIFY(finishWizard());
        QVERIFY(waitHome(u"OwnerHomeScreen"_s));
        QTRY_VERIFY(router->currentPage()->property("nuvelaBenchReady").toBool());
        for (const QString &path : {u"/owner/dashboard"_s, u"/owner/children"_s, u"/owner/employees"_s})
            QVERIFY2(fx->server.countFor(path) == 1, qPrintable(path));
    }

    // While the backend checks a stored owner's, parent's or staff
    // member's session, the gates' reads (and the owner home's first loads)
    // go out already; the waiting screen stays until the check has passed,
    // and then no gate asks again. A support session's check decides
    // whether there is a cloud gate: nothing goes out before it.
    void storedSessionGatesReadWhileItIsChecked_data()
    {
        QTest::addColumn<int>("typeValue");
        QTest::addColumn<bool>("early");
        QTest::newRow("owner") << int(UserType::owner) << true;
        QTest::newRow("parent") << int(UserType::parent) << true;
        QTest::newRow("staff") << int(UserType::employee) << true;
        QTest::newRow("support") << int(UserType::supportAdmin) << false;
        QTest::newRow("tablet") << int(UserType::tablet) << false;
    }
    void storedSessionGatesReadWhileItIsChecked()
    {
        QFETCH(int, typeValue);
        QFETCH(bool, early);
        const auto type = UserType(typeValue);
        fx->prefs.setValue(kWizardKey7, true);
        fx->server.enqueueFor(u"/cloud/connections"_s, CannedReply::json(200, oneConnection()));
        if (type == UserType::parent)
            fx->server.enqueueFor(
                u"/children"_s,
                CannedReply::json(
                    200,
                    QJsonObject{{u"success"_s, true},
                                {u"children"_s,
                                 QJsonArray{QJsonObject{
                                     {u"id"_s, u"1"_s}, {u"first_name"_s, u"נועה"_s}, {u"last_name"_s, u"לוי"_s}}}}}));
        start();
        readStoredSession(type, u"tok-"_s + userTypeText(type));
        QTest::qWait(100);
        QCOMPARE(router->view(), View::startupWaiting);
        QCOMPARE(fx->server.countFor(u"/cloud/connections"_s), early ? 1 : 0);
        QCOMPARE(fx->server.countFor(u"/owner/settings"_s), early && type == UserType::owner ? 1 : 0);
        QCOMPARE(fx->server.countFor(u"/owner/dashboard"_s), early && type == UserType::owner ? 1 : 0);
        // A parent's children, which the home's cards wait for.
        QCOMPARE(fx->server.countFor(u"/children"_s), early && type == UserType::parent ? 1 : 0);
        if (!early)
            return;
        signIn(type);
        QVERIFY(waitHome(type == UserType::owner        ? u"OwnerHomeScreen"_s
                             : type == UserType::parent ? u"ParentHomeScreen"_s
                                                        : u"EmployeeHomeScreen"_s));
        QCOMPARE(fx->server.countFor(u"/cloud/connections"_s), 1);
        QTRY_VERIFY(router->currentPage()->property("nuvelaBenchReady").toBool());
        if (type == UserType::owner) {
            for (const QString &path : {u"/owner/settings"_s, u"/owner/dashboard"_s, u"/owner/children"_s})
                QVERIFY2(fx->server.countFor(path) == 1, qPrintable(path));
        } else if (type == UserType::parent) {
            // The home took the children read while the session was checked.
            QCOMPARE(fx->server.countFor(u"/children"_s), 1);
            QCOMPARE(scope->children()->children().size(), 1);
        }
    }

    // A stored session checked while the cloud check is still out: the
    // start screen stays on show until the event loop comes round, and the
    // check's waiting screen is made then if the router still waits. A
    // decision that overtakes it in the same turn leaves it unmade.
    void aWaitingScreenIsMadeOnlyIfTheRouterStillWaits_data()
    {
        QTest::addColumn<bool>("overtaken");
        QTest::newRow("still waiting") << false;
        QTest::newRow("signed out in the same turn") << true;
    }
    void aWaitingScreenIsMadeOnlyIfTheRouterStillWaits()
    {
        QFETCH(bool, overtaken);
        fx->server.enqueueFor(u"/cloud/connections"_s, CannedReply::json(200, oneConnection()).delayed(400));
        start();
        QStringList made;
        ObjectEventLog added(router, QEvent::ChildAdded, [&made](QEvent *event) {
            made.append(static_cast<QChildEvent *>(event)->child()->objectName());
        });
        readStoredSession(UserType::parent, u"tok-parent"_s);
        QCOMPARE(pageName(), u"EntryToneScaffold"_s);
        signIn(UserType::parent);
        QCOMPARE(router->view(), View::checkWaiting);
        QCOMPARE(pageName(), u"EntryToneScaffold"_s);
        if (overtaken) {
            signOut();
            QCOMPARE(router->view(), View::login);
            QTest::qWait(50);
            QVERIFY(qobject_cast<LoginScreen *>(router->currentPage()));
            QVERIFY2(!made.contains(u"CloudCheckWaitingScreen"_s), qPrintable(made.join(u", "_s)));
            return;
        }
        QTRY_COMPARE(pageName(), u"CloudCheckWaitingScreen"_s);
        QCOMPARE(router->view(), View::checkWaiting);
        QCOMPARE(made.count(u"CloudCheckWaitingScreen"_s), 1);
        QVERIFY(waitHome(u"ParentHomeScreen"_s));
    }

    // A restored session opens on its home. The start screen stays over the
    // home until the home's first answers are in, so that the home's first
    // paint shows them; with an answer held, the home is uncovered once the
    // bound has passed, in its loading look, and fills when the answer comes.
    void homeIsFirstPaintedWithItsAnswersOrOnceTheBoundHasPassed_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("answers in") << false;
        QTest::newRow("dashboard held") << true;
    }
    void homeIsFirstPaintedWithItsAnswersOrOnceTheBoundHasPassed()
    {
        QFETCH(bool, held);
        // The home reads with the scope's session: one the backend accepted.
        scope.reset();
        fx->storeSession(u"owner"_s, u"t-old"_s, u"r-old"_s, u"7"_s);
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"id"_s, 7}}));
        AppScope::Options options;
        options.followNetwork = false;
        options.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(options));
        QTRY_VERIFY(!scope->auth()->isLoading());
        fx->prefs.setValue(kWizardKey7, true);
        fx->server.enqueueFor(u"/cloud/connections"_s, CannedReply::json(200, oneConnection()));
        // Answered in real time, once the test has moved the clock on.
        if (held)
            fx->server.enqueueFor(u"/owner/dashboard"_s, CannedReply::json(200, QJsonObject{}).delayed(1500));
        PaintLog log(u"OwnerHomeScreen"_s);
        start();
        QVERIFY(QTest::qWaitForWindowExposed(window->root.get()));
        QTest::qWait(50);
        // Signed in with the scope's session: the router's reads are the home's.
        in.isLoading = false;
        in.isAuthenticated = true;
        in.userType = in.primaryUserType = UserType::owner;
        in.token = u"t-old"_s;
        in.daycareId = 7;
        in.isManager = true;
        router->rebuild();
        QVERIFY(waitHome(u"OwnerHomeScreen"_s));
        QWidget *home = router->currentPage();
        QVERIFY(home->isVisible());
        if (held) {
            QTRY_COMPARE(fx->server.countFor(u"/owner/dashboard"_s), 1);
            QTest::qWait(100);
            QVERIFY(!home->property("nuvelaBenchReady").toBool());
            QVERIFY(log.paints.isEmpty());
            QVERIFY(router->coverPage() && router->coverPage()->isVisible());
            fx->clock.advance(AuthWrapper::kHomeCoverMs - 1);
            QCoreApplication::processEvents();
            QVERIFY(router->coverPage());
            fx->clock.advance(1);
            QVERIFY(!router->coverPage());
            QTRY_VERIFY(!log.paints.isEmpty());
            QCOMPARE(log.paints.first(), false);
        }
        QTRY_VERIFY(home->property("nuvelaBenchReady").toBool());
        QTRY_VERIFY(!log.paints.isEmpty() && log.paints.last());
        QVERIFY(!router->coverPage());
        if (!held)
            QCOMPARE(log.paints.first(), true);
    }

    void homeSurvivesNotificationsAndFollowsThePrimaryIdentity()
    {
        fx->prefs.setValue(kWizardKey7, true);
        fx->server.enqueueFor(u"/cloud/connections"_s, CannedReply::json(200, oneConnection()));
        start();
        signIn(UserType::owner);
        QVERIFY(waitHome(u"OwnerHomeScreen"_s));
        saveShot(window->root.get(), u"router_owner_home"_s);
        const QPointer<QWidget> home = router->currentPage();
        router->rebuild();
        router->rebuild();
        QCOMPARE(router->currentPage(), home.data());
        // A linked role of another type: the home stays the primary identity's.
        in.userType = UserType::employee;
        in.isManager = false;
        router->rebuild();
        QCoreApplication::processEvents();
        QCOMPARE(router->currentPage(), home.data());
        QCOMPARE(router->homeType(), std::optional<UserType>(UserType::owner));
        // The swap back to the owner's view changes nothing either.
        in.userType = UserType::owner;
        router->rebuild();
        QCOMPARE(router->currentPage(), home.data());
    }

    void signOutAndInAgainRerunsTheChecksButNotTheTimers()
    {
        fx->prefs.setValue(kWizardKey7, true);
        fx->server.enqueueFor(u"/cloud/connections"_s, CannedReply::json(200, oneConnection()));
        start();
        signIn(UserType::owner);
        QVERIFY(waitHome(u"OwnerHomeScreen"_s));
        // The owner home's update strip asks once on its own; the dialog's
        // check, at its timer, reads the strip's answer.
        QTRY_COMPARE(fx->server.countFor(u"/app/version"_s), 1);
        fx->clock.advance(AuthWrapper::kUpdateCheckDelayMs);
        QCoreApplication::processEvents();
        QCOMPARE(fx->server.countFor(u"/app/version"_s), 1);

        signOut();
        QCOMPARE(router->view(), View::login);
        QVERIFY(!router->flags().cloudChecked && !router->flags().ownerGateChecked
                && !router->flags().appLockOfferChecked && !router->flags().inviteChecked);
        QVERIFY(router->flags().startupTimersStarted);

        // The strip's answer is no longer kept: a dialog's check run again would ask anew.
        fx->clock.advance(AppUpdateService::kReplyKept);
        signIn(UserType::employee);
        QVERIFY(skipCloudPrompt());
        QVERIFY(waitHome(u"EmployeeHomeScreen"_s));
        QVERIFY(fx->server.countFor(u"/cloud/connections"_s) >= 2);
        QVERIFY(router->flags().inviteChecked && router->flags().appLockOfferChecked);
        fx->clock.advance(AuthWrapper::kRatingDelayMs * 2);
        QCoreApplication::processEvents();
        QCOMPARE(fx->server.countFor(u"/app/version"_s), 1);
    }

    // The wizard's read fails while the stored session is checked: it is
    // made again once the session has passed, and its answer decides.
    void wizardReadThatFailsBeforeTheSessionPassedIsMadeAgain()
    {
        fx->prefs.setValue(kWizardKey7, true);
        fx->server.enqueueFor(u"/cloud/connections"_s, CannedReply::json(200, oneConnection()));
        fx->server.enqueueFor(u"/owner/settings"_s, CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
        fx->server.enqueueFor(u"/owner/settings"_s, CannedReply::json(200, QJsonObject{}));
        start();
        readStoredSession(UserType::owner, u"tok-owner"_s);
        QTRY_COMPARE(fx->server.countFor(u"/owner/settings"_s), 1);
        QTRY_VERIFY(!router->flags().ownerGateChecking);
        QVERIFY(!router->flags().ownerGateChecked);
        signIn(UserType::owner);
        QVERIFY(waitHome(u"OwnerHomeScreen"_s));
        QCOMPARE(fx->server.countFor(u"/owner/settings"_s), 2);
        const auto entries = runTask(LocalErrorLog::load());
        QVERIFY(entries.ok());
        QVERIFY(std::none_of(entries.value->cbegin(), entries.value->cend(), [](const QVariantMap &e) {
            return e.value(u"code"_s).toString() == u"owner_onboarding_gate"_s;
        }));
    }

    // Also for a stored session the backend turns down: what was read for
    // it while it was checked does not pass the next sign-in.
    void lateCloudAnswerOfAnEarlierSignInIsDropped_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("signed-in parent") << false;
        QTest::newRow("stored owner session turned down") << true;
    }
    void lateCloudAnswerOfAnEarlierSignInIsDropped()
    {
        QFETCH(bool, stored);
        fx->prefs.setValue(kWizardKey7, true);
        // The first check answers late, with a connection the next user would not have.
        fx->server.enqueueFor(u"/cloud/connections"_s, CannedReply::json(200, oneConnection()).delayed(300));
        fx->server.enqueueFor(u"/cloud/connections"_s,
                              CannedReply::json(200, QJsonObject{{u"connections"_s, QJsonArray{}}}));
        start();
        if (stored)
            readStoredSession(UserType::owner, u"tok-stale"_s);
        else
            signIn(UserType::parent);
        QTRY_COMPARE(fx->server.countFor(u"/cloud/connections"_s), 1);
        signOut();
        signIn(UserType::owner);
        QCOMPARE(router->view(), View::checkWaiting);
        // The owner gets a check of its own, and its answer decides.
        QVERIFY(QTest::qWaitFor([this] { return router->view() == View::cloudPrompt; }, 10000));
        QCOMPARE(fx->server.countFor(u"/cloud/connections"_s), 2);
        QVERIFY(skipCloudPrompt());
        QVERIFY(waitHome(u"OwnerHomeScreen"_s));
    }

    void connectionsOfTheLastUserDoNotPassTheNext()
    {
        fx->prefs.setValue(kWizardKey7, true);
        fx->server.enqueueFor(u"/cloud/connections"_s, CannedReply::json(200, oneConnection()));
        start();
        signIn(UserType::owner);
        QVERIFY(waitHome(u"OwnerHomeScreen"_s));
        QVERIFY(scope->cloud()->hasCloud());
        signOut();
        QVERIFY(!scope->cloud()->hasCloud());
        // The next user's own answer decides: none connected, so the prompt.
        fx->server.enqueueFor(u"/cloud/connections"_s,
                              CannedReply::json(200, QJsonObject{{u"connections"_s, QJsonArray{}}}));
        signIn(UserType::employee);
        QVERIFY(skipCloudPrompt());
        QVERIFY(waitHome(u"EmployeeHomeScreen"_s));
    }

    void storedInvitationOpensOnceForParents()
    {
        fx->prefs.setValue(AuthWrapper::kPendingInvitationKey, true);
        start();
        signIn(UserType::parent);
        QVERIFY(skipCloudPrompt());
        QVERIFY(waitHome(u"ParentHomeScreen"_s));
        QTRY_COMPARE(topName(), u"PendingInvitationsScreen"_s);
        QVERIFY(!fx->prefs.contains(AuthWrapper::kPendingInvitationKey));
        navigator->pop();
        router->rebuild();
        QCoreApplication::processEvents();
        QCOMPARE(navigator->depth(), 1);
    }

    void notificationHookIsOursUntilReplaced()
    {
        start();
        QVERIFY(NotificationService::instance().onNotificationTap);
        window.reset();
        QVERIFY(!NotificationService::instance().onNotificationTap);

        start();
        int others = 0;
        NotificationService::instance().onNotificationTap = [&others](const QVariantMap &) { ++others; };
        window.reset();
        QVERIFY(NotificationService::instance().onNotificationTap);
        NotificationService::instance().onNotificationTap({});
        QCOMPARE(others, 1);
        NotificationService::instance().onNotificationTap = nullptr;
    }
};

NUVELA_TEST_MAIN(TstAuthWrapper)
#include "tst_auth_wrapper.moc"
