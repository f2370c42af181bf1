// The staff home against the local backend: the layout, the drawer and its
// stored order, the router's snack bar, the settings page's saves, the
// profile photo and the sign-out. With NUVELA_SCREENSHOT_DIR set it saves
// pictures of the home, the drawer and the profile tab.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/employee/dashboard/employee_dashboard_tab.h"
#include "screens/employee/dashboard/employee_week_strip.h"
#include "screens/employee/home/employee_drawer.h"
#include "screens/employee/home/employee_drawer_reorder_view.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/employee/home/employee_profile_tab.h"
#include "screens/employee/home/employee_settings_screen.h"
#include "services/api/api_core.h"
#include "services/platform/preferences.h"
#include "services/staff/staff_home_layout.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/menu_search.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/person_avatar.h"
#include "widgets/frame/drawer_branded_header.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/snack_bar.h"
#include "widgets/pickers/profile_photo_picker.h"
#include "widgets/shell/home_nav_item.h"
#include "widgets/shell/push_permission_dialog.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kStaffPhone = u"0503456789"_s;
const QString kManagerPhone = u"0502345678"_s;

void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("NUVELA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Let the fades of the profile tab end first.
    QTest::qWait(EmployeeProfileTab::kFadeMs + 600);
    widget->grab().save(dir + u'/' + name + u".png"_s);
}

QJsonObject lastRequest(const LocalBackend &backend, const QString &method, const QString &path)
{
    const QJsonArray requests = backend.requests();
    for (qsizetype i = requests.size() - 1; i >= 0; --i) {
        const QJsonObject request = requests.at(i).toObject();
        if (request.value(u"method"_s).toString() == method && request.value(u"path"_s).toString().endsWith(path))
            return request;
    }
    return {};
}

QStringList buttonTexts(QWidget *widget)
{
    QStringList texts;
    for (QPushButton *button : widget->findChildren<QPushButton *>())
        texts.append(button->text());
    return texts;
}

} // namespace

class TestEmployeeHomeScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> m_backend;
    std::unique_ptr<FakePreferences> m_prefs;
    std::unique_ptr<FakeSecureStorage> m_secure;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    SnackBarMessenger *m_messenger = nullptr;
    QStringList m_snacks;

    AuthProvider *auth() const { return m_scope->auth(); }

    void signIn(const QString &phone)
    {
        QVERIFY(runTask(auth()->requestOtp(phone, u"employee"_s)).ok());
        const QString code = m_backend->otpFor(phone);
        QVERIFY(!code.isEmpty());
        const auto signedIn = runTask(auth()->verifyOtp(code, phone, u"employee"_s));
        QVERIFY2(signedIn.ok(), qPrintable(signedIn.message()));
        QVERIFY(auth()->token());
    }

    // A window of `width` with the home as its first page, after its layout load.
    // `inPlace`: the home is made inside the window on screen, as the router makes it.
    // `barAbove`: the height of a bar above the navigator, where the
    // quick-search bar stands in the program's window.
    EmployeeHomeScreen *showHome(int width = 420, bool waitForLayout = true, int height = 820, bool inPlace = false,
                                 int barAbove = 0)
    {
        m_window = std::make_unique<QWidget>();
        m_window->setLayoutDirection(Qt::RightToLeft);
        auto *column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (barAbove > 0) {
            auto *bar = new QWidget(m_window.get());
            bar->setFixedHeight(barAbove);
            column->addWidget(bar);
        }
        m_navigator = new Navigator(m_window.get());
        column->addWidget(m_navigator);
        m_messenger = new SnackBarMessenger(m_window.get());
        connect(m_messenger, &SnackBarMessenger::snackBarShown, this,
                [this](const QString &text) { m_snacks << text; });
        attachWindowServices(m_window.get(), m_navigator, m_messenger);
        m_window->resize(width, height);
        m_window->show();
        if (barAbove > 0) {
            column->activate();
            if (m_navigator->mapTo(m_window.get(), QPoint()).y() != barAbove)
                qFatal("the bar does not stand above the navigator");
        }
        auto *home = new EmployeeHomeScreen(false, 0, inPlace ? m_navigator : nullptr);
        QSignalSpy loaded(home, &EmployeeHomeScreen::layoutLoaded);
        m_navigator->push(home, RouteSettings(u"/"_s));
        if (waitForLayout)
            loaded.wait(10000);
        QCoreApplication::processEvents();
        return home;
    }

    // The widgets the dashboard has made by the end of the home's making.
    qsizetype dashboardMadeAtOnce(int height, int barAbove)
    {
        EmployeeHomeScreen *home = showHome(1000, false, height, true, barAbove);
        auto *dashboard = home->findChild<EmployeeDashboardTab *>();
        return dashboard ? dashboard->findChildren<QWidget *>().size() : -1;
    }

    EmployeeDrawer *openDrawer(EmployeeHomeScreen *home)
    {
        home->openDrawer();
        QCoreApplication::processEvents();
        return qobject_cast<EmployeeDrawer *>(home->drawerWidget());
    }

