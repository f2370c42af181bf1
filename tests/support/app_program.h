#pragma once

// The whole program as an end-to-end test drives it: the first-run steps
// done, the stores faked, the local backend with its demo data (every
// one-time code is "123456") and the root window (search bar, emergency
// button, pages) shown at the sign-in. Every snack bar shown is recorded.
// A test class derives from it beside QObject:
//
//   class TstFlow : public QObject, AppProgram {
//       void initTestCase()
//       {
//           prepareProgram();
//           QVERIFY(startProgram());
//       }
//       void cleanupTestCase() { stopProgram(); }
//   };

#include "nuvela_app.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/app_wrapper.h"
#include "screens/auth_wrapper.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/snack_bar.h"

#include "support/demo_backend.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/role_router_walk.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QSize>
#include <QStringList>
#include <QTest>

#include <memory>

namespace nuvela::test {

struct AppProgram {
    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<FakeSecureStorage> secure;
    std::unique_ptr<LocalBackend> backend;
    std::unique_ptr<NuvelaApp> app;
    QStringList snacksShown; // texts, oldest first

    // The look, right to left, and the stores with the first-run steps done.
    void prepareProgram()
    {
        if (auto *qapp = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(qapp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
        prefs = std::make_unique<FakePreferences>();
        for (const QString &done : {QStringLiteral("language_selected"), QStringLiteral("consents_accepted"),
                                    QStringLiteral("onboarding_complete")})
            prefs->setValue(done, true);
        prefs->setValue(QStringLiteral("consent_version"), 2);
        secure = std::make_unique<FakeSecureStorage>();
    }
    // The backend, the client pointed at it, and the root window at `size`
    // showing the sign-in; false (with the failure recorded) when any of it
    // did not come.
    [[nodiscard]] bool startProgram(QSize size = QSize(1100, 800))
    {
        [&] {
            QVERIFY(startDemoBackend(backend));
            AppScope::Options scopeOptions;
            scopeOptions.followNetwork = false;
            scopeOptions.loadSettings = false;
            NuvelaApp::Options appOptions;
            appOptions.scope = std::make_unique<AppScope>(std::move(scopeOptions));
            app = std::make_unique<NuvelaApp>(std::move(appOptions));
            app->scope()->registerRoleSwapResets();
            QObject::connect(app->messenger(), &SnackBarMessenger::snackBarShown, app.get(),
                             [this](const QString &text) { snacksShown.append(text); });
            app->resize(size);
            app->show();
            QVERIFY(QTest::qWaitForWindowExposed(app.get()));
            QTRY_VERIFY_WITH_TIMEOUT(router(), 10000);
            QTRY_COMPARE(router()->view(), AuthWrapper::View::login);
        }();
        return !QTest::currentTestFailed();
    }
    // The window first, once its deferred deletions ran, then the rest.
    void stopProgram()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        backend.reset();
        secure.reset();
        prefs.reset();
    }

    Navigator *navigator() const { return app->navigator(); }
    AuthWrapper *router() const
    {
        auto *flow = qobject_cast<AppWrapper *>(navigator()->pageAt(0));
        return flow ? qobject_cast<AuthWrapper *>(flow->currentStep()) : nullptr;
    }
    AuthProvider *auth() const { return app->scope()->auth(); }

    // Signs in with the demo code and walks the router's gates to the
    // role's home; null when either fails.
    template <typename Home>
    Home *signIn(const QString &phone, const QString &role)
    {
        if (!runTask(auth()->requestOtp(phone, role)).ok())
            return nullptr;
        if (!runTask(auth()->verifyOtp(QStringLiteral("123456"), phone, role)).ok())
            return nullptr;
        return walkHome<Home>(navigator(), router());
    }
    // Waits until `text` has shown, passing over the bars before it.
    bool sawSnack(const QString &text, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                if (snacksShown.contains(text))
                    return true;
                if (app->messenger()->currentSnackBar())
                    app->messenger()->removeCurrentSnackBar();
                return false;
            },
            timeoutMs);
    }
};

} // namespace nuvela::test
