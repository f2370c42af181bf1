// End to end against the local backend: the owner of daycare 1 opens
// "דוחות", runs the attendance report and the staff report, opens a staff
// row into the month of work hours, loads the month board of a month where
// one report is signed, sends two to the accountant (one skipped), exports
// the month's employees CSV to the share sheet, and loads the variance
// chart and the anomaly counts.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_reports_tab.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/work_hours/attendance_report_screen.h"
#include "screens/owner/work_hours/employees_report_screen.h"
#include "screens/owner/work_hours/work_hours_approval_screen.h"
#include "screens/owner/work_hours/work_hours_month_tools.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/month_year_picker.h"
#include "widgets/shell/push_permission_dialog.h"

#include "support/form_input.h"
#include "support/recording_share_sink.h"
#include "support/recording_ui_bridge.h"
#include "support/router_program.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// findChildren also returns cards on pages that are built but not shown, so the title alone is not
// enough and the visibility test picks the one on screen. Returns null when there is no such card
// yet, which lets the callers poll it inside QTRY_VERIFY until the tab appears.
ReportLinkCard *cardTitled(QWidget *root, const QString &title)
{
    for (ReportLinkCard *card : root->findChildren<ReportLinkCard *>())
        if (card->title() == title && card->isVisible())
            return card;
    return nullptr;
}

} // namespace