private Q_SLOTS:
    // One backend for the whole class; each case starts from its seed again.
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        LocalBackend::Options options;
        options.demoOtp = u"123456"_s;
        m_backend = std::make_unique<LocalBackend>(options);
        QVERIFY2(m_backend->isRunning(), qPrintable(m_backend->errorString()));
        ApiCore::setSiteUrl(m_backend->siteUrl());
    }
    void cleanupTestCase() { m_backend.reset(); }

    void init()
    {
        QVERIFY(m_backend->reset());
        m_prefs = std::make_unique<FakePreferences>();
        // The home's notifications prompt was put off just now; these cases
        // are about the home itself.
        m_prefs->setValue(PushPermissionDialog::kSnoozeKey, Clock::instance().nowMs());
        m_secure = std::make_unique<FakeSecureStorage>();
        AppScope::Options scopeOptions;
        scopeOptions.followNetwork = false;
        m_scope = std::make_unique<AppScope>(std::move(scopeOptions));
        QTRY_VERIFY_WITH_TIMEOUT(!auth()->isLoading(), 10000);
        m_snacks.clear();
    }

    void cleanup()
    {
        setProfilePhotoChooserForTests({});
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_scope.reset();
        m_secure.reset();
        m_prefs.reset();
    }

    // The home counts as showing its first data (the property the measuring
    // hook reads) once its layout and its dashboard's loads have come; the
    // notifications prompt opens after that frame, not before it.
    void readyOnceItsFirstDataAreShown()
    {
        signIn(kStaffPhone);
        m_prefs->remove(PushPermissionDialog::kSnoozeKey);
        BackendFault slowLayout;
        slowLayout.pathPrefix = u"/employee/ui-layout"_s;
        slowLayout.delayMs = 1500;
        QVERIFY(m_backend->setFault(slowLayout));
        EmployeeHomeScreen *home = showHome(1000, false);
        QCOMPARE(home->property("nuvelaBenchReady"), QVariant(false));
        auto *dashboard = home->findChild<EmployeeDashboardTab *>();
        QVERIFY(dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(dashboard->startLoadsDone(), 10000);
        QTest::qWait(100);
        QVERIFY(!home->uiLayout());
        QCOMPARE(home->property("nuvelaBenchReady"), QVariant(false));
        QVERIFY(!m_window->findChild<PushPermissionDialog *>());
        QTRY_COMPARE_WITH_TIMEOUT(home->property("nuvelaBenchReady"), QVariant(true), 10000);
        QVERIFY(home->uiLayout().has_value());
        QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<PushPermissionDialog *>(), 5000);
    }

    // The prompt opens only over the screen that asks for it: a person who
    // has gone on to another screen by the time it is due is not
    // interrupted there, and it stays due.
    void thePromptDoesNotCoverAScreenOpenedMeanwhile()
    {
        signIn(kStaffPhone);
        EmployeeHomeScreen *home = showHome(1000);
        QTRY_COMPARE_WITH_TIMEOUT(home->property("nuvelaBenchReady"), QVariant(true), 10000);
        QTRY_VERIFY(!PushPermissionDialog::isAsking());
        auto *other = new QWidget;
        m_navigator->push(other, RouteSettings(u"/other"_s));
        m_prefs->remove(PushPermissionDialog::kSnoozeKey);
        const auto shown = runTask(PushPermissionDialog::showIfNeeded(home));
        QVERIFY(shown.ok());
        QVERIFY(!*shown.value);
        QVERIFY(!m_window->findChild<PushPermissionDialog *>());
        QCOMPARE(m_navigator->currentPage(), other);
        QVERIFY(!m_prefs->contains(PushPermissionDialog::kSnoozeKey));
    }

    // The side panel is made once, with the layout: not first the fixed
    // list that the layout's would replace a moment later. When the layout
    // fails the fixed list comes then; the slide-in drawer, opened by hand,
    // does not wait.
    void theSidePanelWaitsForTheLayout_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("caption");
        QTest::newRow("layout") << 0 << u"תפריט מהשרת (040 T8)"_s;
        QTest::newRow("failed") << 500 << u"תפריט ברירת מחדל באפליקציה"_s;
    }
    void theSidePanelWaitsForTheLayout()
    {
        QFETCH(int, status);
        QFETCH(QString, caption);
        signIn(kStaffPhone);
        BackendFault slowLayout;
        slowLayout.pathPrefix = u"/employee/ui-layout"_s;
        slowLayout.status = status;
        slowLayout.delayMs = 600;
        QVERIFY(m_backend->setFault(slowLayout));
        EmployeeHomeScreen *home = showHome(1000, false);
        QVERIFY(home->isWideLayout());
        QTest::qWait(200);
        QVERIFY(!home->drawerWidget());
        QSignalSpy loaded(home, &EmployeeHomeScreen::layoutLoaded);
        QVERIFY(loaded.wait(10000));
        QTRY_VERIFY(home->drawerWidget());
        const QPointer<QWidget> drawer = home->drawerWidget();
        QCOMPARE(drawer->findChild<QLabel *>(u"EmployeeDrawerCaption"_s)->text(), caption);
        QTest::qWait(50);
        QCOMPARE(home->drawerWidget(), drawer.data());

        QVERIFY(m_backend->setFault(slowLayout));
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        home = showHome(420, false);
        QVERIFY(!home->isWideLayout());
        EmployeeDrawer *slideIn = openDrawer(home);
        QVERIFY(slideIn);
        QCOMPARE(slideIn->findChild<QLabel *>(u"EmployeeDrawerCaption"_s)->text(), u"תפריט ברירת מחדל באפליקציה"_s);
    }

    // Made on screen, the dashboard and the side panel make what fits in
    // the window at once and the rest once the home has been painted with
    // its first data, also when the layout comes after the page's own data;
    // those rows show the data that came before them, and the quick search
    // offers every entry of the panel from the start.
    // What stands above the home in the window (the quick-search bar) is
    // room the dashboard does not have: below a bar, the home makes at once
    // what a window as much lower makes without the bar, and less than the
    // same window makes without it.
    void dashboardMadeAtOnceLeavesOutWhatStandsAboveTheHome()
    {
        signIn(kStaffPhone);
        const qsizetype belowBar = dashboardMadeAtOnce(760, 52);
        QCOMPARE(belowBar, dashboardMadeAtOnce(708, 0));
        QVERIFY2(belowBar < dashboardMadeAtOnce(760, 0), qPrintable(QString::number(belowBar)));
    }

    void sectionsBelowTheFirstScreenfulComeAfterTheFirstData_data()
    {
        QTest::addColumn<int>("layoutDelayMs");
        QTest::newRow("layout with the data") << 0;
        QTest::newRow("layout after the data") << 600;
    }
    void sectionsBelowTheFirstScreenfulComeAfterTheFirstData()
    {
        QFETCH(int, layoutDelayMs);
        signIn(kStaffPhone);
        if (layoutDelayMs > 0) {
            BackendFault slowLayout;
            slowLayout.pathPrefix = u"/employee/ui-layout"_s;
            slowLayout.delayMs = layoutDelayMs;
            QVERIFY(m_backend->setFault(slowLayout));
        }
        QObject probe;
        EmployeeHomeScreen *home = showHome(1000, false, 640, true);
        // What the side panel holds as the home's first data frame has just been painted.
        bool panelFull = true;
        int madeHeight = -1;
        int lastRowHeight = -1;
        int panelHeight = -1;
        int panelTop = -1;
        int windowHeight = -1;
        QStringList offered;
        QStringList entryIds;
        QVERIFY(!home->firstDataFrameShown());
        connect(home, &EmployeeHomeScreen::firstDataFrameDone, &probe, [&] {
            // The panel shown (one made before goes hidden).
            EmployeeDrawer *drawer = nullptr;
            for (EmployeeDrawer *made : home->findChildren<EmployeeDrawer *>())
                if (made->isVisible())
                    drawer = made;
            QVERIFY(drawer);
            panelFull = drawer->findChild<QPushButton *>(u"emp_drawer_app_logs"_s) != nullptr;
            // The rows made fill the panel, and the last of them starts
            // inside the window.
            auto *content = drawer->findChild<QWidget *>(u"EmployeeDrawerContent"_s);
            QVERIFY(content);
            int made = 0;
            int last = 0;
            for (int i = 0; i < content->layout()->count(); ++i) {
                QLayoutItem *item = content->layout()->itemAt(i);
                if (item->widget() && !item->widget()->isHidden()) {
                    last = item->sizeHint().height();
                    made += last + content->layout()->spacing();
                }
            }
            madeHeight = made;
            lastRowHeight = last;
            panelHeight = drawer->parentWidget()->height();
            panelTop = drawer->parentWidget()->mapTo(drawer->window(), QPoint()).y();
            windowHeight = drawer->window()->height();
            entryIds = drawer->entryIds();
            for (const smart_search::HomeModule &module : home_search::modules())
                offered << module.id;
        });
        auto *dashboard = home->findChild<EmployeeDashboardTab *>();
        QVERIFY(dashboard);
        QVERIFY(dashboard->findChild<EmployeeWeekStrip *>());
        QVERIFY(!dashboard->findChild<QStackedWidget *>(u"LeaveBalance"_s));
        QTRY_VERIFY_WITH_TIMEOUT(dashboard->startLoadsDone(), 10000);
        QTest::qWait(100);
        QVERIFY(home->firstDataFrameShown() || !dashboard->findChild<QStackedWidget *>(u"LeaveBalance"_s));
        QTRY_VERIFY_WITH_TIMEOUT(home->firstDataFrameShown(), 10000);
        QVERIFY(!panelFull);
        if (layoutDelayMs == 0) {
            const QString heights =
                u"%1 made, last %2, panel %3 at %4"_s.arg(madeHeight).arg(lastRowHeight).arg(panelHeight).arg(panelTop);
            QVERIFY2(madeHeight >= panelHeight && panelTop + madeHeight - lastRowHeight < windowHeight,
                     qPrintable(heights));
        }
        QVERIFY(entryIds.contains(u"__logout__"_s));
        QVERIFY(offered.contains(u"app_logs"_s));

        test::scrollThrough(dashboard);
        QStackedWidget *leave = dashboard->findChild<QStackedWidget *>(u"LeaveBalance"_s);
        QVERIFY(leave);
        QVERIFY(dashboard->leaveBalance().has_value());
        QCOMPARE(leave->currentIndex(), 2);
        QVERIFY(dashboard->findChild<QWidget *>(u"RecentActivityCard"_s));
        QVERIFY(dashboard->findChild<QLabel *>(u"TodayWeekday"_s)->text().size() > 0);
        QCOMPARE(dashboard->actionChips().size(), 7);
        auto *drawer = qobject_cast<EmployeeDrawer *>(home->drawerWidget());
        // The drawer's lower rows wait for the person to reach them.
        QVERIFY(!drawer->findChild<QPushButton *>(u"emp_drawer_app_logs"_s));
        QVERIFY(test::reached<QPushButton>(drawer, u"emp_drawer_app_logs"_s));
        // The rows come in their order, above the version line.
        const QList<QPushButton *> rows = drawer->findChildren<QPushButton *>();
        QVERIFY(rows.size() > 10);
        int lastY = -1;
        for (const QString &id : {u"ai_assistant"_s, u"__logout__"_s, u"local_error_log"_s, u"app_logs"_s}) {
            QPushButton *row = drawer->findChild<QPushButton *>(u"emp_drawer_"_s + id);
            QVERIFY2(row, qPrintable(id));
            QTRY_VERIFY(row->y() > lastY);
            lastY = row->y();
        }
    }

    void staffHomeFollowsTheServerLayout()
    {
        signIn(kStaffPhone);
        EmployeeHomeScreen *home = showHome();
        QVERIFY(home->uiLayout().has_value());
        QCOMPARE(home->navModuleIds(), staff_home::defaultStrip());
        QCOMPARE(home->tabCount(), 4);
        const auto items = home->findChildren<HomeNavItem *>();
        QCOMPARE(items.size(), 5);
        // The strip runs left to right in any text direction: "בית" first, at the left.
        QTRY_VERIFY(home->findChild<HomeNavItem *>(u"EmployeeNav_employee_clock"_s)->width() > 0);
        for (const HomeNavItem *item : items)
            QVERIFY(home->findChild<HomeNavItem *>(u"EmployeeNav_employee_clock"_s)->x() <= item->x());
        QCOMPARE(home->findChild<HomeNavItem *>(u"EmployeeNav_employee_clock"_s)->label(), u"בית"_s);
        QCOMPARE(home->findChild<QLabel *>(u"EmployeeTitleName"_s)->text(), u"דנה אברהם"_s);
        QCOMPARE(home->findChild<QLabel *>(u"EmployeeTitleRole"_s)->text(), u"כובע: עובד/ת"_s);
        saveShot(m_window.get(), u"staff-home"_s);

        EmployeeDrawer *drawer = openDrawer(home);
        QVERIFY(drawer);
        QVERIFY(home->isDrawerOpen());
        QCOMPARE(drawer->findChild<QLabel *>(u"EmployeeDrawerCaption"_s)->text(), u"תפריט מהשרת (040 T8)"_s);
        QVERIFY(drawer->entryIds().contains(u"messages"_s));
        QVERIFY(!drawer->entryIds().contains(u"daycare_settings"_s));
        QCOMPARE(drawer->entryIds().last(), u"__logout__"_s);
        saveShot(m_window.get(), u"staff-drawer"_s);

        // A drawer entry closes the drawer and opens its screen.
        test::reached<QAbstractButton>(drawer, u"emp_drawer_employee_daycare_info"_s)->click();
        QVERIFY(!home->isDrawerOpen());
        QCOMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentPage()->objectName(), u"EmployeeDaycareInfoScreen"_s);
        m_navigator->pop();

        // The app bar carries the help-request menu.
        QCOMPARE(home->findChild<QToolButton *>(u"SupportHelpRequestButton"_s)->toolTip(), u"עזרה מאדמין"_s);

        home->findChild<HomeNavItem *>(u"EmployeeNav_employee_my_data"_s)->tapped();
        QCOMPARE(home->currentIndex(), 3);
        auto *profile = qobject_cast<EmployeeProfileTab *>(home->currentTab());
        QVERIFY(profile);
        QCOMPARE(profile->shownName(), u"דנה אברהם"_s);
        QVERIFY(home->findChild<HomeNavItem *>(u"EmployeeNav_employee_my_data"_s)->isSelected());
        saveShot(m_window.get(), u"staff-profile"_s);
    }

    // The quick search finds every entry of the staff member's drawer by
    // its title, and one the search's own table lacks opens as the row does.
    void theQuickSearchFindsTheDrawersEntries()
    {
        signIn(kStaffPhone);
        EmployeeHomeScreen *home = showHome();
        EmployeeDrawer *drawer = openDrawer(home);
        QVERIFY(drawer);
        home->closeDrawer();
        QCOMPARE(entriesNotHandedOver(drawer->entryIds()), QStringList());
        const QStringList missing = menuEntriesNotFound(m_navigator, m_scope.get());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));

        QCOMPARE(chooseInSearch(m_navigator, m_scope.get(), u"menu:employee_daycare_info"_s), u"employee"_s);
        QCOMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentPage()->objectName(), u"EmployeeDaycareInfoScreen"_s);
    }

    void managerHomeWide()
    {
        signIn(kManagerPhone);
        EmployeeHomeScreen *home = showHome(1200);
        QVERIFY(home->isManager());
        QCOMPARE(home->tabCount(), 5);
        QVERIFY(home->isWideLayout());
        auto *drawer = qobject_cast<EmployeeDrawer *>(home->drawerWidget());
        QVERIFY(drawer);
        QVERIFY(drawer->entryIds().contains(u"daycare_settings"_s));
        // The menu button finds no slide-in drawer here.
        home->openDrawer();
        QVERIFY(!home->isDrawerOpen());
        QVERIFY(home->navModuleIds().contains(u"finance"_s));
        home->findChild<HomeNavItem *>(u"EmployeeNav_finance"_s)->tapped();
        QCOMPARE(home->currentIndex(), 3);
        QCOMPARE(home->currentTab()->objectName(), u"ExpensesListScreen"_s);
        home->handleModuleTap(u"employee_my_data"_s);
        QCOMPARE(home->currentIndex(), 4);
        QVERIFY(qobject_cast<EmployeeProfileTab *>(home->currentTab()));
        home->setCurrentIndex(0);
        saveShot(m_window.get(), u"manager-home-wide"_s);
    }

    // The side panel is made again when the session changes what it shows
    // (here the name in its header), and the one shown stays through news
    // it does not show (the person's other roles read again, the same
    // record notified again).
    void theSidePanelStaysThroughSessionNewsItDoesNotShow()
    {
        signIn(kStaffPhone);
        EmployeeHomeScreen *home = showHome(1000);
        QTRY_VERIFY(home->drawerWidget());
        const QPointer<QWidget> drawer = home->drawerWidget();
        const auto reloaded = runTask(auth()->reloadLinkedRoles());
        QVERIFY(reloaded.ok());
        auth()->notifyListeners();
        QTest::qWait(50);
        QCOMPARE(home->drawerWidget(), drawer.data());

        QJsonObject user = *auth()->user();
        QJsonObject employee = user.value(u"employee"_s).toObject();
        employee.insert(u"first_name"_s, u"שירה"_s);
        employee.insert(u"last_name"_s, u"בדיקה"_s);
        user.insert(u"employee"_s, employee);
        auth()->setUser(user);
        auth()->notifyListeners();
        QTRY_VERIFY(home->drawerWidget() && home->drawerWidget() != drawer.data());
        auto *header = home->drawerWidget()->findChild<DrawerBrandedHeader *>();
        QVERIFY(header);
        QCOMPARE(header->titleText()->text(), u"שירה בדיקה"_s);
    }

    void withoutLayoutTheFixedDrawerAndItsStoredOrder()
    {
        signIn(kStaffPhone);
        BackendFault noLayout;
        noLayout.pathPrefix = u"/employee/ui-layout"_s;
        noLayout.status = 500;
        noLayout.times = 0;
        QVERIFY(m_backend->setFault(noLayout));
        EmployeeHomeScreen *home = showHome();
        QVERIFY(!home->uiLayout().has_value());
        QCOMPARE(home->navModuleIds(), staff_home::defaultStrip());
        EmployeeDrawer *drawer = openDrawer(home);
        QVERIFY(drawer);
        QCOMPARE(drawer->findChild<QLabel *>(u"EmployeeDrawerCaption"_s)->text(), u"תפריט ברירת מחדל באפליקציה"_s);
        const QStringList texts = buttonTexts(drawer);
        for (const QString &absent : {u"⭐ אבא ואמא של שבת"_s, u"🚚 ספקים"_s, u"הגדרות פוש"_s})
            QVERIFY2(!texts.contains(absent), qPrintable(absent));
        QVERIFY(!drawer->entryIds().contains(u"daycare_settings"_s));

        // A long press turns the reorder view on.
        Q_EMIT drawer->longPressed();
        QCoreApplication::processEvents();
        auto *view = qobject_cast<EmployeeDrawerReorderView *>(home->drawerWidget());
        QVERIFY(view);
        const QStringList before = view->rowIds();
        view->moveRow(0, 2);
        const QStringList after = view->rowIds();
        QCOMPARE(after.mid(0, 2), (QStringList{before.at(1), before.at(0)}));
        QCOMPARE(*home->drawerOrder(), after);
        view->findChild<QPushButton *>(u"ReorderSave"_s)->click();
        QCoreApplication::processEvents();
        QVERIFY(!home->drawerEditMode());
        const QString key = staff_home::drawerOrderKey(auth()->daycareId());
        QCOMPARE(key, u"nuvela_employee_drawer_order_1"_s);
        QCOMPARE(Preferences::instance().value(key).toStringList(), after);
        QTRY_VERIFY(m_snacks.contains(u"סדר התפריט נשמר"_s));

        // The next home reads the stored order: the saved ids come first.
        EmployeeHomeScreen *next = showHome();
        QCOMPARE(*next->drawerOrder(), after);
        EmployeeDrawer *nextDrawer = openDrawer(next);
        QCOMPARE(nextDrawer->entryIds().mid(0, 2), after.mid(0, 2));
        // The stored order brings the entries the usual list leaves out, below the logout.
        const QStringList ids = nextDrawer->entryIds();
        QVERIFY(ids.indexOf(u"shabbat_parents"_s) > ids.indexOf(u"__logout__"_s));
    }

    void unlinkedServerNodeShowsTheRouterNotice()
    {
        signIn(kStaffPhone);
        EmployeeHomeScreen *home = showHome();
        home->handleModuleTap(u"suppliers"_s);
        QTRY_VERIFY(!m_snacks.isEmpty());
        QVERIFY(m_snacks.last().contains(u"(suppliers)"_s));
        home->handleModuleTap(u"finance"_s);
        QTRY_COMPARE(m_messenger->queuedCount() + m_snacks.size() >= 2, true);
        QCOMPARE(home->currentIndex(), 0);
        home->handleModuleTap(u"daycare_settings"_s);
        QCOMPARE(m_navigator->depth(), 1);
    }

    void settingsSaveAndRollBack()
    {
        signIn(kStaffPhone);
        showHome(420, false);
        auto *settings = new EmployeeSettingsScreen;
        QSignalSpy loaded(settings, &EmployeeSettingsScreen::preferencesLoaded);
        m_navigator->push(settings, RouteSettings(u"/settings"_s));
        QVERIFY(loaded.wait(10000));
        QVERIFY(settings->pushEnabled());
        QVERIFY(settings->smsEnabled());
        QVERIFY(!settings->gpsConsent());

        QSignalSpy saved(settings, &EmployeeSettingsScreen::saveEnded);
        settings->findChild<QCheckBox *>(u"SmsSwitch"_s)->click();
        QVERIFY(settings->isBusy());
        QVERIFY(!settings->findChild<QCheckBox *>(u"PushSwitch"_s)->isEnabled());
        QVERIFY(saved.wait(10000));
        const QJsonObject body = lastRequest(*m_backend, u"POST"_s, u"/push/preferences"_s).value(u"body"_s).toObject();
        QCOMPARE(body,
                 (QJsonObject{{u"preferences"_s, QJsonObject{{u"push_enabled"_s, true}, {u"sms_enabled"_s, false}}}}));
        QCOMPARE(Preferences::instance().value(AuthProvider::kEmployeePrefSms).toBool(), false);
        QTRY_VERIFY(m_snacks.contains(u"הגדרות עודכנו"_s));

        // A refused save puts the switch back.
        QVERIFY(m_backend->setFault({u"/push/preferences"_s, u"POST"_s, 500}));
        QVERIFY(runTask(settings->updateSms(true)).ok());
        QVERIFY(!settings->smsEnabled());
        QVERIFY(!settings->findChild<QCheckBox *>(u"SmsSwitch"_s)->isChecked());
        QTRY_VERIFY(
            std::any_of(m_snacks.begin(), m_snacks.end(), [](const QString &t) { return t.startsWith(u"שגיאה: "_s); }));

        QVERIFY(runTask(settings->updateGps(false)).ok());
        QTRY_VERIFY(m_snacks.contains(u"הסכמת GPS בוטלה"_s));
        QCOMPARE(lastRequest(*m_backend, u"POST"_s, u"/employee/gps-consent"_s).value(u"body"_s).toObject(),
                 (QJsonObject{{u"consent"_s, false}}));
    }

    void profilePhotoUploadAndFailure()
    {
        signIn(kStaffPhone);
        EmployeeHomeScreen *home = showHome();
        home->setCurrentIndex(3);
        auto *profile = qobject_cast<EmployeeProfileTab *>(home->currentTab());
        QVERIFY(profile);
        QTemporaryDir dir;
        const QString notAnImage = dir.filePath(u"notes.jpg"_s);
        {
            QFile file(notAnImage);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("plain text, not a picture");
        }
        QString chosen = notAnImage;
        setProfilePhotoChooserForTests(
            [&chosen](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return chosen; });
        const std::optional<QString> before = auth()->employeeProfilePhotoUrl();
        profile->pickProfilePhoto();
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(m_snacks.begin(), m_snacks.end(),
                                             [](const QString &t) { return t.contains(u"תמונה נתמכת"_s); }),
                                 10000);
        QCOMPARE(auth()->employeeProfilePhotoUrl(), before);

        const QString png = dir.filePath(u"me.png"_s);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(png));
        chosen = png;
        profile->pickProfilePhoto();
        QTRY_VERIFY_WITH_TIMEOUT(m_snacks.contains(u"תמונת הפרופיל עודכנה"_s), 10000);
        QVERIFY(auth()->employeeProfilePhotoUrl().value_or(QString()).startsWith(m_backend->apiUrl() + u"/files/"_s));

        // After a restart the restored session shows the picture the backend serves.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppScope::Options scopeOptions;
        scopeOptions.followNetwork = false;
        m_scope = std::make_unique<AppScope>(std::move(scopeOptions));
        QTRY_VERIFY_WITH_TIMEOUT(!auth()->isLoading(), 10000);
        QVERIFY(auth()->token());
        EmployeeHomeScreen *restarted = showHome();
        restarted->setCurrentIndex(3);
        QTRY_VERIFY_WITH_TIMEOUT(restarted->currentTab()->findChild<PersonAvatar *>()
                                     && restarted->currentTab()->findChild<PersonAvatar *>()->hasPhoto(),
                                 10000);
        saveShot(m_window.get(), u"staff-profile-photo-after-restart"_s);
    }

    // The second daycare's own layout has no drawer nodes: its staff member
    // gets the built-in drawer, with the rows only that drawer has.
    void secondDaycaresStaffGetsTheFixedDrawer()
    {
        signIn(u"0506789012"_s);
        EmployeeHomeScreen *home = showHome();
        QVERIFY(home->uiLayout().has_value());
        QCOMPARE(home->navModuleIds(), staff_home::defaultStrip());
        EmployeeDrawer *drawer = openDrawer(home);
        QVERIFY(drawer);
        const QStringList ids = drawer->entryIds();
        for (const QString &id : {u"waiting_at_gate"_s, u"medical_verification"_s, u"child_journal"_s,
                                  u"work_hours_approval"_s, u"settings"_s})
            QVERIFY2(ids.contains(id), qPrintable(id));
        QCOMPARE(ids.last(), u"__logout__"_s);
        saveShot(m_window.get(), u"north-staff-drawer"_s);
    }

    void profileWithoutNameAndSignOut()
    {
        signIn(kStaffPhone);
        EmployeeHomeScreen *home = showHome(420, false);
        home->setCurrentIndex(3);
        auto *profile = qobject_cast<EmployeeProfileTab *>(home->currentTab());
        QJsonObject user = *auth()->user();
        QJsonObject employee = user.value(u"employee"_s).toObject();
        employee.remove(u"first_name"_s);
        employee.remove(u"last_name"_s);
        user.insert(u"employee"_s, employee);
        for (const QString &key : {u"name"_s, u"user_name"_s, u"first_name"_s})
            user.remove(key);
        auth()->setUser(user);
        auth()->notifyListeners();
        QCOMPARE(profile->shownName(), u"עובד/ת"_s);

        profile->confirmLogout();
        QCoreApplication::processEvents();
        QCOMPARE(m_navigator->depth(), 2);
        auto *confirm = m_navigator->currentPage()->findChild<QPushButton *>(u"StaffLogoutConfirm"_s);
        QVERIFY(confirm);
        confirm->click();
        QTRY_VERIFY_WITH_TIMEOUT(!auth()->token(), 10000);
    }
};

NUVELA_TEST_MAIN(TestEmployeeHomeScreen)
#include "tst_employee_home_screen.moc"
