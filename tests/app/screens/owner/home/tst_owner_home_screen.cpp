// The owner's home as shown: tabs that follow the layout, the two window
// layouts, the drawer from the layout and the fixed one, the module router
// and the notifications sheet, against a scripted backend.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/homes/home_ready_mark.h"
#include "screens/owner/calendars/events_screen.h"
#include "screens/owner/home/owner_dashboard_tab.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_logout_dialog.h"
#include "screens/owner/home/owner_notifications_sheet.h"
#include "screens/owner/journal/journal_screen.h"
#include "screens/owner/people/owner_attendance_view.h"
#include "screens/owner/people/owner_children_tab.h"
#include "screens/owner/people/owner_employees_tab.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "services/api/api_core.h"
#include "services/owner/owner_home_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/kpi_cards.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/profile_photo_picker.h"
#include "widgets/platform/platform_image_cropper.h"
#include "widgets/shell/search_bar_visibility.h"

#include "app/screens/owner/owner_screenshots.h"
#include "support/api_test_fixture.h"
#include "support/auth_test_fixture.h"
#include "support/fake_image_picker.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

QJsonObject moduleNode(const QString &id, int order)
{
    return {{u"node_type"_s, u"module"_s}, {u"module_id"_s, id}, {u"order"_s, order}, {u"visible"_s, true}};
}

QJsonObject layoutReply(const QJsonValue &drawerNodes, const QJsonArray &strip)
{
    QJsonObject surfaces{{u"owner_bottom_nav_strip"_s, QJsonObject{{u"nodes"_s, strip}}}};
    if (!drawerNodes.isUndefined())
        surfaces.insert(u"owner_drawer"_s, QJsonObject{{u"nodes"_s, drawerNodes}});
    return {{u"success"_s, true},
            {u"effective"_s, QJsonObject{{u"surfaces"_s, surfaces}}},
            {u"catalog"_s,
             QJsonObject{
                 {u"modules"_s,
                  QJsonObject{{u"classes"_s, QJsonObject{{u"label_he"_s, u"כיתות"_s}, {u"icon"_s, u"category"_s}}}}}}}};
}

QStringList entryLabels(OwnerDrawer *drawer)
{
    QStringList out;
    for (QWidget *entry : drawer->moduleEntries()) {
        if (auto *item = qobject_cast<OwnerDrawerItem *>(entry))
            out.append(item->label());
        else if (auto *group = qobject_cast<OwnerDrawerGroup *>(entry))
            out.append(group->title());
        else if (auto *label = qobject_cast<QLabel *>(entry))
            out.append(label->text());
        else
            out.append(u"—"_s);
    }
    return out;
}

OwnerDrawerGroup *groupTitled(OwnerDrawer *drawer, const QString &title)
{
    for (QWidget *entry : drawer->moduleEntries())
        if (auto *group = qobject_cast<OwnerDrawerGroup *>(entry); group && group->title() == title)
            return group;
    return nullptr;
}

// What a widget's "nuvelaBenchReady" said when it was first painted.
class FirstPaintRecorder : public QObject {
public:
    std::optional<bool> readyAtFirstPaint;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !readyAtFirstPaint)
            readyAtFirstPaint = watched->property("nuvelaBenchReady").toBool();
        return false;
    }
};

} // namespace

class TstOwnerHomeScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<OwnerProvider> owner;
    std::unique_ptr<Navigator> nav;
    RecordingUiBridge bridge;
    OwnerHomeScreen *home = nullptr;

    void showHome(int width, int height = 800)
    {
        nav = std::make_unique<Navigator>();
        home = new OwnerHomeScreen(auth.get(), owner.get());
        nav->push(home, {u"home"_s});
        nav->resize(width, height);
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
        QTRY_COMPARE(home->width(), width);
    }
    // A signed-in owner whose first loads run, the settings' reply held
    // back `delayMs` (the home waits for it before it shows its data).
    void preloadWithSettingsHeldBack(int delayMs)
    {
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        fx->server.enqueueFor(u"/owner/settings"_s,
                              CannedReply::json(200, QJsonObject{{u"success"_s, true}}).delayed(delayMs));
        AuthProvider::Identity id;
        id.userType = UserType::owner;
        id.token = u"tok"_s;
        auth->setIdentity(id);
        owner->preloadAllData();
    }
    void loadLayout(const QJsonObject &reply)
    {
        fx->server.enqueue(CannedReply::json(200, reply));
        QVERIFY(runTask(owner->loadOwnerUiLayout()).ok());
        QCoreApplication::processEvents();
    }
    void signInAs(UserType type, bool acting = false)
    {
        AuthProvider::Identity id;
        id.userType = type;
        id.daycareName = u"גן נובלה הדגמה"_s;
        auth->setIdentity(id);
        if (acting) {
            // The acting state comes from the backend's assume-state reply.
            fx->server.enqueue(CannedReply::json(
                200, QJsonObject{{u"assume"_s, QJsonObject{{u"active"_s, true}, {u"store_name"_s, u""_s}}}}));
            auth->setIdentity([&] {
                AuthProvider::Identity withToken = id;
                withToken.token = u"tok"_s;
                return withToken;
            }());
            QVERIFY(runTask(auth->refreshSupportAssumeState()).ok());
        }
        auth->notifyListeners();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() { ensureBundledAssets(); }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        // The home's update strip asks on its own; the scripted replies are the home's loads.
        fx->server.setApart(u"/app/version"_s, CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // So does the home-screen tiles' sync that a dashboard load starts.
        fx->server.setApart(u"/owner/widget/snapshot"_s, CannedReply::json(200, QJsonObject{}));
        fx->server.setApart(u"/schedule/daily"_s, CannedReply::json(200, QJsonObject{}));
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        owner = std::make_unique<OwnerProvider>();
        owner->setToken(u"tok"_s);
        UiBridge::setInstance(&bridge);
        bridge.clear();
    }
    void cleanup()
    {
        UiBridge::setInstance(nullptr);
        nav.reset();
        home = nullptr;
        owner.reset();
        auth.reset();
        fx.reset(); // runs the deferred deletions first
    }

    void defaultTabsAndReorderKeepsSelection()
    {
        showHome(420);
        QCOMPARE(home->tabLabels(),
                 (QStringList{u"בית"_s, u"נוכחות"_s, u"צוות"_s, u"ילדים"_s, u"לוח אירועים"_s, u"דוחות"_s}));
        QCOMPARE(home->currentTabId(), u"attendance_today"_s);
        QVERIFY(SearchBarVisibility::instance().isVisible());
        QCOMPARE(home->titleLabel()->text(), u"ניהול מעון\nכובע: בעלים"_s);
        saveOwnerHomeShot(nav.get(), u"1_narrow"_s);

        // "צוות" selected, then a layout that moves it first.
        home->findChild<QToolButton *>(u"OwnerTabButton_employees"_s)->click();
        QCOMPARE(home->currentBodyTitle(), u"צוות"_s);
        loadLayout(layoutReply(QJsonValue::Undefined, {moduleNode(u"employees"_s, 10), moduleNode(u"reports"_s, 20)}));
        QCOMPARE(home->navModuleIds().first(), u"employees"_s);
        QCOMPARE(home->currentIndex(), 0);
        QCOMPARE(home->currentTabId(), u"employees"_s);
        QCOMPARE(home->tabLabels().mid(0, 3), (QStringList{u"צוות"_s, u"דוחות"_s, u"בית"_s}));

        // A notification with the same nodes changes nothing.
        home->selectTab(1);
        const std::optional<QString> signature = home->navLayoutSignature();
        owner->_setError(u"x"_s);
        QCOMPARE(home->navLayoutSignature(), signature);
        QCOMPARE(home->currentTabId(), u"reports"_s);

        // The three tab rows of the drawer reach their tab wherever it stands.
        home->selectModuleTab(u"children"_s);
        QCOMPARE(home->currentBodyTitle(), u"ילדים"_s);
    }

    // A layout that leaves the tabs in their order keeps their buttons (made
    // again on the strip on screen, each would be shown on its own); one that
    // also changes a tab's look has them made again.
    void aLayoutInTheSameOrderKeepsTheTabButtons()
    {
        showHome(420);
        home->findChild<QToolButton *>(u"OwnerTabButton_employees"_s)->click();
        const QPointer<QToolButton> kept = home->findChild<QToolButton *>(u"OwnerTabButton_reports"_s);
        QJsonArray strip;
        for (const QString &id : home->navModuleIds())
            strip.append(moduleNode(id, 10 * int(strip.size() + 1)));
        const QStringList labels = home->tabLabels();

        loadLayout(layoutReply(QJsonValue::Undefined, strip));
        QVERIFY(home->navLayoutSignature().has_value());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kept);
        QCOMPARE(home->findChild<QToolButton *>(u"OwnerTabButton_reports"_s), kept.data());
        QCOMPARE(home->tabLabels(), labels);
        QCOMPARE(home->currentTabId(), u"employees"_s);
        QVERIFY(home->findChild<QToolButton *>(u"OwnerTabButton_employees"_s)->isChecked());

        // The same order under a new signature, with the reports tab renamed.
        QJsonObject reply = layoutReply(QJsonArray{moduleNode(u"classes"_s, 5)}, strip);
        QJsonObject catalog = reply[u"catalog"_s].toObject();
        QJsonObject modules = catalog[u"modules"_s].toObject();
        modules.insert(u"reports"_s, QJsonObject{{u"label_he"_s, u"הפקות"_s}, {u"icon"_s, u"chart"_s}});
        catalog.insert(u"modules"_s, modules);
        reply.insert(u"catalog"_s, catalog);
        loadLayout(reply);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kept);
        QCOMPARE(home->tabLabels().last(), u"הפקות"_s);
        QCOMPARE(home->tabLabels().mid(0, 5), labels.mid(0, 5));
        QCOMPARE(home->currentTabId(), u"employees"_s);
        QVERIFY(home->findChild<QToolButton *>(u"OwnerTabButton_employees"_s)->isChecked());
    }

    // Each tab button draws its checked glyph only once it is checked; the
    // strip looks, in every state and mode, as with both glyphs given at once.
    void theTabStripLooksAsWithBothGlyphsGivenAtOnce_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1280;
    }
    void theTabStripLooksAsWithBothGlyphsGivenAtOnce()
    {
        QFETCH(int, width);
        showHome(width);
        auto *strip = home->findChild<QWidget *>(u"OwnerBottomNav"_s);
        QVERIFY(strip && strip->isVisible());
        const auto both = [](const QString &id) {
            const QString key = owner_home::tabLook(id, std::nullopt).iconKey;
            QIcon icon;
            icon.addPixmap(uiLayoutIconFromKey(key, QColor::fromRgba(AppTheme::kMuted)).pixmap(24, 24), QIcon::Normal,
                           QIcon::Off);
            icon.addPixmap(uiLayoutIconFromKey(key, QColor::fromRgba(AppTheme::kMain)).pixmap(24, 24), QIcon::Normal,
                           QIcon::On);
            return icon;
        };
        // The dashboard as first shown, then a tab, another, back to the first.
        for (const QString &tab : {u"attendance_today"_s, u"children"_s, u"reports"_s, u"attendance_today"_s}) {
            if (tab != home->currentTabId())
                home->findChild<QToolButton *>(u"OwnerTabButton_"_s + tab)->click();
            QCOMPARE(home->currentTabId(), tab);
            QCoreApplication::processEvents();
            const QImage shown = strip->grab().toImage();
            QHash<QToolButton *, QIcon> kept;
            for (const QString &id : home->navModuleIds()) {
                auto *button = home->findChild<QToolButton *>(u"OwnerTabButton_"_s + id);
                QVERIFY(button);
                const QIcon reference = both(id);
                const QIcon::State state = button->isChecked() ? QIcon::On : QIcon::Off;
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected})
                    QCOMPARE(button->icon().pixmap(QSize(24, 24), mode, state).toImage(),
                             reference.pixmap(QSize(24, 24), mode, state).toImage());
                kept.insert(button, button->icon());
                button->setIcon(reference);
            }
            QCoreApplication::processEvents();
            QCOMPARE(shown, strip->grab().toImage());
            for (auto it = kept.cbegin(); it != kept.cend(); ++it)
                it.key()->setIcon(it.value());
        }
    }

    // The tabs behind the dashboard are made when first shown, once, with
    // the data the holder took in before; a form asked for from elsewhere
    // makes its tab first.
    void hiddenTabsAreMadeWhenFirstShown()
    {
        const QJsonArray kids{QJsonObject{{u"id"_s, 1}, {u"first_name"_s, u"נועה"_s}, {u"last_name"_s, u"כהן"_s}},
                              QJsonObject{{u"id"_s, 2}, {u"first_name"_s, u"איתי"_s}, {u"last_name"_s, u"לוי"_s}}};
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"children"_s, kids}}));
        QVERIFY(runTask(owner->loadChildren()).ok());
        showHome(420);
        QVERIFY(!home->findChild<OwnerChildrenTab *>());
        QVERIFY(!home->findChild<JournalScreen *>());
        QVERIFY(!home->findChild<OwnerEmployeesTab *>());
        QVERIFY(!home->findChild<EventsScreen *>());
        QVERIFY(!home->findChild<QWidget *>(u"OwnerReportsTab"_s));
        QVERIFY(!home->findChild<QWidget *>(u"OwnerTab_attendance_detail"_s)->findChild<OwnerAttendanceView *>());

        home->findChild<QToolButton *>(u"OwnerTabButton_children"_s)->click();
        auto *children = home->findChild<OwnerChildrenTab *>();
        QVERIFY(children && children->isVisible());
        QTRY_COMPARE(children->cards().size(), 2);
        home->selectModuleTab(u"events"_s);
        QVERIFY(home->findChild<EventsScreen *>() && home->findChild<EventsScreen *>()->isVisible());
        home->selectModuleTab(u"children"_s);
        QCOMPARE(home->findChildren<OwnerChildrenTab *>().size(), 1);
        QCOMPARE(home->findChildren<JournalScreen *>().size(), 1);

        // "הוסף עובד" on the dashboard before the staff tab was ever shown.
        home->selectTab(0);
        const int depth = nav->depth();
        home->showAddEmployeeDialog();
        QCOMPARE(home->findChildren<OwnerEmployeesTab *>().size(), 1);
        QTRY_COMPARE(nav->depth(), depth + 1);
    }

    // A home made while the sign-in's preload still runs: the dashboard's
    // ring, and the drawer waits for the layout instead of showing the fixed
    // list first. Once the loads are in, each is built once, and the cards
    // below the first screenful, made after the first paint, show the
    // figures that came before them, in their place in the column.
    void aHomeMadeDuringTheFirstLoadsBuildsOnce()
    {
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        fx->server.setApart(u"/owner/ui-layout"_s,
                            CannedReply::json(200, layoutReply(QJsonArray{moduleNode(u"classes"_s, 1)}, {})));
        fx->server.setApart(
            u"/owner/dashboard"_s,
            CannedReply::json(200,
                              QJsonObject{{u"total_children"_s, 12}, {u"present_today"_s, 3}, {u"absent_today"_s, 2}}));
        fx->server.setApart(u"/owner/registered-children"_s,
                            CannedReply::json(200, QJsonObject{{u"children"_s, QJsonArray{}}}).delayed(800));
        owner->preloadAllData();
        showHome(1000);
        OwnerDashboardTab *dash = home->dashboard();
        QVERIFY(owner->isLoadingAll());
        QVERIFY(dash->findChild<QWidget *>(u"OwnerDashboardLoading"_s));
        QTRY_VERIFY(owner->ownerUiLayoutEffective().has_value());
        QTRY_COMPARE(home->drawer()->rebuildCount(), 1);
        QVERIFY(!home->drawer()->showsFixedList());

        QTRY_VERIFY_WITH_TIMEOUT(home->firstDataShown(), 5000);
        QTRY_VERIFY(test::reached<QWidget>(dash, u"DashboardTodayAttendance"_s));
        auto *page = dash->findChild<QWidget *>(u"OwnerDashboardPage"_s);
        QVERIFY(page);
        const auto *today = page->findChild<QWidget *>(u"DashboardTodayAttendance"_s);
        QCOMPARE(today->findChild<QWidget *>(u"AttendanceCounter_present"_s)->property("count").toLongLong(), 3);
        QCOMPARE(today->findChild<QWidget *>(u"AttendanceCounter_absent"_s)->property("count").toLongLong(), 2);
        QTRY_VERIFY(today->isVisible());
        // Below the quick actions, above the closing stretch.
        QLayout *column = page->layout();
        const int todayAt = column->indexOf(const_cast<QWidget *>(today));
        QVERIFY(todayAt > column->indexOf(page->findChild<QWidget *>(u"DashboardQuickActions"_s)));
        QVERIFY(column->itemAt(column->count() - 1)->spacerItem());
        QCOMPARE(home->drawer()->rebuildCount(), 1);
    }

    // The dashboard's rows below the first screenful wait for the home's
    // first frame with its data: a frame of the column while the home still
    // waits for its settings does not make them, nor does the person
    // reaching the column then. So does what waits for the home's first data
    // (the network watch). After that frame they wait for the person still,
    // and the person reaching the column makes them.
    void belowTheFirstScreenfulWaitsForTheHomesData()
    {
        preloadWithSettingsHeldBack(600);
        showHome(1000);
        int afterData = 0;
        afterFirstDataOf(home, [&afterData] { ++afterData; });
        OwnerDashboardTab *dash = home->dashboard();
        QTRY_VERIFY(dash->findChild<QWidget *>(u"OwnerDashboardPage"_s));
        QVERIFY(!home->firstDataShown());
        QCOMPARE(afterData, 0);
        // The settings' load rebuilds the column meanwhile: that one waits too.
        for (int frame = 0; frame < 3; ++frame) {
            dash->findChild<QWidget *>(u"OwnerDashboardPage"_s)->repaint();
            QCoreApplication::processEvents();
        }
        QVERIFY(!home->firstDataShown());
        QVERIFY(!test::reached<QWidget>(dash, u"DashboardTodayAttendance"_s));

        QCOMPARE(afterData, 0);

        QTRY_VERIFY_WITH_TIMEOUT(home->firstDataShown(), 5000);
        QCOMPARE(fx->server.countFor(u"/owner/settings"_s), 1);
        QTRY_COMPARE(afterData, 1);
        QTest::qWait(100);
        QVERIFY(!dash->findChild<QWidget *>(u"DashboardTodayAttendance"_s));
        QTRY_VERIFY(test::reached<QWidget>(dash, u"DashboardTodayAttendance"_s));
    }

    // The column is made down to its scroll area's height before the home
    // shows its data, not the window's: in a 340-px window the rows above
    // the tiles take less than the window's height but more than the part
    // the scroll area shows, so the tiles wait. Key figures that come while
    // their row still waits show in it once it is made.
    void theFirstColumnStopsAtTheScrollAreasHeight()
    {
        fx->server.setApart(u"/owner/kpis"_s,
                            CannedReply::json(200, QJsonObject{{u"kpis"_s, QJsonObject{{u"attendance_rate"_s, 91}}}}));
        preloadWithSettingsHeldBack(1500);
        showHome(1000, 340);
        OwnerDashboardTab *dash = home->dashboard();
        auto *scroll = dash->findChild<QScrollArea *>(u"OwnerDashboardScroll"_s);
        QTRY_VERIFY(dash->kpis().has_value());
        QTRY_COMPARE(scroll->widget()->objectName(), u"OwnerDashboardPage"_s);
        QCoreApplication::processEvents();
        QVERIFY(!home->firstDataShown());
        QWidget *page = scroll->widget();
        // What the rows made ask for: a column made down to the window's
        // height would have gone on.
        int asked = 0;
        for (int i = 0; i < page->layout()->count(); ++i)
            if (QWidget *row = page->layout()->itemAt(i)->widget(); row && !row->isHidden())
                asked += row->sizeHint().height() + page->layout()->spacing();
        QVERIFY2(asked < nav->height(), qPrintable(QString::number(asked)));
        QVERIFY(!page->findChild<QWidget *>(u"OwnerDashboardKpiSlot"_s));
        QVERIFY(!page->findChild<QWidget *>(u"DashTile"_s));

        // The settings' reply makes the column again; its rows below the
        // first screenful come after the home's first data, the figures in
        // their row.
        QTRY_VERIFY_WITH_TIMEOUT(home->firstDataShown(), 5000);
        QTRY_VERIFY(test::reached<KpiCardsRow>(scroll));
        QVERIFY(scroll->widget()->findChild<QWidget *>(u"OwnerDashboardKpiSlot"_s)->isVisible());
        QVERIFY(scroll->widget()->findChild<QWidget *>(u"DashTile"_s));
    }

    // When its rows ask for more height than the column has (a late reply
    // grows a card; the scroll area gives the column its new height right
    // after), the rows are laid out as they will stand, not squeezed into
    // the old height first.
    void theColumnsRowsAreNotSqueezedBeforeItGrows()
    {
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        owner->preloadAllData();
        showHome(1000, 600);
        OwnerDashboardTab *dash = home->dashboard();
        QTRY_VERIFY_WITH_TIMEOUT(home->firstDataShown(), 5000);
        QTRY_VERIFY(test::reached<QWidget>(dash, u"DashboardTodayAttendance"_s));
        QWidget *page = dash->findChild<QScrollArea *>(u"OwnerDashboardScroll"_s)->widget();
        QLayout *column = page->layout();
        QVERIFY(column->hasHeightForWidth());
        const auto rows = [column] {
            QList<QRect> out;
            for (int i = 0; i < column->count(); ++i)
                if (QWidget *row = column->itemAt(i)->widget(); row && !row->isHidden())
                    out.append(row->geometry());
            return out;
        };
        const int width = page->width();
        const int asked = column->heightForWidth(width);
        QVERIFY(asked > page->parentWidget()->height());
        column->setGeometry(QRect(0, 0, width, asked));
        const QList<QRect> standing = rows();
        for (const int height : {asked / 4, asked - 1}) {
            column->setGeometry(QRect(0, 0, width, height));
            QCOMPARE(rows(), standing);
        }
    }

    // A home made once the sign-in's preload has ended: the first frame
    // shows its data and counts as the home shown, and the home's own first
    // load takes the preload instead of asking again.
    void aHomeMadeAfterThePreloadShowsItsDataInTheFirstFrame()
    {
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        fx->server.setApart(u"/owner/dashboard"_s,
                            CannedReply::json(200, QJsonObject{{u"total_children"_s, 12}, {u"present_today"_s, 3}}));
        AuthProvider::Identity id;
        id.userType = UserType::owner;
        id.token = u"tok"_s;
        auth->setIdentity(id);
        owner->preloadAllData();
        QTRY_VERIFY(!owner->isLoadingAll());
        QVERIFY(owner->preloadEnded());

        FirstPaintRecorder recorder;
        nav = std::make_unique<Navigator>();
        home = new OwnerHomeScreen(auth.get(), owner.get());
        home->installEventFilter(&recorder);
        nav->push(home, {u"home"_s});
        nav->resize(1000, 800);
        nav->show();
        QTRY_VERIFY(recorder.readyAtFirstPaint.has_value());
        home->removeEventFilter(&recorder);
        QVERIFY(*recorder.readyAtFirstPaint);
        QVERIFY(home->dashboard()->findChild<QWidget *>(u"OwnerDashboardPage"_s));
        QVERIFY(!home->dashboard()->findChild<QWidget *>(u"OwnerDashboardLoading"_s));
        QTRY_COMPARE(fx->server.countFor(u"/auth/linked-roles"_s), 1);
        for (const QString &path : {u"/owner/children"_s, u"/owner/employees"_s, u"/owner/ui-layout"_s})
            QVERIFY2(fx->server.countFor(path) == 1, qPrintable(path));
        QVERIFY(!owner->preloadEnded());
    }

    void windowWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("599: slide-out") << 599 << false;
        QTest::newRow("600: permanent") << 600 << true;
    }
    void windowWidths()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        showHome(width);
        QCOMPARE(home->isWideLayout(), wide);
        auto *permanent = home->findChild<QWidget *>(u"OwnerPermanentDrawer"_s);
        QCOMPARE(permanent->isVisible(), wide);
        QCOMPARE(home->drawer()->isVisible(), wide);
        home->menuButton()->click();
        QCOMPARE(home->isDrawerOpen(), !wide);
        if (wide) {
            QCOMPARE(permanent->width(), 280); // the permanent drawer's width, not the constant it is made from
            QVERIFY(home->drawer()->isVisible());
        } else {
            QVERIFY(home->drawer()->isVisible());
            QVERIFY(!SearchBarVisibility::instance().isVisible());
            saveOwnerHomeShot(nav.get(), u"2_slide_out"_s);
            home->closeDrawer();
            QVERIFY(SearchBarVisibility::instance().isVisible());
        }
    }

    void fixedDrawerWithoutLayout()
    {
        showHome(700);
        OwnerDrawer *drawer = home->drawer();
        QVERIFY(drawer->showsFixedList());
        QCOMPARE(drawer->moduleEntries().size(), 16);
        OwnerDrawerGroup *settings = groupTitled(drawer, u"⚙️ הגדרות"_s);
        QVERIFY(settings);
        QCOMPARE(settings->items().size(), 10);
        QVERIFY(!settings->isExpanded());
        QCOMPARE(drawer->headerTitle(), u"—"_s);

        // Unread counts from the dashboard: 99 reads "99", 100 "99+". The
        // first reply brings the header's name (the rows are built again),
        // the second only a count (the badge changes in place).
        const int builds = drawer->rebuildCount();
        auto loadUnread = [&](int count) {
            fx->server.enqueue(
                CannedReply::json(200, QJsonObject{{u"store_name"_s, u"גן"_s}, {u"unread_messages"_s, count}}));
            QVERIFY(runTask(owner->loadDashboard()).ok());
        };
        loadUnread(99);
        OwnerDrawerItem *messages = drawer->itemLabelled(u"💬 תקשורת"_s);
        QVERIFY(messages);
        QCOMPARE(messages->badgeText(), u"99"_s);
        QCOMPARE(drawer->rebuildCount(), builds + 1);
        loadUnread(100);
        QCOMPARE(drawer->itemLabelled(u"💬 תקשורת"_s), messages);
        QCOMPARE(messages->badgeText(), u"99+"_s);
        QCOMPARE(messages->accessibleName(), u"💬 תקשורת (99+)"_s);
        QCOMPARE(drawer->rebuildCount(), builds + 1);
        QCOMPARE(drawer->headerTitle(), u"גן"_s);
        saveOwnerHomeShot(nav.get(), u"3_wide_fixed_drawer"_s);

        // A support administrator sees the form comparison row too.
        signInAs(UserType::supportAdmin);
        QCOMPARE(groupTitled(drawer, u"⚙️ הגדרות"_s)->items().size(), 11);
        QCOMPARE(drawer->headerTitle(), u"גן נובלה הדגמה"_s);
    }

    // The drawer's tab rows show the tab shown, however it was chosen; a
    // tapped row keeps no highlight of its own (the keyboard's focus).
    void drawerHighlightFollowsTheTab()
    {
        showHome(700);
        OwnerDrawer *drawer = home->drawer();
        OwnerDrawerItem *today = drawer->itemLabelled(u"🏠 נוכחות היום"_s);
        OwnerDrawerItem *children = drawer->itemLabelled(u"👶 ילדים"_s);
        OwnerDrawerItem *staff = drawer->itemLabelled(u"👥 עובדים"_s);
        QVERIFY(today && children && staff);
        const auto current = [&] {
            QStringList marked;
            for (OwnerDrawerItem *row : {today, children, staff})
                if (row->property("current").toBool())
                    marked.append(row->accessibleName());
            return marked;
        };
        QCOMPARE(current(), QStringList{today->accessibleName()});

        QTest::mouseClick(children, Qt::LeftButton);
        QCOMPARE(home->currentTabId(), u"children"_s);
        QCOMPARE(current(), QStringList{children->accessibleName()});
        QVERIFY(!children->hasFocus());

        home->findChild<QToolButton *>(u"OwnerTabButton_employees"_s)->click();
        QCOMPARE(current(), QStringList{staff->accessibleName()});
        home->selectModuleTab(u"reports"_s);
        QCOMPARE(current(), QStringList());
    }

    void drawerFromLayout()
    {
        showHome(700);
        QJsonObject unordered = moduleNode(u"children"_s, 0);
        unordered.remove(u"order"_s);
        QJsonObject hidden = moduleNode(u"gallery"_s, 5);
        hidden.insert(u"visible"_s, false);
        loadLayout(
            layoutReply(QJsonArray{moduleNode(u"classes"_s, 30), moduleNode(u"reports"_s, 10), unordered, hidden}, {}));
        OwnerDrawer *drawer = home->drawer();
        QVERIFY(!drawer->showsFixedList());
        QCOMPARE(entryLabels(drawer),
                 (QStringList{u"children"_s, u"reports"_s, u"כיתות"_s, u"—"_s, u"⚙️ הגדרות"_s}));

        // A module row goes through the router: "reports" selects its tab.
        qobject_cast<OwnerDrawerItem *>(drawer->moduleEntries().at(1))->click();
        QCOMPARE(home->currentTabId(), u"reports"_s);

        // The same layout again, and the holder's other notices, build nothing anew.
        const int builds = drawer->rebuildCount();
        QToolButton *tab = home->findChild<QToolButton *>(u"OwnerTabButton_reports"_s);
        loadLayout(
            layoutReply(QJsonArray{moduleNode(u"classes"_s, 30), moduleNode(u"reports"_s, 10), unordered, hidden}, {}));
        owner->_setLoading(true);
        owner->_setLoading(false);
        QCOMPARE(drawer->rebuildCount(), builds);
        QCOMPARE(home->findChild<QToolButton *>(u"OwnerTabButton_reports"_s), tab);

        loadLayout(layoutReply(QJsonArray{}, {}));
        QCOMPARE(drawer->rebuildCount(), builds + 1);
        QCOMPARE(entryLabels(drawer), (QStringList{u"—"_s, u"⚙️ הגדרות"_s}));
        QCOMPARE(groupTitled(drawer, u"⚙️ הגדרות"_s)->items().size(), 4);
    }

    void router()
    {
        showHome(700);
        const int depth = nav->depth();
        home->handleOwnerModuleTap(u"child:ab"_s);
        home->handleOwnerModuleTap(u"not_a_module"_s);
        QCOMPARE(nav->depth(), depth);
        QVERIFY(bridge.snacks.isEmpty());

        home->handleOwnerModuleTap(u"child:12"_s);
        QCOMPARE(nav->depth(), depth + 1);
        const std::optional<RouteInfo> route = nav->routeOf(nav->currentPage());
        QVERIFY(route);
        QCOMPARE(route->name, u"ChildDetailScreen"_s);
        QCOMPARE(route->arguments.toMap().value(u"id"_s).toLongLong(), 12);
        QCOMPARE(nav->currentPage()->objectName(), u"ChildDetailScreen"_s);
        QVERIFY(!qobject_cast<PlaceholderPage *>(nav->currentPage()));
        nav->pop();
        QTRY_COMPARE(nav->depth(), depth);

        home->handleOwnerModuleTap(u"settings"_s);
        auto *settings = qobject_cast<OwnerSettingsScreen *>(nav->currentPage());
        QVERIFY(settings);
        QVERIFY(!settings->wizardMode());
        nav->pop();
        QTRY_COMPARE(nav->depth(), depth);

        home->handleOwnerModuleTap(u"form_parity"_s);
        QCOMPARE(nav->depth(), depth);
        QCOMPARE(bridge.snacks, QStringList{u"המסך הזה זמין רק לאדמין תמיכה."_s});

        signInAs(UserType::supportAdmin);
        home->handleOwnerModuleTap(u"form_parity"_s);
        QCOMPARE(nav->routeOf(nav->currentPage())->name, u"FormParityScreen"_s);
    }

    void actingSupportTitle()
    {
        signInAs(UserType::supportAdmin, true);
        showHome(420);
        QCOMPARE(home->titleLabel()->text(), u"ניהול מעון\nמצב תמיכה\nכובע: אדמין מערכת"_s);
        QVERIFY(home->supportExitButton()->isVisible());
    }

    void managerOwnClock_data()
    {
        QTest::addColumn<int>("prominent");
        QTest::newRow("clock off: in the drawer") << 0;
        QTest::newRow("clock on: in the app bar") << 1;
    }
    void managerOwnClock()
    {
        QFETCH(int, prominent);
        AuthProvider::Identity id;
        id.userType = UserType::employee;
        id.user = QJsonObject{
            {u"employee"_s,
             QJsonObject{{u"id"_s, 5}, {u"is_manager"_s, true}, {u"app_prominent_staff_clock"_s, prominent}}}};
        auth->setIdentity(id);
        showHome(700);
        const QString entry =
            u"🪪 שעון נוכחות והדפסת כרטיס (הפרופיל שלי כעובד/ת)"_s;
        QCOMPARE(home->drawer()->itemLabelled(entry) != nullptr, prominent == 0);
        auto *barClock = home->findChild<QToolButton *>(u"OwnerOwnClock"_s);
        QCOMPARE(barClock->isVisible(), prominent == 1);
        if (prominent)
            barClock->click();
        else
            home->drawer()->itemLabelled(entry)->click();
        QCOMPARE(nav->routeOf(nav->currentPage())->name, u"EmployeeHomeScreen"_s);
        auto *staffHome = qobject_cast<EmployeeHomeScreen *>(nav->currentPage());
        QVERIFY(staffHome);
        QVERIFY(staffHome->openedFromOwner());
    }

    void photoAndLogo()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"me.png"_s);
        {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(file));
        }
        setProfilePhotoChooserForTests([file](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return file; });
        // Signed in once the home is up, so that no start-up load takes the replies below.
        showHome(700);
        QTest::qWait(20);
        AuthProvider::Identity id;
        id.token = u"tok"_s;
        id.userType = UserType::owner;
        id.user = QJsonObject{};
        auth->setIdentity(id);
        auth->notifyListeners();

        const QString notice = u"חיתוך עגול מלא זמין באנדרואיד ובאייפון. כאן התמונה תישלח כפי שנבחרה."_s;
        fx->server.enqueue(
            CannedReply::json(200, QJsonObject{{u"profile_photo_url"_s, u"https://cdn.example/me.png"_s}}));
        auto *change = home->drawer()->findChild<QToolButton *>(u"changePhotoButton"_s);
        QVERIFY(change);
        change->click();
        QTRY_COMPARE(bridge.snacks, (QStringList{notice, u"תמונת הפרופיל עודכנה"_s}));
        QCOMPARE(fx->server.last().apiPath(), u"/owner/profile/photo"_s);
        QVERIFY(fx->server.last().part(u"photo"_s));
        QCOMPARE(auth->ownerProfilePhotoUrl(), std::optional<QString>(u"https://cdn.example/me.png"_s));

        fx->server.enqueue(CannedReply::json(
            400, QJsonObject{{u"code"_s, u"invalid_image"_s}, {u"message"_s, u"הקובץ אינו תמונה נתמכת."_s}}));
        home->drawer()->findChild<QToolButton *>(u"changePhotoButton"_s)->click();
        QTRY_COMPARE(bridge.snacks.size(), 4);
        QCOMPARE(bridge.snacks.last(), u"שגיאה בעדכון תמונה: הקובץ אינו תמונה נתמכת."_s);

        // The logo: from the source sheet, cropped square; the new address
        // goes into the session; a reply without one fails.
        FakeImagePicker picker;
        picker.answer = PickedImage{file, false};
        const auto chooseFile = [this] {
            auto *sheet = qobject_cast<BottomSheet *>(nav->currentPage());
            QVERIFY(sheet);
            sheet->findChild<QPushButton *>(u"ImageSourceGallery"_s)->click();
        };
        fx->server.enqueue(CannedReply::json(
            200,
            QJsonObject{{u"logo_url"_s, u"https://cdn.example/logo.png"_s}, {u"wpsl_featured_image_updated"_s, true}}));
        home->drawer()->findChild<QToolButton *>(u"changeLogoButton"_s)->click();
        chooseFile();
        QTRY_VERIFY(qobject_cast<InteractiveCropScreen *>(nav->currentPage()));
        auto *crop = qobject_cast<InteractiveCropScreen *>(nav->currentPage());
        QCOMPARE(crop->findChild<QLabel *>(u"NuvelaAppBarTitle"_s)->text(), u"התאמת לוגו המעון"_s);
        QTRY_VERIFY(crop->isLoaded());
        crop->confirm();
        QTRY_COMPARE(bridge.snacks.size(), 5);
        QCOMPARE(bridge.snacks.last(), u"הלוגו עודכן — גם בדף המעון ובמפת האתר"_s);
        QCOMPARE(picker.requests.first().limits.maxWidth, std::optional<int>(2048));
        QCOMPARE(picker.requests.first().limits.quality, std::optional<int>(88));
        QTRY_COMPARE(fx->server.last().apiPath(), u"/owner/settings"_s); // reloaded quietly
        const RecordedRequest *upload = nullptr;
        for (const RecordedRequest &request : fx->server.requests())
            if (request.apiPath() == u"/owner/daycare/logo"_s)
                upload = &request;
        QVERIFY(upload && upload->part(u"logo"_s));
        const QImage sent = QImage::fromData(upload->part(u"logo"_s)->data);
        QVERIFY(!sent.isNull());
        QCOMPARE(sent.width(), sent.height());
        QCOMPARE(auth->daycareLogoUrl(), std::optional<QString>(u"https://cdn.example/logo.png"_s));

        // A GIF goes uncropped.
        const QString gif = dir.filePath(u"logo.GIF"_s);
        QVERIFY(writeTestFile(gif, "GIF89a"));
        picker.answer = PickedImage{gif, false};
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        home->drawer()->findChild<QToolButton *>(u"changeLogoButton"_s)->click();
        chooseFile();
        QTRY_COMPARE(bridge.snacks.size(), 6);
        QCOMPARE(bridge.snacks.last(), u"תשובת שרת ללא logo_url"_s);
        QCOMPARE(fx->server.last().part(u"logo"_s)->data, QByteArray("GIF89a"));
        setProfilePhotoChooserForTests({});
    }

    void logoutQuestion()
    {
        showHome(420);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"store_name"_s, u"גן"_s}}));
        QVERIFY(runTask(owner->loadDashboard()).ok());
        home->showLogoutConfirmation();
        auto *dialog = qobject_cast<OwnerLogoutDialog *>(nav->currentPage());
        QVERIFY(dialog);
        dialog->cancelButton()->click();
        QTRY_VERIFY(!qobject_cast<OwnerLogoutDialog *>(nav->currentPage()));
        QVERIFY(owner->dashboard().has_value());

        // A tap outside the box closes it too, without signing out.
        home->showLogoutConfirmation();
        dialog = qobject_cast<OwnerLogoutDialog *>(nav->currentPage());
        QVERIFY(dialog);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(!qobject_cast<OwnerLogoutDialog *>(nav->currentPage()));
        QVERIFY(owner->dashboard().has_value());

        home->showLogoutConfirmation();
        dialog = qobject_cast<OwnerLogoutDialog *>(nav->currentPage());
        QVERIFY(dialog);
        dialog->confirmButton()->click();
        QTRY_VERIFY(!owner->dashboard().has_value());
        QVERIFY(!owner->token().has_value());
    }

    void notificationsSheet()
    {
        showHome(420);
        QJsonArray history{
            QJsonObject{
                {u"title"_s, u"אסיפת הורים"_s}, {u"body"_s, u"ביום רביעי"_s}, {u"sent_at"_s, u"2025-03-04 08:05:00"_s}},
            QJsonObject{{u"notification_type"_s, u"staff_birthday"_s}, {u"total_sent"_s, 12}}, u"not an object"_s};
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"notifications"_s, history}}));
        home->notificationsButton()->click();
        auto *sheet = qobject_cast<OwnerNotificationsSheet *>(nav->currentPage());
        QVERIFY(sheet);
        QTRY_VERIFY(!sheet->isLoading());
        QCOMPARE(fx->server.last().apiPath(), u"/owner/notifications/history"_s);
        QCOMPARE(fx->server.last().queryValue(u"limit"_s), u"50"_s);
        QCOMPARE(sheet->items().size(), 2);
        QTRY_COMPARE(sheet->rows().size(), 2);
        QCOMPARE(sheet->rows().at(0)->findChild<QLabel *>(u"OwnerNotificationTime"_s)->text(), u"04/03/25 08:05"_s);
        QCOMPARE(sheet->rows().at(1)->property("lines").toInt(), 3);
        QVERIFY(!sheet->errorLabel()->isVisible());
        saveOwnerHomeShot(nav.get(), u"4_sheet"_s);

        // A failed refresh keeps the rows and shows the error.
        fx->server.enqueue(CannedReply::json(400, QJsonObject{{u"code"_s, u"boom"_s}, {u"message"_s, u"תקלה בשרת"_s}}));
        sheet->refreshButton()->click();
        QTRY_VERIFY(!sheet->isLoading());
        QTRY_COMPARE(sheet->rows().size(), 2);
        QVERIFY(sheet->errorLabel()->isVisible());
        QVERIFY(!sheet->errorLabel()->text().isEmpty());

        // An empty list: the empty text, no error.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"notifications"_s, QJsonArray{}}}));
        sheet->refreshButton()->click();
        QTRY_VERIFY(!sheet->isLoading());
        QTRY_VERIFY(sheet->emptyLabel()->isVisible());
        QVERIFY(!sheet->errorLabel()->isVisible());

        // The drag keeps between half and 95 %.
        sheet->setHeightFraction(0.2);
        QCOMPARE(sheet->heightFraction(), 0.5);
        sheet->setHeightFraction(1.5);
        QCOMPARE(sheet->heightFraction(), 0.95);
    }
};

NUVELA_TEST_MAIN(TstOwnerHomeScreen)
#include "tst_owner_home_screen.moc"
