// The finance screen against a scripted backend: the overview's figures
// from both summary shapes and from the entries, the month moving back over
// a year's end with the exports of that month, the entry sheet's amounts,
// body and refusals (also without a session), deleting an entry, a load
// overtaken by a later one, the forecast's chart and the categories'
// colour, and the addresses an export may open.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/finance/entries/finance_categories_tab.h"
#include "screens/owner/finance/entries/finance_color_picker.h"
#include "screens/owner/finance/entries/finance_entry_sheet.h"
#include "screens/owner/finance/entries/finance_expense_tab.h"
#include "screens/owner/finance/entries/finance_forecast_tab.h"
#include "screens/owner/finance/entries/finance_income_tab.h"
#include "screens/owner/finance/entries/finance_overview_tab.h"
#include "screens/owner/finance/finance_screen.h"
#include "services/api/secure_reply_address.h"
#include "services/finance/finance_rules.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/page/list_parts.h"

#include "support/fake_url_launcher.h"
#include "support/session_screen_fixture.h"
#include "support/test_main.h"

#include <QChartView>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Drops the two direction marks, the no-break space and the blank from its own copy, so amounts
// compare by sign, digits and currency sign alone.
QString plain(QString text)
{
    for (const QChar mark : {QChar(0x200F), QChar(0x200E), QChar(0x00A0), QChar(u' ')})
        text.remove(mark);
    return text;
}

// Builds a cash flow entry. The amount is a QJsonValue so that a test can send it as text or as a
// number. The date stays 9 January 2025 whatever month is being loaded.
QJsonObject entry(qint64 id, const QString &type, const QJsonValue &amount, const QString &description)
{
    QJsonObject out{
        {u"type"_s, type}, {u"amount"_s, amount}, {u"description"_s, description}, {u"date"_s, u"2025-01-09"_s}};
    // An id of 0 leaves the field out, which gives an entry the backend could not be asked to
    // delete. Other ids are sent as text.
    if (id > 0)
        out.insert(u"id"_s, QString::number(id));
    return out;
}

// The opening balance is text on purpose: the overview's first card must still show 18,500.
QJsonObject cashflowReply(const QJsonArray &entries, const QJsonArray &categories = {})
{
    return {{u"success"_s, true},
            {u"entries"_s, entries},
            {u"categories"_s, categories},
            {u"opening_balance"_s, u"18500"_s}};
}

// Builds a chain of months from January 2025. With a start of 1,000 the closings run 200, 800,
// 1,400, 600 and so on, a gain of 400 per three months, so 24 months end at 1,000 + 8 * 400 =
// 4,200.
QJsonObject forecastReply(int months)
{
    static const QStringList names{u"ינואר"_s, u"פברואר"_s, u"מרץ"_s,    u"אפריל"_s,   u"מאי"_s,    u"יוני"_s,
                                   u"יולי"_s,  u"אוגוסט"_s, u"ספטמבר"_s, u"אוקטובר"_s, u"נובמבר"_s, u"דצמבר"_s};
    QJsonArray rows;
    double balance = 1000;
    for (int i = 0; i < months; ++i) {
        // The first of each three months loses 800 and the other two gain 600, so the chart's line
        // goes down as well as up.
        const double closing = balance + (i % 3 == 0 ? -800 : 600);
        // Names start again after twelve rows while the year moves on: row 12 is January of 2025 +
        // 12 / 12 = 2026.
        rows.append(QJsonObject{{u"month_name"_s, names.at(i % 12)},
                                {u"year"_s, 2025 + i / 12},
                                {u"opening"_s, balance},
                                {u"income"_s, 5000},
                                {u"expense"_s, u"4400"_s},
                                {u"closing"_s, closing}});
        // Each month opens with the balance the one before it closed with.
        balance = closing;
    }
    return {{u"forecast"_s, rows},
            {u"summary"_s,
             QJsonObject{{u"starting_balance"_s, 1000}, {u"credit_limit"_s, 20000}, {u"final_balance"_s, balance}}}};
}

} // namespace

