// The staff member's attendance history, monthly report, leave request and
// own monthly hours against the local backend: what each asks the backend,
// what it shows, what it sends and how it fails. With NUVELA_SCREENSHOT_DIR
// set it saves pictures of each.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/employee/attendance/attendance_history_sheet.h"
#include "screens/employee/self_service/employee_work_hours_approval_screen.h"
#include "screens/employee/self_service/leave_request_sheet.h"
#include "screens/employee/self_service/monthly_reports_sheet.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/month_year_picker.h"

#include "support/backend_screen_fixture.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

const QString kDana = u"0503456789"_s;

// addMonths keeps the day where it can and otherwise takes the month's last one: 31 March minus
// one month is 28 or 29 February, never a day in March.
QDate monthsBack(int n)
{
    return QDate::currentDate().addMonths(-n);
}

QString reportPath(const QDate &month)
{
    // The month goes in without a leading zero: March 2024 gives /employee/monthly-report/2024/3.
    return u"/employee/monthly-report/%1/%2"_s.arg(month.year()).arg(month.month());
}

QStringList texts(QWidget *within, const QString &name)
{
    QStringList out;
    // findChildren returns hidden labels too, so they are filtered by visibility. With none
    // visible the list is empty, and callers read it with value(0), which then gives an empty
    // string, so that a QTRY check can simply try again.
    for (QLabel *label : within->findChildren<QLabel *>(name)) {
        if (label->isVisible())
            out.append(label->text());
    }
    return out;
}

// A choice in a drop-down as a tap makes it.
void pick(QComboBox *box, const QVariant &value)
{
    // A value that is not in the box fails the test here, but the macro returns from this helper
    // only, and the calling test runs on.
    const int index = box->findData(value);
    QVERIFY2(index >= 0, qPrintable(value.toString()));
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so it
    // is emitted by hand for code that listens to it.
    Q_EMIT box->activated(index);
}

} // namespace

// Drives four self-service views against a backend that runs for the whole class. Before each test
// a fresh case is started and the same staff member signed in; the test then opens a sheet or
// screen, waits for its loading flag to drop, acts through its buttons and compares the recorded
// requests, the visible labels and the last snack. The months are counted back from today, since
// the backend's data differs by month: one month back has a report awaiting approval, four months
// back one with issues and hours to sign.
class TstStaffHoursScreens : public QObject, BackendScreenFixture {
    Q_OBJECT

    void fail(const QString &method, const QString &path, int status = 500)
    {
        // The tests below repeat a failed request without clearing the fault and expect it to
        // succeed, so they count on one fault spoiling one request. Set it right before the action
        // that should fail, or an earlier request with the same method and path may use it up.
        BackendFault fault;
        fault.method = method;
        fault.pathPrefix = path;
        fault.status = status;
        fault.body = QJsonObject{{u"code"_s, u"server_error"_s}, {u"message"_s, u"תקלה בשרת"_s}};
        QVERIFY(backend->setFault(fault));
    }

private Q_SLOTS:
    // Runs once before the tests. If the check fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(startBackend()); }
    void init()
    {
        // Runs before each test. The case has to be started before the sign-in, which works on
        // what it sets up.
        QVERIFY(startCase());
        signIn(kDana);
    }
    // Qt Test calls this after a failed test as well, so the next one starts from a fresh case.
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    void historyStepsBackAMonth()
    {
        showWindow();
        auto *sheet = new AttendanceHistorySheet(auth());
        BottomSheet::open(nav(), sheet, u"/history"_s);
        // The tests wait on the loading flag before they look at content, because opening the
        // sheet only starts the fetch.
        QTRY_VERIFY(!sheet->isLoading());
        const QDate last = monthsBack(1);
        visibleChild<QToolButton>(sheet, u"StaffHoursPrevMonth"_s)->click();
        // The title moves at once; the rows follow.
        QVERIFY(sheet->monthTitle()->text().endsWith(QString::number(last.year())));
        QTRY_VERIFY(!sheet->isLoading());
        // The sheet has already asked for the month it opened on, so the last request is the one
        // made by the step back.
        const QJsonObject query =
            requestsTo(u"GET"_s, u"/employee/attendance-history"_s).constLast().value(u"query"_s).toObject();
        // Query values are compared as strings, the month without a leading zero; the JSON bodies
        // further down carry real numbers.
        QCOMPARE(query,
                 (QJsonObject{{u"year"_s, QString::number(last.year())}, {u"month"_s, QString::number(last.month())}}));
        QTRY_COMPARE(texts(sheet, u"StaffHoursFigureValue"_s).value(0), u"4"_s);
        QTRY_COMPARE(texts(sheet, u"HistoryIn"_s).value(0), u"07:30"_s);
        QTRY_VERIFY(visibleChild(sheet, u"HistoryLateMark"_s));
        shot(u"staff_attendance_history"_s);
    }

