// A staff member's day of messages and records end to end: the role router
// against the local backend. דנה אברהם writes a note to the manager from
// the drawer's "הודעות", adds a work-journal entry, reports an incident from
// the dashboard and reads her daily summary after a clock-in and out; then
// רונית כהן (a manager) reads the note in her messages sheet and approves a
// parent's event request.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/attendance_route_pages.h"
#include "screens/auth_wrapper.h"
#include "screens/employee/children/daily_report_sheet.h"
#include "screens/employee/children/incident_report_sheet.h"
#include "screens/employee/dashboard/employee_dashboard_tab.h"
#include "screens/employee/home/employee_drawer.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/employee/self_service/employee_work_journal_screen.h"
#include "screens/employee/self_service/staff_messages_sheet.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"

#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Drives the role router against the local backend as two people in turn, first a staff member and
// then a manager. The backend starts once for both tests and Qt Test runs the slots in declared
// order, so the note sent in the first test is the row the second one looks for. Each step waits
// for its page, sheet or snack with a QTRY macro before going on, because the screens load
// asynchronously. The steps also count on the navigator being back at depth 1, so that the home
// screen is on top when the next one opens.
class TstStaffMessagesFlow : public QObject, public RouterProgram {
    Q_OBJECT

    void signIn(const QString &phone)
    {
        // The code has to be requested before it can be verified. A failing QVERIFY returns from
        // this helper alone, so the calling test goes on to walkHome() and stops at its own check
        // of the result.
        QVERIFY(runTask(auth()->requestOtp(phone, u"employee"_s)).ok());
        const auto verified = runTask(auth()->verifyOtp(u"123456"_s, phone, u"employee"_s));
        QVERIFY2(verified.ok(), qPrintable(verified.message()));
    }

    // The full qualification is needed: inside the class a bare walkHome finds this member, which
    // is no template and hides the helper of the same name.
    EmployeeHomeScreen *walkHome() { return nuvela::test::walkHome<EmployeeHomeScreen>(navigator, router); }

    // Opens the drawer and clicks the entry named "emp_drawer_" plus the module id, for example
    // "emp_drawer_messages". It needs the home screen on top.
    void openFromDrawer(EmployeeHomeScreen *home, const QString &moduleId)
    {
        home->openDrawer();
        QPushButton *entry = nullptr;
        // The macro evaluates its expression again on every poll, so the lookup and assignment sit
        // inside it. On a timeout it returns from the helper and the click below is not reached.
        QTRY_VERIFY((entry = test::reached<QPushButton>(home->drawerWidget(), u"emp_drawer_"_s + moduleId)));
        entry->click();
    }

    // Matches the whole label, not a part of it, and gives null when no chip has it. The incident
    // step therefore polls for the chip before clicking it.
    QAbstractButton *chip(EmployeeDashboardTab *dashboard, const QString &label) const
    {
        for (QAbstractButton *button : dashboard->actionChips()) {
            if (button->text() == label)
                return button;
        }
        return nullptr;
    }

