// A parent's morning end to end: the role router against the local
// backend. אורית פרץ (one child at the demo daycare, whose model is
// "combined") lands on the home tab, reports her child's arrival, then an
// absence and a health declaration, and sees each confirmation.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/session_view.h"
#include "screens/attendance_route_pages.h"
#include "screens/auth_wrapper.h"
#include "screens/parent/parent_attendance_sheet.h"
#include "screens/parent/parent_home_screen.h"
#include "screens/parent/parent_home_tab.h"
#include "screens/parent/parent_menu_card.h"
#include "screens/parent/parent_report_sheets.h"
#include "services/api/api_core.h"
#include "services/attendance_gps.h"
#include "theme/theme.h"
#include "widgets/custom_button.h"
#include "widgets/navigator.h"

#include "support/fake_device_authentication.h"
#include "support/fake_position_source.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/role_router_walk.h"
#include "support/screenshot.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

class TstParentHomeFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<FakeSecureStorage> secure;
    std::unique_ptr<FakeDeviceAuthentication> deviceAuth;
    std::unique_ptr<LocalBackend> backend;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<NavigatorWindow> window;
    Navigator *navigator = nullptr;
    QPointer<AuthWrapper> router;

    AuthProvider *auth() const { return scope->auth(); }
    QString lastSnack() const { return bridge->snacks.isEmpty() ? QString() : bridge->snacks.constLast(); }

    template <typename T = QWidget>
    T *shown(const QString &name = {}) const
    {
        for (T *widget : navigator->findChildren<T *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    void shot(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        QTest::qWait(200);
        saveShot(window->root.get(), name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
        prefs = std::make_unique<FakePreferences>();
        secure = std::make_unique<FakeSecureStorage>();
        deviceAuth = std::make_unique<FakeDeviceAuthentication>();
        LocalBackend::Options options;
        options.demoOtp = u"123456"_s;
        backend = std::make_unique<LocalBackend>(options);
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
        ApiCore::setSiteUrl(backend->siteUrl());
        // This desktop has no position: marks go without a location.
        setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * {
            return new ScriptedPositionSource(std::nullopt, QGeoPositionInfoSource::AccessError);
        });

        AppScope::Options scopeOptions;
        scopeOptions.followNetwork = false;
        scopeOptions.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(scopeOptions));
        scope->registerRoleSwapResets();
        registerAttendanceRoutePages();
        bridge = std::make_unique<RecordingUiBridge>();

        router = new AuthWrapper;
        window = std::make_unique<NavigatorWindow>(router, QSize(500, 900));
        navigator = window->navigator;
        nuvelaNavigatorKey().attach(navigator);
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        scope.reset();
        backend.reset();
        deviceAuth.reset();
        secure.reset();
        prefs.reset();
        setAttendancePositionSourceFactory({});
    }

    void parentReportsArrivalAbsenceAndHealth()
    {
        const QString phone = u"0541000002"_s;
        QVERIFY(runTask(auth()->requestOtp(phone, u"parent"_s)).ok());
        const auto verified = runTask(auth()->verifyOtp(u"123456"_s, phone, u"parent"_s));
        QVERIFY2(verified.ok(), qPrintable(verified.message()));
        auto *home = walkHome<ParentHomeScreen>(navigator, router);
        QVERIFY(home);
        QCOMPARE(home->currentIndex(), 0);
        auto *tab = qobject_cast<ParentHomeTab *>(home->currentTab());
        QVERIFY(tab);
        QTRY_COMPARE(tab->callToActionText(), u"דיווח כניסה ופעמון"_s);
        QCOMPARE(scope->children()->children().size(), 1);
        QVERIFY(tab->findChild<QLabel *>(u"ParentStatusAllergyText"_s));
        QTRY_VERIFY(!tab->menuCard()->isLoading());
        QCOMPARE(tab->menuCard()->rows().size(), 4);
        shot(u"parent_home_tab_before"_s);

        // The arrival: one child, so the sheet reports by itself.
        tab->callToAction()->click();
        QTRY_COMPARE(lastSnack(), u"הדיווח נשמר בהצלחה"_s);
        QTRY_VERIFY(!shown<ParentAttendanceSheet>());
        QTRY_COMPARE(tab->callToActionText(), u"דיווח יציאה"_s);
        QCOMPARE(tab->findChild<QLabel *>(u"ParentChildLiveStatus"_s)->text(), u"הגיע/ה"_s);
        shot(u"parent_home_tab_after"_s);

        // An absence from today: one day.
        bridge->snacks.clear();
        tab->quickAction(u"דיווח היעדרות"_s)->click();
        ParentAbsenceSheet *absence = nullptr;
        QTRY_VERIFY((absence = shown<ParentAbsenceSheet>()));
        absence->childChips().at(0)->click();
        shot(u"parent_home_absence_sheet"_s);
        absence->sendButton()->click();
        QTRY_COMPARE(lastSnack(), u"הדיווח נשמר בהצלחה"_s);
        QTRY_VERIFY(!shown<ParentAbsenceSheet>());

        // The health declaration.
        tab->quickAction(u"הצהרת בריאות"_s)->click();
        ParentHealthDeclarationSheet *health = nullptr;
        QTRY_VERIFY((health = shown<ParentHealthDeclarationSheet>()));
        QVERIFY(!health->sendButton()->isEnabled());
        health->childChips().at(0)->click();
        shot(u"parent_home_health_sheet"_s);
        health->sendButton()->click();
        QTRY_COMPARE(lastSnack(), u"הצהרת הבריאות נשלחה בהצלחה"_s);
        QTRY_VERIFY(!shown<ParentHealthDeclarationSheet>());
        // The arrival stays the child's day.
        QTRY_COMPARE(tab->callToActionText(), u"דיווח יציאה"_s);
    }
};

QTEST_MAIN(TstParentHomeFlow)
#include "tst_parent_home_flow.moc"