    void reportApprovesAndDisputes()
    {
        showWindow();
        auto *sheet = new MonthlyReportsSheet(auth(), monthsBack(1));
        BottomSheet::open(nav(), sheet, u"/report"_s);
        QTRY_VERIFY(!sheet->isLoading());
        // Opening fetches the report once. The count matters below, where approving must bring it
        // to two.
        QCOMPARE(requestsTo(u"GET"_s, reportPath(monthsBack(1))).size(), 1);
        QTRY_COMPARE(texts(sheet, u"ReportStatusText"_s), QStringList{u"ממתין לאישור"_s});
        QTRY_VERIFY(visibleChild(sheet, u"ReportApprove"_s) && visibleChild(sheet, u"ReportDispute"_s));
        shot(u"staff_monthly_report_pending"_s);
        sheet->approveButton()->click();
        QTRY_COMPARE(requestsTo(u"POST"_s, reportPath(monthsBack(1)) + u"/approve"_s).size(), 1);
        QTRY_COMPARE(lastSnack(), u"הדוח אושר בהצלחה"_s);
        // The second fetch shows that the new status is read back from the backend and not just
        // assumed after the POST.
        QTRY_COMPARE(requestsTo(u"GET"_s, reportPath(monthsBack(1))).size(), 2);
        QTRY_COMPARE(texts(sheet, u"ReportStatusText"_s), QStringList{u"מאושר"_s});
        QVERIFY(!visibleChild(sheet, u"ReportApprove"_s));

        // Four months back: the issues box; a blank reason sends nothing.
        for (int i = 0; i < 3; ++i)
            sheet->previousMonth();
        // Three steps from one month back lead to four months back. They are made without a pause,
        // so only the last month's report may end up on the sheet.
        QTRY_VERIFY(!sheet->isLoading());
        QTRY_VERIFY(texts(sheet, u"ReportIssue"_s).value(0).startsWith(u"• חסרה שעת יציאה"_s));
        shot(u"staff_monthly_report_issues"_s);
        // Calling dispute() directly skips the dialog, so this tests the check in the sheet
        // itself.
        runTask(sheet->dispute(u"   "_s));
        QCOMPARE(lastSnack(), u"יש לכתוב סיבת ערעור"_s);
        QVERIFY(requestsTo(u"POST"_s, reportPath(monthsBack(4)) + u"/dispute"_s).isEmpty());

        // Closing may delete the sheet, which would leave a plain pointer dangling. The guard
        // turns null then, and the last check accepts either a deleted or a hidden sheet.
        QPointer<MonthlyReportsSheet> guard(sheet);
        sheet->disputeButton()->click();
        QWidget *dialog = nullptr;
        // The extra parentheses make the assignment one macro argument and mark it as meant.
        // QTRY_VERIFY repeats the lookup until the dialog is there.
        QTRY_VERIFY((dialog = visibleChild(nav(), u"ReportDisputeDialog"_s)));
        visibleChild<QPlainTextEdit>(dialog, u"DialogField"_s)->setPlainText(u"  חסרה יציאה ב־9  "_s);
        visibleChild<QPushButton>(dialog, u"DialogConfirm"_s)->click();
        QTRY_COMPARE(requestsTo(u"POST"_s, reportPath(monthsBack(4)) + u"/dispute"_s).size(), 1);
        // The spaces typed around the reason are gone from the body, while the text between them
        // is unchanged.
        QCOMPARE(requestsTo(u"POST"_s, reportPath(monthsBack(4)) + u"/dispute"_s).at(0).value(u"body"_s).toObject(),
                 (QJsonObject{{u"message"_s, u"חסרה יציאה ב־9"_s}}));
        QTRY_COMPARE(lastSnack(), u"ערעור נשלח"_s);
        // A dispute is answered with a warning snack, although it was sent successfully.
        QCOMPARE(bridge->kinds.constLast(), SnackKind::warning);
        QTRY_VERIFY(!guard || !guard->isVisible());
    }

