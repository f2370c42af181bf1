// The owner's books end to end: the role router against the local backend.
// The demo owner opens "💰 תזרים מזומנים" from the drawer, finds the month
// of the seed, adds an expense through the sheet and deletes it again,
// moves to the month before and exports it as a PDF that the browser may
// fetch without a session; then opens the accountant report from the
// drawer and the financial report from the reports tab's "דוח כספי".

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/finance/entries/finance_entry_sheet.h"
#include "screens/owner/finance/entries/finance_expense_tab.h"
#include "screens/owner/finance/entries/finance_overview_tab.h"
#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/finance/reports/accountant_report_screen.h"
#include "screens/owner/finance/reports/financial_report_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_reports_tab.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"

#include "support/fake_url_launcher.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Walks the owner through the books in one slot: the month's entries, an expense added and
// deleted, the export of the month before, and two reports. The FinanceScreen's month object is
// the state most checks read, and waitLoaded holds the test until its reply has arrived. Dialogs
// are found by type under the window's root while the task that opened them is still pending. The
// counts build on the seed, so the deletion must undo the addition before the month is changed.
class TstFinanceFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <class T>
    T *page() const
    {
        return qobject_cast<T *>(navigator->currentPage());
    }
    template <class T>
    T *popup() const
    {
        // Finds the first descendant of the type, or null when none is open, which makes it fit
        // for polling.
        return window->root->findChild<T *>();
    }
    void shoot(const QString &name)
    {
        // Each resize is followed by a wait that runs the event loop, so the capture shows the new
        // layout and not the old one.
        QTest::qWait(250);
        window->root->resize(500, 940);
        QTest::qWait(150);
        saveShot(window->root.get(), u"finance_flow_"_s + name + u"_500"_s);
        window->root->resize(1400, 900);
        QTest::qWait(150);
        saveShot(window->root.get(), u"finance_flow_"_s + name + u"_1400"_s);
        window->root->resize(500, 940);
    }
    void waitLoaded(FinanceScreen *screen)
    {
        // Both halves are needed: before the first load there is no reply, and during a later one
        // an earlier reply may still be held.
        QTRY_VERIFY_WITH_TIMEOUT(screen->month().cashflowReply && !screen->month().loading, 15000);
    }
    void openFromDrawer(OwnerHomeScreen *home, const QString &label)
    {
        // The item is polled for, since the drawer may get its entries only after the home screen
        // is up.
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(label), 10000);
        home->drawer()->itemLabelled(label)->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(500, 940));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerKeepsTheBooks()
    {
        // Created before the sign-in and kept to the end of the slot, so it is there when the
        // export opens its link.
        FakeUrlLauncher launcher;
        auto *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        openFromDrawer(home, u"💰 תזרים מזומנים"_s);
        QPointer<FinanceScreen> screen;
        QTRY_VERIFY_WITH_TIMEOUT((screen = page<FinanceScreen>()), 10000);
        waitLoaded(screen);
        // This month of the seed: three income and ten expense entries (four of them quick).
        QCOMPARE(screen->month().incomeEntries.size(), 3);
        // Ten is the base for the later checks: 11 after the expense is added and 10 again after
        // it is deleted.
        QCOMPARE(screen->month().expenseEntries.size(), 10);
        QVERIFY(!screen->month().categoryList.isEmpty());
        shoot(u"1_overview"_s);

        // An expense through the add button and the sheet.
        screen->addButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(window->root->findChild<SheetListRow *>(u"FinanceAddExpense"_s), 5000);
        window->root->findChild<SheetListRow *>(u"FinanceAddExpense"_s)->click();
        QPointer<FinanceEntrySheet> sheet;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = popup<FinanceEntrySheet>()), 5000);
        // Typed with a thousands comma and one decimal, so the save goes through only if the sheet
        // accepts an amount written that way.
        sheet->amountField()->setText(u"1,250.5"_s);
        sheet->descriptionField()->setPlainText(u"תיקון מזגן"_s);
        const int maintenance = sheet->categoryBox()->findText(u"תחזוקה ותיקונים"_s);
        // findText gives -1 for a missing text. Index 0 is refused too, so the choice below really
        // moves off the first entry.
        QVERIFY(maintenance > 0);
        sheet->categoryBox()->setCurrentIndex(maintenance);
        shoot(u"2_sheet"_s);
        sheet->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"ההוצאה נוספה"_s, 10000);
        // The snack may show before the month is loaded again, so the new count is awaited on its
        // own.
        QTRY_COMPARE_WITH_TIMEOUT(screen->month().expenseEntries.size(), 11, 15000);
        QCOMPARE(backend->requestsTo(u"POST"_s, u"/owner/finance/expenses"_s).size(), 1);
        // The id is looked up by description, since the sheet doesn't hand it to the test. Zero
        // stands for not found and fails the check after the loop.
        qint64 added = 0;
        for (const QJsonObject &entry : screen->month().expenseEntries)
            if (entry.value(u"description"_s).toString() == u"תיקון מזגן"_s)
                added = entry.value(u"id"_s).toInteger();
        QVERIFY(added > 0);
        screen->tabBar()->setCurrentIndex(2);
        shoot(u"3_expenses"_s);

        // ...and deleted again.
        auto deleting = startTask(screen->confirmDeleteEntry(added));
        QPointer<ConfirmDialog> dialog;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = popup<ConfirmDialog>()), 5000);
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(deleting->finished, 15000);
        // The snack and the list are compared without a wait, so the task may finish only after
        // the message is shown and the month is reloaded.
        QCOMPARE(lastSnack(), u"התנועה נמחקה"_s);
        QCOMPARE(screen->month().expenseEntries.size(), 10);

        // The month before, exported as a PDF the browser fetches without a session.
        const QDate before = screen->month().period.addMonths(-1);
        findChildByName<QToolButton>(u"FinancePreviousMonth"_s)->click();
        // The period has to change before the load is awaited, or the reply of the month just left
        // could satisfy the wait.
        QTRY_COMPARE(screen->month().period, before);
        waitLoaded(screen);
        QVERIFY(!screen->month().expenseEntries.isEmpty());
        screen->tabBar()->setCurrentIndex(0);
        qobject_cast<FinanceOverviewTab *>(screen->tab(0))->pdfButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(launcher.opened.size(), 1, 10000);
        const QJsonObject exported = backend->requestsTo(u"POST"_s, u"/owner/finance/export/pdf"_s).first();
        QCOMPARE(exported.value(u"body"_s)[u"start_month"_s].toInt(), before.month());
        // Cuts the REST prefix off by its length, as send takes the path below it:
        // "/wp-json/nuvela/v1/x" becomes "/x".
        const QString path = launcher.opened.first().path().mid(QString(u"/wp-json/nuvela/v1"_s).size());
        // Only a method and a path are passed, no session. "%PDF" is the signature that opens a
        // PDF file, so an error reply in JSON would fail here.
        QVERIFY(backend->send("GET", path).body.startsWith("%PDF"));
        // These tabs are only photographed, with nothing checked about their content.
        for (int tab : {1, 3, 7}) {
            screen->tabBar()->setCurrentIndex(tab);
            shoot(u"4_tab%1"_s.arg(tab));
        }
        // Back to the home screen, whose drawer the next step needs.
        navigator->pop();

        // The accountant report from the drawer.
        openFromDrawer(home, u"📑 דוח לרואה חשבון"_s);
        QPointer<AccountantReportScreen> accountant;
        QTRY_VERIFY_WITH_TIMEOUT((accountant = page<AccountantReportScreen>()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(accountant->report() && !accountant->isLoading(), 15000);
        // The export buttons are awaited separately, as they may be built after the report itself
        // has arrived.
        QTRY_VERIFY(!accountant->exportButtons().isEmpty());
        shoot(u"5_accountant"_s);
        navigator->pop();

        // The financial report from the reports tab.
        const int tab = int(home->tabLabels().indexOf(u"דוחות"_s));
        // indexOf gives -1 when the reports tab isn't among the home's labels, and the tab is then
        // opened by its module name.
        if (tab >= 0)
            home->selectTab(tab);
        else
            home->selectModuleTab(u"reports"_s);
        ReportLinkCard *card = nullptr;
        // The lambda searches afresh on each poll and returns null to keep waiting. The visibility
        // test passes over a card with the same title that sits on a page not being shown.
        QTRY_VERIFY_WITH_TIMEOUT((card = [&]() -> ReportLinkCard * {
                                     for (ReportLinkCard *found : home->findChildren<ReportLinkCard *>())
                                         if (found->title() == u"דוח כספי"_s && found->isVisible())
                                             return found;
                                     return nullptr;
                                 }()),
                                 10000);
        card->tap();
        QPointer<FinancialReportScreen> report;
        QTRY_VERIFY_WITH_TIMEOUT((report = page<FinancialReportScreen>()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(report->report() && !report->isLoading(), 15000);
        // The record isn't cleared between the steps of this test, so the two requests are counted
        // over the whole run and not from the tap on the card.
        QCOMPARE(backend->requestsTo(u"GET"_s, u"/owner/reports/financial"_s).size(), 2);
        shoot(u"6_financial_report"_s);
    }

private:
    // Kept out of the slots section, because Qt Test runs private slots as test functions.
    template <class T>
    T *findChildByName(const QString &name) const
    {
        return window->root->findChild<T *>(name);
    }
};

// The moc output included below supplies the meta-object through which Qt Test finds the slots.
NUVELA_TEST_MAIN(TstFinanceFlow)
#include "tst_finance_flow.moc"
