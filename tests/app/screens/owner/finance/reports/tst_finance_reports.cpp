// The financial report and the accountant report against a scripted
// backend: the months the financial report asks for, its figures,
// breakdown and differences, a month change that clears it, its exports
// behind the sensitive-action check; the accountant report's export
// buttons, summary and table, its exports' addresses and notices, and the
// report built from the employees report where the backend has none.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/finance/reports/accountant_report_screen.h"
#include "screens/owner/finance/reports/financial_report_screen.h"
#include "services/api/secure_reply_address.h"
#include "services/finance/finance_rules.h"
#include "widgets/page/list_parts.h"
#include "widgets/pickers/month_year_picker.h"

#include "support/fake_url_launcher.h"
#include "support/session_screen_fixture.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Collects the text of the shown labels with this object name, in the order shownChildren gives
// them. The tests compare the whole list, so a missing, extra or moved label fails as much as a
// wrong text.
QStringList texts(QWidget *root, const QString &objectName)
{
    QStringList out;
    for (QLabel *label : list_parts::shownChildren<QLabel>(root, objectName))
        out.append(label->text());
    return out;
}

// The shown text without direction marks and blanks.
QStringList plain(QStringList shown)
{
    // The parameter is the function's own copy, so the caller's texts keep their marks and can
    // still be compared exactly.
    for (QString &text : shown)
        text.remove(QRegularExpression(u"[\\x{200E}\\x{200F}\\x{00A0}\\x{202F} ]"_s));
    return shown;
}

// The net is passed in and not worked out, so a caller has to keep the three figures consistent,
// as in 45750.5 - 600 = 45150.5.
QJsonObject financialReply(double income, double expenses, double net, const QJsonArray &incomeRows = {},
                           const QJsonArray &expenseRows = {})
{
    return {{u"success"_s, true},
            {u"report"_s,
             QJsonObject{
                 {u"summary"_s,
                  QJsonObject{{u"total_income"_s, income}, {u"total_expenses"_s, expenses}, {u"net_profit"_s, net}}},
                 {u"income"_s, incomeRows},
                 {u"expenses"_s, expenseRows}}}};
}

// Takes the place of the screen's sensitive-action check and ends at once with a no, so an export
// can be run without any dialog.
QCoro::Task<bool> refuse(QWidget *, QString)
{
    co_return false;
}

// The counterpart of refuse: the check passes and the export goes on to its request.
QCoro::Task<bool> allow(QWidget *, QString)
{
    co_return true;
}

} // namespace

// QObject has to stay the first base, as moc requires it with multiple inheritance. The fixture
// brings the server, clock, window and providers. A test queues its replies, shows a screen, waits
// for its load, then compares the shown texts and the recorded requests.
class TstFinanceReports : public QObject, SessionScreenFixture {
    Q_OBJECT

