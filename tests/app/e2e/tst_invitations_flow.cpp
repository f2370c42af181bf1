// Invitations, leave requests and the staff journal end to end: the role
// router against the local backend. The demo owner opens "✉️ הזמנות" from
// the drawer and invites daycare 2's staff member by phone (a conflict with
// that daycare), approves a leave request from the dashboard's leave tile
// and adds an entry to a staff member's journal on "צוות"; the invited
// staff member signs in, sees the banner on the dashboard, opens the list
// and answers in the conflict sheet.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/common/pending_invitations_screen.h"
#include "screens/employee/dashboard/employee_dashboard_tab.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/owner/home/owner_dashboard_tab.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/people/owner_employees_tab.h"
#include "screens/owner/staff/invitations_screen.h"
#include "screens/owner/staff/leave_requests_screen.h"
#include "screens/owner/staff/owner_employee_journal_tab.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"

#include "support/form_input.h"
#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// Both numbers belong to accounts the seeded backend must already hold; signIn() gets them
// together with the role to enter as, "owner" for this one.
const QString kOwner = u"0501234567"_s;
// Written without the hyphen that the invitation dialog gets below, where the same number is typed
// as 050-6789012.
const QString kHila = u"0506789012"_s; // staff member of daycare 2

} // namespace

// The two tests form a chain on one backend and one router. Qt Test runs the slots in the order
// they are declared: the first sends the invitation that the second answers, so swapping them, or
// running the second alone, leaves no banner to find. The first test has to end on the login view,
// because the second starts by signing in there.
class TstInvitationsFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <typename T>
    T *page() const
    {
        // Null while a page of another type is on top, so callers poll it with QTRY_VERIFY until
        // the navigation has happened.
        return qobject_cast<T *>(navigator->currentPage());
    }
    void shoot(const QString &name)
    {
        // Keeps the event loop running for 150 ms, so that pending layout and painting can finish
        // before the picture is taken. It checks nothing; the tests wait for their conditions
        // separately.
        QTest::qWait(150);
        saveShot(window->root.get(), u"invitations_flow_"_s + name);
    }
    // Authorizes the direct backend request in the leave step. Without a session it gives an empty
    // string instead of reading an unset optional.
    QString token() const { return scope->auth()->token().value_or(QString()); }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here ends the setup with the backend's own error text, and Qt Test then runs
        // none of the test functions.
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(520, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerInvitesApprovesAndWritesTheJournal()
    {
        QCOMPARE(signIn(kOwner, u"owner"_s), QString());
        OwnerHomeScreen *home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);

        // "✉️ הזמנות" from the drawer: the seed's invitations in every state.
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(u"✉️ הזמנות"_s), 10000);
        // The item is looked up again instead of being kept from the wait above, so the click goes
        // to the one the drawer holds at this moment.
        home->drawer()->itemLabelled(u"✉️ הזמנות"_s)->click();
        QTRY_VERIFY(page<InvitationsScreen>());
        // A QPointer becomes null when the screen is deleted. The wait after pop() relies on that;
        // a raw pointer would dangle and could not tell.
        QPointer<InvitationsScreen> invitations = page<InvitationsScreen>();
        // The seed holds seven invitations. The count after sending is built on this number, so a
        // change to the seed must be followed in both places.
        QTRY_COMPARE_WITH_TIMEOUT(invitations->invitations().size(), 7, 10000);
        QTRY_COMPARE(invitations->state(), u"list"_s);
        shoot(u"1_invitations"_s);

        // A new one to daycare 2's staff member: a conflict with that daycare.
        QSignalSpy opened(invitations.data(), &InvitationsScreen::dialogOpened);
        // Both spies are set up before the click, since a QSignalSpy records just what is emitted
        // after its construction.
        QSignalSpy acted(invitations.data(), &InvitationsScreen::actionEnded);
        invitations->addAction()->click();
        QTRY_COMPARE(opened.size(), 1);
        // The last emission's first argument carries the opened card as a ModalCard. The cast
        // gives null for any other kind of dialog, which the next check catches before the pointer
        // is used.
        auto *dialog = qobject_cast<SendInvitationDialog *>(opened.constLast().constFirst().value<ModalCard *>());
        QVERIFY(dialog);
        QVERIFY(dialog->isPicking()); // daycare 1's children name their parents
        // The type is set before the fields are filled: the dialog has just been seen in picking
        // mode, while a staff member's name and phone are typed in by hand.
        dialog->setEntityType(u"employee"_s);
        dialog->nameInput()->setText(u"הילה שמש"_s);
        dialog->phoneInput()->setText(u"050-6789012"_s);
        shoot(u"2_send_dialog"_s);
        dialog->sendButton()->click();
        // wait() counts emissions that arrive during the call, not earlier ones. This works
        // because the click merely starts the request and the answer comes through the event loop.
        QVERIFY(acted.wait(10000));
        QVERIFY(bridge->snacks.contains(u"ההזמנה נשלחה!"_s));
        // Seven from the seed plus the new one make eight. The list is polled because it may still
        // be reloading when the action has ended.
        QTRY_COMPARE_WITH_TIMEOUT(invitations->invitations().size(), 8, 10000);
        // Reads the last element as the new invitation, which relies on the list putting it at the
        // end.
        QCOMPARE(invitations->invitations().constLast().status, u"conflict"_s);
        QCOMPARE(invitations->invitations().constLast().sourceDaycareName.value_or(QString()), u"גן נובלה צפון"_s);
        shoot(u"3_invitations_after_send"_s);
        // Closing the page has to delete it: the next line waits for the QPointer to clear before
        // the test goes on to the dashboard.
        navigator->pop();
        QTRY_VERIFY(!invitations);

        // The dashboard's leave tile: approve דנה's pending request.
        home->selectModuleTab(u"attendance_today"_s);
        // Set by the lambda below, which QTRY_VERIFY runs again on each poll. It stays null until
        // a matching tile is visible.
        QWidget *leaveTile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Scrolling is part of each poll, so a tile that appears only once the dashboard
                // is scrolled to it is found as well.
                test::scrollThrough(home->dashboard());
                // The object name is shared by the dashboard's tiles, so the tileId property tells
                // them apart, and the visibility test skips a matching tile that is hidden.
                for (QWidget *tile : home->dashboard()->findChildren<QWidget *>(u"DashTile"_s))
                    if (tile->property("tileId").toString() == u"dash_tile_leave" && tile->isVisibleTo(home))
                        leaveTile = tile;
                return leaveTile != nullptr;
            }(),
            10000);
        tapNearStart(leaveTile);
        QTRY_VERIFY(page<LeaveRequestsScreen>());
        QPointer<LeaveRequestsScreen> leave = page<LeaveRequestsScreen>();
        QWidget *request = nullptr;
        const auto shownCard = [&] {
            // Cleared on each run, so a card from before a rebuild of the list is never taken for
            // the one shown now. Request 1 is the pending one that gets approved.
            request = nullptr;
            for (QWidget *card : leave->findChildren<QWidget *>(u"LeaveRequestCard"_s))
                if (card->isVisibleTo(leave) && card->property("requestId").toLongLong() == 1)
                    request = card;
            return request != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownCard(), 10000);
        shoot(u"4_leave_requests"_s);
        // The list may have been rebuilt meanwhile (a later load answering):
        // wait for the card shown now.
        QTRY_VERIFY_WITH_TIMEOUT(shownCard(), 10000);
        // The approval passes two stages, each with its own signal: the click opens a
        // confirmation, and the answer there sends the update. Both spies must be listening before
        // the first click.
        QSignalSpy confirmation(leave.data(), &LeaveRequestsScreen::confirmationOpened);
        QSignalSpy updated(leave.data(), &LeaveRequestsScreen::updateEnded);
        request->findChild<QPushButton *>(u"LeaveApprove"_s)->click();
        QTRY_COMPARE(confirmation.size(), 1);
        // The confirm button is sought inside the card that the signal delivered, not in the whole
        // window, so a button of the same name elsewhere cannot be hit.
        confirmation.constFirst()
            .constFirst()
            .value<ModalCard *>()
            ->findChild<QPushButton *>(u"LeaveDecisionConfirm"_s)
            ->click();
        QVERIFY(updated.wait(10000));
        QVERIFY(bridge->snacks.contains(u"הבקשה אושרה"_s));
        // Asks the backend directly with the owner's token: the snack shows what the app believes,
        // this shows what was stored.
        QCOMPARE(backend->send("GET", u"/owner/leave-requests/1"_s, {}, token())
                     .json()[u"leave_request"][u"status"]
                     .toString(),
                 u"approved"_s);
        navigator->pop();
        QTRY_VERIFY(!leave);

        // "צוות" → "יומן עובד": an entry in the first staff member's journal.
        home->selectModuleTab(u"employees"_s);
        auto *staff = home->findChild<OwnerEmployeesTab *>();
        QVERIFY(staff);
        staff->segmentButton(1)->click();
        auto *journal = staff->findChild<OwnerEmployeeJournalTab *>();
        QVERIFY(journal);
        // The journal loads in two steps, first a selected staff member and then that person's
        // entries, and both are awaited before anything is counted.
        QTRY_VERIFY_WITH_TIMEOUT(journal->selectedEmployeeId().has_value(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!journal->entryCards().isEmpty(), 10000);
        // Taken after the entries have loaded. Read too early it would be 0, and with three
        // entries arriving later the check for before + 1 would wait for 1 and fail.
        const int before = journal->entryCards().size();
        QSignalSpy journalDialog(journal, &OwnerEmployeeJournalTab::dialogOpened);
        QSignalSpy added(journal, &OwnerEmployeeJournalTab::addEnded);
        journal->addEntryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(journalDialog.size(), 1, 10000);
        ModalCard *entry = journalDialog.constFirst().constFirst().value<ModalCard *>();
        entry->findChild<QLineEdit *>(u"JournalEntryTitle"_s)->setText(u"שיחת משוב"_s);
        shoot(u"5_journal_entry"_s);
        entry->findChild<QPushButton *>(u"JournalEntrySave"_s)->click();
        QVERIFY(added.wait(10000));
        QVERIFY(bridge->snacks.contains(u"נשמר"_s));
        // Compared with the count read earlier rather than a fixed number, so the seed may gain
        // entries without breaking this step.
        QTRY_COMPARE_WITH_TIMEOUT(journal->entryCards().size(), before + 1, 10000);
        shoot(u"6_journal"_s);
        QVERIFY(runTask(scope->auth()->logout()).ok());
        // The next test signs in on this same router, so the login view must be back before this
        // one ends.
        QTRY_COMPARE(router->view(), View::login);
    }

    // Depends on the invitation sent by the test above: it is the single one this account has
    // waiting, which is why the banner's text speaks of one.
    void invitedStaffMemberAnswers()
    {
        QCOMPARE(signIn(kHila, u"employee"_s), QString());
        auto *home = walkHome<EmployeeHomeScreen>(navigator, router);
        QVERIFY(home);
        auto *dashboard = qobject_cast<EmployeeDashboardTab *>(home->currentTab());
        QVERIFY(dashboard);
        PendingInvitationsBanner *banner = dashboard->findChild<PendingInvitationsBanner *>();
        QVERIFY(banner);
        // The banner object exists before it has anything to show, so finding it proves nothing
        // and its visibility is awaited. isVisibleTo() asks whether it would show if the dashboard
        // were shown.
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisibleTo(dashboard), 10000);
        QCOMPARE(banner->textLabel()->text(), u"יש לך הזמנה אחת ממתינה"_s);
        shoot(u"7_banner"_s);

        tapNearStart(banner->panel());
        QTRY_VERIFY(page<PendingInvitationsScreen>());
        QPointer<PendingInvitationsScreen> pending = page<PendingInvitationsScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(nuvela::test::shown<QPushButton>(pending, u"PendingInvitationConflict"_s), 10000);
        // Here the inviting daycare is named. The owner's list gave the other side of the
        // conflict, the daycare the staff member already belongs to.
        QCOMPARE(nuvela::test::shown<QLabel>(pending, u"PendingInvitationDaycare"_s)->text(), u"גן נובלה הדגמה"_s);
        shoot(u"8_pending"_s);
        QSignalSpy sheetOpened(pending.data(), &PendingInvitationsScreen::conflictSheetOpened);
        QSignalSpy answered(pending.data(), &PendingInvitationsScreen::respondEnded);
        nuvela::test::shown<QPushButton>(pending, u"PendingInvitationConflict"_s)->click();
        QTRY_COMPARE(sheetOpened.size(), 1);
        shoot(u"9_conflict_sheet"_s);
        // The sheet's answers share one object name and differ in their resolution property. If
        // none offers "dual" the pointer stays null and the check after the loop stops the test
        // before the click.
        QPushButton *dual = nullptr;
        for (QPushButton *row :
             sheetOpened.constFirst().constFirst().value<BottomSheet *>()->findChildren<QPushButton *>(
                 u"InvitationConflictAnswer"_s))
            if (row->property("resolution").toString() == u"dual")
                dual = row;
        QVERIFY(dual);
        dual->click();
        QVERIFY(answered.wait(10000));
        QVERIFY(bridge->snacks.contains(u"התגובה נשמרה"_s));
        // The page stays open after the answer and its list empties, so the message is polled
        // until the reload has taken effect.
        QTRY_COMPARE(nuvela::test::shown<QLabel>(pending, u"PendingInvitationsMessage"_s)->text(),
                     u"אין הזמנות ממתינות"_s);
        shoot(u"10_answered"_s);

        // Back on the dashboard the banner counts again: none left.
        navigator->pop();
        // The same banner object as before: the home stayed beneath the list page, so the pointer
        // still holds and the banner has to hide itself once its count is refreshed.
        QTRY_VERIFY_WITH_TIMEOUT(!banner->isVisibleTo(dashboard), 10000);
        QVERIFY(runTask(scope->auth()->logout()).ok());
    }
};

NUVELA_TEST_MAIN(TstInvitationsFlow)
#include "tst_invitations_flow.moc"
