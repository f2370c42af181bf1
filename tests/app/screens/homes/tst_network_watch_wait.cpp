// When the network watch starts after a restored session: a session the
// backend accepts waits for the first data frame of the home it opens on;
// a check that fails starts it at once, and so does a start with nothing
// stored.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/homes/home_ready_mark.h"
#include "screens/security/app_lock_setup_screen.h"

#include "support/auth_test_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_server.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstNetworkWatchWait : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;

private Q_SLOTS:
    void init() { fx = std::make_unique<AuthTestFixture>(); }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.reset();
    }

    // A scope whose stored session the backend accepted, the watch asked
    // for while it was checked.
    std::unique_ptr<AppScope> acceptedScope()
    {
        fx->storeSession(u"owner"_s, u"t-old"_s, u"r-old"_s);
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"id"_s, 12}}));
        AppScope::Options options;
        options.followNetwork = false; // no platform backend in tests
        options.loadSettings = false;
        auto scope = std::make_unique<AppScope>(std::move(options));
        connect(scope->auth(), &AuthProvider::storedSessionRead, scope.get(),
                [s = scope.get()] { s->followNetwork(); });
        [&] { QTRY_VERIFY(!scope->auth()->isLoading()); }();
        return scope;
    }

    void watchWaitsOnlyForAnAcceptedSession_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("startedAtCheckEnd");
        QTest::newRow("accepted") << true << 200 << false;
        QTest::newRow("server fault, session kept") << true << 500 << true;
        QTest::newRow("refused, signed out") << true << 401 << true;
        QTest::newRow("nothing stored") << false << 200 << true;
    }
    void watchWaitsOnlyForAnAcceptedSession()
    {
        QFETCH(bool, stored);
        QFETCH(int, status);
        QFETCH(bool, startedAtCheckEnd);
        if (stored)
            fx->storeSession(u"owner"_s, u"t-old"_s, u"r-old"_s);
        fx->server.setDefaultReply(CannedReply::json(status, QJsonObject{{u"id"_s, 12}}));
        AppScope::Options options;
        options.followNetwork = false; // no platform backend in tests
        options.loadSettings = false;
        AppScope scope(std::move(options));
        // As the window does: the watch is asked for while the session is checked.
        connect(scope.auth(), &AuthProvider::storedSessionRead, &scope, [&scope] { scope.followNetwork(); });
        QTRY_VERIFY(!scope.auth()->isLoading());
        if (!stored)
            scope.followNetwork();
        QCOMPARE(scope.networkFollowAsked(), startedAtCheckEnd);
        QCOMPARE(scope.networkFollowWaits(), !startedAtCheckEnd);
        // Asked again once signed in, it still waits for the page's data.
        scope.followNetwork();
        QCOMPARE(scope.networkFollowAsked(), startedAtCheckEnd);
        scope.endNetworkFollowWait();
        QVERIFY(scope.networkFollowAsked());
        QVERIFY(!scope.networkFollowWaits());
    }

    // The router ends the wait with the page the session opens on: a home
    // without a first load of its own (the kiosk's) at once.
    void routerEndsTheWaitWithThePageShown()
    {
        std::unique_ptr<AppScope> scope = acceptedScope();
        QVERIFY(!scope->networkFollowAsked());
        fx->prefs.setValue(QString::fromLatin1(AppLockSetupScreen::kOfferedKey), true);
        AuthWrapper::Inputs in;
        auto *router = new AuthWrapper(scope.get(), [&in] { return in; });
        auto window = std::make_unique<NavigatorWindow>(router);
        QCOMPARE(router->view(), AuthWrapper::View::startupWaiting);
        QVERIFY(!scope->networkFollowAsked());
        in.isLoading = false;
        in.isAuthenticated = true;
        in.userType = UserType::tablet;
        in.primaryUserType = UserType::tablet;
        in.token = u"t-old"_s;
        in.daycareId = 7;
        router->rebuild();
        QCOMPARE(router->view(), AuthWrapper::View::home);
        QVERIFY(scope->networkFollowAsked());
        window.reset();
    }

    // The work runs in the turn after the frame that shows the home's first
    // data, not at its first paint; at once for a page without a home; never
    // for a home that goes first.
    void afterFirstDataRunsAfterTheDataFrame()
    {
        QWidget window;
        window.resize(240, 120);
        auto *home = new QWidget(&window);
        home->resize(240, 120);
        auto *mark = new HomeReadyMark(home);
        int runs = 0;
        afterFirstDataOf(&window, [&runs] { ++runs; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        QCOMPARE(runs, 0);
        mark->seal(); // nothing to wait for: ready now
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        QTest::qWait(50);
        home->update();
        QTest::qWait(50);
        QCOMPARE(runs, 1);

        QWidget plain;
        afterFirstDataOf(&plain, [&runs] { ++runs; });
        QCOMPARE(runs, 2);

        QWidget other;
        auto *gone = new QWidget(&other);
        auto *goneMark = new HomeReadyMark(gone);
        afterFirstDataOf(&other, [&runs] { ++runs; });
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        goneMark->seal();
        delete gone;
        QTest::qWait(50);
        QCOMPARE(runs, 2);
    }
};

NUVELA_TEST_MAIN(TstNetworkWatchWait)
#include "tst_network_watch_wait.moc"