    void shot(const QString &name)
    {
        // Without the variable the helper leaves before the wait, so an ordinary run doesn't pay
        // 150 ms per picture.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        QTest::qWait(150);
        saveShot(window->root.get(), name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The backend comes up before the router that talks to it. If a check in this slot fails,
        // Qt Test skips the test functions.
        QVERIFY2(startBackend(), qPrintable(backendError()));
        registerAttendanceRoutePages();
        recordUi();
        startRouter(QSize(500, 800));
        // No one has signed in yet, so the router must settle on the login view, where signIn()
        // starts from.
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void staffMemberWritesReportsAndReadsHerDay()
    {
        signIn(u"0503456789"_s);
        EmployeeHomeScreen *home = walkHome();
        QVERIFY(home);

        // "הודעות" in the drawer: the note to the manager.
        openFromDrawer(home, u"messages"_s);
        StaffMessagesSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = shown<StaffMessagesSheet>()));
        QTRY_VERIFY(!sheet->isLoading());
        // Called straight on the sheet once it has loaded, in place of a click on its button.
        sheet->showReply();
        QTRY_VERIFY(shown(u"ManagerNoteDialog"_s));
        shown<QPlainTextEdit>(u"ManagerNoteField"_s)->setPlainText(u"אני צריכה לצאת היום ב־15:00"_s);
        shown<CustomButton>(u"ManagerNoteSend"_s)->click();
        // The snack is awaited first and the closing of the dialog after it, so a note that was
        // refused shows up as a wrong snack text and not as a dialog that stays open.
        QTRY_COMPARE(lastSnack(), u"ההודעה נשלחה למנהלת המעון"_s);
        QTRY_VERIFY(!shown(u"ManagerNoteDialog"_s));
        shot(u"flow_1_messages_sheet"_s);
        sheet->finish();
        // Depth 1 means that just the home page is left. The next drawer step would otherwise
        // start underneath the sheet.
        QTRY_COMPARE(navigator->depth(), 1);

        // "יומן עבודה" in the drawer: a new entry goes on top.
        openFromDrawer(home, u"work_journal"_s);
        EmployeeWorkJournalScreen *journal = nullptr;
        QTRY_VERIFY((journal = qobject_cast<EmployeeWorkJournalScreen *>(navigator->currentPage())));
        QTRY_VERIFY(!journal->isLoading());
        journal->addButton()->click();
        JournalEntrySheet *entry = nullptr;
        QTRY_VERIFY((entry = shown<JournalEntrySheet>()));
        entry->titleField()->setText(u"ארוחת צהריים"_s);
        entry->contentField()->setPlainText(u"כל הילדים אכלו יפה"_s);
        entry->saveButton()->click();
        QTRY_COMPARE(lastSnack(), u"נשמר"_s);
        // The list is newest first: the seed already holds an entry of today, and the new one must
        // stand before it.
        QCOMPARE(journal->entries().constFirst().value(u"title"_s).toString(), u"ארוחת צהריים"_s);
        shot(u"flow_2_work_journal"_s);
        navigator->pop();
        QTRY_COMPARE(navigator->depth(), 1);

        // The dashboard's "אירוע חריג".
        auto *dashboard = qobject_cast<EmployeeDashboardTab *>(home->currentTab());
        // The drawer's pages opened above the home screen, so its current tab is still the
        // dashboard.
        QVERIFY(dashboard);
        QTRY_VERIFY(chip(dashboard, u"אירוע חריג"_s));
        chip(dashboard, u"אירוע חריג"_s)->click();
        IncidentReportSheet *incident = nullptr;
        QTRY_VERIFY((incident = shown<IncidentReportSheet>()));
        incident->description()->setPlainText(u"ילד נפל בחצר, שריטה קלה"_s);
        incident->sendButton()->click();
        QTRY_COMPARE(lastSnack(), u"דיווח נשלח לכל המנהלים (push + inapp)"_s);
        // Nothing in the test closes the incident sheet; it has to leave the stack by itself after
        // sending.
        QTRY_COMPARE(navigator->depth(), 1);

        // A clock-in and out, then the dashboard's "דוח יומי".
        const QString token = *auth()->token();
        // Clocking goes straight to the backend with the staff member's own token, past the UI.
        // The two calls are the two records the daily summary must count further down.
        QCOMPARE(backend->send("POST", u"/employee/clock-in"_s, QJsonObject{}, token).status, 200);
        QCOMPARE(backend->send("POST", u"/employee/clock-out"_s, QJsonObject{}, token).status, 200);
        chip(dashboard, u"דוח יומי"_s)->click();
        DailyReportSheet *report = nullptr;
        QTRY_VERIFY((report = shown<DailyReportSheet>()));
        QTRY_VERIFY(!report->isLoading());
        QCOMPARE(report->summary().records.size(), 2);
        // A dash stands in the summary when there is no first entry, so a different text shows
        // that the clock-in was read.
        QVERIFY(report->summary().firstEntry != u"—"_s);
        QCOMPARE(report->journalCount(), 2); // the seed's entry of today and the new one
        shot(u"flow_3_daily_report"_s);
        report->finish();
        QTRY_COMPARE(navigator->depth(), 1);
        // The next test signs in with another phone and needs the login view back.
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router->view(), View::login);
    }

    // Needs the note from the test before, and can't pass when run alone.
    void managerReadsTheNoteAndApprovesAnEvent()
    {
        signIn(u"0502345678"_s);
        EmployeeHomeScreen *home = walkHome();
        QVERIFY(home);
        openFromDrawer(home, u"messages"_s);
        StaffMessagesSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = shown<StaffMessagesSheet>()));
        QTRY_VERIFY(!sheet->isLoading());
        // Dana's note is the newest internal row, unread.
        qint64 noteId = 0;
        // The id isn't known in advance, so the note is found by its exact text. If no row
        // matches, noteId stays 0 and the check after the loop fails.
        for (const staff_self_service::SheetRow &row : sheet->rows()) {
            if (row.kind == staff_self_service::SheetRow::Kind::internal
                && row.internal.value(u"content"_s).toString() == u"אני צריכה לצאת היום ב־15:00"_s)
                noteId = row.internal.value(u"id"_s).toInteger();
        }
        QVERIFY(noteId > 0);
        shot(u"flow_4_manager_sheet"_s);
        QWidget *unread = shown(u"UnreadInternalMessageRow"_s);
        QVERIFY(unread);
        // The row is fetched as a plain QWidget, which has no click(), so a mouse press and
        // release is sent to a point near its top left corner.
        QTest::mouseClick(unread, Qt::LeftButton, {}, QPoint(20, 10));
        // The row was picked by its name and not by its id. The request path carries noteId, so
        // this also proves that the clicked row was the staff member's note, and that it was
        // marked read once.
        QTRY_COMPARE(backend->requestsTo(u"POST"_s, u"/employee/messages/%1/read"_s.arg(noteId)).size(), 1);

        QTRY_VERIFY(shown<QPushButton>(u"ApproveEventRequest"_s));
        shown<QPushButton>(u"ApproveEventRequest"_s)->click();
        QTRY_VERIFY(shown(u"EventApprovalDialog"_s));
        shown<QPushButton>(u"DialogConfirm"_s)->click();
        // The number in the text counts what the day held before this approval: one event was
        // already there.
        QTRY_COMPARE(lastSnack(), u"האירוע נוסף ליומן. שים לב: באותו יום כבר היו 1 אירוע/ים."_s);
        // Both halves are needed. While the sheet reloads, the button could be missing just
        // because the rows are not there yet.
        QTRY_VERIFY(!sheet->isLoading() && !shown(u"ApproveEventRequest"_s));
        shot(u"flow_5_event_approved"_s);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included at the end of that same
// file, under the file's own name.
NUVELA_TEST_MAIN(TstStaffMessagesFlow)
#include "tst_staff_messages_flow.moc"
