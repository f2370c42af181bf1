// The owner's home signed in to the local backend as the seed owner: the
// start-up loads bring the seed layout (drawer and strip nodes, catalogue),
// and the notifications sheet lists the daycare's own history.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_notifications_sheet.h"
#include "screens/owner/owner_screens.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "app/screens/owner/owner_screenshots.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/menu_search.h"
#include "support/owner_backend_fixture.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstOwnerHomeLocalBackend : public QObject, OwnerBackendFixture {
    Q_OBJECT

    std::unique_ptr<OwnerProvider> owner;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startBackend()); // right to left, as the program runs in Hebrew
        signInOwner();
        owner = std::make_unique<OwnerProvider>();
    }
    void cleanupTestCase()
    {
        owner.reset();
        stopBackend();
    }

    void homeOfTheSeedOwner()
    {
        Navigator nav;
        auto *home = new OwnerHomeScreen(auth.get(), owner.get());
        nav.push(home, {u"home"_s});
        nav.resize(420, 820);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));

        // The start-up loads run after the first frame and bring the layout.
        QTRY_VERIFY_WITH_TIMEOUT(owner->ownerUiLayoutEffective().has_value(), 10000);
        QTRY_VERIFY(!owner->isLoading());
        QTRY_VERIFY(auth->linkedRoles().has_value());
        // The holders notified at every step of the loads; the drawer was
        // built twice: at the start and for the layout.
        QCOMPARE(home->drawer()->rebuildCount(), 2);
        QCOMPARE(home->tabLabels(),
                 (QStringList{u"בית"_s, u"נוכחות"_s, u"צוות"_s, u"ילדים"_s, u"לוח אירועים"_s, u"דוחות"_s}));
        OwnerDrawer *drawer = home->drawer();
        QVERIFY(!drawer->showsFixedList());
        QCOMPARE(drawer->headerTitle(), u"גן נובלה הדגמה"_s);
        // The hidden excel-import node is left out; the seed's logout node closes the list.
        QVERIFY(!drawer->itemLabelled(u"📥 ייבוא מאקסל"_s));
        QVERIFY(drawer->itemLabelled(u"👶 ילדים"_s));
        QVERIFY(drawer->itemLabelled(u"התנתק"_s));
        saveOwnerHomeShot(&nav, u"seed_1_home"_s);

        home->menuButton()->click();
        QVERIFY(home->isDrawerOpen());
        saveOwnerHomeShot(&nav, u"seed_2_slide_out_drawer"_s);
        // "👶 ילדים" closes the drawer and selects the children tab.
        drawer->itemLabelled(u"👶 ילדים"_s)->click();
        QVERIFY(!home->isDrawerOpen());
        QCOMPARE(home->currentTabId(), u"children"_s);

        nav.resize(1100, 760);
        QTRY_VERIFY(home->isWideLayout());
        saveOwnerHomeShot(&nav, u"seed_3_permanent_drawer"_s);

        home->notificationsButton()->click();
        auto *sheet = qobject_cast<OwnerNotificationsSheet *>(nav.currentPage());
        QVERIFY(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isLoading(), 10000);
        QVERIFY(!sheet->errorText().has_value());
        // Daycare 1's five entries, newest first; the other daycare's stays out.
        QCOMPARE(sheet->items().size(), 5);
        QCOMPARE(sheet->items().first().value(u"title"_s).toString(), u"תזכורת: אסיפת הורים"_s);
        QTRY_COMPARE(sheet->rows().size(), 5);
        // The seed's newest entry went out yesterday (seed days follow the backend's start).
        QCOMPARE(sheet->rows().first()->findChild<QLabel *>(u"OwnerNotificationTime"_s)->text(),
                 QDate::currentDate().addDays(-1).toString(u"dd/MM/yy"_s) + u" 08:00"_s);
        saveOwnerHomeShot(&nav, u"seed_4_notifications"_s);
    }

    // Every module the router knows has an entry in the seed layout: a
    // visible node of the drawer, the strip or the grid, or a row of the
    // settings group that closes the drawer. The excel import's drawer node
    // is hidden on purpose (daycare 2's fixed drawer has the row); the two
    // report pages are reached from the reports tab and the quick search.
    void everyRoutedModuleHasAnEntry()
    {
        owner->setToken(*auth->token());
        QVERIFY(runTask(owner->loadOwnerUiLayout()).ok());
        const std::optional<QJsonObject> layout = owner->ownerUiLayoutEffective();
        QVERIFY(layout);
        QList<owner_home::ModuleRoute> entries;
        const QJsonObject surfaces = layout->value(u"surfaces"_s).toObject();
        for (const QString &surface : {u"owner_drawer"_s, u"owner_bottom_nav_strip"_s, u"owner_global_module_grid"_s}) {
            for (const QJsonValue &value : surfaces.value(surface).toObject().value(u"nodes"_s).toArray()) {
                const QJsonObject node = value.toObject();
                if (node.value(u"visible"_s) != QJsonValue(false) && node.value(u"module_id"_s).isString())
                    entries.append(owner_home::routeForModule(node.value(u"module_id"_s).toString()));
            }
        }
        for (const owner_home::DrawerRow &row : owner_home::layoutSettingsGroup().children)
            entries.append(row.action);
        for (const QString &id : owner_home::routedModuleIds()) {
            if (id != u"excel_import" && id != u"report_attendance" && id != u"report_employees")
                QVERIFY2(entries.contains(owner_home::routeForModule(id)), qPrintable(id));
        }
    }

    // Every screen of the owner's page table opens from the demo owner's
    // home: a drawer entry leads to it and the quick search finds that entry
    // by its title (and, for one the table of the search lacks, opens it).
    // The screens named below open from another page or tab instead.
    void everyScreenHasAHomeEntryAndASearchHit()
    {
        static const QHash<QString, QString> kOpenedElsewhere{
            {u"AttendanceReportScreen"_s, u"the reports tab"_s},
            {u"EmployeesReportScreen"_s, u"the reports tab"_s},
            {u"ChildrenReportScreen"_s, u"the reports tab"_s},
            {u"FinancialReportScreen"_s, u"the reports tab"_s},
            {u"CertificatesScreen"_s, u"the dashboard's figures"_s},
            {u"LeaveRequestsScreen"_s, u"the dashboard's figures"_s},
            {u"OpenDebtsScreen"_s, u"the dashboard's figures"_s},
            {u"PendingAttendanceScreen"_s, u"the dashboard's quick actions"_s},
            {u"ComposeMessageSheet"_s, u"the dashboard's quick actions, a child's page"_s},
            {u"ChildDetailScreen"_s, u"the children tab, the search's people"_s},
            {u"ChildDevelopmentScreen"_s, u"the children tab"_s},
            {u"ChildDocumentsScreen"_s, u"the children tab"_s},
            {u"ChildFormScreen"_s, u"the children tab"_s},
            {u"ChildHealthScreen"_s, u"the children tab, a child's page"_s},
            {u"EmployeeDetailScreen"_s, u"the staff tab, the search's people"_s},
            {u"EmployeeAttendanceScreen"_s, u"the staff tab"_s},
            {u"EmployeeDocumentsScreen"_s, u"the staff tab, a staff member's page"_s},
            {u"EmployeeFormScreen"_s, u"the staff tab"_s},
            {u"MembershipScreen"_s, u"the daycare settings"_s},
            {u"CloudSettingsScreen"_s, u"the integrations page"_s},
            {u"ExcelImportScreen"_s, u"its drawer node, which this daycare hides"_s},
            {u"FormParityScreen"_s, u"a support administrator's drawer only"_s},
        };
        Navigator nav;
        auto *home = new OwnerHomeScreen(auth.get(), owner.get());
        nav.push(home, {u"home"_s});
        nav.resize(1100, 760);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QTRY_VERIFY_WITH_TIMEOUT(owner->ownerUiLayoutEffective().has_value(), 10000);
        QTRY_VERIFY(!owner->isLoading());
        QTRY_VERIFY(!home->drawer()->showsFixedList());

        // The screen each entry of the menu opens.
        QHash<QString, smart_search::HomeModule> entryOf;
        for (const smart_search::HomeModule &module : home_search::modules()) {
            const QString screen =
                module.id.startsWith(u"page:"_s) ? module.id.mid(5) : owner_home::routeForModule(module.id).screen;
            if (!screen.isEmpty() && !entryOf.contains(screen))
                entryOf.insert(screen, module);
        }
        QStringList unreachable;
        for (const QString &screen : owner_screens::registeredScreens())
            if (!entryOf.contains(screen) && !kOpenedElsewhere.contains(screen))
                unreachable.append(screen);
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(u", "_s)));
        for (const QString &screen : kOpenedElsewhere.keys())
            QVERIFY2(owner_screens::registeredScreens().contains(screen), qPrintable(screen));

        for (auto it = entryOf.cbegin(); it != entryOf.cend(); ++it) {
            const smart_search::HomeModule &module = it.value();
            const QString hit = expectedHit(module);
            const QStringList shown = quickSearchIds(&nav, nullptr, smart_search::menuTitle(module.label));
            QVERIFY2(shown.contains(hit), qPrintable(module.label + u" → "_s + shown.join(u", "_s)));
            if (!hit.startsWith(smart_search::kMenuPrefix))
                continue; // the table's module, opened as the table says
            QVERIFY(!chooseInSearch(&nav, nullptr, hit).isEmpty());
            QTRY_COMPARE(nav.routeOf(nav.currentPage())->name, it.key());
            while (nav.depth() > 1)
                nav.pop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The second daycare's own layout has no drawer nodes: its owner gets the
    // fixed drawer with its sixteen entries and the settings group.
    void homeOfTheSecondDaycaresOwner()
    {
        AuthProvider north;
        QTRY_VERIFY(!north.isLoading());
        QVERIFY(runTask(north.requestOtp(u"0505678901"_s, u"owner"_s)).ok());
        QVERIFY(runTask(north.verifyOtp(u"123456"_s, u"0505678901"_s, u"owner"_s)).ok());
        OwnerProvider northData;
        Navigator nav;
        auto *home = new OwnerHomeScreen(&north, &northData);
        nav.push(home, {u"home"_s});
        nav.resize(1100, 760);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QTRY_VERIFY_WITH_TIMEOUT(northData.ownerUiLayoutEffective().has_value(), 10000);
        QTRY_VERIFY(!northData.isLoading());
        OwnerDrawer *drawer = home->drawer();
        QTRY_VERIFY(drawer->showsFixedList());
        QCOMPARE(drawer->headerTitle(), u"גן נובלה צפון"_s);
        QCOMPARE(drawer->moduleEntries().size(), 16);
        for (const QString &label : {u"⚙️ הגדרות"_s, u"📋 כלים ותפעול"_s, u"📥 ייבוא מאקסל"_s, u"📷 סריקת QR"_s,
                                     u"🔐 אימות נוכחות (פנים)"_s, u"🚪 התנתק"_s})
            QVERIFY2(drawer->itemLabelled(label), qPrintable(label));
        QTRY_VERIFY(home->isWideLayout());
        saveOwnerHomeShot(&nav, u"north_1_fixed_drawer"_s);
    }
};

NUVELA_TEST_MAIN(TstOwnerHomeLocalBackend)
#include "tst_owner_home_local_backend.moc"
