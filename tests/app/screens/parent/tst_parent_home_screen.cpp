// The parent's home against the local backend: the frame at both widths,
// the built-in and the server drawer, the stored order and its edit mode,
// the router and the medical-clearance opener, the daycare switch (and a
// restart at the new daycare), the photo change, the sign-out question and
// the linked-parent mode. With NUVELA_SCREENSHOT_DIR set it saves pictures
// of the home at 599 and 600 pixels, the drawer, its edit mode and the
// switcher's sheet.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/session_view.h"
#include "screens/common/schedule/today_schedule_card.h"
#include "screens/homes/role_home_drawer_host.h"
#include "screens/linked_role_modes.h"
#include "screens/parent/home/parent_daycare_switcher.h"
#include "screens/parent/home/parent_drawer.h"
#include "screens/parent/home/parent_home_card.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/home/parent_home_tab.h"
#include "screens/parent/home/parent_menu_card.h"
#include "screens/parent/services/parent_journal_screen.h"
#include "screens/parent/services/parent_medical_clearance_screen.h"
#include "screens/parent/services/parent_messages_screen.h"
#include "services/api/api_core.h"
#include "services/parent/parent_home_layout.h"
#include "services/platform/preferences.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/drawer_branded_header.h"
#include "widgets/frame/drawer_reorder_view.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/snack_bar.h"
#include "widgets/parent/parent_global_distress_fab.h"
#include "widgets/pickers/profile_photo_picker.h"
#include "widgets/shell/home_nav_item.h"
#include "widgets/shell/impersonation_frame.h"
#include "widgets/shell/push_permission_dialog.h"
#include "widgets/shell/search_bar_visibility.h"

#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/home_window.h"
#include "support/local_backend_fixture.h"
#include "support/menu_search.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kTwoDaycaresParent = u"0541000001"_s; // יעל ביטון, daycares 1 and 2
const QString kTwoChildrenParent = u"0541000003"_s; // רונן גולן

void saveSettledShot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("NUVELA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(300);
    widget->grab().save(dir + u'/' + name + u".png"_s);
}

int requestCount(const LocalBackend &backend, const QString &method, const QString &path)
{
    int count = 0;
    for (const QJsonValue &value : backend.requests()) {
        const QJsonObject request = value.toObject();
        if (request.value(u"method"_s).toString() == method && request.value(u"path"_s).toString().endsWith(path))
            ++count;
    }
    return count;
}

} // namespace

class TestParentHomeScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> m_backend;
    std::unique_ptr<FakePreferences> m_prefs;
    std::unique_ptr<FakeSecureStorage> m_secure;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<HomeWindow> m_window;
    Navigator *m_navigator = nullptr;
    SnackBarMessenger *m_messenger = nullptr;
    QStringList *m_snacks = nullptr;

    AuthProvider *auth() const { return m_scope->auth(); }

    void signIn(const QString &phone, const QString &type = u"parent"_s)
    {
        const QString failure = signInByCode(*auth(), *m_backend, phone, type);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The answers under `path` come `ms` late (once).
    void slowDown(const QString &path, int ms)
    {
        BackendFault slow;
        slow.pathPrefix = path;
        slow.delayMs = ms;
        QVERIFY(m_backend->setFault(slow));
    }

    void makeWindow(int width, int height = 820)
    {
        m_window = std::make_unique<HomeWindow>(width, height);
        m_navigator = m_window->navigator;
        m_messenger = m_window->messenger;
        m_snacks = &m_window->snacks;
    }

    // A bar of `height` above the navigator, where the quick-search bar
    // stands in the program's window.
    void putBarAboveTheHome(int height)
    {
        auto *bar = new QWidget;
        bar->setFixedHeight(height);
        auto *column = static_cast<QVBoxLayout *>(m_window->root->layout());
        column->setSpacing(0);
        column->insertWidget(0, bar);
        bar->show();
        column->activate();
        QCOMPARE(m_navigator->mapTo(m_window->root.get(), QPoint()).y(), height);
    }

    // A window of `width` with the home as its first page, after its first loads.
    ParentHomeScreen *showHome(int width = 599)
    {
        makeWindow(width);
        auto *home = new ParentHomeScreen(nullptr);
        QSignalSpy loaded(home, &ParentHomeScreen::layoutLoaded);
        QSignalSpy listed(home->daycareSwitcher(), &ParentDaycareSwitcherAppBarAction::loadEnded);
        m_navigator->push(home, RouteSettings(u"/"_s));
        if (auth()->token()) {
            loaded.wait(10000);
            if (listed.isEmpty())
                listed.wait(10000);
            (void)QTest::qWaitFor([this] { return !m_scope->children()->children().isEmpty(); }, 10000);
            // The side panel's rows below the first screenful come after the first data frame.
            (void)QTest::qWaitFor([home] { return home->firstDataFrameShown(); }, 10000);
        }
        QCoreApplication::processEvents();
        return home;
    }

    void restartScope()
    {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppScope::Options scopeOptions;
        scopeOptions.followNetwork = false;
        m_scope = std::make_unique<AppScope>(std::move(scopeOptions));
        m_scope->registerRoleSwapResets();
        QTRY_VERIFY_WITH_TIMEOUT(!auth()->isLoading(), 10000);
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
        restartScope();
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

    // The children are asked for as the home is made, before its first tab
    // asks for its cards; the home counts as showing its first data (the
    // property the measuring hook reads) once the layout, the children, the
    // daycare list and every load of the home tab have come.
    void childrenAskedFirstAndReadyOnceTheFirstDataAreShown()
    {
        signIn(kTwoChildrenParent);
        slowDown(u"/menus"_s, 1500);
        makeWindow(1000);
        auto *home = new ParentHomeScreen(nullptr);
        QVERIFY(m_scope->children()->isLoading());
        QCOMPARE(home->property("nuvelaBenchReady"), QVariant(false));
        m_navigator->push(home, RouteSettings(u"/"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_scope->children()->children().isEmpty(), 10000);
        auto *tab = qobject_cast<ParentHomeTab *>(home->tabAt(0));
        QVERIFY(tab);
        QTRY_VERIFY_WITH_TIMEOUT(home->uiLayout().has_value(), 10000);
        QTest::qWait(100);
        QVERIFY(tab->menuCard()->isLoading());
        QVERIFY(!tab->startLoadsDone());
        QCOMPARE(home->property("nuvelaBenchReady"), QVariant(false));
        QTRY_COMPARE_WITH_TIMEOUT(home->property("nuvelaBenchReady"), QVariant(true), 10000);
        QVERIFY(tab->startLoadsDone());
        QVERIFY(!tab->menuCard()->isLoading());
    }

    // Made on screen, the home tab makes the cards that fit in the window
    // at once, and the other cards and what stands below them (the quick
    // actions, the menu) once the home has been painted with its first
    // data, though the tab's own loads ended before; the side panel is made
    // once the layout has come, not before.
    void cardsBelowTheFirstScreenfulComeAfterTheFirstData()
    {
        signIn(kTwoChildrenParent);
        slowDown(u"/parent/ui-layout"_s, 1500);
        makeWindow(1000, 640);
        auto *home = new ParentHomeScreen(m_navigator);
        auto *tab = qobject_cast<ParentHomeTab *>(home->tabAt(0));
        QVERIFY(tab);
        const qsizetype madeAtOnce = tab->findChildren<ParentHomeCard *>().size();
        QVERIFY(madeAtOnce > 0);
        QVERIFY(madeAtOnce < tab->homeLayout().visibleOrdered().size());
        m_navigator->push(home, RouteSettings(u"/"_s));
        QTRY_VERIFY_WITH_TIMEOUT(tab->startLoadsDone(), 10000);
        QTest::qWait(100);
        QCOMPARE(home->property("nuvelaBenchReady"), QVariant(false));
        QVERIFY(!home->drawerWidget());
        QCOMPARE(tab->findChildren<ParentHomeCard *>().size(), madeAtOnce);
        QVERIFY(!tab->findChild<ParentMenuCard *>());
        QVERIFY(!tab->findChild<QPushButton *>(u"ParentQuickAction"_s));
        QTRY_COMPARE_WITH_TIMEOUT(home->property("nuvelaBenchReady"), QVariant(true), 10000);
        QVERIFY(home->uiLayout().has_value());
        QVERIFY(qobject_cast<ParentDrawer *>(home->drawerWidget()));
        QTRY_COMPARE_WITH_TIMEOUT(tab->findChildren<ParentHomeCard *>().size(),
                                  tab->homeLayout().visibleOrdered().size(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(tab->findChild<ParentMenuCard *>(), 5000);
        QCOMPARE(tab->findChildren<QPushButton *>(u"ParentQuickAction"_s).size(), 7);
        QTRY_VERIFY_WITH_TIMEOUT(!tab->menuCard()->isLoading(), 10000);
        // Below the cards, in the page's order.
        auto *page = tab->findChild<QWidget *>(u"ParentHomeTabPage"_s);
        QVERIFY(tab->customizeButton()->mapTo(page, QPoint()).y()
                > tab->findChild<QWidget *>(u"ParentHomeCards"_s)->mapTo(page, QPoint()).y());
        QVERIFY(tab->menuCard()->mapTo(page, QPoint()).y() > tab->customizeButton()->mapTo(page, QPoint()).y());
        QCOMPARE(tab->placedCardIds(), tab->homeLayout().visibleOrdered());
        // The cards made late load as the others did.
        for (const QString &id : tab->placedCardIds())
            QTRY_VERIFY2_WITH_TIMEOUT(!qobject_cast<ParentHomeCard *>(tab->card(id))->isLoading(), qPrintable(id),
                                      10000);
    }

    // The frame that first shows the home's data shows every card the
    // window reaches with its answer; the cards made after it lie wholly
    // below the window, and every card shows its answer soon after.
    void cardsTheWindowReachesAreWholeAtTheFirstDataFrame_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bar");
        QTest::newRow("narrow") << 500 << 820 << 0;
        QTest::newRow("wide") << 1400 << 820 << 0;
        QTest::newRow("low") << 1280 << 720 << 0;
        QTest::newRow("tall") << 1280 << 1400 << 0;
        QTest::newRow("low, below a bar") << 1280 << 720 << 52;
        QTest::newRow("wide, below a bar") << 1400 << 820 << 52;
    }
    void cardsTheWindowReachesAreWholeAtTheFirstDataFrame()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bar);
        signIn(kTwoChildrenParent);
        makeWindow(width, height);
        if (bar > 0)
            putBarAboveTheHome(bar);
        auto *home = new ParentHomeScreen(m_navigator);
        auto *tab = qobject_cast<ParentHomeTab *>(home->tabAt(0));
        QVERIFY(tab);
        struct FrameWatch : QObject {
            QWidget *home = nullptr;
            std::function<void()> atFrame;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (watched == home && event->type() == QEvent::Paint && atFrame
                    && home->property("nuvelaBenchReady").toBool())
                    std::exchange(atFrame, {})();
                return false;
            }
        } watch;
        watch.home = home;
        QList<QPointer<ParentHomeCard>> atTheFrame;
        QStringList unfinished;
        watch.atFrame = [&] {
            QWidget *window = home->window();
            // A card drawn before its layout has taken its answer's rows
            // is drawn at its old height, its rows squeezed or missing.
            const auto laidOut = [](const QWidget *widget) {
                return widget->height() >= widget->minimumSizeHint().height();
            };
            for (ParentHomeCard *card : tab->findChildren<ParentHomeCard *>()) {
                atTheFrame.append(card);
                if (!card->isHidden() && card->mapTo(window, QPoint()).y() < window->height()
                    && (card->isLoading() || !laidOut(card)))
                    unfinished.append(card->objectName());
            }
            if (auto *schedule = tab->findChild<TodayScheduleCard *>();
                schedule && !schedule->isHidden() && !laidOut(schedule))
                unfinished.append(schedule->objectName());
        };
        home->installEventFilter(&watch);
        m_navigator->push(home, RouteSettings(u"/"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!watch.atFrame, 10000);
        home->removeEventFilter(&watch);
        QVERIFY2(unfinished.isEmpty(), qPrintable(unfinished.join(u',')));
        QVERIFY(!atTheFrame.isEmpty());
        for (const QString &id : tab->placedCardIds())
            QTRY_VERIFY2_WITH_TIMEOUT(!qobject_cast<ParentHomeCard *>(tab->card(id))->isLoading(), qPrintable(id),
                                      10000);
        QTest::qWait(50);
        QWidget *window = home->window();
        for (ParentHomeCard *card : tab->findChildren<ParentHomeCard *>()) {
            if (!atTheFrame.contains(card) && !card->isHidden())
                QVERIFY2(card->mapTo(window, QPoint()).y() >= window->height(), qPrintable(card->objectName()));
        }
    }

    // What stands above the home in the window (the quick-search bar) is
    // room the first tab does not have: below a bar, the home makes at once
    // the cards that a window as much lower makes without the bar, and
    // fewer than the same window makes without it.
    void cardsMadeAtOnceLeaveOutWhatStandsAboveTheHome()
    {
        signIn(kTwoChildrenParent);
        const auto madeAtOnce = [this](int height, int bar) -> qsizetype {
            makeWindow(1280, height);
            if (bar > 0)
                putBarAboveTheHome(bar);
            auto *home = new ParentHomeScreen(m_navigator);
            const qsizetype made = home->findChildren<ParentHomeCard *>().size();
            delete home;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return made;
        };
        const qsizetype belowBar = madeAtOnce(760, 52);
        QCOMPARE(belowBar, madeAtOnce(708, 0));
        QVERIFY2(belowBar < madeAtOnce(760, 0), qPrintable(QString::number(belowBar)));
    }

    // Built before the home has shown its first data, the side panel makes
    // the rows that fit in the window below the bars above it, and the rest
    // once the person reaches it after that frame, in the entries' order;
    // its entry ids are whole from the start.
    void theSidePanelMakesItsLowerRowsAfterTheFirstData()
    {
        signIn(kTwoChildrenParent);
        makeWindow(1000, 640);
        auto *home = new ParentHomeScreen(m_navigator);
        const auto rowIds = [home] {
            QStringList ids;
            auto *content = home->drawerWidget()->findChild<QWidget *>(u"ParentDrawerContent"_s);
            for (int i = 0; i < content->layout()->count(); ++i) {
                QWidget *row = content->layout()->itemAt(i)->widget();
                if (row && row->objectName().startsWith(u"par_drawer_"_s))
                    ids.append(row->objectName().mid(11));
            }
            return ids;
        };
        QStringList atTheFrame;
        QStringList idsAtTheFrame;
        int overflowAtTheFrame = -1;
        int lowestTopAtTheFrame = -1;
        connect(home, &ParentHomeScreen::firstDataFrameDone, this, [&] {
            auto *drawer = qobject_cast<ParentDrawer *>(home->drawerWidget());
            QVERIFY(drawer);
            atTheFrame = rowIds();
            idsAtTheFrame = drawer->entryIds();
            // The rows made reach below the panel's visible part.
            auto *scroll = drawer->findChild<QScrollArea *>();
            QVERIFY(scroll);
            overflowAtTheFrame = scroll->widget()->sizeHint().height() - scroll->viewport()->height();
            // None of them starts below the window.
            QLayout *rows = scroll->widget()->layout();
            for (int i = 0; i < rows->count(); ++i)
                if (QWidget *row = rows->itemAt(i)->widget())
                    lowestTopAtTheFrame = std::max(lowestTopAtTheFrame, row->mapTo(row->window(), QPoint()).y());
        });
        m_navigator->push(home, RouteSettings(u"/"_s));
        QTRY_VERIFY_WITH_TIMEOUT(home->firstDataFrameShown(), 10000);
        const QStringList whole = idsAtTheFrame + QStringList{u"local_error_log"_s};
        QVERIFY(!atTheFrame.isEmpty());
        QVERIFY2(atTheFrame.size() < whole.size(), qPrintable(atTheFrame.join(u',')));
        QCOMPARE(whole.mid(0, atTheFrame.size()), atTheFrame);
        QVERIFY2(overflowAtTheFrame > 0, qPrintable(QString::number(overflowAtTheFrame)));
        QVERIFY2(lowestTopAtTheFrame >= 0 && lowestTopAtTheFrame < 640,
                 qPrintable(QString::number(lowestTopAtTheFrame)));
        // The rest waits for the person to reach the panel.
        QTest::qWait(100);
        QCOMPARE(rowIds(), atTheFrame);
        test::scrollThrough(home->drawerWidget());
        QCOMPARE(rowIds(), whole);
        QCOMPARE(qobject_cast<ParentDrawer *>(home->drawerWidget())->entryIds(), idsAtTheFrame);
        // The closing lines stay last.
        auto *content = home->drawerWidget()->findChild<QWidget *>(u"ParentDrawerContent"_s);
        const int count = content->layout()->count();
        QVERIFY(content->layout()->itemAt(count - 1)->spacerItem());
        QVERIFY(qobject_cast<DrawerAppVersionLine *>(content->layout()->itemAt(count - 2)->widget()));
    }

    // Below 600 the drawer slides in from the menu button and the search bar
    // hides while it is open; at 600 it stands as the 280-pixel panel.
    void frameAtBothWidths()
    {
        signIn(kTwoDaycaresParent);
        ParentHomeScreen *home = showHome(599);
        QCOMPARE(home->titleText(), u"גן נובלה הדגמה"_s);
        QCOMPARE(home->subtitleText(), u"כובע: הורה"_s);
        QCOMPARE(home->findChild<QWidget *>(u"ParentHomeBody"_s)->accessibleName(), u"מסך ראשי הורה, גן נובלה הדגמה"_s);
        QCOMPARE(home->tabCount(), 6);
        QStringList labels;
        for (HomeNavItem *item : home->navItems())
            labels.append(item->label());
        QCOMPARE(labels, (QStringList{u"בית"_s, u"נוכחות"_s, u"גלריה"_s, u"הודעות"_s, u"יומן"_s, u"פרופיל"_s}));
        QCOMPARE(home->tabAt(3)->objectName(), u"ParentMessagesContent"_s);
        QVERIFY(home->distressFab()->isVisible());
        QVERIFY(!home->isWideLayout());
        QVERIFY(!home->sidePanel()->isVisible());
        QVERIFY(SearchBarVisibility::instance().isVisible());
        saveSettledShot(m_window->root.get(), u"parent-home-599"_s);

        home->menuButton()->click();
        QCoreApplication::processEvents();
        auto *drawer = qobject_cast<ParentDrawer *>(home->drawerWidget());
        QVERIFY(drawer);
        QVERIFY(home->isDrawerOpen());
        QVERIFY(!SearchBarVisibility::instance().isVisible());
        // The default layout has no drawer nodes: the built-in rows.
        QVERIFY(!drawer->showsServerEntries());
        QCOMPARE(drawer->findChild<QLabel *>(u"ParentDrawerCaption"_s)->text(), u"תפריט מהשרת (040 T8)"_s);
        QCOMPARE(drawer->entryIds().size(), 19);
        QCOMPARE(drawer->entryIds().at(5), u"chat"_s);
        QCOMPARE(drawer->entryIds().last(), u"__logout__"_s);
        saveSettledShot(m_window->root.get(), u"parent-drawer-599"_s);
        // An entry closes the drawer and runs; the bar shows again.
        test::reached<QPushButton>(drawer, u"par_drawer_gallery"_s)->click();
        QVERIFY(!home->isDrawerOpen());
        QVERIFY(SearchBarVisibility::instance().isVisible());
        QCOMPARE(home->currentIndex(), 2);

        m_window->root->resize(600, 820);
        QTRY_VERIFY(home->isWideLayout());
        QTRY_VERIFY(home->sidePanel()->isVisible());
        QCOMPARE(home->sidePanel()->width(), RoleHomeDrawerHost::kSideDrawerWidth);
        QVERIFY(qobject_cast<ParentDrawer *>(home->drawerWidget()));
        home->menuButton()->click();
        QVERIFY(!home->isDrawerOpen());
        saveSettledShot(m_window->root.get(), u"parent-home-600"_s);
    }

    // A tab is made when it is first shown, with what the holders hold by
    // then, and is kept: the journal opened after the children came has a
    // chip for each of them without asking for the children again, and
    // coming back finds the same tab.
    void tabsAreMadeWhenFirstShown()
    {
        signIn(kTwoChildrenParent);
        ParentHomeScreen *home = showHome(700);
        QCOMPARE(m_scope->children()->children().size(), 2);
        QVERIFY(!home->findChild<ParentJournalScreen *>());
        QVERIFY(!home->findChild<ParentMessagesContent *>());
        const int childrenLoads = requestCount(*m_backend, u"GET"_s, u"/children"_s);

        Q_EMIT home->navItems().at(4)->tapped();
        auto *journal = qobject_cast<ParentJournalScreen *>(home->currentTab());
        QVERIFY(journal);
        QVERIFY(journal->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!journal->isLoading(), 10000);
        for (const Child &child : m_scope->children()->children())
            QVERIFY(journal->findChild<QPushButton *>(u"JournalChip_"_s + QString::number(child.id)));
        QCOMPARE(requestCount(*m_backend, u"GET"_s, u"/children"_s), childrenLoads);

        Q_EMIT home->navItems().at(3)->tapped();
        QVERIFY(qobject_cast<ParentMessagesContent *>(home->currentTab()));
        Q_EMIT home->navItems().at(4)->tapped();
        QCOMPARE(home->currentTab(), journal);
        QCOMPARE(home->findChildren<ParentJournalScreen *>().size(), 1);
        QCOMPARE(home->findChildren<ParentMessagesContent *>().size(), 1);
    }

    // Of the children the drawer shows only the header's photo (the first
    // child's while the parent has none): a children reload that changes
    // nothing there keeps the drawer, one that brings a photo builds it anew.
    void drawerFollowsTheChildrensPhotoOnly()
    {
        signIn(kTwoChildrenParent);
        ParentHomeScreen *home = showHome(700);
        QVERIFY(!auth()->parentProfilePhotoUrl().value_or(QString()).startsWith(u"http"_s));
        const QPointer<QWidget> drawer = home->drawerWidget();
        QVERIFY(qobject_cast<ParentDrawer *>(drawer));
        const QString token = *auth()->token();
        const auto reload = [&] {
            runTask(m_scope->children()->loadChildren(token, ChildrenCacheOwner::of(*auth()), true));
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        reload();
        QCOMPARE(home->drawerWidget(), drawer.data());

        QJsonObject reply = m_backend->send("GET", u"/children"_s, {}, token).json();
        QJsonArray children = reply.value(u"children"_s).toArray();
        QVERIFY(!children.isEmpty());
        QJsonObject first = children.at(0).toObject();
        first.insert(u"profile_photo_url"_s, QString(m_backend->siteUrl() + u"/no-such-photo.png"_s));
        children.replace(0, first);
        reply.insert(u"children"_s, children);
        BackendFault withPhoto;
        withPhoto.pathPrefix = u"/children"_s;
        withPhoto.method = u"GET"_s;
        withPhoto.status = 200;
        withPhoto.body = reply;
        QVERIFY(m_backend->setFault(withPhoto));
        reload();
        QVERIFY(m_scope->children()->children().at(0).profilePhotoUrl.value_or(QString()).endsWith(u".png"_s));
        QVERIFY(!drawer);
        QVERIFY(qobject_cast<ParentDrawer *>(home->drawerWidget()));
    }

    // Of the session the drawer shows only its header (logo, photo, name and
    // daycare): the linked roles coming in, or a notice that changes none of
    // these, keep the drawer; a new photo or daycare name builds it anew.
    void drawerFollowsTheSessionsHeaderOnly()
    {
        signIn(kTwoDaycaresParent);
        ParentHomeScreen *home = showHome(700);
        QPointer<QWidget> drawer = home->drawerWidget();
        QVERIFY(qobject_cast<ParentDrawer *>(drawer));
        const auto settle = [] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        QSignalSpy notified(auth(), &AuthProvider::changed);
        runTask(auth()->reloadLinkedRoles());
        Q_EMIT auth()->changed();
        settle();
        QVERIFY(!notified.isEmpty());
        QCOMPARE(home->drawerWidget(), drawer.data());

        const QString photo = m_backend->siteUrl() + u"/no-such-photo.png"_s;
        auth()->patchParentProfilePhotoUrl(photo);
        settle();
        QVERIFY(!drawer);
        drawer = home->drawerWidget();
        auto *header = drawer->findChild<DrawerBrandedHeader *>();
        QVERIFY(header);
        QVERIFY(header->avatar()->resolvedUrl().endsWith(u"/no-such-photo.png"_s));

        runTask(home->daycareSwitcher()->switchTo(2));
        settle();
        QVERIFY(!drawer);
        QVERIFY(qobject_cast<ParentDrawer *>(home->drawerWidget()));
        QCOMPARE(home->drawerWidget()->findChild<DrawerBrandedHeader *>()->subtitleText()->text(),
                 auth()->daycareName().value_or(QString()));
    }

    // The quick search finds every entry of the parent's drawer by its
    // title, and one the search's own table lacks opens as the row does.
    void theQuickSearchFindsTheDrawersEntries()
    {
        signIn(kTwoDaycaresParent);
        ParentHomeScreen *home = showHome(600);
        auto *drawer = qobject_cast<ParentDrawer *>(home->drawerWidget());
        QVERIFY(drawer);
        QCOMPARE(entriesNotHandedOver(drawer->entryIds()), QStringList());
        const QStringList missing = menuEntriesNotFound(m_navigator, m_scope.get());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));

        QCOMPARE(chooseInSearch(m_navigator, m_scope.get(), u"menu:chat"_s), u"parent"_s);
        QTRY_COMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->routeOf(m_navigator->currentPage())->name, u"/parent/ChatConversationsScreen"_s);
    }

    // Without a layout document: nineteen rows under the default caption;
    // the failure shows nothing.
    void failedLayoutKeepsTheBuiltInDrawer()
    {
        signIn(kTwoDaycaresParent);
        BackendFault noLayout;
        noLayout.pathPrefix = u"/parent/ui-layout"_s;
        noLayout.status = 500;
        QVERIFY(m_backend->setFault(noLayout));
        ParentHomeScreen *home = showHome(700);
        QVERIFY(!home->uiLayout());
        auto *drawer = qobject_cast<ParentDrawer *>(home->drawerWidget());
        QVERIFY(drawer);
        QCOMPARE(drawer->findChild<QLabel *>(u"ParentDrawerCaption"_s)->text(), u"תפריט ברירת מחדל באפליקציה"_s);
        QCOMPARE(drawer->entryIds().size(), 19);
        QCOMPARE(drawer->entryIds().mid(5, 4), (QStringList{u"chat"_s, u"events"_s, u"calendar"_s, u"payments"_s}));
        QTest::qWait(50);
        QVERIFY(m_snacks->isEmpty());
    }

    // A long press opens the edit mode: the fixed eight rows; a move changes
    // the drawer at once, "שמור" stores it for the daycare, "ביטול" stores nothing.
    void editModeStoresTheOrderPerDaycare()
    {
        signIn(kTwoDaycaresParent);
        ParentHomeScreen *home = showHome(700);
        auto *drawer = qobject_cast<ParentDrawer *>(home->drawerWidget());
        QVERIFY(drawer);
        Q_EMIT drawer->longPressed();
        QCoreApplication::processEvents();
        auto *edit = qobject_cast<DrawerReorderView *>(home->drawerWidget());
        QVERIFY(edit);
        QCOMPARE(edit->rowKey(0), u"par_dr_children"_s);
        QCOMPARE(edit->rowIds().size(), 8);
        saveSettledShot(m_window->root.get(), u"parent-drawer-edit"_s);
        edit->moveRow(7, 0); // the sign-out to the top
        QCOMPARE(home->drawerOrder()->first(), u"__logout__"_s);
        const QStringList saved = edit->rowIds();
        edit->findChild<QPushButton *>(u"ReorderSave"_s)->click();
        QCoreApplication::processEvents();
        QVERIFY(!home->drawerEditMode());
        QCOMPARE(Preferences::instance().value(u"nuvela_parent_drawer_order_1"_s).toStringList(), saved);
        QTRY_VERIFY(m_snacks->contains(u"סדר התפריט נשמר"_s));
        drawer = qobject_cast<ParentDrawer *>(home->drawerWidget());
        QCOMPARE(drawer->entryIds().mid(0, 8), saved);

        Q_EMIT drawer->longPressed();
        QCoreApplication::processEvents();
        edit = qobject_cast<DrawerReorderView *>(home->drawerWidget());
        edit->moveRow(1, 8);
        edit->findChild<QPushButton *>(u"ReorderCancel"_s)->click();
        QCoreApplication::processEvents();
        QCOMPARE(Preferences::instance().value(u"nuvela_parent_drawer_order_1"_s).toStringList(), saved);
        QCOMPARE(home->drawerOrder()->last(), u"children"_s); // kept until the home starts again

        ParentHomeScreen *next = showHome(700);
        QCOMPARE(*next->drawerOrder(), saved);
    }

    void routerAndMedicalClearance()
    {
        signIn(kTwoDaycaresParent);
        ParentHomeScreen *home = showHome(700);
        home->handleModuleTap(u"settings"_s);
        QCOMPARE(home->currentIndex(), 5);
        home->handleModuleTap(u"children"_s);
        QCOMPARE(home->currentIndex(), 0);
        home->handleModuleTap(u"no_such_module"_s);
        QCOMPARE(home->currentIndex(), 0);
        QCOMPARE(m_navigator->depth(), 1);

        // One child: that child's screen at once.
        home->handleModuleTap(u"medical_clearance"_s);
        QCOMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentPage()->objectName(), u"ParentMedicalClearanceScreen"_s);
        QCOMPARE(qobject_cast<ParentMedicalClearanceScreen *>(m_navigator->currentPage())->child().firstName + u' '
                     + qobject_cast<ParentMedicalClearanceScreen *>(m_navigator->currentPage())->child().lastName,
                 u"נועה ביטון"_s);
        m_navigator->pop();
        home->runBuiltInEntry(u"push_settings"_s);
        QCOMPARE(m_navigator->currentPage()->objectName(), u"PushSettingsScreen"_s);
        m_navigator->pop();
        QCOMPARE(home->findChild<QToolButton *>(u"SupportHelpRequestButton"_s)->toolTip(), u"עזרה מאדמין"_s);

        // No child: the message.
        m_scope->children()->resetForRoleSwap();
        home->handleModuleTap(u"medical_clearance"_s);
        QTRY_VERIFY(m_snacks->contains(u"אין ילדים רשומים בחשבון"_s));
        QCOMPARE(m_navigator->depth(), 1);
    }

    void severalChildrenChooseOne()
    {
        signIn(kTwoChildrenParent);
        ParentHomeScreen *home = showHome(700);
        QCOMPARE(m_scope->children()->children().size(), 2);
        home->openMedicalClearance();
        auto *sheet = qobject_cast<BottomSheet *>(m_navigator->currentPage());
        QVERIFY(sheet);
        const QList<SheetListRow *> rows = sheet->findChildren<SheetListRow *>();
        QCOMPARE(rows.size(), 2);
        QVERIFY(!rows.at(0)->subtitle().isEmpty()); // the class name
        rows.at(1)->click();
        QTRY_COMPARE(m_navigator->currentPage()->objectName(), u"ParentMedicalClearanceScreen"_s);
        QCOMPARE(qobject_cast<ParentMedicalClearanceScreen *>(m_navigator->currentPage())->child().id,
                 m_scope->children()->children().at(1).id);
    }

    // Two daycares: the button, the sheet, the switch and its message; the
    // layout is not asked again; a restart comes back at the new daycare with
    // its own drawer nodes.
    void daycareSwitchAndRestart()
    {
        signIn(kTwoDaycaresParent);
        ParentHomeScreen *home = showHome(600);
        ParentDaycareSwitcherAppBarAction *switcher = home->daycareSwitcher();
        QVERIFY(switcher->isVisible());
        QCOMPARE(switcher->button()->toolTip(), u"החלפת גן"_s);
        switcher->button()->click();
        auto *sheet = qobject_cast<BottomSheet *>(m_navigator->currentPage());
        QVERIFY(sheet);
        auto *current = sheet->findChild<SheetListRow *>(u"ParentDaycare_1"_s);
        auto *north = sheet->findChild<SheetListRow *>(u"ParentDaycare_2"_s);
        QVERIFY(current && north);
        QCOMPARE(current->trailing(), u"פעיל"_s);
        QCOMPARE(north->title(), u"גן נובלה צפון"_s);
        QCOMPARE(north->subtitle(), u"עומרי ביטון"_s);
        saveSettledShot(m_window->root.get(), u"parent-daycare-switcher"_s);
        current->click(); // the current daycare does nothing
        QCOMPARE(m_navigator->currentPage(), sheet);
        QSignalSpy switched(switcher, &ParentDaycareSwitcherAppBarAction::switchEnded);
        north->click();
        QVERIFY(switched.wait(10000));
        QCOMPARE(home->titleText(), u"גן נובלה צפון"_s);
        QCOMPARE(auth()->daycareId(), std::optional<qint64>(2));
        QTRY_VERIFY(m_snacks->contains(u"עברת לגן גן נובלה צפון"_s));
        // The home reloads the new daycare's layout and children at once.
        QTRY_COMPARE(requestCount(*m_backend, u"GET"_s, u"/parent/ui-layout"_s), 2);

        restartScope();
        QCOMPARE(auth()->daycareId(), std::optional<qint64>(2));
        ParentHomeScreen *restarted = showHome(600);
        QCOMPARE(restarted->titleText(), u"גן נובלה צפון"_s);
        auto *drawer = qobject_cast<ParentDrawer *>(restarted->drawerWidget());
        QVERIFY(drawer && drawer->showsServerEntries());
        QCOMPARE(drawer->entryIds(),
                 (QStringList{u"children"_s, u"attendance"_s, u"messages"_s, u"gallery"_s, u"daily_schedule"_s,
                              u"payments"_s, u"events"_s, u"calendar"_s, u"medical_clearance"_s, u"pickup"_s,
                              u"monthly_report"_s, u"settings"_s, u"__logout__"_s}));
        // A blank node label takes the catalogue's.
        QCOMPARE(test::reached<QPushButton>(drawer, u"par_drawer_attendance"_s)->text(), u"נוכחות"_s);
        saveSettledShot(m_window->root.get(), u"parent-drawer-server-600"_s);
    }

    void failedSwitchChangesNothing()
    {
        signIn(kTwoDaycaresParent);
        ParentHomeScreen *home = showHome(600);
        BackendFault refused;
        refused.pathPrefix = u"/auth/switch-daycare"_s;
        refused.status = 403;
        refused.body =
            QJsonObject{{u"code"_s, u"daycare_not_linked"_s}, {u"message"_s, u"אינך רשום/ה כהורה בגן זה."_s}};
        QVERIFY(m_backend->setFault(refused));
        runTask(home->daycareSwitcher()->switchTo(2));
        QTRY_VERIFY(!m_snacks->isEmpty());
        QVERIFY2(m_snacks->last().startsWith(u"המעבר נכשל: "_s), qPrintable(m_snacks->last()));
        QVERIFY(m_snacks->last().contains(u"אינך רשום/ה כהורה בגן זה."_s));
        QCOMPARE(m_window->kinds.last(), SnackKind::failure);
        QCOMPARE(home->titleText(), u"גן נובלה הדגמה"_s);
        QCOMPARE(auth()->daycareId(), std::optional<qint64>(1));
    }

    void photoChange()
    {
        signIn(kTwoDaycaresParent);
        ParentHomeScreen *home = showHome(700);
        QTemporaryDir dir;
        const QString png = dir.filePath(u"me.png"_s);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(png));
        QString chosen = png;
        setProfilePhotoChooserForTests(
            [&chosen](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return chosen; });
        auto *header = home->drawerWidget()->findChild<DrawerBrandedHeader *>();
        QVERIFY(header && header->avatar()->editButton());
        QSignalSpy ended(home, &ParentHomeScreen::photoChangeEnded);
        header->avatar()->editButton()->click();
        QVERIFY(ended.wait(10000));
        QTRY_VERIFY(m_snacks->contains(u"תמונת הפרופיל עודכנה"_s));
        QVERIFY(auth()->parentProfilePhotoUrl().value_or(QString()).startsWith(m_backend->apiUrl() + u"/files/"_s));

        BackendFault tooLarge;
        tooLarge.pathPrefix = u"/parent/profile/photo"_s;
        tooLarge.status = 413;
        tooLarge.body = QJsonObject{{u"code"_s, u"file_too_large"_s}, {u"message"_s, u"הקובץ גדול מדי."_s}};
        QVERIFY(m_backend->setFault(tooLarge));
        const std::optional<QString> before = auth()->parentProfilePhotoUrl();
        m_messenger->clearSnackBars();
        chosen = dir.filePath(u"moving.gif"_s); // no cropping notice before the failure
        QVERIFY(QFile::copy(png, chosen));
        runTask(home->changeProfilePhoto());
        QTRY_VERIFY(m_snacks->contains(u"שגיאה בעדכון תמונה: הקובץ גדול מדי."_s));
        QCOMPARE(auth()->parentProfilePhotoUrl(), before);
    }

    void signOutAsksFirst()
    {
        signIn(kTwoDaycaresParent);
        ParentHomeScreen *home = showHome(700);
        QPushButton *signOut = nullptr;
        QTRY_VERIFY((signOut = test::reached<QPushButton>(home->drawerWidget(), u"par_drawer___logout__"_s)));
        signOut->click();
        QTRY_VERIFY(m_navigator->currentPage()->objectName() == u"StaffLogoutDialog"_s);
        m_navigator->currentPage()->findChild<QPushButton *>(u"StaffLogoutCancel"_s)->click();
        QTRY_COMPARE(m_navigator->depth(), 1);
        QVERIFY(auth()->token());
        QTRY_VERIFY((signOut = test::reached<QPushButton>(home->drawerWidget(), u"par_drawer___logout__"_s)));
        signOut->click();
        QTRY_VERIFY(m_navigator->currentPage()->objectName() == u"StaffLogoutDialog"_s);
        m_navigator->currentPage()->findChild<QPushButton *>(u"StaffLogoutConfirm"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!auth()->token(), 10000);
    }

    // The owner who is also a parent reaches the same home in the borrowed frame.
    void linkedParentMode()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        QVERIFY(runTask(auth()->loadLinkedRoles()).ok());
        QVERIFY(auth()->hasAlsoParent());
        makeWindow(700);
        auto *first = new QWidget;
        m_navigator->push(first, RouteSettings(u"/"_s));
        openLinkedParentMode(first);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ImpersonationFrame *>(m_navigator->currentPage()), 10000);
        auto *frame = qobject_cast<ImpersonationFrame *>(m_navigator->currentPage());
        auto *home = qobject_cast<ParentHomeScreen *>(frame->page());
        QVERIFY(home);
        QCOMPARE(auth()->userType(), std::optional<UserType>(UserType::parent));
        QTRY_COMPARE(home->titleText(), u"גן נובלה הדגמה"_s);
        saveSettledShot(m_window->root.get(), u"parent-home-linked"_s);
        frame->exitButton()->click();
        QTRY_COMPARE(auth()->userType(), std::optional<UserType>(UserType::owner));
    }
};

NUVELA_TEST_MAIN(TestParentHomeScreen)
#include "tst_parent_home_screen.moc"
