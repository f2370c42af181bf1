// A staff member's hours and leave end to end: the role router against the
// local backend. דנה אברהם opens "היסטוריית נוכחות" on the profile tab and
// steps back a month, disputes a report in "דוחות חודשיים", asks for leave
// from the dashboard's "בקשת חופשה" (the owner approves it and the leave
// card follows), signs the month waiting for her in "דוח שעות לאישור" from
// the drawer, and a link handed over by a second start opens another month.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/attendance_route_pages.h"
#include "screens/auth_wrapper.h"
#include "screens/deep_link_navigation.h"
#include "screens/employee/attendance/attendance_history_sheet.h"
#include "screens/employee/dashboard/employee_dashboard_tab.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/employee/self_service/employee_work_hours_approval_screen.h"
#include "screens/employee/self_service/leave_request_sheet.h"
#include "screens/employee/self_service/monthly_reports_sheet.h"
#include "screens/link_pages.h"
#include "services/api/api_core.h"
#include "services/shell/deep_link_service.h"
#include "services/shell/single_instance.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"

#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// Follows the program's clock and crosses years: one month back from January is December of the
// year before. The day is clamped to the shorter month, 31 March giving the end of February, so
// callers use only the year and month.
QDate monthsBack(int n)
{
    return Clock::instance().now().date().addMonths(-n);
}

} // namespace

// One long slot carries a single signed-in session through all the steps. Each step that opens a
// page or sheet closes it and waits for depth 1, the home alone, before the next begins; a failed
// check ends the whole walk.
class TstStaffHoursFlow : public QObject, public RouterProgram {
    Q_OBJECT

