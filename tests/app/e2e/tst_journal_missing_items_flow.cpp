// The journal and the missing-items reports end to end: the role router
// against the local backend. The demo owner opens "📓 יומן עבודה" from the
// drawer and adds a work record; opens Tamar's journal from her detail card,
// adds a sleep entry and sees it in her tab and in the children tab's
// "יומן ילד"; the link nuvela://journal opens the journal. From Tamar's card
// the owner sends a missing-items report with a photo, which her parent
// sees on the home tab; the owner closes it and deletes a reminder. A staff
// member opens "יומן ילד" from her dashboard and reads Tamar's entries.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/attendance_route_pages.h"
#include "screens/auth_wrapper.h"
#include "screens/deep_link_navigation.h"
#include "screens/employee/dashboard/employee_dashboard_tab.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/link_pages.h"
#include "screens/owner/children/child_detail_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/journal/add_journal_entry_screen.h"
#include "screens/owner/journal/add_work_journal_entry.h"
#include "screens/owner/journal/journal_screen.h"
#include "screens/owner/missing_items/missing_items_screen.h"
#include "screens/parent/home/parent_home_card.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/home/parent_home_tab.h"
#include "screens/parent/home/parent_missing_items_card.h"
#include "services/shell/deep_link_service.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/profile_photo_picker.h"

