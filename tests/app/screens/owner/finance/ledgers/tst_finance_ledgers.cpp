// The finance screen's ledger tabs against a scripted backend: the three
// account tabs over one table (their list keys, the empty view, deletion),
// the bank forms' bodies, refusals and statement import, card and wallet
// rows; the quick-expenses sums, the add (typed and from the camera) and the
// edit without a category; the vendors' counts, search, chips and editor
// (one save at a time); and the reconciliation's rows, sheet and matching.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/finance/ledgers/finance_bank_accounts_tab.h"
#include "screens/owner/finance/ledgers/finance_credit_cards_tab.h"
#include "screens/owner/finance/ledgers/finance_mobile_wallets_tab.h"
#include "screens/owner/finance/ledgers/finance_quick_expenses_tab.h"
#include "screens/owner/finance/ledgers/finance_reconciliation_tab.h"
#include "screens/owner/finance/ledgers/finance_vendors_tab.h"
#include "services/finance/ledger_rules.h"
#include "widgets/frame/confirm_dialog.h"

#include "support/fake_file_picker.h"
#include "support/fake_image_picker.h"
#include "support/session_screen_fixture.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The values are positions in the screen's tab bar, handed both to setCurrentIndex() and to tab().
// They must follow the order of the tabs there; show() gives null when the tab at an index is not
// of the expected type.
enum LedgerTab {
    kVendorsTab = 6,
    kBankTab = 9,
    kCardsTab = 10,
    kReconciliationTab = 11,
    kWalletsTab = 12,
    kQuickTab = 13
};

// Malformed text, or a root that is not an object, gives an empty object and no error. A typo in a
// literal therefore shows up as an empty reply further on, not as a parse failure here.
QJsonObject ledgerParse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Removes the right-to-left and left-to-right marks and turns no-break spaces into plain ones, so
// expected texts can be typed as they are seen. The text is taken by value because both steps
// change it in place.
QString ledgerPlain(QString text)
{
    for (const QChar mark : {QChar(0x200F), QChar(0x200E)})
        text.remove(mark);
    return text.replace(QChar(0x00A0), u' ');
}