    // A failed fetch offers nothing to answer; the month before's report is
    // not kept for the new month.
    void reportAfterAFailedFetchOffersNothing()
    {
        showWindow();
        auto *sheet = new MonthlyReportsSheet(auth(), monthsBack(1));
        BottomSheet::open(nav(), sheet, u"/report"_s);
        QTRY_VERIFY(!sheet->isLoading());
        // A report has to be held first; otherwise the check for none after the failure would
        // prove nothing.
        QVERIFY(sheet->heldReport());
        // The fault names the month three back, so the fetch for the month two back, passed on the
        // way, is not the one that fails.
        fail(u"GET"_s, reportPath(monthsBack(3)));
        // Two steps without waiting: the reply for the month in between may come while the next
        // one is already chosen.
        sheet->previousMonth();
        sheet->previousMonth();
        QTRY_VERIFY(!sheet->isLoading());
        QVERIFY(!sheet->heldReport());
        QVERIFY(!visibleChild(sheet, u"ReportApprove"_s) && !visibleChild(sheet, u"ReportDispute"_s));
        QTRY_VERIFY(visibleChild(sheet, u"StaffHoursEmpty"_s));
        // The button is hidden, so the method is called directly: with no report held it must send
        // nothing.
        runTask(sheet->approve());
        QVERIFY(requestsTo(u"POST"_s, reportPath(monthsBack(3)) + u"/approve"_s).isEmpty());
    }

    void leaveRequestSendsAndRefuses()
    {
        showWindow();
        auto *sheet = new LeaveRequestSheet(auth());
        BottomSheet::open(nav(), sheet, u"/leave"_s);
        // Without dates there is nothing to send, so the button starts out disabled.
        QVERIFY(!sheet->sendButton()->isEnabled());
        const QDate first = QDate::currentDate().addDays(20);
        // The order matters here. The last day is set to day 21 from now, then the first to day
        // 22, which leaves a range that would end before it starts.
        sheet->setLastDay(first.addDays(1));
        sheet->setFirstDay(first.addDays(2)); // after the last: the last is cleared
        QVERIFY(!sheet->lastDay());
        // With the first day at 20 and the last at 21 the range is valid again, so the refusal
        // below can only come from the reason.
        sheet->setFirstDay(first);
        sheet->setLastDay(first.addDays(1));
        sheet->setCategory(u"other"_s);
        QCOMPARE(sheet->reasonHeading()->text(), u"פרט את הסיבה (חובה):"_s);
        sheet->reasonField()->setPlainText(u"   "_s);
        // The button is enabled with a blank reason; the refusal comes on the click, as a snack,
        // and before any request.
        sheet->sendButton()->click();
        QTRY_COMPARE(lastSnack(), u"יש לפרט את סיבת הבקשה כשנבחר \"אחר\""_s);
        QVERIFY(requestsTo(u"POST"_s, u"/employee/leave-requests"_s).isEmpty());

        // A refusal keeps what was entered.
        sheet->setCategory(u"family_event"_s);
        sheet->reasonField()->clear();
        shot(u"staff_leave_request"_s);
        // Set only now, after the local refusal, so that the next click is the one to meet it.
        fail(u"POST"_s, u"/employee/leave-requests"_s);
        sheet->sendButton()->click();
        QTRY_VERIFY(lastSnack().startsWith(u"שגיאה בשליחת הבקשה: "_s));
        // The sheet must be usable again after the refusal: open, not stuck in submitting, and
        // with its dates, as the next click sends them unchanged.
        QVERIFY(sheet->isVisible() && !sheet->isSubmitting() && sheet->firstDay() == first);

        QPointer<LeaveRequestSheet> guard(sheet);
        sheet->sendButton()->click();
        QTRY_COMPARE(lastSnack(), u"בקשת החופשה נשלחה בהצלחה"_s);
        // Taking the last request picks the retry, whether or not the failed attempt is on record
        // too.
        const QJsonObject body =
            requestsTo(u"POST"_s, u"/employee/leave-requests"_s).constLast().value(u"body"_s).toObject();
        // The chosen category is not sent by its own name: "family_event" goes out as leave type
        // "personal", and its label becomes the reason because the field was left empty.
        QCOMPARE(body,
                 (QJsonObject{{u"leave_type"_s, u"personal"_s},
                              {u"start_date"_s, first.toString(Qt::ISODate)},
                              {u"end_date"_s, first.addDays(1).toString(Qt::ISODate)},
                              {u"reason"_s, u"אירוע משפחתי"_s}}));
        QTRY_VERIFY(!guard || !guard->isVisible());
    }