#include "support/router_program.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// The three tests share one backend, so what one of them adds is there for the next: the sleep
// entry from the first is among those the staff member reads in the last. Each test signs in for
// itself and ends with signOut(), which leaves the router on the login view for the one that
// follows. Child 3 is Tamar in all of them.
class TstJournalMissingItemsFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <typename T>
    T *top() const
    {
        // Null when another type of page is on top, which lets the polled conditions below assign
        // and test it in one expression.
        return qobject_cast<T *>(navigator->currentPage());
    }
    // Each view at a phone's width and at a desktop's.
    void shoot(const QString &name)
    {
        // Without a screenshot directory the method returns at once, which spares each call the
        // two resizes and their 200 ms waits.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        QWidget *root = window->root.get();
        // Remembered so that the window gets its starting width back. The checks after a picture
        // would otherwise run in the 1400 wide layout.
        const QSize narrow = root->size();
        // Two pictures for each name: "1_work_tab" gives journal_flow_1_work_tab_500 and
        // journal_flow_1_work_tab_1400. The wait lets the layout follow the new width before the
        // picture is saved.
        for (const int width : {500, 1400}) {
            root->resize(width, 900);
            QTest::qWait(200);
            saveShot(root, u"journal_flow_%1_%2"_s.arg(name).arg(width));
        }
        root->resize(narrow);
        QTest::qWait(50);
    }
    // Closes the pages above the home before the session ends, then waits for the login view,
    // which the next signInHome() starts from.
    void signOut()
    {
        navigator->popUntilFirst();
        runTask(auth()->logout());
        [&] { QTRY_COMPARE_WITH_TIMEOUT(router->view(), View::login, 10000); }();
    }
    // Opens the detail card directly for child 3 instead of walking through the children tab. An
    // owner must be signed in, because the screen is built on the owner provider. Any page above
    // the home is popped first, so page pointers a test took earlier must not be used afterwards.
    ChildDetailScreen *tamarsCard()
    {
        navigator->popUntilFirst();
        auto *card = new ChildDetailScreen(3, scope->owner(), auth());
        navigator->push(card, RouteSettings(u"ChildDetailScreen"_s));
        // The QTRY macros contain a bare return, which would not compile in a function that
        // returns a pointer, so the wait sits in a lambda. A timeout therefore ends the lambda
        // alone: the failure is recorded, but the card is still returned, with no child loaded.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(card->child().has_value(), 10000); }();
        return card;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        // Both registrations come before the router starts, so they are in place before a test
        // navigates anywhere.
        registerAttendanceRoutePages();
        registerLinkPages();
        recordUi();
        startRouter(QSize(500, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase()
    {
        // Puts an empty function in place of the chooser that the missing-items test installs, so
        // the replacement does not outlast the tests.
        setProfilePhotoChooserForTests({});
        stopAll();
    }

    void theOwnersJournals()
    {
        OwnerHomeScreen *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(u"📓 יומן עבודה"_s), 15000);
        home->drawer()->itemLabelled(u"📓 יומן עבודה"_s)->click();
        // Assigned inside the polled condition, so each poll looks at the page on top again. The
        // && keeps workTab() from being called while the pointer is null.
        JournalScreen *journal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((journal = top<JournalScreen>()) && !journal->workTab()->loading(), 10000);
        // The seed has three work records; the one added below makes four.
        QCOMPARE(journal->workTab()->entryCards().size(), 3);
        QTRY_VERIFY(journal->workTab()->insuranceBlock()->isVisible());
        shoot(u"1_work_tab"_s);

        journal->workTab()->addButton()->click();
        AddWorkJournalEntry *sheet = nullptr;
        QTRY_VERIFY((sheet = shown<AddWorkJournalEntry>()));
        sheet->titleField()->setText(u"הזמנת ציוד לחצר"_s);
        // Chosen by the item's data and not by its label, so rewording the label does not matter.
        // An unknown value would give index -1 and clear the selection.
        sheet->priorityBox()->setCurrentIndex(sheet->priorityBox()->findData(u"high"_s));
        sheet->tagsField()->setText(u"חצר, ציוד"_s);
        shoot(u"2_work_sheet"_s);
        sheet->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"רשומה נוספה בהצלחה"_s), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(journal->workTab()->entryCards().size(), 4, 10000);
        // The records are searched by title because the test does not rely on where the list puts
        // a new one.
        bool listed = false;
        for (QWidget *card : journal->workTab()->entryCards())
            listed = listed || card->findChild<QLabel *>(u"WorkJournalTitle"_s)->text() == u"הזמנת ציוד לחצר"_s;
        QVERIFY(listed);

        // Tamar's journal from her card, and a sleep entry.
        ChildDetailScreen *card = tamarsCard();
        // Calls the handler of the menu entry directly, without opening the menu.
        card->handleMenu(u"journal"_s);
        // The variable now takes a new screen, opened for the card's child. The one it held before
        // went away when tamarsCard() returned to the home.
        QTRY_VERIFY((journal = top<JournalScreen>()) && !journal->childTab()->loading());
        journal->selectTab(1);
        ChildJournalTab *tab = journal->childTab();
        QCOMPARE(tab->selectedChild()->id, 3);
        // Counted once loading has ended; two later checks, here and in the children tab, expect
        // exactly one more than this.
        const int before = int(tab->entryCards().size());
        shoot(u"3_child_tab"_s);
        // The second summary chip opens the entry form with the type already set, which the draft
        // check below confirms as "sleep".
        QTest::mouseClick(tab->summaryChips().at(1), Qt::LeftButton);
        AddJournalEntryScreen *page = nullptr;
        QTRY_VERIFY((page = top<AddJournalEntryScreen>()));
        QCOMPARE(page->draft().entryType, u"sleep"_s);
        page->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"דיווח נוסף בהצלחה"_s), 10000);
        // Saving must return to the very screen the form was opened from. A new journal page on
        // top would fail this comparison, and the tab pointer used next depends on it.
        QTRY_VERIFY(top<JournalScreen>() == journal);
        QTRY_COMPARE_WITH_TIMEOUT(int(tab->entryCards().size()), before + 1, 10000);

        // The illness sub-form, for the screenshots.
        tab->quickAdd(u"incident"_s);
        QTRY_VERIFY((page = top<AddJournalEntryScreen>()));
        // Opened as an incident and switched here, so the change of type within an open form is
        // exercised too.
        page->chooseType(u"illness"_s);
        shoot(u"4_illness_form"_s);
        // Leaves the form without saving. The children tab's check of before + 1 depends on
        // nothing having been added here.
        navigator->pop();

        // The children tab's "יומן ילד".
        navigator->popUntilFirst();
        home->showChildJournal();
        JournalScreen *embedded = nullptr;
        // The home can hold more than one journal screen, so embedded() picks the one that belongs
        // to the children tab.
        for (JournalScreen *screen : home->findChildren<JournalScreen *>())
            if (screen->embedded())
                embedded = screen;
        QVERIFY(embedded);
        QTRY_VERIFY(!embedded->childTab()->loading());
        embedded->selectTab(1);
        // This screen was not opened from a card, so the child has to be chosen by hand, and the
        // wait after it covers the loading of that child's entries.
        embedded->childTab()->selectChild(3);
        QTRY_VERIFY_WITH_TIMEOUT(!embedded->childTab()->loading(), 10000);
        // A separate screen that loads for itself, so the matching count shows that the sleep
        // entry reached the backend and not just the first screen's list.
        QCOMPARE(int(embedded->childTab()->entryCards().size()), before + 1);
        QVERIFY(embedded->childTab()->addButton());
        shoot(u"5_children_tab_journal"_s);

        // The link.
        const std::optional<DeepLinkResult> link = DeepLinkService::parse(u"nuvela://journal"_s);
        // The parser returns an optional, which must be checked before it is dereferenced in the
        // next lines.
        QVERIFY(link);
        QCOMPARE(link->kind, u"owner_journal"_s);
        DeepLinkNavigation::navigate(navigator, *link);
        // The pages above the home were popped earlier, so a journal screen on top can only have
        // been opened by the link.
        QTRY_VERIFY(top<JournalScreen>());
        signOut();
    }

    void aMissingItemsReportAndItsParent()
    {
        // Deleted with its contents when the test function ends, so the photo stays readable for
        // the whole of the sending below.
        QTemporaryDir dir;
        const QString photo = dir.filePath(u"spare.png"_s);
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(QColor(0xFF, 0xB7, 0x4D));
        QVERIFY(image.save(photo));
        // Replaces the file chooser, which would wait for a user, with a coroutine that yields the
        // path at once. The path is captured by value because the function stays installed after
        // this test, until cleanupTestCase().
        setProfilePhotoChooserForTests([photo](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return photo; });

        OwnerHomeScreen *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        // The child data is awaited first, since the missing-items form opened from the card has
        // to preselect the child by name.
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->children().isEmpty(), 15000);
        ChildDetailScreen *card = tamarsCard();
        card->handleMenu(u"missing_items"_s);
        MissingItemsScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = top<MissingItemsScreen>()) && !screen->loading(), 10000);
        // Coming from a card, the screen opens on tab 1, the form; tab 0 holds the reports, 2 the
        // reminders and 3 the templates.
        QCOMPARE(screen->currentTab(), 1);
        QCOMPARE(screen->childBox()->currentText(), u"תמר גולן"_s);
        // An old report of hers is closed first, so that the card's five rows hold the new one.
        QSignalSpy closed(screen, &MissingItemsScreen::actionEnded);
        for (const MissingItemReport &report : screen->reports())
            if (report.id == 52) // of three days ago
                screen->closeReport(report);
        // Exactly one action must end. If the seed no longer has report 52, nothing is closed and
        // this wait times out.
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 10000);
        // The chips are told apart by their template key, so the test does not depend on the
        // wording shown on them.
        for (QPushButton *chip : screen->templateChips())
            if (chip->property("templateKey").toString() == u"spare_clothes"_s)
                chip->click();
        screen->customField()->setText(u"גרביים"_s);
        screen->customAddButton()->click();
        // Goes through the replaced chooser. That is a coroutine, so the path is awaited on the
        // next line rather than read at once.
        screen->photoButton()->click();
        QTRY_VERIFY(screen->photoPath().has_value());
        shoot(u"6_missing_form"_s);
        QSignalSpy sent(screen, &MissingItemsScreen::submitEnded);
        screen->sendButton()->click();
        // Tests the spy's content instead of calling wait(), so it also holds when the signal
        // arrived before this line was reached.
        QTRY_VERIFY_WITH_TIMEOUT(!sent.isEmpty(), 10000);
        QVERIFY(bridge->snacks.contains(u"הדיווח נשלח להורים"_s));
        QCOMPARE(screen->currentTab(), 0);
        // The new report's card: the largest id (the seed's reports of today
        // may lie later in the day than now).
        QWidget *newest = nullptr;
        for (QWidget *each : screen->reportCards())
            if (!newest || each->property("reportId").toLongLong() > newest->property("reportId").toLongLong())
                newest = each;
        QVERIFY(newest);
        // The report's id is kept as its identity across the sign-ins that follow: the parent's
        // card and later the owner's list are both searched for it.
        const qint64 id = newest->property("reportId").toLongLong();
        QVERIFY(newest->findChild<QWidget *>(u"MissingReportThumb"_s));
        shoot(u"7_missing_reports"_s);
        screen->selectTab(3);
        shoot(u"8_missing_templates"_s);
        screen->selectTab(2);
        shoot(u"9_missing_reminders"_s);
        signOut();

        // Her parent sees it on the home tab.
        auto *parentHome = signInHome<ParentHomeScreen>(u"0541000003"_s, u"parent"_s);
        QVERIFY(parentHome);
        auto *tab = qobject_cast<ParentHomeTab *>(parentHome->currentTab());
        QVERIFY(tab);
        ParentMissingItemsWidget *missing = nullptr;
        // The cast gives null as long as the home tab has no such card, and the && then skips the
        // id check. Having the card is not enough: it must list the report just sent.
        QTRY_VERIFY_WITH_TIMEOUT((missing = qobject_cast<ParentMissingItemsWidget *>(tab->card(u"missing_items"_s)))
                                     && missing->shownIds().contains(id),
                                 15000);
        shoot(u"10_parent_home"_s);
        signOut();

        // The owner closes it and deletes a reminder.
        home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->children().isEmpty(), 15000);
        // The earlier screens belonged to the first session, so the home, the card and the
        // missing-items screen are all opened anew.
        tamarsCard()->handleMenu(u"missing_items"_s);
        QTRY_VERIFY_WITH_TIMEOUT((screen = top<MissingItemsScreen>()) && !screen->loading(), 10000);
        // From a card the screen starts on the form, so the reports tab has to be selected before
        // its cards are searched.
        screen->selectTab(0);
        QSignalSpy done(screen, &MissingItemsScreen::actionEnded);
        for (QWidget *report : screen->reportCards())
            if (report->property("reportId").toLongLong() == id)
                report->findChild<QToolButton *>(u"MissingReportClose"_s)->click();
        // One ended action shows that the loop found the report; without a match nothing would be
        // clicked and this would time out.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
        // There is no waiting here: the closed report must already be out of the list when
        // actionEnded is emitted.
        for (QWidget *report : screen->reportCards())
            QVERIFY(report->property("reportId").toLongLong() != id);
        screen->selectTab(2);
        const int reminders = int(screen->recurringCards().size());
        // Guards constFirst() below, which must not be called on an empty list, and makes sure
        // there is something to delete.
        QVERIFY(reminders > 0);
        screen->recurringCards().constFirst()->findChild<QToolButton *>(u"MissingRecurringDelete"_s)->click();
        QPushButton *yes = nullptr;
        // Deleting a reminder asks first, so the card's button removes nothing until this one is
        // clicked.
        QTRY_VERIFY((yes = shown<QPushButton>(u"MissingItemsConfirmYes"_s)));
        yes->click();
        QTRY_COMPARE_WITH_TIMEOUT(int(screen->recurringCards().size()), reminders - 1, 10000);
        signOut();
    }

    void aStaffMemberReadsTamarsJournal()
    {
        EmployeeHomeScreen *home = signInHome<EmployeeHomeScreen>(u"0503456789"_s, u"employee"_s);
        QVERIFY(home);
        auto *dashboard = qobject_cast<EmployeeDashboardTab *>(home->currentTab());
        QVERIFY(dashboard);
        QAbstractButton *chip = nullptr;
        // The action chips are read again on each poll, because the wanted one may not be there
        // yet when the dashboard opens.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QAbstractButton *button : dashboard->actionChips())
                    if (button->text() == u"יומן ילד"_s)
                        chip = button;
                return chip != nullptr;
            }(),
            15000);
        chip->click();
        JournalScreen *journal = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((journal = top<JournalScreen>()) && !journal->childTab()->loading(), 10000);
        journal->selectTab(1);
        // The tab read the staff home's children itself.
        QVERIFY(!journal->childTab()->children().isEmpty());
        journal->childTab()->selectChild(3);
        QTRY_VERIFY_WITH_TIMEOUT(!journal->childTab()->loading(), 10000);
        QVERIFY(journal->childTab()->selectedChild());
        QCOMPARE(journal->childTab()->selectedChild()->id, 3);
        // A lower bound, not an exact count, because the first test adds an entry for this child
        // on the shared backend.
        QVERIFY(journal->childTab()->entryCards().size() >= 6);
        shoot(u"11_staff_child_tab"_s);
        signOut();
    }
};

NUVELA_TEST_MAIN(TstJournalMissingItemsFlow)

#include "tst_journal_missing_items_flow.moc"