    void show(QWidget *screen, QSize size = QSize(500, 1400))
    {
        QVERIFY(showWindow(size));
        window->navigator->push(screen, {screen->objectName()});
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    void init()
    {
        // The session comes first because the clock, the identity and the owner provider set up
        // below belong to it.
        startSession();
        // The screens open on the clock's month, here January 2026. January makes the month before
        // it fall in another year, which the first test relies on.
        fx->clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
        assumeIdentity(UserType::owner);
        addOwner();
        // Setup may already have sent requests. Forgetting them lets the tests count from zero.
        server().clearRequests();
    }
    void cleanup() { endSession(); }

    void financialReportMonths()
    {
        // Three kinds of income row: a known category with a numeric total, a row without a
        // category whose total is text, and a row with neither category nor amount.
        const QJsonArray incomeRows{QJsonObject{{u"category"_s, u"children_fees"_s}, {u"total"_s, 300}},
                                    QJsonObject{{u"total"_s, u"100"_s}}, QJsonObject{{u"total"_s, 0}}};
        const QJsonArray expenseRows{QJsonObject{{u"category_name_he"_s, u"שכר דירה"_s}, {u"total"_s, 600}}};
        // Replies are handed out in the order they are queued: the first answers the request for
        // January 2026, the second the one for December 2025, which serves for the differences.
        server().enqueue(CannedReply::json(200, financialReply(45750.5, 600, 45150.5, incomeRows, expenseRows)));
        server().enqueue(CannedReply::json(200, financialReply(43912.5, 850, 43062.5)));
        auto *screen = new FinancialReportScreen(owner.get());
        show(screen);
        // Waits for the end of loading as well as for the report, so that both months' requests
        // are recorded before they are counted.
        QTRY_VERIFY_WITH_TIMEOUT(screen->report() && !screen->isLoading(), 10000);
        const QList<RecordedRequest> asked = requestsTo("GET", u"/owner/reports/financial"_s);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).queryValue(u"year"_s) + u'/' + asked.at(0).queryValue(u"month"_s), u"2026/1"_s);
        // One month back from January is December of the year before, not month 0 of 2026.
        QCOMPARE(asked.at(1).queryValue(u"year"_s) + u'/' + asked.at(1).queryValue(u"month"_s), u"2025/12"_s);
        // The finance screens' one money form and rounding (half to even).
        QTRY_COMPARE(plain(texts(screen, u"FinancialReportMoney"_s)),
                     (QStringList{u"45,750₪"_s, u"600₪"_s, u"45,150₪"_s}));
        // Rounding half to even turns 45,750.5 into 45,750 and 45,150.5 into 45,150. This
        // comparison keeps the marks, so the label must match finance::money character for
        // character.
        QCOMPARE(texts(screen, u"FinancialReportMoney"_s).first(), finance::money(45750.5));
        // The order is net, income, expenses: 45150.5 - 43062.5 = 2,088, then 45750.5 - 43912.5 =
        // 1,838, then 600 - 850 = -250.
        QCOMPARE(plain(texts(screen, u"FinancialReportDelta"_s)),
                 (QStringList{u"+2,088₪"_s, u"+1,838₪"_s, u"-250₪"_s}));
        // The shares are of income and expenses together: 300 + 100 + 600 = 1,000, which gives
        // 30%, 10% and 60%. The row with total 0 gets no legend entry.
        QCOMPARE(plain(texts(screen, u"FinancialReportLegend"_s)),
                 (QStringList{u"30%·300₪"_s, u"10%·100₪"_s, u"60%·600₪"_s}));
        // The list of rows does keep the zero row. A row without a category name shows a dash,
        // hence two dashes in a row.
        QCOMPARE(texts(screen, u"FinancialReportRowLabel"_s),
                 (QStringList{u"תשלומי הורים"_s, u"—"_s, u"—"_s, u"שכר דירה"_s}));
        saveShot(window->root.get(), u"financial_report_500"_s);
        window->root->resize(1400, 1000);
        saveShot(window->root.get(), u"financial_report_1400"_s);

        // Another month clears the report and asks for nothing.
        screen->shiftMonth(-1);
        // Checked without waiting: the old month's figures must be gone as soon as shiftMonth
        // returns, or they would stand under the new month's name.
        QVERIFY(!screen->report());
        QTRY_COMPARE(texts(screen, u"FinancialReportHint"_s), QStringList{u"לחץ על \"טען דוח\""_s});
        // Leaves time for a request that the month change might have started, since an immediate
        // count could miss it.
        QTest::qWait(200);
        QCOMPARE(requestsTo("GET", u"/owner/reports/financial"_s).size(), 2);