// One long test in which each step starts from where the last one left the navigator, the chosen
// month and the open cards, so the steps can't be reordered or run alone. Sign-in happens once in
// initTestCase, and the test builds its own Navigator over the scope's providers. What the screens
// hand to the outside is checked through the two recorders, and what reached the server through
// the backend's list of requests.
class TstOwnerReportsFlow : public QObject, public RouterProgram {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ensureBundledAssets();
        QVERIFY2(startBackend(), qPrintable(backendError()));
        AppScope::Options scopeOptions;
        scopeOptions.followNetwork = false;
        scopeOptions.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(scopeOptions));
        // The auth provider may still be loading when the scope has just been built, so the
        // sign-in waits for that to end.
        QTRY_VERIFY(!auth()->isLoading());
        // signIn answers with the text of the refusal. An empty string means success, and any
        // other text becomes the failure message.
        const QString refused = signIn(u"0501234567"_s, u"owner"_s);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        // The home's notifications prompt was put off just now; these flows
        // are about the screens it opens.
        prefs->setValue(PushPermissionDialog::kSnoozeKey, Clock::instance().nowMs());
    }
    void cleanupTestCase() { stopAll(); }

    void reportsIntoTheMonthBoard()
    {
        // Both recorders are declared before the navigator. Locals are destroyed in reverse order,
        // so they are still there while the screens are torn down.
        RecordingUiBridge bridge;
        RecordingShareSink shares;
        Navigator nav;
        auto *home = new OwnerHomeScreen(scope->auth(), scope->owner());
        nav.push(home, {u"home"_s});
        nav.resize(480, 1300);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        // The tab labels are read once below, without a retry, so the layout and the owner's data
        // have to be there first.
        QTRY_VERIFY_WITH_TIMEOUT(scope->owner()->ownerUiLayoutEffective().has_value(), 10000);
        QTRY_VERIFY(!scope->owner()->isLoading());

        // "דוחות" on the bottom strip, then the attendance report.
        const int tab = int(home->tabLabels().indexOf(u"דוחות"_s));
        // indexOf gives -1 when the strip has no such label; the tab is then chosen by its module
        // key instead.
        if (tab >= 0)
            home->selectTab(tab);
        else
            home->selectModuleTab(u"reports"_s);
        ReportLinkCard *attendanceCard = nullptr;
        // The assignment runs again at each poll, so the pointer holds what the last try found.
        // The same pattern is used for the pages and dialogs below.
        QTRY_VERIFY((attendanceCard = cardTitled(home, u"דוח נוכחות"_s)));
        attendanceCard->tap();
        // A QPointer turns null by itself when the page is deleted, so it can't dangle after the
        // pop.
        QPointer<AttendanceReportScreen> attendance;
        QTRY_VERIFY((attendance = qobject_cast<AttendanceReportScreen *>(nav.currentPage())));
        QTRY_VERIFY_WITH_TIMEOUT(attendance->report().has_value() && !attendance->isBusy(), 10000);
        QVERIFY(!attendance->rowCards().isEmpty());
        saveShot(&nav, u"owner_reports_e2e_1_attendance"_s);
        nav.pop();

        ReportLinkCard *staffCard = nullptr;
        // Cards count only while visible, so this also waits for the home to be back on screen
        // after the pop.
        QTRY_VERIFY((staffCard = cardTitled(home, u"דוח עובדים ודוחות ניהוליים"_s)));
        staffCard->tap();
        QPointer<EmployeesReportScreen> staff;
        QTRY_VERIFY((staff = qobject_cast<EmployeesReportScreen *>(nav.currentPage())));
        QTRY_VERIFY_WITH_TIMEOUT(!staff->staffRows().isEmpty() && !staff->isBusy(), 10000);
        saveShot(&nav, u"owner_reports_e2e_2_staff"_s);
        QJsonObject dana;
        // The row is picked by employee id, not by position. If no row has id 2, the object stays
        // empty and the next check stops the test.
        for (const QJsonObject &row : staff->staffRows())
            if (row.value(u"id"_s).toInteger() == 2)
                dana = row;
        QVERIFY(!dana.isEmpty());
        staff->openTimesheet(dana);
        QPointer<WorkHoursApprovalScreen> screen;
        QTRY_VERIFY((screen = qobject_cast<WorkHoursApprovalScreen *>(nav.currentPage())));
        // The row's employee and the current month are carried into the new screen.
        QCOMPARE(screen->selectedEmployeeId(), 2);
        QCOMPARE(screen->month(), Clock::instance().now().date().month());

        // Two months back Dana signed and Shira did not.
        const QDate signedMonth = Clock::instance().now().date().addMonths(-2);
        // Year and month are both set because two months back can cross a year: from January 2025
        // it is November 2024.
        chooseData(screen->periodPicker()->yearBox(), signedMonth.year());
        chooseData(screen->periodPicker()->monthBox(), signedMonth.month());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        WorkHoursBoardCard *board = screen->boardCard();
        board->setExpanded(true);
        board->loadButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!board->rows().isEmpty() && !board->isBoardLoading(), 10000);
        // One signed and one unsigned employee are ticked on purpose. The message awaited below
        // counts both outcomes: 1 report sent, 1 employee skipped.
        board->setTicked(2, true);
        board->setTicked(3, true);
        saveShotShowing(&nav, board, u"owner_reports_e2e_3_board"_s);
        board->accountantButton()->click();
        ConfirmDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = nav.findChild<ConfirmDialog *>()), 10000);
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            bridge.snacks.contains(u"נשלח מייל מאוחד לרואה החשבון (1 דוחות) (דולגו 1 עובדים שלא חתומים)"_s), 10000);
        // The exports below use the same screen, so they wait until neither it nor the board is
        // loading.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && !board->isBoardLoading(), 10000);
        // Both ticked employees travel in a single bulk request, not in one request each.
        QCOMPARE(backend->requestsTo(u"POST"_s, u"/owner/work-hours-approval/bulk-send-to-accountant"_s).size(), 1);

        // The month's employees CSV goes to the share sheet.
        WorkHoursExportsCard *exports = screen->exportsCard();
        exports->setExpanded(true);
        exports->findChild<QPushButton *>(u"ExportEmployees_csv"_s)->click();
        // The sink keeps what it received, so the count grows across the exports: 1 here, 2 after
        // the accountant file.
        QTRY_COMPARE_WITH_TIMEOUT(shares.payloads.size(), 1, 10000);
        QVERIFY(shares.payloads.first().fileName.endsWith(u".csv"_s));
        // The plain literal is UTF-8 bytes, so this holds only if the CSV carries the name in
        // UTF-8.
        QVERIFY(shares.bytes.first().contains("דנה אברהם"));
        // The next export is clicked only when the card is idle again.
        QTRY_VERIFY_WITH_TIMEOUT(!exports->isExportBusy(), 10000);
        // The accountant file whose name holds "../" is shared under its bare name.
        exports->findChild<QPushButton *>(u"ExportAccountant_oketz"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(shares.payloads.size(), 2, 10000);
        QVERIFY(!shares.payloads.last().fileName.contains(u'/'));
        QVERIFY(shares.payloads.last().fileName.startsWith(u"oketz_"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!exports->isExportBusy(), 10000);
        saveShotShowing(&nav, exports, u"owner_reports_e2e_4_exports"_s);
        exports->setExpanded(false);

        // The bare screen, as the drawer opens it: last month, every staff member.
        nav.pop();
        // The popped page is not necessarily deleted at once. Waiting for the QPointer to turn
        // null makes sure the next cast finds the new screen and not the old one.
        QTRY_VERIFY(!screen);
        nav.push(owner_screens::create(u"WorkHoursApprovalScreen"_s, u"אישור שעות חודשי"_s),
                 RouteSettings(u"WorkHoursApprovalScreen"_s));
        QTRY_VERIFY((screen = qobject_cast<WorkHoursApprovalScreen *>(nav.currentPage())));
        // Opened without a staff row, the screen starts a month back: in January it shows 12. The
        // one opened from a row started at the current month.
        QCOMPARE(screen->month(), Clock::instance().now().date().addMonths(-1).month());
        WorkHoursVarianceCard *variance = screen->varianceCard();
        variance->setExpanded(true);
        variance->loadButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(variance->rows().size() >= 2, 10000);
        QVERIFY(variance->chart());
        WorkHoursAnomaliesCard *anomalies = screen->anomaliesCard();
        anomalies->setExpanded(true);
        anomalies->loadButton()->click();
        // The optional stays empty until the counts have arrived, so "not loaded" can't be taken
        // for "no anomalies".
        QTRY_VERIFY_WITH_TIMEOUT(anomalies->anomalies().has_value(), 10000);
        // The lists are compared whole, so an extra line or another order fails too.
        QCOMPARE(anomalies->lines(), (QStringList{u"פתוחים: 4"_s, u"כפילויות יום: 1"_s, u"GPS מחוץ לגדר: 1"_s}));
        saveShotShowing(&nav, anomalies, u"owner_reports_e2e_5_variance_anomalies"_s);
    }
};

NUVELA_TEST_MAIN(TstOwnerReportsFlow)
#include "tst_owner_reports_flow.moc"
