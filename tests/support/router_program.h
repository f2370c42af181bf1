#pragma once

// The program as an end-to-end test drives it: the platform doubles, the
// local backend with its demo data (every one-time code is "123456"), one
// app scope and the role router as the first page of a right-to-left
// navigator window. A test class derives from it beside QObject:
//
//   class TstFlow : public QObject, public RouterProgram {
//       void initTestCase()
//       {
//           QVERIFY2(startBackend(), qPrintable(backendError()));
//           recordUi();
//           startRouter(QSize(500, 900));
//           QTRY_COMPARE(router->view(), AuthWrapper::View::login);
//       }
//       void cleanupTestCase() { stopAll(); }
//   };
//
// The router can be stopped and started again on the same backend and
// stores, the way a restart of the program keeps them.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/auth_wrapper.h"
#include "services/api/api_core.h"
#include "services/attendance/attendance_gps.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/fake_device_authentication.h"
#include "support/fake_position_source.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/role_router_walk.h"
#include "support/screenshot.h"
#include "support/shifted_clock.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>

namespace nuvela::test {

class RouterProgram {
public:
    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<FakeSecureStorage> secure;
    std::unique_ptr<FakeDeviceAuthentication> deviceAuth;
    std::unique_ptr<LocalBackend> backend;
    std::unique_ptr<ShiftedClock> openDay; // on a day the demo daycare is closed: both clocks on its next open day
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<NavigatorWindow> window;
    Navigator *navigator = nullptr;
    QPointer<AuthWrapper> router;

    RouterProgram() = default;
    RouterProgram(const RouterProgram &) = delete;
    RouterProgram &operator=(const RouterProgram &) = delete;
    ~RouterProgram() { stopAll(); }

    // The look, the platform doubles and the local backend, with the client
    // pointed at it. False when the backend did not start (see backendError).
    bool startBackend(LocalBackend::Options options = {})
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
        prefs = std::make_unique<FakePreferences>();
        secure = std::make_unique<FakeSecureStorage>();
        deviceAuth = std::make_unique<FakeDeviceAuthentication>();
        if (options.demoOtp.isEmpty())
            options.demoOtp = QStringLiteral("123456");
        // The flows walk a day the demo daycare is open: on its closed day
        // (Saturday) the program and the backend both run a day ahead.
        int ahead = 0;
        while (QDate::currentDate().addDays(ahead).dayOfWeek() == Qt::Saturday)
            ++ahead;
        if (ahead > 0) {
            options.extraArguments << QStringLiteral("--days-ahead") << QString::number(ahead);
            openDay = std::make_unique<ShiftedClock>(ahead);
        }
        backend = std::make_unique<LocalBackend>(options);
        if (!backend->isRunning())
            return false;
        ApiCore::setSiteUrl(backend->siteUrl());
        return true;
    }
    QString backendError() const { return backend ? backend->errorString() : QString(); }

    // Snack bars are recorded in `bridge` instead of shown.
    void recordUi() { bridge = std::make_unique<RecordingUiBridge>(); }

    // This desktop has no position: every request is refused, so marks go
    // without a location.
    void withoutPosition()
    {
        m_positionReplaced = true;
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * {
            return new ScriptedPositionSource(std::nullopt, QGeoPositionInfoSource::AccessError);
        });
    }

    // A fresh scope and role router in a window of `size`.
    void startRouter(QSize size = QSize(420, 760))
    {
        AppScope::Options scopeOptions;
        scopeOptions.followNetwork = false;
        scopeOptions.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(scopeOptions));
        scope->registerRoleSwapResets();
        // The router as the first-run flow creates it: it finds the holders itself.
        router = new AuthWrapper;
        window = std::make_unique<NavigatorWindow>(router, size);
        navigator = window->navigator;
        nuvelaNavigatorKey().attach(navigator);
    }
    void stopRouter()
    {
        window.reset();
        navigator = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void stopAll()
    {
        stopRouter();
        bridge.reset();
        backend.reset();
        openDay.reset();
        deviceAuth.reset();
        secure.reset();
        prefs.reset();
        if (m_positionReplaced)
            setAttendancePositionSourceFactory({});
        m_positionReplaced = false;
    }

    AuthProvider *auth() const { return scope->auth(); }

    // Signs in with the demo code; the message of a refusal, else empty.
    QString signIn(const QString &phone, const QString &role) const
    {
        const auto requested = runTask(auth()->requestOtp(phone, role));
        if (!requested.ok())
            return requested.message().isEmpty() ? QStringLiteral("code request refused") : requested.message();
        const auto verified = runTask(auth()->verifyOtp(QStringLiteral("123456"), phone, role));
        if (!verified.ok())
            return verified.message().isEmpty() ? QStringLiteral("sign-in refused") : verified.message();
        return {};
    }
    // Signs in and walks the router's gates to the role's home; null when
    // either fails.
    template <typename Home>
    Home *signInHome(const QString &phone, const QString &role) const
    {
        if (!signIn(phone, role).isEmpty())
            return nullptr;
        return walkHome<Home>(navigator, router);
    }

    QString lastSnack() const { return bridge && !bridge->snacks.isEmpty() ? bridge->snacks.constLast() : QString(); }

    // The first visible widget of that type (and object name) in the window.
    template <typename T = QWidget>
    T *shown(const QString &name = {}) const
    {
        for (T *widget : navigator->findChildren<T *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Saves the window when screenshots are asked for (NUVELA_SCREENSHOT_DIR).
    void shot(const QString &name) const
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        QTest::qWait(200);
        saveShot(window->root.get(), name);
    }

private:
    bool m_positionReplaced = false;
};

} // namespace nuvela::test
