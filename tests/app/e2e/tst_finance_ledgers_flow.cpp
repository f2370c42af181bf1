// The owner's ledgers end to end: the role router against the local
// backend. The demo owner opens "💰 תזרים מזומנים" from the drawer and adds a
// vendor rule, a quick expense, a bank account with an imported statement,
// a credit card and a wallet, and matches a card transaction to a document;
// each shows in its tab after the tab's reload.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/finance/ledgers/finance_bank_accounts_tab.h"
#include "screens/owner/finance/ledgers/finance_credit_cards_tab.h"
#include "screens/owner/finance/ledgers/finance_mobile_wallets_tab.h"
#include "screens/owner/finance/ledgers/finance_quick_expenses_tab.h"
#include "screens/owner/finance/ledgers/finance_reconciliation_tab.h"
#include "screens/owner/finance/ledgers/finance_vendors_tab.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "widgets/frame/navigator.h"

#include "support/fake_file_picker.h"
#include "support/router_program.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// The titles of a tab's cards.
QStringList ledgerCardTitles(const QList<QWidget *> &cards, const QString &name)
{
    // Cards come out in their given order. A card without a label of that name is skipped, so the
    // result can be shorter than the input.
    QStringList out;
    for (QWidget *card : cards)
        if (auto *title = card->findChild<QLabel *>(name))
            out.append(title->text());
    return out;
}

} // namespace

// Adds one record to each ledger of the finance screen and checks that it turns up in its tab.
// Most steps share a pattern: startTask launches the call that opens a dialog, waitPopup finds the
// dialog, the test fills it and confirms, and the task's end is awaited before the tab is read.
// The screen pointer is a member because openTab works on it, so it has to be set before the first
// tab is opened. The last step nests two such tasks, with the match dialog opened from a sheet
// that is still up.
class TstFinanceLedgersFlow : public QObject, public RouterProgram {
    Q_OBJECT

    QPointer<FinanceScreen> screen;