// Tests queue replies first and open the screen afterwards, because opening starts a load. The
// screen is held in a QPointer, which becomes null if the window destroys it. Tabs are reached by
// their index in the tab bar.
class TstFinanceScreen : public QObject, SessionScreenFixture {
    Q_OBJECT

    QPointer<FinanceScreen> screen;

    // The four replies of one month's load, in the order it asks.
    void enqueueMonth(const QJsonObject &summary, const QJsonObject &cashflow = cashflowReply({}),
                      const QJsonObject &categories = {{u"categories"_s, QJsonArray()}},
                      const QJsonObject &forecast = {})
    {
        // The queue matches replies to requests by position and not by address. Swapping two of
        // these lines would give a request another one's body.
        server().enqueue(CannedReply::json(200, summary));
        server().enqueue(CannedReply::json(200, cashflow));
        server().enqueue(CannedReply::json(200, categories));
        server().enqueue(CannedReply::json(200, forecast));
    }
    // Waits for a load to end. The forecast is a load's last request, so its count tells that a
    // new load got that far. The loading flag alone could still be false from before. The argument
    // is the total since init, not the number of new loads: 1 after opening, 2 after the first
    // reload.
    void waitLoaded(int forecasts)
    {
        QTRY_COMPARE_WITH_TIMEOUT(int(requestsTo("GET", u"/owner/finance/forecast"_s).size()), forecasts, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->month().loading, 10000);
    }
    // The month's replies must be queued before this call, or the first load takes the server's
    // default ones.
    void open(QSize size = QSize(500, 900))
    {
        screen = new FinanceScreen(owner.get(), auth.get());
        QVERIFY(showWindow(size));
        window->navigator->push(screen, {u"FinanceScreen"_s});
    }
    template <class T>
    T *tabOf(int index)
    {
        // Gives null when the tab at that index is of another type.
        return qobject_cast<T *>(screen->tab(index));
    }
    // The popup once it is shown (null when it never came).
    template <class T>
    QPointer<T> waitPopup()
    {
        // A QPointer, so the caller can later see that the popup has been destroyed, as the tests
        // do with !sheet and !dialog. The assignment inside the wait's condition is intended: each
        // poll looks again.
        QPointer<T> popup;
        (void)QTest::qWaitFor([&] { return bool(popup = window->root->findChild<T *>()); }, 5000);
        return popup;
    }
    // The four cards in order: opening balance, income, expenses, net.
    QStringList figures() { return tabOf<FinanceOverviewTab>(0)->figureTexts(); }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    void init()
    {
        // The session must exist before the clock, the identity and the owner provider are set on
        // it.
        startSession();
        // Fixes the month the screen opens on to January 2025, so that one step back crosses the
        // year's end.
        fx->clock.setNow(QDateTime(QDate(2025, 1, 15), QTime(9, 0)));
        assumeIdentity(UserType::owner);
        addOwner();
        // Drops what the setup sent. waitLoaded and the request counts need to start from zero.
        server().clearRequests();
    }
    void cleanup() { endSession(); }

