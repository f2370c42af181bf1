// The owner's people end to end: the role router against the local
// backend as the demo owner. On "בית" the card's "חסרים" counter opens the
// missing children and one is marked "הגיע"; on "נוכחות" a staff member's
// exit is corrected; the pending marks open from the dashboard, one is
// approved and one rejected with a reason; on "צוות" the filter "עזבו";
// on "ילדים" a parent is invited and, with an app PIN set, a child deleted.

#include "navigator_keys.h"
#include "providers/app_lock_provider.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/home/owner_dashboard_tab.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_today_attendance_card.h"
#include "screens/owner/people/owner_attendance_view.h"
#include "screens/owner/people/owner_children_tab.h"
#include "screens/owner/people/owner_employees_tab.h"
#include "screens/owner/people/owner_people_dialogs.h"
#include "screens/owner/people/owner_people_state.h"
#include "screens/owner/people/pending_attendance_screen.h"
#include "services/api/api_core.h"
#include "services/shell/app_lock_settings.h"
#include "theme/theme.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/pin_boxes.h"

#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// Walks one signed-in session through five test slots, which Qt Test runs in the order they are
// declared. initTestCase signs in and keeps the home page, and each slot leaves its changes in the
// backend and returns or switches to the tab that the next part needs. Actions go through the
// buttons of cards and dialogs, apart from a few calls on the tabs. Results are checked from
// several sides: the messages recorded by the bridge, the owner provider's data, the cards shown
// and the number of requests the backend received. Cards are looked up again after a change, as
// they may have been built anew.
QPushButton *tile(QWidget *card, const QString &key)
{
    return card ? card->findChild<QPushButton *>(u"MarkTile_"_s + key) : nullptr;
}

} // namespace

// The home pointer is set once in initTestCase and used by all slots; the page belongs to the
// running program and must not be used after stopAll.
class TstOwnerPeopleFlow : public QObject, public RouterProgram {
    Q_OBJECT

    OwnerHomeScreen *home = nullptr;