    void hoursScreenSignsTheMonthShown()
    {
        showWindow(nullptr, QSize(700, 1000));
        const QDate waiting = monthsBack(4);
        auto *screen = new EmployeeWorkHoursApprovalScreen(waiting.year(), waiting.month(), auth());
        nav()->push(screen, RouteSettings(u"/hours"_s));
        // Both conditions are needed: not being busy alone would also hold before the first reply
        // has come.
        QTRY_VERIFY(screen->reply() && !screen->isBusy());
        QTRY_COMPARE(texts(screen->recordArea(), u"WorkHoursStatusChip"_s), QStringList{u"ממתין לחתימתך"_s});
        // The button is there from the start but waits for the tick in the confirmation box.
        QVERIFY(screen->signButton() && !screen->signButton()->isEnabled());
        shot(u"staff_hours_before_signing"_s);

        // A refused signature keeps the tick.
        fail(u"POST"_s, u"/employee/work-hours-approval/sign"_s);
        screen->confirmBox()->click();
        QVERIFY(screen->signButton()->isEnabled());
        screen->signButton()->click();
        QTRY_VERIFY(lastSnack().startsWith(u"שגיאה בחתימה: "_s));
        // The flag and the box are checked separately, as they have to agree. The second attempt
        // relies on the tick still being there.
        QVERIFY(screen->isConfirmed() && screen->confirmBox()->isChecked());

        screen->signButton()->click();
        QTRY_COMPARE(lastSnack(), u"חתמת על דוח השעות בהצלחה"_s);
        const QList<QJsonObject> signs = requestsTo(u"POST"_s, u"/employee/work-hours-approval/sign"_s);
        // The body must name the month shown, four back, and not the current one.
        QCOMPARE(signs.constLast().value(u"body"_s).toObject(),
                 (QJsonObject{{u"year"_s, waiting.year()}, {u"month"_s, waiting.month()}}));
        QTRY_VERIFY(screen->reply() && !screen->isBusy());
        // Once the month is signed there is nothing left to confirm: the flag is reset and the box
        // is gone, not just unticked.
        QVERIFY(!screen->isConfirmed() && !screen->confirmBox());
        QTRY_COMPARE(texts(screen->recordArea(), u"WorkHoursStatusChip"_s), QStringList{u"חתמת על הדוח"_s});
        QTRY_VERIFY(texts(screen->recordArea(), u"EmployeeHoursSignedNote"_s).value(0).startsWith(u"חתמת בתאריך "_s));
        shot(u"staff_hours_after_signing"_s);
    }

    // The reply of a month no longer chosen is dropped.
    void hoursScreenKeepsToTheMonthChosenLast()
    {
        const QDate waiting = monthsBack(4);
        const QDate draft = monthsBack(1);
        BackendFault slow;
        slow.method = u"GET"_s;
        slow.pathPrefix = u"/employee/work-hours-approval"_s;
        // Holds back the first answer long enough for another month to be chosen while it is still
        // on its way.
        slow.delayMs = 1500;
        QVERIFY(backend->setFault(slow));
        showWindow(nullptr, QSize(700, 1000));
        auto *screen = new EmployeeWorkHoursApprovalScreen(waiting.year(), waiting.month(), auth());
        nav()->push(screen, RouteSettings(u"/hours"_s));
        // The first request must have reached the backend before the month changes, or the delay
        // could fall on the wrong one.
        QTRY_COMPARE(requestsTo(u"GET"_s, u"/employee/work-hours-approval"_s).size(), 1);
        // The year differs only when the four months cross January. In March 2025 one month back
        // is February 2025 and four back is November 2024, so both boxes change; in June 2025 only
        // the month does.
        if (draft.year() != waiting.year())
            pick(screen->periodPicker()->yearBox(), draft.year());
        pick(screen->periodPicker()->monthBox(), draft.month());
        // The longer timeout leaves room for the delayed reply on top of the normal work.
        QTRY_VERIFY_WITH_TIMEOUT(screen->reply() && !screen->isBusy(), 8000);
        // Waits longer than the 1500 ms delay, so a late reply for the first month has had its
        // chance to overwrite the screen before the checks.
        QTest::qWait(1700);
        // The draft month shows no report to sign, never the pending one of before.
        QCOMPARE(screen->month(), draft.month());
        QVERIFY(!screen->confirmBox());
        QTRY_COMPARE(texts(screen->recordArea(), u"EmployeeHoursNoReportText"_s),
                     QStringList{u"אין דוח שעות לחתימה לחודש זה"_s});
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
NUVELA_TEST_MAIN(TstStaffHoursScreens)
#include "tst_staff_hours_screens.moc"