        // A failed load shows the holder's text.
        server().enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"השרת לא זמין"_s}}), 2);
        screen->button(u"FinancialReportLoad"_s)->click();
        // The month is still the one shiftMonth chose. The load ends with an error text and no
        // report, so nothing half filled is shown.
        QTRY_VERIFY_WITH_TIMEOUT(screen->errorText() && !screen->isLoading(), 20000);
        QVERIFY(!screen->report());
        QCOMPARE(texts(screen, u"FinancialReportError"_s).size(), 1);
    }

    void financialExports()
    {
        // A default reply answers any request the queue has no reply for, so the load needs no
        // exact number of queued replies. The successful mail export further down uses it too.
        server().setDefaultReply(CannedReply::json(200, financialReply(0, 0, 0)));
        auto *screen = new FinancialReportScreen(owner.get());
        // Set before the screen is shown, so that no export can meet the real check.
        screen->setSensitiveCheck(refuse);
        show(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->report() && !screen->isLoading(), 10000);
        // Counts requests to every address, so a refused export that sent anything at all would be
        // noticed.
        const int before = server().count();
        runTask(screen->exportByMail());
        runTask(screen->exportServerBundle());
        QCOMPARE(server().count(), before);
        // Declining the check is the user's choice and not an error, so no notice appears either.
        QVERIFY(bridge->snacks.isEmpty());

        screen->setSensitiveCheck(allow);
        // A reply without a file name leads to the general notice. The next reply carries one, and
        // the notice then names the file.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        runTask(screen->exportServerBundle());
        QCOMPARE(lastSnack(), u"נתוני ייצוא התקבלו מהשרת (פורמט JSON לפי API)"_s);
        QCOMPARE(lastTo(u"/owner/reports/financial/export"_s)->queryValue(u"month"_s), u"1"_s);
        server().enqueue(CannedReply::json(200, QJsonObject{{u"filename"_s, u"financial_report_2026-01.json"_s}}));
        runTask(screen->exportServerBundle());
        QCOMPARE(lastSnack(), u"ייצוא מהשרת: financial_report_2026-01.json (מבנה export_data)"_s);
        // An export must not leave the screen in its loading state.
        QVERIFY(!screen->isLoading());

        // Nothing is queued for this one, so the default reply with status 200 answers it.
        runTask(screen->exportByMail());
        QCOMPARE(bridge->snacks.at(bridge->snacks.size() - 1),
                 u"הדוח יישלח למייל "_s + FinancialReportScreen::supportMail());
        // Two bundles and one mail export make three, so the mail export uses the same address.
        // The two refused attempts add nothing.
        QCOMPARE(requestsTo("GET", u"/owner/reports/financial/export"_s).size(), 3);
        // A refused mail export: the holder's text on the pale bar.
        server().enqueue(CannedReply::json(
            400, QJsonObject{{u"code"_s, u"rest_invalid_param"_s}, {u"message"_s, u"שנה או חודש לא תקינים."_s}}));
        runTask(screen->exportByMail());
        QCOMPARE(lastSnack(), u"שנה או חודש לא תקינים."_s);
        // The kind is checked beside the text because a notice with the right words could still
        // appear on the wrong bar.
        QCOMPARE(bridge->kinds.last(), SnackKind::paleFailure);
    }

    void accountantReport()
    {
        // Records the addresses the screen opens. It is declared first so that it is in place
        // during all the exports below.
        FakeUrlLauncher launcher;
        // The reply mixes the forms the screen has to cope with: a fraction where a count is
        // expected, hours as text, a list element that is not an object, and an employee with only
        // a first name.
        const QJsonObject report{
            {u"success"_s, true},
            {u"summary"_s, QJsonObject{{u"total_employees"_s, 7.6}, {u"total_hours"_s, u"12"_s}}},
            {u"employees"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"דנה אברהם"_s},
                                    {u"work_days"_s, 20},
                                    {u"total_hours"_s, 168.5},
                                    {u"net_hours"_s, 160}},
                        u"x"_s, QJsonObject{{u"first_name"_s, u"רונית"_s}}}},
            {u"export_formats"_s,
             QJsonObject{{u"priority"_s, u"Priority"_s}, {u"hilan"_s, u"חילן"_s}, {u"makpel"_s, u"מכפל"_s}}}};
        server().enqueue(CannedReply::json(200, report));
        auto *screen = new AccountantReportScreen(auth.get());
        show(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->report() && !screen->isLoading(), 10000);
        // Year and month are part of the path, and only the type is a query value.
        const RecordedRequest *asked = lastTo(u"/owner/reports/accountant/2026/1"_s);
        // Stops the test here when no such request was made, because the next line reads through
        // the pointer.
        QVERIFY(asked);
        QCOMPARE(asked->queryValue(u"type"_s), u"summary"_s);
        QTRY_COMPARE(screen->exportButtons().size(), 3);
        QStringList labels;
        for (QPushButton *button : screen->exportButtons())
            labels.append(button->accessibleName());
        // The buttons have an order of their own: makpel, priority, hilan. A QJsonObject iterates
        // by sorted key, which would put hilan first.
        QCOMPARE(labels, (QStringList{u"מכפל"_s, u"Priority"_s, u"חילן"_s}));
        QVERIFY(list_parts::shownChild(screen, u"AccountantPayrollHeading"_s));
        // The count 7.6 is rounded to 8. value(0) gives an empty text while the labels are not
        // there yet, so the comparison can be retried.
        QTRY_COMPARE(texts(screen, u"AccountantSummaryValue"_s).value(0), u"8"_s);
        // Hours keep one decimal, so the text "12" is shown as 12.0.
        QCOMPARE(texts(screen, u"AccountantSummaryValue"_s).at(1), u"12.0"_s);
        QTableWidget *table = screen->staffTable();
        QVERIFY(table);
        // Three list elements give two rows, because the bare text "x" is passed over.
        QCOMPARE(table->rowCount(), 2);
        // Column 2 holds the total hours, not the 160 net hours.
        QCOMPARE(table->item(0, 2)->text(), u"168.5"_s);
        QCOMPARE(table->item(1, 0)->text(), u"רונית"_s);
        QCOMPARE(screen->periodPicker()->yearBox()->count(), 6);
        // The year is read from the item's data, as a number, and not from its text.
        QCOMPARE(screen->periodPicker()->yearBox()->currentData().toInt(), 2026);
        QCOMPARE(screen->periodPicker()->monthBox()->itemText(0), u"1"_s);
        saveShot(window->root.get(), u"accountant_report_500"_s);
        window->root->resize(1400, 1000);
        saveShot(window->root.get(), u"accountant_report_1400"_s);

        // Exports: no address, an address that is not https, a secure one.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // A reply without an address still counts as a finished export here, but there is nothing
        // to open.
        runTask(screen->exportAs(u"makpel"_s));
        QCOMPARE(lastSnack(), u"הייצוא הושלם"_s);
        QCOMPARE(lastTo(u"/owner/reports/accountant/2026/1/export"_s)->queryValue(u"format"_s), u"makpel"_s);
        server().enqueue(CannedReply::json(200, QJsonObject{{u"url"_s, u"http://files.example.org/a.csv"_s}}));
        runTask(screen->exportAs(u"hilan"_s));
        QCOMPARE(lastSnack(), insecureReplyAddressText());
        // The refused http address must not have reached the launcher, whatever the notice says.
        QVERIFY(launcher.opened.isEmpty());
        server().enqueue(CannedReply::json(
            200, QJsonObject{{u"url"_s, u"https://files.example.org/a.csv"_s}, {u"filename"_s, u"a.csv"_s}}));
        runTask(screen->exportAs(u"priority"_s));
        QCOMPARE(lastSnack(), u"הורדה: a.csv"_s);
        // Exactly one address has been opened after three exports: the https one.
        QCOMPARE(launcher.opened.size(), 1);
        server().enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
        runTask(screen->exportAs(u"priority"_s));
        QVERIFY(lastSnack().startsWith(u"שגיאה בייצוא: "_s));

        // Where the backend has no report, the employees report stands in: the defaults.
        server().enqueue(CannedReply::json(404, QJsonObject{{u"code"_s, u"not_found"_s}, {u"message"_s, u"x"_s}}));
        server().enqueue(CannedReply::json(
            200,
            QJsonObject{
                {u"employees"_s, QJsonArray{QJsonObject{{u"first_name"_s, u"שירה"_s}, {u"total_hours"_s, 80}}}}}));
        // Changing the type starts a new load, so both replies must already be queued: the 404 for
        // the report, then the employees list that stands in for it.
        screen->setReportType(u"detailed"_s);
        QTRY_VERIFY_WITH_TIMEOUT(screen->report() && !screen->isLoading(), 10000);
        QCOMPARE(lastTo(u"/owner/reports/accountant/2026/1"_s)->queryValue(u"type"_s), u"detailed"_s);
        QTRY_VERIFY(!list_parts::shownChild(screen, u"AccountantPayrollHeading"_s));
        QCOMPARE(lastTo(u"/owner/reports/employees"_s)->queryValue(u"month"_s), u"1"_s);
        QTRY_COMPARE(screen->exportButtons().size(), 3);
        // The list still holds the first report's names and has to be emptied before it is filled
        // again.
        labels.clear();
        for (QPushButton *button : screen->exportButtons())
            labels.append(button->accessibleName());
        QCOMPARE(labels, (QStringList{u"מכפל (מערכת שכר)"_s, u"עוקץ (מתומצת)"_s, u"עוקץ מורחב"_s}));
        QVERIFY(!list_parts::shownChild(screen, u"AccountantPayrollHeading"_s));

        // A failed load, then another month loads again.
        server().enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
        screen->setMonth(2);
        // A screen that has not begun loading is also "not loading", so the error notice is waited
        // for as well.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && lastSnack().startsWith(u"שגיאה בטעינת הדוח: "_s), 20000);
        QVERIFY(!screen->report());
        server().enqueue(CannedReply::json(200, report));
        // The failure does not block the screen: choosing another month sends a new request, this
        // time for March.
        screen->setMonth(3);
        QTRY_VERIFY_WITH_TIMEOUT(screen->report(), 10000);
        QVERIFY(lastTo(u"/owner/reports/accountant/2026/3"_s));
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in this source
// file and not in a header.
NUVELA_TEST_MAIN(TstFinanceReports)
#include "tst_finance_reports.moc"
