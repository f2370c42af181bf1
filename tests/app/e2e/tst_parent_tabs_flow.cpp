// A parent's tabs and pages end to end: the role router against the local
// backend. רונן גולן (two children at the demo daycare, whose model is
// "combined") reports תמר at the gate from the attendance tab and sees the
// hand-over chain, reads the messages and the journal, then opens the
// events, the weekend rota and the monthly report from the drawer and
// reaches the print dialog.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/session_view.h"
#include "screens/attendance_route_pages.h"
#include "screens/auth_wrapper.h"
#include "screens/parent/attendance/monthly_report_dialog.h"
#include "screens/parent/attendance/parent_attendance_tab.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/services/parent_events_screen.h"
#include "screens/parent/services/parent_journal_screen.h"
#include "screens/parent/services/parent_messages_screen.h"
#include "screens/parent/services/parent_shabbat_screen.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/recording_pdf_printer.h"
#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Moves one signed-in parent through the home screen's tabs by index and then through pages opened
// from the drawer. Signing in sets the shared home pointer, which tapDrawer and the later steps
// depend on. Pages opened from the drawer are popped before the next drawer entry is tapped, so
// the drawer is used from the home screen. The expected list sizes are those of the demo data, so
// a change to that data has to be matched here.
class TstParentTabsFlow : public QObject, public RouterProgram {
    Q_OBJECT

    ParentHomeScreen *home = nullptr;