// A card that has no label of that name is skipped, so an index in the result matches the index of
// the card only when every card has the line.
QStringList ledgerLines(const QList<QWidget *> &cards, const QString &name = u"FinanceAccountLine"_s)
{
    QStringList out;
    for (QWidget *card : cards)
        if (auto *line = card->findChild<QLabel *>(name))
            out.append(ledgerPlain(line->text()));
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, with init() and cleanup() around every one and around
// every data row, so no test sees the session of another. The helpers above the slots are plain
// private methods and are not run as tests.
class TstFinanceLedgers : public QObject, SessionScreenFixture {
    Q_OBJECT

    QPointer<FinanceScreen> screen;

    // Opens the screen on January 2025 with the month's entries.
    void open(const QJsonArray &entries = {}, const QJsonArray &categories = {})
    {
        // The replies are queued before the screen exists, so they are ready when its load begins.
        // Their order counts: the entries stand second and the categories third, and moving one
        // would hand a request the wrong body.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        server().enqueue(CannedReply::json(200, QJsonObject{{u"entries"_s, entries}}));
        server().enqueue(CannedReply::json(200, QJsonObject{{u"categories"_s, categories}}));
        server().enqueue(CannedReply::json(200, QJsonObject{}));
        screen = new FinanceScreen(owner.get(), auth.get());
        QVERIFY(showWindow(QSize(500, 900)));
        window->navigator->push(screen, {u"FinanceScreen"_s});
        // The forecast request is awaited before the loading flag is read. The flag alone could
        // still be false because the load has not begun, and the test would go on too early.
        QTRY_COMPARE_WITH_TIMEOUT(int(requestsTo("GET", u"/owner/finance/forecast"_s).size()), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->month().loading, 10000);
    }
    // Shows tab `index` once `reply` stands for its first list.
    template <class T>
    T *show(int index, const QJsonObject &reply = {})
    {
        // The reply must be queued before the index changes, since the change is what makes the
        // tab ask for its list. Any reply left in the queue from an earlier step would be taken
        // first.
        server().enqueue(CannedReply::json(200, reply));
        screen->tabBar()->setCurrentIndex(index);
        return qobject_cast<T *>(screen->tab(index));
    }
    template <class T>
    QPointer<T> waitPopup()
    {
        // Looks for the popup under the window's root while events keep running, for up to five
        // seconds, and returns null if none appears, so callers check the result. The QPointer
        // also turns null once the popup is destroyed. An earlier popup of the same type should be
        // gone by then, as findChild returns just one match.
        QPointer<T> popup;
        (void)QTest::qWaitFor([&] { return bool(popup = window->root->findChild<T *>()); }, 5000);
        return popup;
    }
    void confirm()
    {
        // Answers the dialog that a task started earlier is waiting on. It has to be called after
        // startTask(), or there is no dialog to find.
        QPointer<ConfirmDialog> dialog = waitPopup<ConfirmDialog>();
        QVERIFY(dialog);
        dialog->confirmButton()->click();
    }
    QJsonObject lastBody(const QByteArray &verb, const QString &path)
    {
        const QList<RecordedRequest> sent = requestsTo(verb, path);
        // With no matching request the result is an empty object, so a check that a key is absent
        // would pass even if nothing was sent. Pair such a check with one for a value that must be
        // there.
        return sent.isEmpty() ? QJsonObject() : sent.last().json.toObject();
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    void init()
    {
        startSession();
        // Fixes the month the screen opens on. The year 2025 and month 1 expected in the request
        // bodies and queries further on come from this date.
        fx->clock.setNow(QDateTime(QDate(2025, 1, 15), QTime(9, 0)));
        assumeIdentity(UserType::owner);
        addOwner();
        // Comes last so that requests made while the session was set up do not enter the counts
        // the tests compare.
        server().clearRequests();
    }
    void cleanup() { endSession(); }

    void accountTabs_data()
    {
        // Each row gives the tab, its first list reply, the number of cards expected, and the
        // message and request path expected when record 3 is deleted.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("path");
        // The second account has an id but no name and still counts as a card, hence 2.
        QTest::newRow("bank accounts") << int(kBankTab)
                                       << QByteArray("{\"accounts\":[{\"id\":3,\"bank_name\":\"X\"},{\"id\":4}]}") << 2
                                       << u"החשבון \"X\" נמחק"_s << u"/owner/bank-accounts/3"_s;
        // Here both keys differ from the row above: the list stands under "data" and the bank's
        // name under "name".
        QTest::newRow("bank data") << int(kBankTab) << QByteArray("{\"data\":[{\"id\":3,\"name\":\"X\"}]}") << 1
                                   << u"החשבון \"X\" נמחק"_s << u"/owner/bank-accounts/3"_s;
        QTest::newRow("bank items") << int(kBankTab) << QByteArray("{\"items\":[{\"id\":3,\"bank_name\":\"X\"}]}") << 1
                                    << u"החשבון \"X\" נמחק"_s << u"/owner/bank-accounts/3"_s;
        // A single record under "accounts" is not wrapped into a list, and the valid list under
        // "items" is not used in its place, so no card is made. The message and path stay unset
        // because the test returns before it deletes.
        QTest::newRow("bank record where the list is due")
            << int(kBankTab) << QByteArray("{\"accounts\":{\"id\":3},\"items\":[{\"id\":3}]}") << 0 << QString()
            << QString();
        QTest::newRow("cards") << int(kCardsTab) << QByteArray("{\"cards\":[{\"id\":3,\"name\":\"X\"}]}") << 1
                               << u"הכרטיס \"X\" נמחק"_s << u"/owner/credit-cards/3"_s;
        QTest::newRow("wallets") << int(kWalletsTab) << QByteArray("{\"wallets\":[{\"id\":3,\"wallet_name\":\"X\"}]}")
                                 << 1 << u"הארנק \"X\" נמחק"_s << u"/owner/mobile-wallets/3"_s;
    }
    void accountTabs()
    {
        QFETCH(int, tab);
        QFETCH(QByteArray, reply);
        QFETCH(int, cards);
        QFETCH(QString, deleted);
        QFETCH(QString, path);
        open();
        // The cast is to the common base class, which lets one test body drive the bank, card and
        // wallet tabs.
        auto *list = show<FinanceAccountTab>(tab, QJsonDocument::fromJson(reply).object());
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->viewState() != u"loading"_s, 10000);
        QTRY_COMPARE(int(list->cards().size()), cards);
        if (cards == 0) {
            QCOMPARE(list->viewState(), u"empty"_s);
            return;
        }
        // The first reply answers the deletion, the second the list read that follows it. The
        // second holds no records, so the tab must end up empty even in the row that began with
        // two accounts: the view follows the new reply, not just the removal of one card.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        server().enqueue(CannedReply::json(200, QJsonObject{}));
        // The task stops at the confirmation dialog, so it is started without waiting for its end.
        // The click in confirm() lets it go on to the request.
        auto deleting = startTask(list->confirmDelete(3, u"X"_s));
        confirm();
        QTRY_VERIFY_WITH_TIMEOUT(deleting->finished, 10000);
        QCOMPARE(lastSnack(), deleted);
        QCOMPARE(requestsTo("DELETE", path).size(), 1);
        QTRY_COMPARE(list->viewState(), u"empty"_s);
    }

    void bankForms()
    {
        open();
        auto *bank = show<FinanceBankAccountsTab>(
            kBankTab, ledgerParse("{\"accounts\":[{\"bank_name\":\"לאומי\",\"branch\":\"8\"}]}"));
        QTRY_COMPARE_WITH_TIMEOUT(bank->viewState(), u"list"_s, 10000);
        // An account without an id offers no import.
        QVERIFY(!bank->cards().first()->findChild<QPushButton *>(u"FinanceBankImport"_s));
        // The record has a branch but no account number, and the line then holds the branch part
        // alone, with no separator left over.
        QCOMPARE(ledgerLines(bank->cards()), QStringList{u"סניף 8"_s});

        auto adding = startTask(bank->showAddDialog());
        QPointer<FinanceBankAccountDialog> dialog = waitPopup<FinanceBankAccountDialog>();
        QVERIFY(dialog);
        // Spaces alone count as no name. The account number is filled in, so the refusal can only
        // come from the name.
        dialog->bankNameField()->setText(u"  "_s);
        dialog->accountNumberField()->setText(u"123"_s);
        dialog->confirmButton()->click();
        QCOMPARE(lastSnack(), u"יש למלא שם בנק ומספר חשבון"_s);
        // A refusal leaves the dialog open, and the same dialog is then corrected and sent.
        QVERIFY(dialog);
        dialog->bankNameField()->setText(u" הפועלים "_s);
        dialog->branchField()->setText(u"612"_s);
        // Queued only now, because the refused press sends nothing and would leave the replies
        // waiting. The first answers the save and the second the list read after it, which brings
        // in the account with id 5 that is edited below.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        server().enqueue(CannedReply::json(200, ledgerParse("{\"accounts\":[{\"id\":5,\"bank_name\":\"הפועלים\"}]}")));
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(adding->finished, 10000);
        // Adding and editing name the branch differently: a new account sends "branch", while an
        // edit sends "branch_code" and leaves "branch" out. The bank name arrives without the
        // spaces typed around it.
        QJsonObject body = lastBody("POST", u"/owner/bank-accounts"_s);
        QCOMPARE(body.value(u"branch"_s).toString(), u"612"_s);
        QCOMPARE(body.value(u"bank_name"_s).toString(), u"הפועלים"_s);
        QVERIFY(!body.contains(u"branch_code"_s));
        QCOMPARE(lastSnack(), u"חשבון הבנק נוסף בהצלחה"_s);

        QTRY_COMPARE_WITH_TIMEOUT(bank->viewState(), u"list"_s, 10000);
        auto editing = startTask(bank->showEditDialog(bank->records().first()));
        QTRY_VERIFY((dialog = waitPopup<FinanceBankAccountDialog>()));
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        dialog->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(editing->finished, 10000);
        // The id in the path is the one from the list read after the add, so this step depends on
        // that reload having reached records().
        body = lastBody("POST", u"/owner/bank-accounts/5"_s);
        QVERIFY(body.contains(u"branch_code"_s));
        QVERIFY(!body.contains(u"branch"_s));

        // The import: a reply without counts reports 0; an oversized file is refused unsent.
        QTemporaryDir dir;
        FakeFilePicker files;
        QFile statement(dir.filePath(u"s.csv"_s));
        QVERIFY(statement.open(QIODevice::WriteOnly));
        statement.write("date,description,amount\n01/01/2025,x,5\n");
        // Closing writes the buffered bytes to disk, so the import finds the whole file when it
        // reads it by name.
        statement.close();
        files.answer = statement.fileName();
        server().clearRequests();
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        auto importing = startTask(bank->importTransactions(5, u"הפועלים"_s));
        QTRY_VERIFY_WITH_TIMEOUT(importing->finished, 10000);
        QCOMPARE(lastSnack(), u"יובאו 0 תנועות לחשבון הפועלים"_s);
        QCOMPARE(files.asked, (QStringList{u"csv"_s, u"xlsx"_s, u"xls"_s}));
        body = lastBody("POST", u"/owner/bank-accounts/5/import"_s);
        // The decoded body must equal the file byte for byte, line breaks included, which shows
        // the statement is sent as it is and not parsed first.
        QCOMPARE(QByteArray::fromBase64(body.value(u"file_base64"_s).toString().toLatin1()),
                 QByteArray("date,description,amount\n01/01/2025,x,5\n"));
        QCOMPARE(body.value(u"file_name"_s).toString(), u"s.csv"_s);

        QFile large(dir.filePath(u"big.csv"_s));
        QVERIFY(large.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused, so this also pins
        // which side of the boundary the limit itself is not tested on.
        large.write(QByteArray(ledger::kMaxStatementBytes + 1, 'a'));
        large.close();
        files.answer = large.fileName();
        // Drops the POST of the first import, otherwise the count of 0 below would include it.
        server().clearRequests();
        auto refused = startTask(bank->importTransactions(5, u"הפועלים"_s));
        QTRY_VERIFY_WITH_TIMEOUT(refused->finished, 10000);
        QCOMPARE(lastSnack(), ledger::statementTooLargeText());
        QCOMPARE(requestsTo("POST", u"/owner/bank-accounts/5/import"_s).size(), 0);

        // A statement the backend read only in part says so, and how much was left out.
        files.answer = statement.fileName();
        server().enqueue(CannedReply::json(200,
                                           ledgerParse(R"({"success":true,"imported_count":1990,"skipped_count":10,)"
                                                       R"("truncated":true,"left_out_count":8000})")));
        auto cut = startTask(bank->importTransactions(5, u"הפועלים"_s));
        QTRY_VERIFY_WITH_TIMEOUT(cut->finished, 10000);
        // The 2000 rows in the message are not a field of the reply: they equal the 1990 imported
        // plus the 10 skipped. The 8000 comes straight from left_out_count.
        QCOMPARE(lastSnack(),
                 u"יובאו 1990 תנועות לחשבון הפועלים. הקובץ ארוך מדי: נקראו רק 2000 השורות הראשונות, "
                 "ו-8000 שורות לא יובאו. יש לפצל את הקובץ ולייבא את השאר."_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::warning);
    }

    void cardsAndWallets()
    {
        // Wallet balances are worked out from these month entries, not from the wallets reply.
        // Wallet 1 gets 100 income less 40 expense, which is 60; wallet 2 gets 25 less 25, which
        // is 0. The amount may be a number or a string, and the direction may stand under
        // "category_type" or "type".
        const QJsonArray entries{ledgerParse("{\"mobile_wallet_id\":1,\"amount\":100,\"category_type\":\"income\"}"),
                                 ledgerParse("{\"mobile_wallet_id\":1,\"amount\":\"40\",\"type\":\"expense\"}"),
                                 ledgerParse("{\"mobile_wallet_id\":2,\"amount\":25,\"type\":\"income\"}"),
                                 ledgerParse("{\"mobile_wallet_id\":2,\"amount\":25,\"type\":\"expense\"}")};
        open(entries);
        auto *cards = show<FinanceCreditCardsTab>(
            kCardsTab,
            ledgerParse("{\"cards\":[{\"id\":1,\"name\":\"עסק\",\"last4\":\"1234\",\"card_type\":\"visa\",\"section\":"
                        "\"business\"}, {\"name\":\"ללא מזהה\",\"type\":\"amex\"}]}"));
        QTRY_COMPARE_WITH_TIMEOUT(cards->viewState(), u"list"_s, 10000);
        // The parts come from last4, the card type in capitals and the section, joined in that
        // order.
        QCOMPARE(ledgerLines(cards->cards()).first(), u"•••• 1234 · VISA · עסקי"_s);
        QVERIFY(cards->cards().first()->findChild<QToolButton *>(u"FinanceAccountEdit"_s));
        QVERIFY(!cards->cards().last()->findChild<QToolButton *>(u"FinanceAccountEdit"_s));
        QVERIFY(!cards->cards().last()->findChild<QToolButton *>(u"FinanceAccountDelete"_s));
        auto adding = startTask(cards->showAddDialog());
        QPointer<FinanceCreditCardDialog> dialog = waitPopup<FinanceCreditCardDialog>();
        QVERIFY(dialog);
        dialog->confirmButton()->click();
        QCOMPARE(lastSnack(), u"יש למלא שם כרטיס"_s);
        // The refused form is still open, and the task ends only when the dialog does. Cancelling
        // ends it without a request.
        dialog->cancelButton()->click();
        QTRY_VERIFY(adding->finished);
        QCOMPARE(requestsTo("POST", u"/owner/credit-cards"_s).size(), 0);

        auto *wallets = show<FinanceMobileWalletsTab>(
            kWalletsTab,
            ledgerParse("{\"wallets\":[{\"id\":1,\"wallet_name\":\"ביט\",\"wallet_type\":\"bit\",\"color\":\"#abc\"}, "
                        "{\"id\":2,\"wallet_name\":\"פייבוקס\",\"is_business\":true,\"color\":\"388e3c\"}, "
                        "{\"wallet_name\":\"בלי מזהה\"}]}"));
        QTRY_COMPARE_WITH_TIMEOUT(wallets->viewState(), u"list"_s, 10000);
        // The list may still show before the reply's cards are made.
        QTRY_VERIFY_WITH_TIMEOUT(wallets->cards().size() >= 2, 10000);
        const QStringList lines = ledgerLines(wallets->cards());
        // This wallet carries no is_business field and is shown as a business one, so a missing
        // flag does not mean home.
        QCOMPARE(lines.at(0), u"bit · עסקי · יתרה: 60 ₪"_s);
        // A sum of 0 shows no balance; `true` is no business flag.
        QCOMPARE(lines.at(1), u" · ביתי"_s);
        const QList<QWidget *> shown = wallets->cards();
        // The short form "#abc" is not widened to #aabbcc; the circle gets #ff7c9eb2 instead. The
        // second wallet's six digits without a hash are accepted and made opaque.
        QCOMPARE(shown.at(0)->findChild<QLabel *>(u"FinanceWalletCircle"_s)->property("shownColor").toString(),
                 u"#ff7c9eb2"_s);
        QCOMPARE(shown.at(1)->findChild<QLabel *>(u"FinanceWalletCircle"_s)->property("shownColor").toString(),
                 u"#ff388e3c"_s);
        // A wallet without an id offers neither edit nor delete.
        QVERIFY(!shown.at(2)->findChild<QToolButton *>(u"FinanceAccountEdit"_s));
        QVERIFY(!shown.at(2)->findChild<QToolButton *>(u"FinanceAccountDelete"_s));
    }

    void quickExpenses()
    {
        // The entries vary on purpose: a quick entry is known by its source or its section, in any
        // of the spellings used here, and its amount may be a string or stand under "sum". The
        // last entry is neither, so four of the five become cards and the 999 must not appear in
        // the sums.
        const QJsonArray entries{
            ledgerParse("{\"id\":7,\"source\":\"quick_expense\",\"status\":\"pending\",\"amount\":\"12.5\",\"title\":"
                        "\"חלב\",\"category_id\":4}"),
            ledgerParse(
                "{\"id\":\"8\",\"section\":\"Quick\",\"status\":\"approved\",\"sum\":30,\"payment_method\":\"cash\"}"),
            ledgerParse("{\"id\":9,\"source\":\"quick\",\"amount\":100}"),
            ledgerParse("{\"source\":\"quick\",\"status\":\"pending\",\"amount\":1,\"title\":\"בלי מזהה\"}"),
            ledgerParse("{\"id\":10,\"section\":\"business\",\"amount\":999}")};
        const QJsonArray categories{ledgerParse("{\"id\":4,\"name\":\"food\",\"name_he\":\"מזון\"}")};
        // Every reload of the month answers the same month.
        server().setDefaultReply(CannedReply::json(
            200, QJsonObject{{u"success"_s, true}, {u"entries"_s, entries}, {u"categories"_s, categories}}));
        open(entries, categories);
        // The tab is opened without show(), which would queue a list reply. This tab works from
        // the month already loaded, and the unused reply would go to some later request.
        screen->tabBar()->setCurrentIndex(kQuickTab);
        auto *quick = qobject_cast<FinanceQuickExpensesTab *>(screen->tab(kQuickTab));
        QTRY_COMPARE(quick->state(), u"list"_s);
        QCOMPARE(quick->cards().size(), 4);
        // Pending is 12.5 + 1 = 13.5, approved is 30, and the last figure is all four quick
        // entries: 12.5 + 30 + 100 + 1 = 143.5. The entry of 100 has no status, so it counts in
        // the total alone.
        const QStringList sums{u"13.5 ₪"_s, u"30 ₪"_s, u"0 ₪"_s, u"143.5 ₪"_s};
        QStringList shown;
        for (const QString &sum : quick->sumTexts())
            shown.append(ledgerPlain(sum));
        QCOMPARE(shown, sums);
        // The sums ignore the filters.
        quick->setStatusFilter(u"approved"_s);
        QTRY_COMPARE(quick->cards().size(), 1);
        shown.clear();
        for (const QString &sum : quick->sumTexts())
            shown.append(ledgerPlain(sum));
        QCOMPARE(shown, sums);
        quick->setStatusFilter(u"all"_s);
        // An entry without an id has no menu.
        QTRY_COMPARE(quick->cards().size(), 4);
        // Cards keep the order of the entries, so index 3 is the fourth entry, the one without an
        // id.
        QCOMPARE(quick->cards().at(3)->findChildren<QToolButton *>(u"FinanceQuickMenu"_s).size(), 0);

        // A typed add: source "quick" and the shown month, no receipt.
        auto adding = startTask(quick->openManualEntry());
        QPointer<FinanceQuickExpenseSheet> sheet = waitPopup<FinanceQuickExpenseSheet>();
        QVERIFY(sheet);
        sheet->amountField()->setText(u"0"_s);
        sheet->saveButton()->click();
        QCOMPARE(lastSnack(), u"נא להזין סכום תקין"_s);
        // The comma is read as a thousands separator, so the body must carry 1250.5.
        sheet->amountField()->setText(u"1,250.5"_s);
        sheet->descriptionField()->setPlainText(u"מכולת"_s);
        server().enqueue(CannedReply::json(200, ledgerParse("{\"success\":true,\"entry_id\":11}")));
        sheet->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(adding->finished, 15000);
        QJsonObject body = lastBody("POST", u"/owner/finance/expenses"_s);
        QCOMPARE(body.value(u"source"_s).toString(), u"quick"_s);
        QCOMPARE(body.value(u"amount"_s).toDouble(), 1250.5);
        QCOMPARE(body.value(u"year"_s).toInt(), 2025);
        QCOMPARE(body.value(u"month"_s).toInt(), 1);
        QVERIFY(!body.contains(u"receipt_image_base64"_s));
        QVERIFY(bridge->snacks.contains(u"ההוצאה נוספה בהצלחה"_s));
        // The save makes the month load again. Waiting for it keeps that load from taking the
        // reply queued for the next save.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->month().loading, 10000);

        // From the camera: the photo travels with its name.
        QTemporaryDir dir;
        // A real JPEG is written, so the sheet has a file it can open and show as the receipt.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString photo = dir.filePath(u"receipt.jpg"_s);
        QVERIFY(image.save(photo, "JPG"));
        FakeImagePicker picker;
        picker.answer = PickedImage{photo, false};
        auto camera = startTask(quick->openCamera());
        QTRY_VERIFY((sheet = waitPopup<FinanceQuickExpenseSheet>()));
        QCOMPARE(picker.requests.first().source, ImageSource::camera);
        QCOMPARE(picker.requests.first().limits.quality, std::optional<int>(85));
        QVERIFY(sheet->receiptView());
        sheet->amountField()->setText(u"20"_s);
        server().enqueue(CannedReply::json(200, ledgerParse("{\"success\":true,\"entry_id\":12}")));
        sheet->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(camera->finished, 15000);
        body = lastBody("POST", u"/owner/finance/expenses"_s);
        // Only the file name is sent, without the temporary directory.
        QCOMPARE(body.value(u"receipt_image_name"_s).toString(), u"receipt.jpg"_s);
        QVERIFY(!body.value(u"receipt_image_base64"_s).toString().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->month().loading, 10000);

        // An edit with "ללא" sends no category.
        auto editing = startTask(quick->openManualEntry(entries.first().toObject()));
        QTRY_VERIFY((sheet = waitPopup<FinanceQuickExpenseSheet>()));
        QCOMPARE(sheet->amountField()->text(), u"12.5"_s);
        // The box holds category ids as item data, so the entry's category 4 is chosen by id and
        // not by position. Index 0, picked next, is the choice for no category.
        QCOMPARE(sheet->categoryBox()->currentData().toLongLong(), 4);
        sheet->categoryBox()->setCurrentIndex(0);
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        sheet->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(editing->finished, 15000);
        body = lastBody("POST", u"/owner/quick-expenses/7"_s);
        QCOMPARE(body.value(u"amount"_s).toDouble(), 12.5);
        QVERIFY(!body.contains(u"category_id"_s));
        QVERIFY(bridge->snacks.contains(u"ההוצאה עודכנה"_s));
    }

    void vendors()
    {
        open();
        auto *tab = show<FinanceVendorsTab>(
            kVendorsTab,
            ledgerParse("{\"vendors\":[{\"id\":1,\"vendor_display_name\":\"ABC "
                        "Market\",\"vendor_type\":\"business\",\"source\":\"ai\"}, "
                        "{\"id\":2,\"vendor_pattern\":\"xyz\",\"vendor_type\":\"home\",\"source\":\"manual\"}], "
                        "\"summary\":{\"total\":12.5,\"business\":1,\"home\":1,\"auto_learned\":0}}"));
        QTRY_COMPARE_WITH_TIMEOUT(tab->state(), u"list"_s, 10000);
        // The figures come from the summary, not from counting the records: the last stays 0
        // although one vendor has source "ai". A total of 12.5 is no whole number and shows as 0.
        QCOMPARE(tab->figureTexts(), (QStringList{u"0"_s, u"1"_s, u"1"_s, u"0"_s}));
        QTRY_COMPARE(tab->cards().size(), 2);
        // The search drops the leading space and ignores case, so it finds "ABC Market" and leaves
        // out "xyz".
        tab->searchField()->setText(u" abc"_s);
        QTRY_COMPARE(tab->cards().size(), 1);
        tab->searchField()->clear();
        tab->chip(u"🏢 עסקי"_s)->click();
        QTRY_COMPARE(tab->cards().size(), 1);
        QVERIFY(tab->chip(u"🏢 עסקי"_s)->isChecked());
        // A second press on the chosen chip removes the filter, and the chip for all types becomes
        // the checked one again.
        tab->chip(u"🏢 עסקי"_s)->click();
        QTRY_COMPARE(tab->cards().size(), 2);
        QVERIFY(tab->chip(u"כל הסוגים"_s)->isChecked());

        // The editor: blanks refused unsent; one save however often it is pressed; source "manual".
        auto editing = startTask(tab->openVendorEditor(tab->filtered().first()));
        QPointer<FinanceVendorEditor> editor = waitPopup<FinanceVendorEditor>();
        QVERIFY(editor);
        editor->displayNameField()->setText(u"  "_s);
        editor->confirmButton()->click();
        QCOMPARE(lastSnack(), u"שדות חובה: שם תצוגה ותבנית זיהוי"_s);
        editor->displayNameField()->setText(u"ABC"_s);
        editor->patternField()->setText(u"ABC"_s);
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        server().enqueue(CannedReply::json(200, ledgerParse("{\"vendors\":[]}")));
        editor->confirmButton()->click();
        // Checked right after the click, with no wait, so the button must be disabled before the
        // reply arrives. The next click then does nothing, and one POST is counted below.
        QVERIFY(!editor->confirmButton()->isEnabled());
        editor->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(editing->finished, 10000);
        QCOMPARE(requestsTo("POST", u"/owner/vendors/1"_s).size(), 1);
        // The record came with source "ai"; saving it by hand changes that.
        QCOMPARE(lastBody("POST", u"/owner/vendors/1"_s).value(u"source"_s).toString(), u"manual"_s);
        QVERIFY(bridge->snacks.contains(u"הספק עודכן"_s));
        // Without a summary the total is the number of records.
        QTRY_COMPARE_WITH_TIMEOUT(tab->state(), u"list"_s, 10000);
        QCOMPARE(tab->figureTexts().first(), u"0"_s);
        QCOMPARE(tab->cards().size(), 0);
    }

    void reconciliation()
    {
        open();
        auto *tab = show<FinanceReconciliationTab>(
            kReconciliationTab, ledgerParse("{\"income_tx\":500,\"income_doc\":\"320\", \"uncategorized\":2.7}"));
        QTRY_COMPARE_WITH_TIMEOUT(tab->state(), u"list"_s, 10000);
        QCOMPARE(requestsTo("GET", u"/owner/reconciliation"_s).first().queryValue(u"month"_s), u"1"_s);
        QTRY_COMPARE(tab->rowTexts(u"הכנסות"_s).size(), 3);
        QStringList income;
        for (const QString &text : tab->rowTexts(u"הכנסות"_s))
            income.append(ledgerPlain(text));
        // The third row is the difference of the first two: 500 - 320 = 180, with the document sum
        // given as a string.
        QCOMPARE(income, (QStringList{u"500 ₪"_s, u"320 ₪"_s, u"180 ₪"_s}));
        // The 2.7 in the reply is cut to 2, not rounded to 3.
        QCOMPARE(tab->uncategorizedLabel()->text(), u"תנועות ללא קטגוריה: 2"_s);
        // The screen loading the same month again does not reload the tab.
        server().enqueue(CannedReply::json(200, QJsonObject{}), 4);
        screen->loadAll();
        // The second forecast request shows that the new load has really begun; only then does the
        // unchanged count of reconciliation requests mean anything.
        QTRY_COMPARE_WITH_TIMEOUT(int(requestsTo("GET", u"/owner/finance/forecast"_s).size()), 2, 10000);
        QTRY_VERIFY(!screen->month().loading);
        QCOMPARE(requestsTo("GET", u"/owner/reconciliation"_s).size(), 1);

        // The sheet: credit asks type=credit, a match carries it, the star marks the equal amount.
        server().enqueue(CannedReply::json(
            200, ledgerParse("{\"transactions\":[{\"id\":1,\"amount\":-50,\"description\":\"a\"}]}")));
        auto sheetTask = startTask(tab->showUnreconciled());
        QPointer<FinanceUnreconciledSheet> sheet = waitPopup<FinanceUnreconciledSheet>();
        QVERIFY(sheet);
        QTRY_COMPARE_WITH_TIMEOUT(sheet->cards().size(), 1, 10000);
        QCOMPARE(requestsTo("GET", u"/owner/reconciliation/unreconciled"_s).last().queryValue(u"type"_s), u"bank"_s);
        // The reply had no documents, so the task ends by itself with a message and there is no
        // dialog to wait for.
        auto none = startTask(sheet->matchDialog(sheet->transactions().first()));
        QTRY_VERIFY(none->finished);
        QCOMPARE(lastSnack(), u"אין מסמכים פתוחים להתאמה"_s);

        server().enqueue(
            CannedReply::json(200,
                              ledgerParse("{\"transactions\":[{\"id\":4,\"amount\":\"-220\",\"description\":\"PAZ\"}], "
                                          "\"documents\":[{\"id\":8,\"amount\":100,\"title\":\"a\"},{\"id\":9,"
                                          "\"amount\":220,\"vendor_name\":\"פז\"}]}")));
        sheet->segment(u"credit"_s)->click();
        // The wait is on the documents because both replies hold one transaction: the number of
        // cards would already be 1 before the new reply arrived, while the documents go from 0 to
        // 2.
        QTRY_COMPARE_WITH_TIMEOUT(sheet->documents().size(), 2, 10000);
        QCOMPARE(requestsTo("GET", u"/owner/reconciliation/unreconciled"_s).last().queryValue(u"type"_s), u"credit"_s);
        auto matching = startTask(sheet->matchDialog(sheet->transactions().first()));
        QPointer<FinanceMatchDialog> dialog = waitPopup<FinanceMatchDialog>();
        QVERIFY(dialog);
        const QList<QPushButton *> choices = dialog->findChildren<QPushButton *>(u"FinanceMatchChoice"_s);
        QCOMPARE(choices.size(), 2);
        // The amounts are compared without their sign: the transaction of "-220" matches the
        // document of 220 and not the one of 100.
        QVERIFY(!choices.at(0)->property("starred").toBool());
        QVERIFY(choices.at(1)->property("starred").toBool());
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        choices.at(1)->click();
        QTRY_VERIFY_WITH_TIMEOUT(matching->finished, 10000);
        const QJsonObject body = lastBody("POST", u"/owner/reconciliation/match"_s);
        QCOMPARE(body.value(u"transaction_type"_s).toString(), u"credit"_s);
        QCOMPARE(body.value(u"transaction_id"_s).toInt(), 4);
        QCOMPARE(body.value(u"document_id"_s).toInt(), 9);
        QCOMPARE(lastSnack(), u"ההתאמה נשמרה"_s);
        // The tab reloads its summary after the match.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("GET", u"/owner/reconciliation"_s).size(), 2, 10000);
        // The sheet stays open after a match, and its task ends only once the sheet is finished.
        sheet->finish();
        QTRY_VERIFY(sheetTask->finished);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
NUVELA_TEST_MAIN(TstFinanceLedgers)
#include "tst_finance_ledgers.moc"
