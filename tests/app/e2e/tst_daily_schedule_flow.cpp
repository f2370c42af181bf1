// The daily schedule end to end: the role router against the local
// backend. The demo owner opens "📅 סדר יום" from the drawer, nests a
// segment under the one above it, edits another, applies a template and
// opens the week overview; the link nuvela://schedule/today reaches the
// same screen. A staff member sees today's card on her dashboard (her
// class's routine, no owner actions) and opens the screen from her home;
// a parent sees the card on the home tab; the kiosk tablet shows the card
// read-only.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/auth/login_screen.h"
#include "screens/auth_wrapper.h"
#include "screens/common/schedule/daily_schedule_screen.h"
#include "screens/common/schedule/schedule_entry_editor.h"
#include "screens/common/schedule/today_schedule_card.h"
#include "screens/deep_link_navigation.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/employee/home/staff_home_actions.h"
#include "screens/link_pages.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/tablet/tablet_kiosk_home.h"
#include "screens/tablet/tablet_router.h"
#include "services/shell/deep_link_service.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"

#include "support/router_program.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// The slots run in the order they are declared and share one backend and one router, so changes
// the owner saves are still there for the later slots. The first three end through signOutNow(),
// because the next one starts from the login view. The kiosk slot comes last and leaves its
// session to stopAll().
class TstDailyScheduleFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <typename T>
    T *top() const
    {
        // Null when another kind of page is on top, so it can be polled while a navigation is
        // under way.
        return qobject_cast<T *>(navigator->currentPage());
    }
    // Scrolls every area around `widget` until it is in view, then shoots.
    void shootShowing(QWidget *widget, const QString &name)
    {
        // Climbs through all ancestors without stopping at the first scroll area: with nested
        // areas the inner one moves first, then the outer one. The zero margins ask for no extra
        // space around the widget.
        for (QWidget *at = widget->parentWidget(); at; at = at->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(at))
                area->ensureWidgetVisible(widget, 0, 0);
        QTest::qWait(100);
        shoot(name);
    }
    void shoot(const QString &name)
    {
        // Without the variable nothing is resized or saved, so an ordinary run skips these waits.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        QWidget *root = window->root.get();
        // Remembered and restored after the loop, so the steps that follow run at the width the
        // test had before.
        const QSize narrow = root->size();
        // Each name gives two pictures: "1_day" becomes schedule_flow_1_day_500 and
        // schedule_flow_1_day_1400. The wait after each resize lets the layout follow.
        for (const int width : {500, 1400}) {
            root->resize(width, 900);
            QTest::qWait(200);
            saveShot(root, u"schedule_flow_%1_%2"_s.arg(name).arg(width));
        }
        root->resize(narrow);
        QTest::qWait(50);
    }
    void signOutNow()
    {
        // The pages above the home are closed before the session ends. A failing check here
        // returns only from this helper, so callers keep it as their last statement.
        navigator->popUntilFirst();
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router->view(), View::login);
    }
    int indexOfTitle(DailyScheduleScreen *screen, const QString &title) const
    {
        // Gives the position of the first entry with this exact title, or -1. The position holds
        // only for the entries as now loaded, so it is looked up again after each change.
        for (int i = 0; i < screen->entries().size(); ++i)
            if (screen->entries().at(i).toObject().value(u"title"_s).toString() == title)
                return i;
        return -1;
    }
    TodayScheduleCard *cardIn(QWidget *home) const
    {
        // Returns on the first pass, so this is the first card found at any depth under the home,
        // or null if there is none.
        for (TodayScheduleCard *card : home->findChildren<TodayScheduleCard *>())
            return card;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        // The link pages have to be registered before the owner's slot navigates by link.
        registerLinkPages();
        recordUi();
        startRouter(QSize(500, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void theOwnerEditsTheRoutine()
    {
        auto *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        // Today's card on the dashboard, with the owner's actions.
        TodayScheduleCard *card = nullptr;
        // The card is fetched anew on each try, and the && skips state() while there is none. The
        // inner parentheses make the assignment part of the condition.
        QTRY_VERIFY_WITH_TIMEOUT((card = cardIn(home)) && card->state() == TodayScheduleCard::State::showing, 15000);
        QVERIFY(card->showsOwnerActions());
        shootShowing(card, u"0_owner_card"_s);

        // The drawer can start with a fixed list. Waiting until that is gone means the entry
        // looked up next belongs to the list that stays.
        QTRY_VERIFY(!home->drawer()->showsFixedList());
        home->openDrawer();
        OwnerDrawerItem *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((entry = home->drawer()->itemLabelled(u"📅 סדר יום"_s)), 10000);
        entry->click();
        DailyScheduleScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = top<DailyScheduleScreen>()) && !screen->isLoading(), 10000);
        QTRY_COMPARE(screen->classes().size(), 4);
        screen->chooseClass(1);
        // Choosing a class starts a load. This wait works only if loading is already set when
        // chooseClass returns; otherwise the old entries would be read.
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(indexOfTitle(screen, u"מפגש בוקר"_s) >= 0);
        shoot(u"1_day"_s);

        // Nest "משחק בחצר" under the segment above it.
        QSignalSpy ended(screen, &DailyScheduleScreen::actionEnded);
        const int yard = indexOfTitle(screen, u"משחק בחצר"_s);
        // Takes the id, not the position, of the segment above, because the reload may reorder
        // entries. With the yard at position 3 this is the id of entry 2. The yard must not be
        // first in the list.
        const qint64 above = screen->entries().at(yard - 1).toObject().value(u"id"_s).toInteger();
        screen->indentEntry(yard);
        QTRY_COMPARE(ended.count(), 1);
        QTRY_VERIFY(!screen->isLoading());
        // The position is looked up again in the reloaded entries; the new parent must be the id
        // kept above.
        QCOMPARE(
            screen->entries().at(indexOfTitle(screen, u"משחק בחצר"_s)).toObject().value(u"parent_id"_s).toInteger(),
            above);

        // Edit "יצירה".
        screen->editEntry(indexOfTitle(screen, u"יצירה"_s));
        ScheduleEntryEditor *editor = nullptr;
        QTRY_VERIFY((editor = shown<ScheduleEntryEditor>()));
        // Shows that the editor opened on the chosen segment, filled with its time. An editor
        // without a start time would hold an empty optional and fail.
        QCOMPARE(editor->startTime(), std::optional<QTime>(QTime(10, 30)));
        shoot(u"2_editor"_s);
        editor->titleField()->setText(u"יצירה בחומרים טבעיים"_s);
        editor->saveButton()->click();
        // The save is over at the second actionEnded, and the reload after it must finish before
        // the new title is looked for.
        QTRY_COMPARE(ended.count(), 2);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(indexOfTitle(screen, u"יצירה בחומרים טבעיים"_s) >= 0);

        // A template for class 2, from the specific date's mode back to today.
        screen->chooseClass(2);
        // The templates are opened only once class 2 has loaded, as applying one acts on the
        // chosen class.
        QTRY_VERIFY(!screen->isLoading());
        screen->templatesButton()->click();
        QTRY_VERIFY(screen->templatesShown());
        shoot(u"3_templates"_s);
        screen->applyTemplate(1);
        // Applying a template asks first; the backend's change follows only after the confirm
        // button.
        QTRY_VERIFY(shown<ConfirmDialog>());
        shown<ConfirmDialog>()->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"התבנית הוחלה"_s), 10000);
        QTRY_VERIFY(!screen->isLoading());
        // Position 0 counts as found, hence >= 0. The second check wants -1: a title outside the
        // template must not remain beside the template's own segments.
        QVERIFY(indexOfTitle(screen, u"חצר"_s) >= 0);
        QVERIFY(indexOfTitle(screen, u"חוג מוזיקה"_s) < 0);

        // The week overview.
        screen->chooseMode(DailyScheduleScreen::Mode::week);
        // Seven days are awaited first, then the end of loading, so the picture shows a full week.
        QTRY_COMPARE_WITH_TIMEOUT(screen->days().size(), 7, 10000);
        QTRY_VERIFY(!screen->isLoading());
        shoot(u"4_week"_s);

        // The link reaches the same screen.
        navigator->popUntilFirst();
        // Only the home is left, so the screen found below cannot be the one used so far. That one
        // was in week mode, while the linked one must open on today.
        QTRY_COMPARE(navigator->depth(), 1);
        const std::optional<DeepLinkResult> link = DeepLinkService::parse(u"nuvela://schedule/today"_s);
        // Parsing yields an empty optional for a link it does not know, so this check precedes the
        // dereferences.
        QVERIFY(link);
        QCOMPARE(link->kind, u"daily_schedule"_s);
        DeepLinkNavigation::navigate(navigator, *link);
        DailyScheduleScreen *linked = nullptr;
        QTRY_VERIFY((linked = top<DailyScheduleScreen>()) && !linked->isLoading());
        QCOMPARE(linked->mode(), DailyScheduleScreen::Mode::today);
        signOutNow();
    }

    void aStaffMemberSeesHerClassAndOpensTheScreen()
    {
        auto *home = signInHome<EmployeeHomeScreen>(u"0503456789"_s, u"employee"_s);
        QVERIFY(home);
        TodayScheduleCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = cardIn(home)) && card->state() == TodayScheduleCard::State::showing, 15000);
        QVERIFY(!card->showsOwnerActions());
        // The card picked class 1 by itself; nothing in this slot chooses a class.
        QCOMPARE(card->loadedClassId(), std::optional<qint64>(1));
        card->toggleExpanded();
        QTest::qWait(50);
        shootShowing(card, u"5_staff_card"_s);
        // Opens the screen by its name through the staff home's actions, without a tap on a
        // widget.
        staff_home_actions::openScreen(home, u"DailyScheduleScreen"_s);
        DailyScheduleScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = top<DailyScheduleScreen>()) && !screen->isLoading(), 10000);
        // The full screen must settle on the same class as the card, again without a choice made
        // here.
        QTRY_COMPARE(screen->selectedClassId(), std::optional<qint64>(1));
        // The button object exists for staff too, so its visibility is what is checked.
        QVERIFY(!screen->addButton()->isVisible());
        signOutNow();
    }

    void aParentSeesTheCard()
    {
        auto *home = signInHome<ParentHomeScreen>(u"0541000003"_s, u"parent"_s);
        QVERIFY(home);
        TodayScheduleCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = cardIn(home)) && card->state() == TodayScheduleCard::State::showing, 15000);
        // The parent's card also resolves to class 1, the class whose routine the owner's slot
        // changed.
        QCOMPARE(card->loadedClassId(), std::optional<qint64>(1));
        QVERIFY(!card->showsOwnerActions());
        shootShowing(card, u"6_parent_card"_s);
        signOutNow();
    }

    void theKioskShowsTheCardReadOnly()
    {
        // Relies on the slot before having signed out: the router's current page has to be the
        // login screen, or the cast gives null.
        auto *login = qobject_cast<LoginScreen *>(router->currentPage());
        QVERIFY(login);
        login->tabletModeButton()->click();
        QTest::keyClicks(login->deviceKeyField(), u"DEMO-TABL-0001"_s);
        login->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(auth()->isAuthenticated(), 10000);
        TabletKioskHome *kiosk = nullptr;
        // The kiosk home is searched for under the router, and it must have finished loading
        // before its tabs are used.
        QTRY_VERIFY_WITH_TIMEOUT((kiosk = router->findChild<TabletKioskHome *>()) && !kiosk->isLoading(), 15000);
        // The card is on the last tab: with three tabs, index 2. Counting from the end keeps this
        // right if tabs are added before it.
        kiosk->tabs()->setCurrentIndex(kiosk->tabs()->count() - 1);
        TodayScheduleCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = cardIn(kiosk)) && card->state() == TodayScheduleCard::State::showing, 15000);
        QVERIFY(!card->showsOwnerActions());
        // findChild also finds hidden widgets, so this demands that the edit button was not
        // created at all, which is stricter than a visibility check.
        QVERIFY(!card->findChild<QPushButton *>(u"TodayScheduleEdit"_s));
        shootShowing(card, u"7_kiosk_card"_s);
    }
};

NUVELA_TEST_MAIN(TstDailyScheduleFlow)

#include "tst_daily_schedule_flow.moc"