    // Opens the drawer and taps the entry `id`.
    void tapDrawer(const QString &id)
    {
        // Needs home to be set. The button's object name is the prefix plus the id, so "events"
        // looks for "par_drawer_events". It is polled because the entry has to be reachable in the
        // drawer before it can be clicked.
        home->openDrawer();
        QPushButton *entry = nullptr;
        QTRY_VERIFY((entry = test::reached<QPushButton>(home->drawerWidget(), u"par_drawer_"_s + id)));
        entry->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        withoutPosition();
        registerAttendanceRoutePages();
        recordUi();
        startRouter(QSize(500, 900));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void parentUsesTheTabsAndPages()
    {
        // Created before anything can print and kept until the slot ends, because its recorded
        // jobs are read after the report is opened.
        RecordingPdfPrinter printer;
        const QString phone = u"0541000003"_s;
        QVERIFY(runTask(auth()->requestOtp(phone, u"parent"_s)).ok());
        const auto verified = runTask(auth()->verifyOtp(u"123456"_s, phone, u"parent"_s));
        QVERIFY2(verified.ok(), qPrintable(verified.message()));
        home = walkHome<ParentHomeScreen>(navigator, router);
        QVERIFY(home);
        QTRY_COMPARE(scope->children()->children().size(), 2);

        // The attendance tab: תמר is not in yet, אלון arrived.
        home->setCurrentIndex(1);
        auto *attendance = qobject_cast<ParentAttendanceTab *>(home->currentTab());
        QVERIFY(attendance);
        // One row is expected although the family has two children.
        QTRY_VERIFY_WITH_TIMEOUT(!attendance->isLoading() && attendance->rows().size() == 1, 10000);
        QWidget *tamar = attendance->findChild<QWidget *>(u"AttendanceCard_3"_s);
        QVERIFY(tamar);
        // Searched inside this child's card, since the other child's card could hold a button of
        // the same name.
        QPushButton *gate = tamar->findChild<QPushButton *>(u"AttendanceGateButton"_s);
        QVERIFY(gate);
        QCOMPARE(gate->text(), u"דיווח כניסה ופעמון"_s);
        shot(u"e2e_parent_attendance_before"_s);
        gate->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"הכניסה נרשמה והצוות קיבל התראה."_s, 10000);
        // The card is looked up afresh at each poll instead of through tamar, which would dangle
        // if the tab rebuilt its cards after the report. The && keeps the inner search from
        // running on a missing card.
        QTRY_VERIFY_WITH_TIMEOUT(
            attendance->findChild<QWidget *>(u"AttendanceCard_3"_s)
                && attendance->findChild<QWidget *>(u"AttendanceCard_3"_s)->findChild<QWidget *>(u"GateChainBanner"_s),
            10000);
        // The report from the parent does not yet make the child present: the card waits for the
        // next link of the hand-over chain.
        QCOMPARE(attendance->findChild<QWidget *>(u"AttendanceCard_3"_s)->property("status").toString(),
                 u"waiting_at_gate"_s);
        shot(u"e2e_parent_attendance_chain"_s);

        // The messages tab.
        home->setCurrentIndex(3);
        auto *messages = qobject_cast<ParentMessagesContent *>(home->currentTab());
        QVERIFY(messages);
        messages->tabs()->setCurrentIndex(1);
        // An inbox that is still loading could be empty for that reason alone, so both conditions
        // are awaited together.
        QTRY_VERIFY_WITH_TIMEOUT(!messages->inbox()->isLoading() && !messages->inbox()->rows().isEmpty(), 10000);
        shot(u"e2e_parent_messages_incoming"_s);
        messages->tabs()->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(messages->outbox()->items().size() == 3, 10000);
        shot(u"e2e_parent_messages_outgoing"_s);

        // The journal tab: today's entries of both children.
        home->setCurrentIndex(4);
        auto *journal = qobject_cast<ParentJournalScreen *>(home->currentTab());
        QVERIFY(journal);
        // Polling the count with the loading flag avoids accepting a list that is only partly
        // there.
        QTRY_VERIFY_WITH_TIMEOUT(!journal->isLoading() && journal->entries().size() == 5, 10000);
        shot(u"e2e_parent_journal"_s);

        // From the drawer: the events, the rota and the monthly report.
        home->setCurrentIndex(0);
        tapDrawer(u"events"_s);
        ParentEventsScreen *events = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((events = qobject_cast<ParentEventsScreen *>(navigator->currentPage())), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!events->isLoading() && !events->events().isEmpty(), 10000);
        // Kept apart from the wait above, so that a wrong number is reported with its value
        // instead of as a plain timeout.
        QCOMPARE(events->events().size(), 7);
        shot(u"e2e_parent_events"_s);
        navigator->pop();

        tapDrawer(u"shabbat_parents"_s);
        ParentShabbatScreen *rota = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((rota = qobject_cast<ParentShabbatScreen *>(navigator->currentPage())), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!rota->isLoading() && rota->entries().size() == 3, 10000);
        shot(u"e2e_parent_weekend_rota"_s);
        navigator->pop();

        tapDrawer(u"monthly_report"_s);
        MonthlyReportDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shown<MonthlyReportDialog>()), 10000);
        // The spy is attached before the click so that a check that ends quickly is not missed.
        QSignalSpy checked(dialog, &MonthlyReportDialog::checkEnded);
        dialog->findChild<QPushButton *>(u"MonthlyReportCheck"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, 10000);
        // Without an address the dialog's own message is printed as the reason for the failure.
        QVERIFY2(dialog->reportAddress(), qPrintable(dialog->message().value_or(QString())));
        shot(u"e2e_parent_monthly_report"_s);
        dialog->findChild<QPushButton *>(u"MonthlyReportOpen"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(printer.jobs.size(), 1, 10000);
        QCOMPARE(printer.jobs.at(0).name, u"דוח חודשי"_s);
        // PDF data begins with these bytes, so an error page or an empty answer handed to the
        // printer would fail here.
        QVERIFY(printer.jobs.at(0).document.startsWith("%PDF-"));
        dialog->findChild<QPushButton *>(u"MonthlyReportClose"_s)->click();
        QTRY_VERIFY(!shown<MonthlyReportDialog>());
    }
};

NUVELA_TEST_MAIN(TstParentTabsFlow)
#include "tst_parent_tabs_flow.moc"