    void overviewFigures()
    {
        // The entries' sums, 300 and 50, differ from the summaries' figures below, so the cards
        // show which source was used.
        const QJsonArray entries{entry(1, u"income"_s, u"300"_s, u"יריד"_s), entry(2, u"expense"_s, 50, u"חשמל"_s)};
        // The first summary shape: the figures are nested under this_month and include the net.
        enqueueMonth(
            {{u"summary"_s,
              QJsonObject{{u"this_month"_s, QJsonObject{{u"income"_s, 1000}, {u"expenses"_s, 400}, {u"net"_s, 600}}}}}},
            cashflowReply(entries));
        open();
        waitLoaded(1);
        QCOMPARE(screen->tabBar()->count(), 14);
        QCOMPARE(screen->tabBar()->tabText(8), u"🏷\uFE0F תגיות"_s);
        QCOMPARE(screen->monthTitle()->text(), u"ינואר 2025"_s);
        QCOMPARE(lastTo(u"/owner/finance/summary"_s)->queryValue(u"year"_s), u"2025"_s);
        QCOMPARE(lastTo(u"/owner/finance/summary"_s)->queryValue(u"month"_s), u"1"_s);
        // The cards may appear slightly after the load ends, so their number is waited for before
        // they are read by index.
        QTRY_COMPARE(figures().size(), 4);
        QStringList shown = figures();
        // This figure comes from the cash flow reply's opening balance. The other three come from
        // the summary.
        QCOMPARE(plain(shown.at(0)), u"18,500₪"_s);
        QCOMPARE(plain(shown.at(1)), u"1,000₪"_s);
        QCOMPARE(plain(shown.at(2)), u"400₪"_s);
        QCOMPARE(plain(shown.at(3)), u"600₪"_s);

        // The second shape is flat, has other key names and no net, so the net is worked out: 500
        // - 200 = 300. The entries would have given 250.
        enqueueMonth({{u"income_total"_s, 500}, {u"expense_total"_s, 200}}, cashflowReply(entries));
        screen->loadAll();
        waitLoaded(2);
        // value(3) gives an empty text instead of failing while the cards are being rebuilt, so
        // the comparison can be retried.
        QTRY_COMPARE(plain(figures().value(3)), u"300₪"_s);

        // Both figures 0: the cards sum the month's entries.
        enqueueMonth({{u"total_income"_s, 0}, {u"total_expenses"_s, 0}}, cashflowReply(entries));
        screen->loadAll();
        waitLoaded(3);
        // Income comes from the text amount "300" and expenses from the number 50, leaving a net
        // of 250.
        QTRY_COMPARE(plain(figures().value(1)), u"300₪"_s);
        QCOMPARE(plain(figures().at(2)), u"50₪"_s);
        QCOMPARE(plain(figures().at(3)), u"250₪"_s);
        // The entries are split by their type, one to each list.
        QCOMPARE(screen->month().incomeEntries.size(), 1);
        QCOMPARE(screen->month().expenseEntries.size(), 1);
    }

    void backOverTheYearAndExports()
    {
        FakeUrlLauncher launcher;
        enqueueMonth({});
        open();
        waitLoaded(1);
        enqueueMonth({});
        screen->shiftMonth(-1);
        // Read straight after shiftMonth: the title changes at once and does not wait for the
        // load.
        QCOMPARE(screen->monthTitle()->text(), u"דצמבר 2024"_s);
        waitLoaded(2);
        QCOMPARE(lastTo(u"/owner/finance/cashflow"_s)->queryValue(u"year"_s), u"2024"_s);
        QCOMPARE(lastTo(u"/owner/finance/cashflow"_s)->queryValue(u"month"_s), u"12"_s);
        // The forecast takes its first month under another name, start_month, and must move along
        // with the rest.
        QCOMPARE(lastTo(u"/owner/finance/forecast"_s)->queryValue(u"start_month"_s), u"12"_s);

        // The export covers exactly that month; no address is a failure.
        auto *overview = tabOf<FinanceOverviewTab>(0);
        // A successful status without an address leaves nothing to download, so the screen reports
        // it as a failed export.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        overview->pdfButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(lastTo(u"/owner/finance/export/pdf"_s), 5000);
        // Start and end are the same month, so the export covers December 2024 alone. The values
        // are sent as numbers.
        QCOMPARE(lastTo(u"/owner/finance/export/pdf"_s)->json.toObject(),
                 (QJsonObject{
                     {u"start_year"_s, 2024}, {u"start_month"_s, 12}, {u"end_year"_s, 2024}, {u"end_month"_s, 12}}));
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"ייצוא ל-PDF נכשל"_s, 5000);
        // The button works again once the export has failed. The tab is looked up afresh in case
        // it was rebuilt meanwhile.
        QTRY_VERIFY(tabOf<FinanceOverviewTab>(0)->pdfButton()->isEnabled());
        QVERIFY(launcher.opened.isEmpty());