    template <class T>
    T *popup() const
    {
        return window->root->findChild<T *>();
    }
    // Runs the event loop for up to ten seconds, which also lets the started task get as far as
    // showing its dialog. The result of the wait is dropped and a timeout comes back as null, so
    // each caller checks the pointer before using it.
    template <class T>
    QPointer<T> waitPopup() const
    {
        QPointer<T> found;
        (void)QTest::qWaitFor([&] { return bool(found = popup<T>()); }, 10000);
        return found;
    }
    void shoot(const QString &name)
    {
        // The waits give popups and layouts time to settle. The last one lets the narrow layout
        // return before the test clicks on.
        QTest::qWait(300);
        window->root->resize(500, 940);
        QTest::qWait(200);
        saveShot(window->root.get(), u"ledgers_"_s + name + u"_500"_s);
        window->root->resize(1400, 900);
        QTest::qWait(200);
        saveShot(window->root.get(), u"ledgers_"_s + name + u"_1400"_s);
        window->root->resize(500, 940);
        QTest::qWait(100);
    }
    template <class T>
    T *openTab(int index)
    {
        // The type and the index have to agree, since the cast gives null for a tab of another
        // class. The numbers used by the callers follow the order of the screen's tabs.
        screen->tabBar()->setCurrentIndex(index);
        return qobject_cast<T *>(screen->tab(index));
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

    void ownerKeepsTheLedgers()
    {
        auto *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(u"💰 תזרים מזומנים"_s), 10000);
        home->drawer()->itemLabelled(u"💰 תזרים מזומנים"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT((screen = qobject_cast<FinanceScreen *>(navigator->currentPage())), 10000);
        // The month is loaded before any ledger is opened, so its first load doesn't overlap the
        // steps below.
        QTRY_VERIFY_WITH_TIMEOUT(screen->month().cashflowReply && !screen->month().loading, 15000);

        // A vendor rule.
        auto *vendors = openTab<FinanceVendorsTab>(6);
        QTRY_COMPARE_WITH_TIMEOUT(vendors->state(), u"list"_s, 15000);
        // The cards are awaited apart from the state, as they may be built after it has turned to
        // "list".
        QTRY_COMPARE_WITH_TIMEOUT(vendors->cards().size(), 5, 10000);
        // The call lasts as long as its dialog, so it runs as a started task while the test fills
        // in the fields.
        auto addingVendor = startTask(vendors->openVendorEditor());
        QPointer<FinanceVendorEditor> editor = waitPopup<FinanceVendorEditor>();
        QVERIFY(editor);
        editor->displayNameField()->setText(u"וולט"_s);
        editor->patternField()->setText(u"WOLT"_s);
        shoot(u"1_vendor_editor"_s);
        editor->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(addingVendor->finished, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(vendors->state(), u"list"_s, 15000);
        // Looks for the new rule by its title, so its place in the list doesn't matter.
        QTRY_VERIFY_WITH_TIMEOUT(ledgerCardTitles(vendors->cards(), u"FinanceVendorTitle"_s).contains(u"וולט"_s),
                                 10000);
        shoot(u"2_vendors"_s);

        // A quick expense.
        auto *quick = openTab<FinanceQuickExpensesTab>(13);
        QTRY_COMPARE_WITH_TIMEOUT(quick->state(), u"list"_s, 15000);
        // Taken as a starting point instead of a fixed number: with 4 cards now, the wait after
        // the save is for 5.
        const int before = int(quick->cards().size());
        auto addingQuick = startTask(quick->openManualEntry());
        QPointer<FinanceQuickExpenseSheet> sheet = waitPopup<FinanceQuickExpenseSheet>();
        QVERIFY(sheet);
        sheet->amountField()->setText(u"42.90"_s);
        sheet->descriptionField()->setPlainText(u"לחם וחלב"_s);
        shoot(u"3_quick_sheet"_s);
        sheet->saveButton()->click();
        // The end of the task is awaited before the count, so a save still under way isn't
        // mistaken for a missing card.
        QTRY_VERIFY_WITH_TIMEOUT(addingQuick->finished, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(int(quick->cards().size()), before + 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(ledgerCardTitles(quick->cards(), u"FinanceQuickTitle"_s).contains(u"לחם וחלב"_s),
                                 10000);
        shoot(u"4_quick"_s);

        // A bank account and its statement.
        auto *bank = openTab<FinanceBankAccountsTab>(9);
        QTRY_COMPARE_WITH_TIMEOUT(bank->viewState(), u"list"_s, 15000);
        auto addingBank = startTask(bank->showAddDialog());
        QPointer<FinanceBankAccountDialog> bankDialog = waitPopup<FinanceBankAccountDialog>();
        QVERIFY(bankDialog);
        bankDialog->bankNameField()->setText(u"בנק מזרחי"_s);
        bankDialog->branchField()->setText(u"401"_s);
        bankDialog->accountNumberField()->setText(u"778899"_s);
        shoot(u"5_bank_dialog"_s);
        bankDialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(addingBank->finished, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(bank->viewState(), u"list"_s, 15000);
        // The new account makes three. It is then taken as the last record, so the check relies on
        // new accounts being listed at the end.
        QCOMPARE(bank->records().size(), 3);
        const qint64 account = bank->records().last().value(u"id"_s).toInteger();
        QTemporaryDir dir;
        QFile statement(dir.filePath(u"statement.csv"_s));
        QVERIFY(statement.open(QIODevice::WriteOnly));
        // A header and two rows with date, description, signed amount and balance. The balances
        // agree with the amounts: 913.60 follows a debit of 86.40 from 1000, and adding 1000 gives
        // 1913.60. The two rows are the 2 in the message checked below.
        statement.write("תאריך,תיאור,סכום,יתרה\n01/12/2026,WOLT 1234,-86.40,913.60\n02/12/2026,העברה,1000,1913.60\n");
        // Closed before the import starts, so the rows are on disk when the file is read.
        statement.close();
        FakeFilePicker files;
        // Set before the import is started, since the import asks for its file without any click
        // from the test.
        files.answer = statement.fileName();
        auto importing = startTask(bank->importTransactions(account, u"בנק מזרחי"_s));
        QTRY_VERIFY_WITH_TIMEOUT(importing->finished, 15000);
        // Searches all the snacks gathered so far, so a later message can't hide this one.
        QVERIFY(bridge->snacks.contains(u"יובאו 2 תנועות לחשבון בנק מזרחי"_s));
        QTRY_COMPARE_WITH_TIMEOUT(bank->viewState(), u"list"_s, 15000);
        // Only the presence of the field is checked, not its value.
        QVERIFY(bank->records().last().contains(u"last_import_date"_s));
        shoot(u"6_bank"_s);

        // A credit card.
        auto *cards = openTab<FinanceCreditCardsTab>(10);
        QTRY_COMPARE_WITH_TIMEOUT(cards->viewState(), u"list"_s, 15000);
        auto addingCard = startTask(cards->showAddDialog());
        QPointer<FinanceCreditCardDialog> cardDialog = waitPopup<FinanceCreditCardDialog>();
        QVERIFY(cardDialog);
        cardDialog->nameField()->setText(u"כרטיס לקניות"_s);
        cardDialog->last4Field()->setText(u"5511"_s);
        // Only the name and the last four digits are filled in, so the dialog must accept a card
        // without further details.
        cardDialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(addingCard->finished, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(cards->viewState(), u"list"_s, 15000);
        // Card and wallet titles share one object name, so the search is limited to the cards of
        // the tab at hand.
        QTRY_VERIFY_WITH_TIMEOUT(ledgerCardTitles(cards->cards(), u"FinanceAccountTitle"_s).contains(u"כרטיס לקניות"_s),
                                 10000);
        shoot(u"7_cards"_s);

        // A wallet.
        auto *wallets = openTab<FinanceMobileWalletsTab>(12);
        QTRY_COMPARE_WITH_TIMEOUT(wallets->viewState(), u"list"_s, 15000);
        auto addingWallet = startTask(wallets->openEditor());
        QPointer<FinanceWalletEditor> walletEditor = waitPopup<FinanceWalletEditor>();
        QVERIFY(walletEditor);
        walletEditor->nameField()->setText(u"פייבוקס הגן"_s);
        // The colour is set through the editor's method and not by clicking a swatch.
        walletEditor->chooseColor(u"#F57C00"_s);
        shoot(u"8_wallet_editor"_s);
        walletEditor->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(addingWallet->finished, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(wallets->viewState(), u"list"_s, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            ledgerCardTitles(wallets->cards(), u"FinanceAccountTitle"_s).contains(u"פייבוקס הגן"_s), 10000);
        shoot(u"9_wallets"_s);

        // A card transaction matched to a document by hand.
        auto *reconciliation = openTab<FinanceReconciliationTab>(11);
        QTRY_COMPARE_WITH_TIMEOUT(reconciliation->state(), u"list"_s, 15000);
        shoot(u"10_reconciliation"_s);
        // This task stays open through the whole matching below and ends only when the sheet is
        // finished.
        auto sheetTask = startTask(reconciliation->showUnreconciled());
        QPointer<FinanceUnreconciledSheet> unmatched = waitPopup<FinanceUnreconciledSheet>();
        QVERIFY(unmatched);
        // Lets the sheet's first list arrive before the segment is changed.
        QTRY_VERIFY_WITH_TIMEOUT(!unmatched->cards().isEmpty(), 15000);
        unmatched->segment(u"credit"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(unmatched->transactions().size(), 2, 15000);
        // The transactions and the cards that show them are awaited one after the other, so the
        // capture has the cards in it.
        QTRY_VERIFY_WITH_TIMEOUT(!unmatched->cards().isEmpty(), 15000);
        shoot(u"11_unreconciled_sheet"_s);
        auto matching = startTask(unmatched->matchDialog(unmatched->transactions().first()));
        QPointer<FinanceMatchDialog> match = waitPopup<FinanceMatchDialog>();
        QVERIFY(match);
        shoot(u"12_match_dialog"_s);
        // Choosing a document is enough to save the match: the task ends with no further button
        // pressed.
        match->findChildren<QPushButton *>(u"FinanceMatchChoice"_s).first()->click();
        QTRY_VERIFY_WITH_TIMEOUT(matching->finished, 15000);
        QVERIFY(bridge->snacks.contains(u"ההתאמה נשמרה"_s));
        // One of the two card transactions is matched, which leaves one in the sheet.
        QTRY_COMPARE_WITH_TIMEOUT(unmatched->transactions().size(), 1, 15000);
        // Closes the sheet from the test, which lets the task that opened it run to its end.
        unmatched->finish();
        QTRY_VERIFY_WITH_TIMEOUT(sheetTask->finished, 10000);
    }
};

// The moc output below belongs to the Q_OBJECT class defined in this source file.
NUVELA_TEST_MAIN(TstFinanceLedgersFlow)
#include "tst_finance_ledgers_flow.moc"