    qint64 personalUsed(EmployeeDashboardTab *dashboard) const
    {
        // A balance not loaded yet, or one without the field, reads as 0, so this can be polled
        // without a null check.
        return dashboard->leaveBalance().value_or(QJsonObject()).value(u"personal_days_used"_s).toInteger();
    }

private Q_SLOTS:
    void initTestCase()
    {
        ensureBundledAssets();
        QVERIFY2(startBackend(), qPrintable(backendError()));
        // Both sets of pages are registered before the router starts, so they are known by the
        // time a menu row or a link asks for one.
        registerAttendanceRoutePages();
        registerLinkPages();
        recordUi();
        startRouter(QSize(520, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void staffMemberReadsDisputesAsksAndSigns()
    {
        // Signs in through the session holder, without the login screen; the walk below then has
        // to arrive at the staff home.
        QVERIFY(runTask(auth()->requestOtp(u"0503456789"_s, u"employee"_s)).ok());
        QVERIFY(runTask(auth()->verifyOtp(u"123456"_s, u"0503456789"_s, u"employee"_s)).ok());
        EmployeeHomeScreen *home = walkHome<EmployeeHomeScreen>(navigator, router);
        QVERIFY(home);

        // The profile tab's "היסטוריית נוכחות", a month back.
        home->setCurrentIndex(home->tabCount() - 1);
        QPushButton *historyRow = nullptr;
        QTRY_VERIFY((historyRow = shown<QPushButton>(u"ProfileMenu_היסטוריית נוכחות"_s)));
        historyRow->click();
        AttendanceHistorySheet *history = nullptr;
        QTRY_VERIFY((history = shown<AttendanceHistorySheet>()));
        // The first load has to end before stepping back, or the wait after the click could be met
        // by the wrong month's load.
        QTRY_VERIFY(!history->isLoading());
        shown<QToolButton>(u"StaffHoursPrevMonth"_s)->click();
        QTRY_VERIFY(!history->isLoading());
        // Year and month are compared together, so a run in January expects December of the
        // previous year.
        QCOMPARE(history->period(), (staff_hours::Period{monthsBack(1).year(), monthsBack(1).month()}));
        QTRY_VERIFY(shown(u"HistoryRow"_s));
        shot(u"e2e_1_attendance_history"_s);
        history->finish();
        QTRY_COMPARE(navigator->depth(), 1);

        // "דוחות חודשיים": last month's report, disputed.
        QPushButton *reportsRow = nullptr;
        QTRY_VERIFY((reportsRow = shown<QPushButton>(u"ProfileMenu_דוחות חודשיים"_s)));
        reportsRow->click();
        MonthlyReportsSheet *reports = nullptr;
        QTRY_VERIFY((reports = shown<MonthlyReportsSheet>()));
        QTRY_VERIFY(!reports->isLoading());
        // One step back from the month the sheet opens on, which has to be the month read from the
        // backend below.
        reports->previousMonth();
        QTRY_VERIFY(!reports->isLoading() && reports->disputeButton()->isVisible());
        shot(u"e2e_2_monthly_report"_s);
        reports->disputeButton()->click();
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = shown(u"ReportDisputeDialog"_s)));
        dialog->findChild<QPlainTextEdit *>(u"DialogField"_s)->setPlainText(u"ביום 12 עבדתי, לא הייתי בחופשה"_s);
        dialog->findChild<QPushButton *>(u"DialogConfirm"_s)->click();
        QTRY_COMPARE(lastSnack(), u"ערעור נשלח"_s);
        QTRY_COMPARE(navigator->depth(), 1);
        // The status is fetched with the member's own token, so the dispute is shown to be stored
        // and not merely announced.
        const QDate last = monthsBack(1);
        QCOMPARE(backend
                     ->send("GET", u"/employee/monthly-report/%1/%2"_s.arg(last.year()).arg(last.month()), {},
                            *auth()->token())
                     .json()
                     .value(u"status"_s)
                     .toString(),
                 u"disputed"_s);

        // The dashboard's "בקשת חופשה": a family event; the owner approves
        // it, and the leave card counts its days.
        home->setCurrentIndex(0);
        auto *dashboard = qobject_cast<EmployeeDashboardTab *>(home->currentTab());
        QVERIFY(dashboard);
        // The baseline needs a loaded balance. Taken too early it would be 0, and with 2 days
        // already used the later check would expect 1 where the card says 3.
        QTRY_VERIFY(dashboard->leaveBalance());
        const qint64 usedBefore = personalUsed(dashboard);
        QAbstractButton *leaveChip = nullptr;
        // The chip is picked by its label; no match leaves the pointer null for the check below.
        for (QAbstractButton *button : dashboard->actionChips()) {
            if (button->text() == u"בקשת חופשה"_s)
                leaveChip = button;
        }
        QVERIFY(leaveChip);
        leaveChip->click();
        LeaveRequestSheet *leave = nullptr;
        QTRY_VERIFY((leave = shown<LeaveRequestSheet>()));
        // Within this year, so the balance counts it.
        const QDate today = Clock::instance().now().date();
        // Tomorrow, except from 29 December on, when today is used: 28 December gives the 29th,
        // while 31 December stays, as the next day would fall in another year's balance.
        const QDate first = today.month() == 12 && today.day() > 28 ? today : today.addDays(1);
        leave->setFirstDay(first);
        // First and last day are the same, so the request is for one day, which the + 1 below
        // relies on.
        leave->setLastDay(first);
        shot(u"e2e_3_leave_request"_s);
        leave->sendButton()->click();
        QTRY_COMPARE(lastSnack(), u"בקשת החופשה נשלחה בהצלחה"_s);
        QTRY_COMPARE(navigator->depth(), 1);
        const QList<QJsonObject> sent = backend->requestsTo(u"POST"_s, u"/employee/leave-requests"_s);
        // Exactly one request, so a send repeated by the single click would fail here.
        QCOMPARE(sent.size(), 1);
        const QString owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        qint64 requestId = 0;
        // The test enters no reason itself, so this also expects the sheet to send the family
        // event as its default. The id stays 0 when no row matches.
        for (const QJsonValue &row :
             backend->send("GET", u"/owner/leave-requests"_s, {}, owner).json().value(u"leave_requests"_s).toArray()) {
            if (row.toObject().value(u"reason"_s).toString() == u"אירוע משפחתי"_s)
                requestId = row.toObject().value(u"id"_s).toInteger();
        }
        QVERIFY(requestId > 0);
        // The owner acts by direct request, which leaves the program signed in as the staff
        // member.
        QCOMPARE(backend
                     ->send("PUT", u"/owner/leave-requests/%1"_s.arg(requestId),
                            QJsonObject{{u"status"_s, u"approved"_s}}, owner)
                     .status,
                 200);
        // The approval was made outside the program, so the dashboard is told to load the balance
        // again.
        runTask(dashboard->refresh());
        QTRY_COMPARE(personalUsed(dashboard), usedBefore + 1);
        shot(u"e2e_4_leave_card"_s);

        // The drawer's "דוח שעות לאישור": four months back waits for her.
        home->openDrawer();
        QPushButton *entry = nullptr;
        QTRY_VERIFY((entry = test::reached<QPushButton>(home->drawerWidget(), u"emp_drawer_work_hours_approval"_s)));
        entry->click();
        EmployeeWorkHoursApprovalScreen *hours = nullptr;
        QTRY_VERIFY((hours = qobject_cast<EmployeeWorkHoursApprovalScreen *>(navigator->currentPage())));
        QTRY_VERIFY(hours->reply() && !hours->isBusy());
        QCOMPARE(hours->month(), monthsBack(1).month()); // the month before by default
        const QDate waiting = monthsBack(4);
        // The year is chosen too because four months back may cross it: from February it is
        // October of the year before.
        hours->chooseYear(waiting.year());
        hours->chooseMonth(waiting.month());
        // The confirm box is present only while the month waits for a signature; after signing,
        // its absence is checked together with the signed note.
        QTRY_VERIFY(hours->confirmBox() && !hours->isBusy());
        shot(u"e2e_5_hours_before_signing"_s);
        hours->confirmBox()->click();
        hours->signButton()->click();
        QTRY_COMPARE(lastSnack(), u"חתמת על דוח השעות בהצלחה"_s);
        QTRY_VERIFY(hours->reply() && !hours->isBusy() && !hours->confirmBox());
        QVERIFY(hours->findChild<QLabel *>(u"EmployeeHoursSignedNote"_s));
        shot(u"e2e_6_hours_signed"_s);
        navigator->pop();
        QTRY_COMPARE(navigator->depth(), 1);

        // A second start hands its link over; the running window lands on that month.
        const QString name = u"nuvela-test-%1"_s.arg(QCoreApplication::applicationPid());
        // The process id in the name keeps test runs side by side from reaching each other's
        // instance.
        SingleInstance running(name);
        QVERIFY(running.listen());
        connect(&running, &SingleInstance::linkReceived, this, [this](const QString &link) {
            // A link that does not parse is dropped without navigating.
            if (const std::optional<DeepLinkResult> result = DeepLinkService::parse(link))
                DeepLinkNavigation::navigate(navigator, *result);
        });
        // Two months back differs from the default month and from the one just signed, so landing
        // there shows that the link's own values were used.
        const QDate signedMonth = monthsBack(2);
        const QString link =
            u"nuvela://approve-hours?year=%1&month=%2"_s.arg(signedMonth.year()).arg(signedMonth.month());
        bool handedOver = false;
        // The second start runs on its own thread so that this thread's event loop keeps turning
        // and can take the link while the other side waits.
        QThread *second = QThread::create([&] {
            SingleInstance later(name);
            handedOver = later.handOver(link);
        });
        second->start();
        // The thread must have finished before it is deleted, and only then is the flag it writes
        // read here, so no lock is needed.
        QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), 5000);
        delete second;
        QVERIFY(handedOver);
        EmployeeWorkHoursApprovalScreen *linked = nullptr;
        // The earlier hours screen was popped, so a match here can only be the page the link
        // opened.
        QTRY_VERIFY((linked = qobject_cast<EmployeeWorkHoursApprovalScreen *>(navigator->currentPage())));
        QCOMPARE(linked->year(), signedMonth.year());
        QCOMPARE(linked->month(), signedMonth.month());
        QTRY_VERIFY(linked->reply() && !linked->isBusy());
        QVERIFY(linked->findChild<QLabel *>(u"EmployeeHoursSignedNote"_s));
        shot(u"e2e_7_linked_month"_s);
    }
};

NUVELA_TEST_MAIN(TstStaffHoursFlow)
#include "tst_staff_hours_flow.moc"