        // An address that is not https (the backend is on this machine, the file is not) stays shut.
        server().enqueue(
            CannedReply::json(200, QJsonObject{{u"download_url"_s, u"http://files.example.org/c.xlsx"_s}}));
        // Awaits the export directly and not through a button, so the notice can be read as soon
        // as runTask returns.
        runTask(screen->exportCashflowExcel());
        QCOMPARE(lastSnack(), insecureReplyAddressText());
        QVERIFY(launcher.opened.isEmpty());
        server().enqueue(
            CannedReply::json(200, QJsonObject{{u"download_url"_s, u"https://files.example.org/c.pdf"_s}}));
        runTask(screen->exportCashflowPdf());
        // Exactly this one address has been opened. The refused http address left no trace in the
        // list.
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(u"https://files.example.org/c.pdf"_s)});
        // From here on the launcher acts as a system that cannot open an address. The screen must
        // then say so instead of staying silent.
        launcher.systemOpens = false;
        server().enqueue(
            CannedReply::json(200, QJsonObject{{u"download_url"_s, QString(server().siteUrl() + u"/c.pdf"_s)}}));
        runTask(screen->exportCashflowPdf());
        QCOMPARE(lastSnack(), u"לא ניתן לפתוח את הקישור להורדה"_s);
        // Both flags must be cleared after failures too, not just after a successful export.
        QVERIFY(!screen->month().exportingPdf && !screen->month().exportingExcel);
    }

    void entrySheet()
    {
        // One expense category with its id as text, one whose id is not a number, and one for
        // income. The cash flow reply has no categories of its own here, so the ones from this
        // list are used.
        const QJsonObject categories{
            {u"categories"_s,
             QJsonArray{QJsonObject{{u"id"_s, u"7"_s}, {u"name_he"_s, u"חשמל"_s}, {u"type"_s, u"expense"_s}},
                        QJsonObject{{u"id"_s, u"x"_s}, {u"name"_s, u"bad"_s}},
                        QJsonObject{{u"id"_s, 1}, {u"name_he"_s, u"תשלומי הורים"_s}, {u"type"_s, u"income"_s}}}}};
        enqueueMonth({}, cashflowReply({}), categories);
        open();
        waitLoaded(1);
        screen->addButton()->click();
        QPointer<SheetListRow> addExpense;
        // The row belongs to a popup that takes a moment to appear, so it is searched for again
        // until it is found.
        QTRY_VERIFY_WITH_TIMEOUT((addExpense = window->root->findChild<SheetListRow *>(u"FinanceAddExpense"_s)), 5000);
        addExpense->click();
        QPointer<FinanceEntrySheet> sheet = waitPopup<FinanceEntrySheet>();
        QVERIFY(sheet);
        QVERIFY(sheet->categoryBox());
        // "ללא" and the expense category with a usable id; the income category is not offered.
        QCOMPARE(sheet->categoryBox()->count(), 2);
        QCOMPARE(sheet->categoryBox()->itemText(1), u"חשמל"_s);
        saveShot(window->root.get(), u"finance_entry_sheet_500"_s);

        // The total over all addresses, to prove that the refused amounts below never left the
        // sheet.
        const int before = server().count();
        // Zero, a negative number and plain text are all refused before a request is made. The
        // sheet stays usable, since the same one goes on to save a correct amount.
        for (const QString &wrong : {u"0"_s, u"-3"_s, u"abc"_s}) {
            sheet->amountField()->setText(wrong);
            sheet->saveButton()->click();
            QCOMPARE(lastSnack(), u"נא להזין סכום תקין"_s);
        }
        QCOMPARE(server().count(), before);

        // The thousands comma is accepted and removed: "1,250.5" is sent as the number 1250.5.
        sheet->amountField()->setText(u"1,250.5"_s);
        // Index 0 is the entry for no category, so 1 selects the category whose id is 7.
        sheet->categoryBox()->setCurrentIndex(1);
        // The holder's summary and the month's reload take the default replies.
        server().enqueue(CannedReply::json(201, QJsonObject{{u"success"_s, true}, {u"entry_id"_s, 9}}));
        sheet->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(lastTo(u"/owner/finance/expenses"_s), 5000);
        // An empty description is still sent. Year and month are those of the month shown, and the
        // id, which arrived as the text "7", goes out as a number.
        QCOMPARE(lastTo(u"/owner/finance/expenses"_s)->json.toObject(),
                 (QJsonObject{{u"amount"_s, 1250.5},
                              {u"description"_s, u""_s},
                              {u"year"_s, 2025},
                              {u"month"_s, 1},
                              {u"category_id"_s, 7}}));
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"ההוצאה נוספה"_s, 5000);
        // The sheet closes after a successful save. The QPointer turns null once it is destroyed.
        QTRY_VERIFY(!sheet);
    }

    void refusedAndSignedOutSaves()
    {
        enqueueMonth({});
        open();
        waitLoaded(1);
        // A refusal keeps the sheet open with its input.
        auto task = startTask(screen->showTransactionSheet(true));
        QPointer<FinanceEntrySheet> sheet = waitPopup<FinanceEntrySheet>();
        QVERIFY(sheet);
        // With no categories loaded the sheet has no category box at all, so code that uses it
        // must check for null.
        QVERIFY(!sheet->categoryBox());
        sheet->amountField()->setText(u"40"_s);
        // Queued before the click, because the save takes the next reply in line.
        server().enqueue(CannedReply::json(
            400, QJsonObject{{u"code"_s, u"rest_invalid_param"_s}, {u"message"_s, u"התיאור ארוך מדי."_s}}));
        sheet->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"התיאור ארוך מדי."_s, 5000);
        QVERIFY(sheet);
        // The typed amount is still there, so the user can correct the entry and does not have to
        // type it again.
        QCOMPARE(sheet->amountField()->text(), u"40"_s);
        QVERIFY(lastTo(u"/owner/finance/income"_s));

        // Without a session nothing is sent and nothing is reported as saved.
        OwnerProvider signedOut;
        QStringList reported;
        bool saved = false;
        // The sheet is built directly, without the screen. The callbacks below refer to reported
        // and saved, which are declared earlier and so outlive it.
        FinanceEntrySheet lonely(false, {}, QDate(2025, 1, 1), &signedOut);
        lonely.setOnError([&reported](const QString &text) { reported.append(text); });
        lonely.setOnSaved([&saved] { saved = true; });
        lonely.amountField()->setText(u"12"_s);
        const int sent = server().count();
        // Calls submit itself, so the outcome is complete when runTask returns and no waiting is
        // needed.
        runTask(lonely.submit());
        QCOMPARE(reported, QStringList{u"לא מחובר"_s});
        // The amount is valid, so the missing session is the reason for the refusal, and the saved
        // callback must not run.
        QVERIFY(!saved);
        QCOMPARE(server().count(), sent);
    }

    void deletingAnEntry()
    {
        // An expense that can be deleted, an expense without an id or a description, and an income
        // entry with an id.
        const QJsonArray entries{entry(5, u"expense"_s, u"80.5"_s, u"ניקיון"_s), entry(0, u"expense"_s, 10, QString()),
                                 entry(6, u"income"_s, 300, u"יריד"_s)};
        enqueueMonth({}, cashflowReply(entries));
        open();
        waitLoaded(1);
        screen->tabBar()->setCurrentIndex(2);
        auto *expenses = tabOf<FinanceExpenseTab>(2);
        QCOMPARE(expenses->cards().size(), 2);
        // Both expenses have a card, but just the one with an id gets a delete button, as the
        // request's address needs the id.
        QCOMPARE(list_parts::shownChildren<QToolButton>(expenses, u"FinanceEntryDelete"_s).size(), 1);
        // The income tab offers no deleting, even for entry 6, which has an id.
        QVERIFY(list_parts::shownChildren<QToolButton>(tabOf<FinanceIncomeTab>(1), u"FinanceEntryDelete"_s).isEmpty());
        QStringList titles;
        for (QLabel *title : list_parts::shownChildren<QLabel>(expenses, u"FinanceEntryTitle"_s))
            titles.append(title->text());
        // An empty description is replaced by a placeholder, so the card keeps a title.
        QCOMPARE(titles, (QStringList{u"ניקיון"_s, u"(ללא תיאור)"_s}));
        // The amounts in the finance screens' money form, the sign placed by it.
        QStringList amounts;
        for (QLabel *amount : list_parts::shownChildren<QLabel>(expenses, u"FinanceEntryAmount"_s))
            amounts.append(amount->text());
        // Expenses arrive as positive amounts and are shown as negative changes.
        QCOMPARE(amounts,
                 (QStringList{finance::moneyChange(-80.5, finance::MoneyPlaces::exact),
                              finance::moneyChange(-10, finance::MoneyPlaces::exact)}));
        // The exact form keeps the half that rounding would drop: 80.5 stays -80.5.
        QCOMPARE(plain(amounts.first()), u"-80.5₪"_s);
        QCOMPARE(plain(list_parts::shownChildren<QLabel>(tabOf<FinanceIncomeTab>(1), u"FinanceEntryAmount"_s)
                           .value(0)
                           ->text()),
                 u"+300₪"_s);

        // A tap outside the dialog deletes nothing.
        auto dismissed = startTask(screen->confirmDeleteEntry(5));
        QPointer<ConfirmDialog> dialog = waitPopup<ConfirmDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->confirmButton()->text(), u"מחיקה"_s);
        // Ends the dialog without a confirmation, as a tap outside it does.
        dialog->finish();
        QTRY_VERIFY(dismissed->finished);
        // The old dialog must be gone before the next waitPopup, which would otherwise find it
        // again and return the wrong one.
        QTRY_VERIFY(!dialog);
        QVERIFY(requestsTo("DELETE", u"/owner/finance/entries/5"_s).isEmpty());

        // This time the way goes through the card's own button, which belongs to entry 5.
        list_parts::shownChild<QToolButton>(expenses, u"FinanceEntryDelete"_s)->click();
        dialog = waitPopup<ConfirmDialog>();
        QVERIFY(dialog);
        // The reply to the deletion comes first, then the four replies of the month's reload that
        // follows it. All must be queued before the click.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        enqueueMonth({}, cashflowReply({}));
        dialog->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"התנועה נמחקה"_s, 5000);
        QCOMPARE(requestsTo("DELETE", u"/owner/finance/entries/5"_s).size(), 1);
        // The reloaded cash flow has no entries, so the tab changes to its empty state.
        QTRY_COMPARE(tabOf<FinanceExpenseTab>(2)->state(), u"empty"_s);
    }

    void overtakenLoadIsDropped()
    {
        enqueueMonth({});
        open();
        waitLoaded(1);
        // Two month changes: the first load's summary comes late.
        server().enqueue(CannedReply::json(200, QJsonObject{}).delayed(700));
        enqueueMonth({}, cashflowReply({entry(3, u"expense"_s, 75, u"מרץ"_s)}));
        // From January to February, and at once on to March, without waiting in between.
        screen->shiftMonth(1);
        screen->shiftMonth(1);
        // The count is 2 and not 3, since the overtaken load never reaches its forecast request.
        waitLoaded(2);
        // Longer than the 700 ms delay, so the late summary has arrived and could have done its
        // harm before anything is checked.
        QTest::qWait(1000);
        // Only the second load went on past the summary.
        QCOMPARE(requestsTo("GET", u"/owner/finance/cashflow"_s).size(), 2);
        QCOMPARE(lastTo(u"/owner/finance/cashflow"_s)->queryValue(u"month"_s), u"3"_s);
        QCOMPARE(screen->month().period, QDate(2025, 3, 1));
        // March's entry is still there, so the late reply has not replaced or emptied the newer
        // month.
        QCOMPARE(screen->month().expenseEntries.size(), 1);
    }

    void forecastAndCategories()
    {
        // The first category's colour lacks the leading #. The second has no id, and its colour
        // has seven digits, which makes it unusable.
        const QJsonArray categories{QJsonObject{{u"id"_s, 5},
                                                {u"name_he"_s, u"חשמל"_s},
                                                {u"type"_s, u"expense"_s},
                                                {u"section"_s, u"business"_s},
                                                {u"color"_s, u"388e3c"_s}},
                                    QJsonObject{{u"name"_s, u"ללא מזהה"_s}, {u"color"_s, u"#388E3C1"_s}}};
        // The category list answers with three bare numbers, so the Categories tab shows which
        // source it takes its cards from.
        enqueueMonth({{u"balance"_s, 4200}}, cashflowReply({}, categories), {{u"categories"_s, QJsonArray{1, 2, 3}}},
                     forecastReply(24));
        open(QSize(1400, 900));
        waitLoaded(1);
        screen->tabBar()->setCurrentIndex(3);
        auto *forecast = tabOf<FinanceForecastTab>(3);
        QVERIFY(forecast->chartView());
        // With 24 months every second one is labelled, from January on, which gives twelve labels
        // and keeps them apart.
        QCOMPARE(forecast->axisLabels(),
                 (QStringList{u"ינו"_s, u"מרץ"_s, u"מאי"_s, u"יול"_s, u"ספט"_s, u"נוב"_s, u"ינו"_s, u"מרץ"_s, u"מאי"_s,
                              u"יול"_s, u"ספט"_s, u"נוב"_s}));
        QVERIFY(!forecast->valueLabels().isEmpty());
        QCOMPARE(forecast->rangeBox()->count(), 5);
        // The rows below the chart are not thinned out: all 24 months are listed.
        QCOMPARE(list_parts::shownChildren(forecast, u"FinanceForecastRow"_s).size(), 24);
        QVERIFY(
            plain(list_parts::shownChild<QLabel>(forecast, u"FinanceForecastBalance"_s)->text()).contains(u"4,200"_s));
        saveShot(window->root.get(), u"finance_forecast_1400"_s);

        // A wider range reloads the month with it.
        enqueueMonth({}, cashflowReply({}, categories), {}, {});
        forecast->rangeBox()->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
        // the signal is sent by hand.
        Q_EMIT forecast->rangeBox()->activated(2);
        waitLoaded(2);
        // The choice at index 2 stands for three years, so the index itself is not what is sent.
        QCOMPARE(lastTo(u"/owner/finance/forecast"_s)->queryValue(u"years_ahead"_s), u"3"_s);
        // The forecast reply was empty this time, so the tab shows its empty state and not the old
        // chart.
        QTRY_VERIFY(list_parts::shownChild(tabOf<FinanceForecastTab>(3), u"FinanceForecastEmpty"_s));

        screen->tabBar()->setCurrentIndex(7);
        auto *tab = tabOf<FinanceCategoriesTab>(7);
        QTRY_COMPARE(tab->cards().size(), 2); // the cash flow's, not the list's three
        // There are two cards but one colour button: changing a colour needs the category's id.
        QCOMPARE(list_parts::shownChildren<QToolButton>(tab, u"FinanceCategoryColor"_s).size(), 1);
        const QList<QToolButton *> squares = list_parts::shownChildren<QToolButton>(tab, u"FinanceCategorySquare"_s);
        // The property holds the colour as #aarrggbb in small letters, so the 388e3c from the
        // reply gains full opacity in front.
        QCOMPARE(squares.at(0)->property("shownColor").toString(), u"#ff388e3c"_s);
        // The seven-digit colour is not cut or guessed at. The card falls back to a default
        // colour.
        QCOMPARE(squares.at(1)->property("shownColor").toString(), u"#ff7c9eb2"_s);
        QVERIFY(!squares.at(1)->isEnabled());

        list_parts::shownChild<QToolButton>(tab, u"FinanceCategoryColor"_s)->click();
        QPointer<FinanceColorPicker> picker = waitPopup<FinanceColorPicker>();
        QVERIFY(picker);
        QCOMPARE(picker->swatches().size(), 15);
        saveShot(window->root.get(), u"finance_color_picker_1400"_s);
        // The reply to the colour change has to stand before the four of the month's reload.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        enqueueMonth({}, cashflowReply({}, categories));
        picker->swatches().at(1)->click();
        QTRY_VERIFY_WITH_TIMEOUT(lastTo(u"/owner/categories/5/color"_s), 5000);
        // Goes out with the # and in capitals, though the backend sent the colour without either.
        // It is the colour the category already had, and it is sent all the same.
        QCOMPARE(lastTo(u"/owner/categories/5/color"_s)->json.toObject(), (QJsonObject{{u"color"_s, u"#388E3C"_s}}));
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"הצבע של \"חשמל\" עודכן"_s, 5000);
    }

    // Runs shots once for each width, and the width also goes into the file names.
    void shots_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 500;
        QTest::newRow("wide") << 1400;
    }
    void shots()
    {
        QFETCH(int, width);
        // Without a target directory there is nothing to save, so the test ends before it loads
        // any data.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            QSKIP("screenshots only");
        // Three children with payments of 2,800, 2,900 and 3,000. The second is inactive and the
        // third has no class, so the pictures show those cases too.
        QJsonArray children;
        for (int i = 0; i < 3; ++i)
            children.append(QJsonObject{{u"id"_s, i + 1},
                                        {u"first_name"_s, QStringList{u"נועה"_s, u"איתי"_s, u"שקד"_s}.at(i)},
                                        {u"last_name"_s, u"כהן"_s},
                                        {u"class_name"_s, i == 2 ? QJsonValue() : QJsonValue(u"כיתת החצבים"_s)},
                                        {u"monthly_payment"_s, 2800 + 100 * i},
                                        {u"status"_s, i == 1 ? u"inactive"_s : u"active"_s}});
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"children"_s, children}}));
        // Awaited before the month's replies are queued, so that this request cannot take one of
        // them.
        runTask(owner->loadChildren());
        QCOMPARE(owner->children().size(), 3);
        // The entries agree with the summary below: 9,500 + 1,250.5 = 10,750.5 in expenses, and
        // 42,000 - 10,750.5 = 31,249.5 net.
        const QJsonArray entries{entry(1, u"income"_s, u"42000"_s, u"תשלומי הורים"_s),
                                 entry(2, u"expense"_s, u"9500"_s, u"שכר דירה"_s),
                                 entry(3, u"expense"_s, 1250.5, u"חשמל"_s)};
        // One colour with the # and one without, one category of the business section and one of
        // the home section.
        QJsonArray categories{QJsonObject{{u"id"_s, 1},
                                          {u"name_he"_s, u"תשלומי הורים"_s},
                                          {u"type"_s, u"income"_s},
                                          {u"section"_s, u"business"_s},
                                          {u"color"_s, u"#4CAF50"_s}},
                              QJsonObject{{u"id"_s, 4},
                                          {u"name_he"_s, u"שכר דירה עסקי"_s},
                                          {u"type"_s, u"expense"_s},
                                          {u"section"_s, u"home"_s},
                                          {u"color"_s, u"e91e63"_s}}};
        enqueueMonth(
            {{u"summary"_s,
              QJsonObject{{u"this_month"_s,
                           QJsonObject{{u"income"_s, 42000}, {u"expenses"_s, 10750.5}, {u"net"_s, 31249.5}}}}}},
            cashflowReply(entries, categories), {}, forecastReply(12));
        open(QSize(width, 900));
        waitLoaded(1);
        const QString suffix = u"_%1"_s.arg(width);
        // Pairs a tab's index with the name used in its file, so the index and not the order here
        // decides which tab is shown.
        for (const auto &[index, name] :
             {std::pair{0, u"overview"_s}, std::pair{1, u"income"_s}, std::pair{2, u"expenses"_s},
              std::pair{3, u"forecast"_s}, std::pair{7, u"categories"_s}, std::pair{4, u"documents"_s}}) {
            screen->tabBar()->setCurrentIndex(index);
            // Gives the tab time to lay out and paint before the picture is taken.
            QTest::qWait(250);
            // For example finance_overview_500 for the first tab in the narrow run, so the two
            // widths do not overwrite each other.
            saveShot(window->root.get(), u"finance_"_s + name + suffix);
        }
    }
};

// The moc output has to follow, because the class with Q_OBJECT is defined in this source file.
NUVELA_TEST_MAIN(TstFinanceScreen)
#include "tst_finance_screen.moc"
