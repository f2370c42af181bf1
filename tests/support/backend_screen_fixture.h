#pragma once

// What a screen test against the local backend builds: the backend with its
// demo data (every one-time code is "123456") for the whole test case, and
// for each case the seed data again, fresh stores, an app scope, a
// recording UI bridge and, once asked, a right-to-left navigator window. A
// test class derives from it beside QObject:
//
//   class TstSomeScreens : public QObject, BackendScreenFixture {
//       void initTestCase() { QVERIFY(startBackend()); }
//       void init() { QVERIFY(startCase()); }
//       void cleanup() { endCase(); }
//       void cleanupTestCase() { backend.reset(); }
//   };

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/demo_backend.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QJsonObject>
#include <QSize>
#include <QTest>

#include <memory>

namespace nuvela::test {

struct BackendScreenFixture {
    std::unique_ptr<LocalBackend> backend;
    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<FakeSecureStorage> secure;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<NavigatorWindow> window;

    // The bundled fonts, right to left, the house theme and the backend with
    // the client pointed at it; false (with the failure recorded) when the
    // backend did not start.
    [[nodiscard]] bool startBackend()
    {
        ensureBundledAssets();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        AppTheme::apply(qApp, 1.0);
        return startDemoBackend(backend);
    }
    // The seed data again, fresh stores, a scope that has restored nothing
    // and the bridge; false (with the failure recorded) when any of it failed.
    [[nodiscard]] bool startCase()
    {
        [&] {
            QVERIFY(backend->reset());
            prefs = std::make_unique<FakePreferences>();
            secure = std::make_unique<FakeSecureStorage>();
            AppScope::Options options;
            options.followNetwork = false;
            options.loadSettings = false;
            scope = std::make_unique<AppScope>(std::move(options));
            QTRY_VERIFY(!auth()->isLoading());
            bridge = std::make_unique<RecordingUiBridge>();
        }();
        return !QTest::currentTestFailed();
    }
    // The window first, once its deferred deletions ran, then the rest of the case.
    void endCase()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        scope.reset();
        secure.reset();
        prefs.reset();
    }

    // Signs in as `phone` with the demo code; the session holds a token.
    void signIn(const QString &phone, const QString &role = QStringLiteral("employee"))
    {
        QVERIFY(runTask(auth()->requestOtp(phone, role)).ok());
        const auto verified = runTask(auth()->verifyOtp(QStringLiteral("123456"), phone, role));
        QVERIFY2(verified.ok(), qPrintable(verified.message()));
        QVERIFY(auth()->token());
    }
    // The window at `size` with `first` as its first page (a blank page when null).
    void showWindow(QWidget *first = nullptr, QSize size = QSize(500, 900))
    {
        window = std::make_unique<NavigatorWindow>(first, size);
        QVERIFY(QTest::qWaitForWindowExposed(window->root.get()));
    }

    AuthProvider *auth() const { return scope->auth(); }
    Navigator *nav() const { return window->navigator; }
    QString lastSnack() const { return bridge->snacks.isEmpty() ? QString() : bridge->snacks.constLast(); }
    // What the backend received for `method` and `path`, oldest first.
    QList<QJsonObject> requestsTo(const QString &method, const QString &path) const
    {
        return backend->requestsTo(method, path);
    }
    // Saves the window when screenshots are asked for, the layouts settled first.
    void shot(const QString &name, int settleMs = 150)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        QTest::qWait(settleMs);
        saveShot(window->root.get(), name);
    }
};

} // namespace nuvela::test