    void shoot(const QString &name)
    {
        QTest::qWait(80);
        saveShot(window->root.get(), u"owner_people_flow_"_s + name);
    }
    // The search starts from the tab's own page, because the dashboard shows an
    // OwnerAttendanceView too once its card is expanded, and a search from the home could find
    // that one. The tab's page must already exist.
    OwnerAttendanceView *attendanceTab() const
    {
        return home->findChild<QWidget *>(u"OwnerTab_attendance_detail"_s)
            ->findChild<OwnerAttendanceView *>(u"OwnerAttendanceView"_s);
    }
    // Counts over the whole run and not since the last step, so an expected count of 1 holds only
    // while no other slot sends the same request.
    qsizetype requestsTo(const QString &method, const QString &path) const
    {
        return backend->requestsTo(method, path).size();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The backend has to run before the router starts, and the login view must be reached
        // before signing in. The error text is shown if it does not start.
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(520, 960));
        QTRY_COMPARE(router->view(), View::login);
        home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        // The slots read the children and the dashboard directly, so both must have arrived before
        // the first one runs.
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->children().isEmpty() && scope->owner()->dashboard(), 15000);
    }
    void cleanupTestCase() { stopAll(); }

    void missingCounterThenMarkAChild()
    {
        QCOMPARE(home->currentTabId(), u"attendance_today"_s);
        // Today's staffing arrives with the start-up loads.
        QTRY_VERIFY_WITH_TIMEOUT(!home->people()->todayStaffing().isEmpty(), 10000);
        QTRY_VERIFY(nuvela::test::shown<OwnerTodayAttendanceCard>(home));
        auto *card = nuvela::test::shown<OwnerTodayAttendanceCard>(home);
        home->dashboard()->findChild<QScrollArea *>(u"OwnerDashboardScroll"_s)->ensureWidgetVisible(card);
        shoot(u"1_card"_s);
        // The dashboard builds its column again as loads arrive; take the card shown now.
        QTRY_VERIFY(nuvela::test::shown<OwnerTodayAttendanceCard>(home));
        nuvela::test::shown<OwnerTodayAttendanceCard>(home)->expandButton()->click();
        QTRY_VERIFY(nuvela::test::shown<OwnerAttendanceView>(home->dashboard()));
        // The lists have just been added; the scroll area can bring them into view only when they
        // have been laid out.
        QTest::qWait(100);
        // The margin of 200 pixels above and below keeps some of the surroundings in the picture.
        home->dashboard()
            ->findChild<QScrollArea *>(u"OwnerDashboardScroll"_s)
            ->ensureWidgetVisible(nuvela::test::shown<OwnerAttendanceView>(home->dashboard()), 0, 200);
        shoot(u"2_card_lists"_s);

        // The number is read from the counter's property rather than its text and kept as the
        // starting point: if 5 are missing now, 4 must be left after the mark.
        const qint64 missing =
            nuvela::test::shown<OwnerTodayAttendanceCard>(home)->counter(u"absent"_s)->property("count").toLongLong();
        QVERIFY(missing > 0);
        // A real mouse click is sent to the counter, which has to switch the tab and set the
        // filter for the missing in one go.
        QTest::mouseClick(nuvela::test::shown<OwnerTodayAttendanceCard>(home)->counter(u"absent"_s), Qt::LeftButton);
        QCOMPARE(home->currentTabId(), u"attendance_detail"_s);
        OwnerAttendanceView *view = attendanceTab();
        // The card counts a child being received at the gate as missing, the
        // list does not: the two may differ by those children.
        QTRY_VERIFY(view->findChild<QPushButton *>(u"AttendanceFilterChip"_s)->text().startsWith(u"סינון: חסרים ("_s));
        // Child 1 has no mark yet today.
        QTRY_VERIFY(view->childCard(1));
        // The recorded messages are emptied first, so that the comparison below demands exactly
        // this one message and no other.
        bridge->clear();
        tile(view->childCard(1), u"arrived"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks, QStringList{u"נוכחות עודכנה בהצלחה"_s}, 10000);
        // Marked in: the child leaves the missing list, and the counter follows.
        QTRY_VERIFY(!view->childCard(1));
        QTRY_COMPARE(scope->owner()->dashboard()->absentToday, missing - 1);
        // The missing filter still hides the child that was just marked; without a filter the card
        // is back and its mark can be read.
        home->people()->setAttendanceFilter(std::nullopt);
        QTRY_VERIFY(view->childCard(1));
        QCOMPARE(view->childCard(1)->property("effectiveKey").toString(), u"arrived"_s);
        shoot(u"3_attendance_children"_s);
    }

    void correctAStaffExit()
    {
        // Index 1 is the staff side of the attendance tab, where employee cards take the place of
        // the children's.
        home->showAttendanceTab(1);
        OwnerAttendanceView *view = attendanceTab();
        QTRY_VERIFY(view->employeeCard(4));
        bridge->clear();
        tile(view->employeeCard(4), u"left"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks, QStringList{u"נוכחות עובד עודכנה בהצלחה"_s}, 10000);
        // The card is looked up on every try and may be absent for a moment, hence the check
        // before its label is read. The text is compared only up to the exit, whose time the test
        // cannot know; the entry must still read 07:30:00.
        QTRY_VERIFY(view->employeeCard(4)
                    && view->employeeCard(4)
                           ->findChild<QLabel *>(u"AttendanceClockLine"_s)
                           ->text()
                           .startsWith(u"כניסה: 07:30:00 | יציאה: "_s));
        QCOMPARE(view->employeeCard(4)->property("effectiveKey").toString(), u"left"_s);
        QCOMPARE(requestsTo(u"PUT"_s, u"/owner/employees/4/attendance"_s), 1);
        shoot(u"4_attendance_staff"_s);
    }

    void approveAndRejectPendingMarks()
    {
        // The slot before ended on the attendance tab, while the quick action is on the dashboard.
        home->selectModuleTab(u"attendance_today"_s);
        QTRY_VERIFY(nuvela::test::shown<QToolButton>(home->dashboard(), u"QuickAction_pending_attendance"_s));
        nuvela::test::shown<QToolButton>(home->dashboard(), u"QuickAction_pending_attendance"_s)->click();
        QTRY_VERIFY(qobject_cast<PendingAttendanceScreen *>(navigator->currentPage()));
        auto *screen = qobject_cast<PendingAttendanceScreen *>(navigator->currentPage());
        // Three marks wait at first; the approval leaves 2 and the rejection 1.
        QTRY_COMPARE_WITH_TIMEOUT(screen->items().size(), 3, 10000);
        QTRY_VERIFY(screen->card(1));
        QCOMPARE(screen->card(1)->findChild<QLabel *>(u"PendingTimes"_s)->text(),
                 u"כניסה: 07:55:00   יציאה: 16:05:00"_s);
        shoot(u"5_pending"_s);

        bridge->clear();
        screen->card(1)->findChild<QPushButton *>(u"PendingApprove"_s)->click();
        QTRY_VERIFY(navigator->findChild<OwnerNoteDialog *>());
        // Approving opens the note dialog as well, and it is confirmed here without any note.
        navigator->findChild<OwnerNoteDialog *>()->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks, QStringList{u"אושר בהצלחה"_s}, 10000);
        // Waiting for the shorter list makes sure that the approval is through before the card of
        // the next mark is used.
        QTRY_COMPARE_WITH_TIMEOUT(screen->items().size(), 2, 10000);

        QTRY_VERIFY(screen->card(2));
        screen->card(2)->findChild<QPushButton *>(u"PendingReject"_s)->click();
        QTRY_VERIFY(navigator->findChild<OwnerNoteDialog *>());
        OwnerNoteDialog *dialog = navigator->findChild<OwnerNoteDialog *>();
        dialog->field()->setPlainText(u"הילד לא היה במעון"_s);
        shoot(u"6_reject_reason"_s);
        dialog->confirmButton()->click();
        // The messages were not cleared after the approval, so the list holds both and only the
        // last one is compared.
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks.last(), u"נדחה — שעות אופסו"_s, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(screen->items().size(), 1, 10000);
        navigator->pop();
        // The following slots work on the tabs of the home, so the pending screen has to be gone.
        QTRY_COMPARE(navigator->depth(), 1);
    }

    void staffFilterLeft()
    {
        home->selectModuleTab(u"employees"_s);
        auto *tab = home->findChild<OwnerEmployeesTab *>();
        // The number in the chip arrives with the staff, so the text is awaited; the single card
        // below must agree with its 1.
        QTRY_COMPARE(tab->chip(u"left"_s)->text(), u"🔴 עזבו (1)"_s);
        shoot(u"7_employees"_s);
        tab->chip(u"left"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(tab->cards().size(), 1, 10000);
        QCOMPARE(tab->cards().first()->findChild<QLabel *>(u"EmployeeName"_s)->text(), u"אורנה שמש"_s);
        QCOMPARE(tab->cards().first()->findChild<QLabel *>(u"EmployeeEmploymentLine"_s)->text(), u"סטטוס העסקה: עזב"_s);
        shoot(u"8_employees_left"_s);
        // Back on the active staff, 5 cards must show, which proves that the filter replaces the
        // list and does not narrow it further.
        tab->chip(u"active"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(tab->cards().size(), 5, 10000);
    }

    void inviteAParentAndDeleteAChild()
    {
        home->selectModuleTab(u"children"_s);
        auto *tab = home->findChild<OwnerChildrenTab *>();
        QTRY_VERIFY(!tab->cards().isEmpty());
        tab->sortButton(u"class"_s)->click();
        tab->groupButton()->click();
        QTRY_VERIFY(!tab->groupTitles().isEmpty());
        shoot(u"9_children_grouped"_s);
        // A second click switches the grouping off again, so the cards counted at the end are
        // those of the plain list.
        tab->groupButton()->click();

        // Looks the child up by id in the provider's current list and returns a copy, which stays
        // valid when the list is loaded again. An unknown id gives an empty Child.
        const auto childNamed = [this](qint64 id) {
            for (const Child &child : scope->owner()->children())
                if (child.id == id)
                    return child;
            return Child();
        };
        bridge->clear();
        // The action is called on the tab directly, without going through the card's own controls.
        // The question then names the parent and the phone number, which shows that the data of
        // child 2 was used.
        tab->handleChildAction(u"invite_parent"_s, childNamed(2));
        QTRY_VERIFY(navigator->findChild<ConfirmDialog *>());
        QCOMPARE(navigator->findChild<ConfirmDialog *>()->findChild<QLabel *>(u"OwnerConfirmText"_s)->text(),
                 u"לשלוח הזמנה ל-אורית פרץ (0541000002) להורדת Nuvela?"_s);
        shoot(u"10_invite"_s);
        navigator->findChild<ConfirmDialog *>()->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks, QStringList{u"ההזמנה נשלחה!"_s}, 10000);
        QCOMPARE(requestsTo(u"POST"_s, u"/owner/invitations"_s), 1);

        // With an app PIN, deleting asks for it after the question.
        AppLockProvider *lock = scope->appLock();
        // The PIN is stored before the lock is switched to the PIN method, so the lock never asks
        // for one that has not been set. This comes after the invitation, which ran without it.
        QVERIFY(runTask(lock->setPin(u"123456"_s)).ok());
        QVERIFY(runTask(lock->updateSettings(lock->settings().copyWith(AppLockMethod::pin))).ok());
        const qsizetype before = scope->owner()->children().size();
        tab->handleChildAction(u"delete"_s, childNamed(12));
        QTRY_VERIFY(navigator->findChild<ConfirmDialog *>());
        QCOMPARE(navigator->findChild<ConfirmDialog *>()->findChild<QLabel *>(u"OwnerConfirmText"_s)->text(),
                 u"האם אתה בטוח שברצונך למחוק ילד זה?"_s);
        // Confirming the question must not delete yet: the PIN dialog has to come up first.
        navigator->findChild<ConfirmDialog *>()->confirmButton()->click();
        QTRY_VERIFY(navigator->currentPage() && navigator->currentPage()->objectName() == u"PinReAuthDialog"_s);
        shoot(u"11_delete_pin"_s);
        auto *boxes = navigator->currentPage()->findChild<PinBoxes *>();
        boxes->setFocus();
        // The sixth digit is enough to go on; no button is pressed after it.
        QTest::keyClicks(boxes, u"123456"_s);
        QTRY_COMPARE_WITH_TIMEOUT(scope->owner()->children().size(), before - 1, 10000);
        QCOMPARE(requestsTo(u"DELETE"_s, u"/owner/children/12"_s), 1);
        // The provider's list was checked above; the cards follow it and get a wait of their own.
        QTRY_COMPARE(tab->cards().size(), int(before - 1));
        shoot(u"12_children"_s);
    }
};

NUVELA_TEST_MAIN(TstOwnerPeopleFlow)
#include "tst_owner_people_flow.moc"
