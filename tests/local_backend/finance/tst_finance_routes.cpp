// The local backend's books: who may call them, the month's figures from
// the seed's entries, adding and deleting entries with their checks, the
// forecast, the cash-flow exports at their one-time addresses, the
// categories and their colours, the financial report, and the accountant
// report's shape with its 404 for a month without day rows.

#include "documents/sheet_reader.h"
#include "local_backend/seed_helpers.h"
#include "local_backend/workbook_cells.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QDate>
#include <QJsonArray>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
namespace sheets = nuvela::backend::sheets;
using nuvela::test::BackendReply;
using nuvela::test::LocalBackend;

namespace {

// The query carries no leading question mark, so callers put it after a path that already ends in
// one. The month is not zero-padded: 5 March 2026 gives year=2026&month=3, and the day is dropped.
QString monthQuery(const QDate &day)
{
    return u"year=%1&month=%2"_s.arg(day.year()).arg(day.month());
}

// The path below the namespace of an address the backend handed out.
QString apiPathOf(const QString &address)
{
    // QUrl::path() drops the scheme, host, port and query. The /wp-json/nuvela/v1 prefix then goes
    // too, because the send() calls in these tests name routes from below it, such as
    // /owner/finance/summary. A path without the prefix comes back unchanged.
    const QString path = QUrl(address).path();
    const QString base = u"/wp-json/nuvela/v1"_s;
    return path.startsWith(base) ? path.mid(base.size()) : path;
}

} // namespace

// The tests share one running backend but not its data: init() puts the seed back before each
// test, so a test may add, delete or recolour without undoing it. Expected counts such as 13
// entries or 10 categories are the seed's, and change with it.
class TstFinanceRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // The five strings hold session tokens, not names or ids. init() fills them anew for each
    // test.
    QString owner;
    QString manager;
    // Signs in with the same employee role as manager, yet the books answer this token with 403.
    // The pair shows that the role alone does not open them.
    QString dana;
    QString parent;
    QString otherOwner;
    // Read once in initTestCase(), so the requests of a run and the figures expected from them
    // name the same month.
    QDate today;

    // An empty token stands for a caller who is not signed in; whoMayCall() expects 401 for it,
    // not 403.
    BackendReply get(const QString &path, const QString &token) { return backend->send("GET", path, {}, token); }
    // The export period of this month alone.
    QJsonObject thisMonth() const
    {
        // Start and end name the same month and the period includes both, so an export of it
        // covers the 13 entries that the cash flow lists for today's month.
        return {{u"start_year"_s, today.year()},
                {u"start_month"_s, today.month()},
                {u"end_year"_s, today.year()},
                {u"end_month"_s, today.month()}};
    }
    BackendReply post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", path, body, token);
    }

private Q_SLOTS:
    // Qt Test runs this once, before the first test. If the backend does not start, the failed
    // check here keeps the tests from running at all, and the message carries the backend's own
    // error.
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(nuvela::test::demoBackendOptions());
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
        today = QDate::currentDate();
    }
    void init()
    {
        // The seed goes back before the sign-ins, so the tokens belong to the state the test will
        // use. A failed check in init() makes Qt Test skip the test function that would have
        // followed.
        QVERIFY(backend->reset());
        owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        manager = backend->signIn(u"0502345678"_s, u"employee"_s).value(u"token"_s).toString();
        dana = backend->signIn(u"0503456789"_s, u"employee"_s).value(u"token"_s).toString();
        parent = backend->signIn(u"0541000001"_s, u"parent"_s).value(u"token"_s).toString();
        otherOwner = backend->signIn(u"0505678901"_s, u"owner"_s).value(u"token"_s).toString();
        // A refused sign-in has no token to read, and value().toString() turns that into an empty
        // string. Checking here stops the test early, before it would fail later with a puzzling
        // 401.
        QVERIFY(!owner.isEmpty() && !manager.isEmpty() && !dana.isEmpty() && !parent.isEmpty()
                && !otherOwner.isEmpty());
    }
    // The dot matters: this is unique_ptr's reset(), which destroys the backend, while
    // backend->reset() in init() restores the seed and keeps it running.
    void cleanupTestCase() { backend.reset(); }

    void whoMayCall()
    {
        const QString month = monthQuery(today);
        // The summary is asked for without a month and still answers 200, whereas the cash flow
        // needs both year and month, as monthFromTheSeed() checks.
        const QStringList paths{
            u"/owner/finance/summary"_s, u"/owner/finance/cashflow?"_s + month,
            u"/owner/finance/forecast?start_year=%1&start_month=%2&years_ahead=1"_s.arg(today.year())
                .arg(today.month()),
            u"/owner/reports/financial?"_s + month, u"/owner/reports/financial/export?"_s + month};
        for (const QString &path : paths) {
            QCOMPARE(get(path, owner).status, 200);
            QCOMPARE(get(path, manager).status, 200);
            QCOMPARE(get(path, dana).status, 403);
            QCOMPARE(get(path, parent).status, 403);
            QCOMPARE(get(path, QString()).status, 401);
        }
        // The entry is one an owner could save, so the 403 can only come from who is asking and
        // not from a failed check of the fields.
        const QJsonObject entry{{u"amount"_s, 10}, {u"year"_s, today.year()}, {u"month"_s, today.month()}};
        QCOMPARE(post(u"/owner/finance/expenses"_s, entry, dana).status, 403);
        QCOMPARE(post(u"/owner/categories/5/color"_s, {{u"color"_s, u"#388E3C"_s}}, dana).status, 403);
        // The categories are the books' too: a staff member without the manager flag is refused.
        QCOMPARE(get(u"/owner/finance/categories"_s, dana).status, 403);

        // A support admin has no daycare at first and gets 403. After assume-daycare the same
        // token reads the summary, so the choice is kept with the session on the backend and later
        // requests need not name the daycare.
        const QString admin = backend->signIn(u"0509876543"_s, u"support_admin"_s).value(u"token"_s).toString();
        QCOMPARE(get(u"/owner/finance/summary"_s, admin).status, 403);
        QCOMPARE(post(u"/admin/support/assume-daycare"_s, {{u"daycare_id"_s, 1}, {u"gdpr_ack"_s, true}}, admin).status,
                 200);
        QCOMPARE(get(u"/owner/finance/summary"_s, admin).status, 200);
    }

    void monthFromTheSeed()
    {
        const QJsonObject flow = get(u"/owner/finance/cashflow?"_s + monthQuery(today), owner).json();
        const QJsonArray entries = flow.value(u"entries"_s).toArray();
        QCOMPARE(entries.size(), 13);
        double income = 0;
        double expense = 0;
        // Amounts travel as strings here. The type is checked before the sum because toString() on
        // a JSON number gives an empty string, which would quietly add zero.
        for (const QJsonValue &entry : entries) {
            QVERIFY(entry[u"amount"_s].isString());
            (entry[u"type"_s].toString() == u"income"_s ? income : expense) += entry[u"amount"_s].toString().toDouble();
            QCOMPARE(entry[u"daycare_id"_s].toInteger(), 1);
        }
        // ISO dates sort as text in calendar order, so a plain string comparison is enough. Only
        // the two ends of the list are compared.
        QVERIFY(entries.first()[u"date"_s].toString() <= entries.last()[u"date"_s].toString());
        QVERIFY(!flow.value(u"categories"_s).toArray().isEmpty());
        const QJsonObject summary = get(u"/owner/finance/summary?"_s + monthQuery(today), owner)
                                        .json()
                                        .value(u"summary"_s)
                                        .toObject()
                                        .value(u"this_month"_s)
                                        .toObject();
        QCOMPARE(summary.value(u"income"_s).toDouble(), income);
        // Adding doubles leaves tiny remainders: 0.1 + 0.2 gives 0.30000000000000004, times 100
        // rounds to 30, and dividing gives 0.3. The total is brought to two decimals this way
        // before it is compared.
        QCOMPARE(summary.value(u"expenses"_s).toDouble(), std::round(expense * 100) / 100);
        // The opening balance carries the earlier months on.
        const double opening = flow.value(u"opening_balance"_s).toString().toDouble();
        // addMonths() carries the year, so January leads to December of the year before, and it
        // shortens the day where needed, so 31 March still leads to February.
        const QJsonObject before = get(u"/owner/finance/cashflow?"_s + monthQuery(today.addMonths(-1)), owner).json();
        QCOMPARE(before.value(u"closing_balance"_s).toString().toDouble(), opening);
        // The other daycare sees its own two entries only.
        QCOMPARE(get(u"/owner/finance/cashflow?"_s + monthQuery(today), otherOwner)
                     .json()
                     .value(u"entries"_s)
                     .toArray()
                     .size(),
                 2);
        // A year out of range and a missing month are both refused with 400. Neither is answered
        // with an empty list.
        QCOMPARE(get(u"/owner/finance/cashflow?year=1999&month=1"_s, owner).status, 400);
        QCOMPARE(get(u"/owner/finance/cashflow"_s, owner).status, 400);
    }

    void addAndDelete()
    {
        // The amount has one decimal and the description has spaces around it, so the answer shows
        // what is normalised: 1250.5 becomes 1250.50 and the text is trimmed. The category is sent
        // as an id and comes back as a name.
        const QJsonObject body{{u"amount"_s, u"1250.5"_s},
                               {u"description"_s, u" תיקון מזגן "_s},
                               {u"year"_s, today.year()},
                               {u"month"_s, today.month()},
                               {u"category_id"_s, 18}};
        const BackendReply added = post(u"/owner/finance/expenses"_s, body, manager);
        QCOMPARE(added.status, 201);
        const QJsonObject entry = added.json().value(u"entry"_s).toObject();
        QCOMPARE(entry.value(u"amount"_s).toString(), u"1250.50"_s);
        QCOMPARE(entry.value(u"description"_s).toString(), u"תיקון מזגן"_s);
        QCOMPARE(entry.value(u"category"_s).toString(), u"maintenance"_s);
        QCOMPARE(entry.value(u"date"_s).toString(), today.toString(Qt::ISODate));
        // Kept for the end of the test, where the order of the three deletes counts.
        const qint64 id = added.json().value(u"entry_id"_s).toInteger();

        // Another month's entry is dated on its first day.
        const QDate back = today.addMonths(-5);
        QJsonObject income{{u"amount"_s, 300}, {u"year"_s, back.year()}, {u"month"_s, back.month()}};
        QCOMPARE(post(u"/owner/finance/income"_s, income, owner).json().value(u"entry"_s)[u"date"_s].toString(),
                 QDate(back.year(), back.month(), 1).toString(Qt::ISODate));

        // Each row holds the fields to lay over a good body and the parameter the refusal must
        // name. The rows need year and month only when they are what is wrong.
        const QList<std::pair<QJsonObject, QString>> refused{
            {{{u"amount"_s, 0}}, u"amount"_s},
            {{{u"amount"_s, u"-3"_s}}, u"amount"_s},
            {{{u"amount"_s, u"1,200"_s}}, u"amount"_s},
            {{{u"amount"_s, 20'000'000}}, u"amount"_s},
            // Finer than an agora: refused, never rounded away.
            {{{u"amount"_s, 1250.555}}, u"amount"_s},
            {{{u"amount"_s, u"12.345"_s}}, u"amount"_s},
            {{{u"amount"_s, u"1e3"_s}}, u"amount"_s},
            {{{u"amount"_s, 5}, {u"description"_s, QString(501, u'א')}}, u"description"_s},
            {{{u"amount"_s, 5}, {u"category_id"_s, 1}}, u"category_id"_s}, // an income category
            {{{u"amount"_s, 5}, {u"category_id"_s, 102}}, u"category_id"_s}, // another daycare's
            {{{u"amount"_s, 5}, {u"month"_s, 13}}, u"month"_s},
        };
        for (auto [fields, param] : refused) {
            QJsonObject wrong{{u"year"_s, today.year()}, {u"month"_s, today.month()}};
            // insert() replaces a key that is already there, so the row with month 13 overwrites
            // the good month, while the other rows add their fields beside it.
            for (auto it = fields.begin(); it != fields.end(); ++it)
                wrong.insert(it.key(), it.value());
            const BackendReply reply = post(u"/owner/finance/expenses"_s, wrong, owner);
            QCOMPARE(reply.status, 400);
            QVERIFY2(reply.json().value(u"data"_s)[u"params"_s].toArray().contains(param), qPrintable(param));
        }

        // What is typed is what is stored, to the agora.
        for (const auto &[typed, stored] : QList<std::pair<QJsonValue, QString>>{
                 {0.29, u"0.29"_s}, {9'999'999.99, u"9999999.99"_s}, {u"1250.10"_s, u"1250.10"_s}}) {
            // 0.29 has no exact binary form: times 100 it gives 28.999999999999996, which would be
            // stored as 0.28 if it were cut off instead of rounded. The second value checks the
            // same for a large amount close to ten million.
            QJsonObject exact{{u"amount"_s, typed}, {u"year"_s, back.year()}, {u"month"_s, back.month()}};
            const BackendReply saved = post(u"/owner/finance/expenses"_s, exact, owner);
            QCOMPARE(saved.status, 201);
            QCOMPARE(saved.json().value(u"entry"_s)[u"amount"_s].toString(), stored);
            QCOMPARE(backend
                         ->send("DELETE",
                                u"/owner/finance/entries/%1"_s.arg(saved.json().value(u"entry_id"_s).toInteger()), {},
                                owner)
                         .status,
                     200);
        }

        // The other owner tries first, while the entry still exists, so that 404 comes from the
        // daycare and not from an absent entry. The owner's delete then succeeds, and repeating it
        // finds nothing.
        QCOMPARE(backend->send("DELETE", u"/owner/finance/entries/%1"_s.arg(id), {}, otherOwner).status, 404);
        QCOMPARE(backend->send("DELETE", u"/owner/finance/entries/%1"_s.arg(id), {}, owner).status, 200);
        QCOMPARE(backend->send("DELETE", u"/owner/finance/entries/%1"_s.arg(id), {}, owner).status, 404);
    }

    void forecastMonths()
    {
        const QString path = u"/owner/finance/forecast?start_year=%1&start_month=%2&years_ahead=%3"_s;
        const QJsonObject reply = get(path.arg(today.year()).arg(today.month()).arg(2), owner).json();
        const QJsonArray months = reply.value(u"forecast"_s).toArray();
        QCOMPARE(months.size(), 24);
        QCOMPARE(months.first()[u"month"_s].toInt(), today.month());
        // The months form a chain in which each opens with the balance the one before closed on.
        // The loop starts at 1 because the first month has no predecessor in the list.
        for (int i = 1; i < months.size(); ++i)
            QCOMPARE(months.at(i)[u"opening"_s].toDouble(), months.at(i - 1)[u"closing"_s].toDouble());
        QCOMPARE(reply.value(u"summary"_s)[u"final_balance"_s].toDouble(), months.last()[u"closing"_s].toDouble());
        QCOMPARE(reply.value(u"summary"_s)[u"credit_limit"_s].toDouble(), 20000.0);
        QVERIFY(!months.first()[u"month_name"_s].toString().isEmpty());
        // Two years ahead gave 24 months; six is beyond the accepted range and is refused, not
        // shortened.
        QCOMPARE(get(path.arg(today.year()).arg(today.month()).arg(6), owner).status, 400);
    }

    void exportsAtOneTimeAddresses()
    {
        const QJsonObject period = thisMonth();
        const QString pdfUrl =
            post(u"/owner/finance/export/pdf"_s, period, owner).json().value(u"download_url"_s).toString();
        // The address is absolute and points at the loopback host with a port, so apiPathOf() has
        // to reduce it before send() can use it.
        QVERIFY(pdfUrl.startsWith(u"http://127.0.0.1:"_s));
        // The browser has no token.
        const BackendReply pdf = backend->send("GET", apiPathOf(pdfUrl));
        QCOMPARE(pdf.status, 200);
        // A PDF opens with %PDF- and closes with an %%EOF marker, so the two checks together catch
        // a body that is another format or was cut short.
        QVERIFY(pdf.body.startsWith("%PDF-"));
        QVERIFY(pdf.body.contains("%%EOF"));
        QCOMPARE(pdf.header("Content-Type"), "application/pdf");
        // Any other key or name is not found.
        QString wrongKey = apiPathOf(pdfUrl);
        // The search starts behind the 17 characters of the prefix and finds the slash that ends
        // the next segment. In /finance-exports/7/abc that slash is at 18, so keyAt is 19, the
        // place of the a.
        const qsizetype keyAt = wrongKey.indexOf(u'/', u"/finance-exports/"_s.size()) + 1;
        // A 0 becomes 1 and anything else becomes 0, so the character is sure to change while the
        // length stays the same.
        wrongKey[keyAt] = wrongKey[keyAt] == u'0' ? u'1' : u'0';
        QCOMPARE(backend->send("GET", wrongKey).status, 404);
        QCOMPARE(backend->send("GET", apiPathOf(pdfUrl) + u"x"_s).status, 404);

        const QString sheetUrl =
            post(u"/owner/finance/export/excel"_s, period, manager).json().value(u"download_url"_s).toString();
        const BackendReply sheet = backend->send("GET", apiPathOf(sheetUrl));
        QVERIFY(sheetUrl.endsWith(u".xlsx"_s));
        QCOMPARE(sheet.header("Content-Type"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        const sheets::Sheet book = sheets::read(sheet.body, u"cashflow.xlsx"_s);
        QCOMPARE(book.kind, sheets::Kind::xlsx);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.message));
        // rows.value(0) gives an empty list when there are no rows, so a blank sheet fails the
        // comparison and does not crash the test.
        QCOMPARE(book.rows.value(0), (QStringList{u"תאריך"_s, u"סוג"_s, u"קטגוריה"_s, u"תיאור"_s, u"סכום"_s}));

        // Only the end year moves, so the period ends twelve months before it starts.
        QJsonObject backwards = period;
        backwards.insert(u"end_year"_s, today.year() - 1);
        QCOMPARE(post(u"/owner/finance/export/pdf"_s, backwards, owner).status, 400);
        QCOMPARE(post(u"/owner/finance/export/pdf"_s, period, dana).status, 403);
    }

    // The cash flow's workbook holds its amounts as numbers (two decimals,
    // an expense below zero) and its days as dates, so a spreadsheet's SUM
    // over the amounts gives the month's net.
    void cashflowWorkbookComputes()
    {
        const QJsonObject period = thisMonth();
        const QString url =
            post(u"/owner/finance/export/excel"_s, period, owner).json().value(u"download_url"_s).toString();
        const QHash<QString, nuvela::test::WorkbookCell> cells =
            nuvela::test::workbookCells(backend->send("GET", apiPathOf(url)).body);
        const QStringList amounts = nuvela::test::columnBelowHeader(cells, u'E');
        QCOMPARE(amounts.size(), 13);
        double sum = 0;
        for (const QString &amount : amounts) {
            // The list holds cell addresses. Dropping the one-letter column leaves the row, so E2
            // gives 2, and A2 and B2 are the same entry's day and type.
            const QString row = amount.mid(1);
            const nuvela::test::WorkbookCell cell = cells.value(amount);
            QVERIFY2(cell.isNumber(), qPrintable(amount));
            QCOMPARE(cell.format, u"#,##0.00"_s);
            // Both sides are booleans: an amount is below zero exactly when column B has the word
            // for expense. An income with a minus sign would fail here as well.
            QCOMPARE(cell.number() < 0, cells.value(u"B"_s + row).value == u"הוצאה"_s);
            // A workbook stores a day as a serial number and only the cell's format shows it as a
            // date, which is why both are checked.
            QVERIFY(cells.value(u"A"_s + row).isNumber());
            QCOMPARE(cells.value(u"A"_s + row).format, u"dd/mm/yyyy"_s);
            QVERIFY(cells.value(u"B"_s + row).isText());
            sum += cell.number();
        }
        const QJsonObject month = get(u"/owner/finance/summary?"_s + monthQuery(today), owner)
                                      .json()
                                      .value(u"summary"_s)[u"this_month"_s]
                                      .toObject();
        // The sum runs over doubles, so it is compared within half an agora and not for equality.
        QVERIFY(std::abs(sum - (month.value(u"income"_s).toDouble() - month.value(u"expenses"_s).toDouble())) < 0.005);
        // The opening balance below them is an amount too.
        const QString opening = u"E%1"_s.arg(amounts.size() + 3);
        QVERIFY(cells.value(opening).isNumber());
        QCOMPARE(cells.value(opening).format, u"#,##0.00"_s);
    }

    void categoriesAndColours()
    {
        const QJsonArray categories =
            get(u"/owner/finance/categories"_s, owner).json().value(u"categories"_s).toArray();
        QCOMPARE(categories.size(), 10);
        for (const QJsonValue &category : categories) {
            QVERIFY(category[u"id"_s].toInteger() > 0);
            QVERIFY(!category[u"type"_s].toString().isEmpty());
            QVERIFY(!category[u"color"_s].toString().isEmpty());
        }
        const BackendReply changed = post(u"/owner/categories/5/color"_s, {{u"color"_s, u"#388e3c"_s}}, owner);
        QCOMPARE(changed.status, 200);
        // The list is fetched again, so this reads the stored colour and not an echo of the
        // request. It was sent in lower case and is kept in upper case.
        QCOMPARE(
            nuvela::test::byId(get(u"/owner/finance/categories"_s, owner).json().value(u"categories"_s).toArray(), 5)
                .value(u"color"_s)
                .toString(),
            u"#388E3C"_s);
        // In turn: no hash sign, five digits, a colour name, and a good colour with more text
        // behind it. The last shows that the whole string has to match.
        for (const QString &wrong : {u"388E3C"_s, u"#388E3"_s, u"red"_s, u"#388E3C; x"_s})
            QCOMPARE(post(u"/owner/categories/5/color"_s, {{u"color"_s, wrong}}, owner).status, 400);
        QCOMPARE(post(u"/owner/categories/101/color"_s, {{u"color"_s, u"#388E3C"_s}}, owner).status, 404);
    }

    void financialReport()
    {
        const QJsonObject report =
            get(u"/owner/reports/financial?"_s + monthQuery(today), owner).json().value(u"report"_s).toObject();
        const QJsonObject summary = report.value(u"summary"_s).toObject();
        // The total is worked out again from the report's own rows, so the summary and the rows
        // cannot drift apart unnoticed.
        double income = 0;
        for (const QJsonValue &row : report.value(u"income"_s).toArray())
            income += row[u"total"_s].toDouble();
        QCOMPARE(summary.value(u"total_income"_s).toDouble(), income);
        QCOMPARE(summary.value(u"net_profit"_s).toDouble(),
                 std::round((income - summary.value(u"total_expenses"_s).toDouble()) * 100) / 100);
        const QJsonArray expenses = report.value(u"expenses"_s).toArray();
        // Expenses come with the largest total first. first() and last() need a filled array, so
        // the seed must hold expenses for the current month.
        QVERIFY(expenses.first()[u"total"_s].toDouble() >= expenses.last()[u"total"_s].toDouble());
        const QJsonObject exported = get(u"/owner/reports/financial/export?"_s + monthQuery(today), owner).json();
        // The month in the file name has two digits, as in 2026-03, unlike the one in the query.
        QCOMPARE(exported.value(u"filename"_s).toString(),
                 u"financial_report_%1.json"_s.arg(today.toString(u"yyyy-MM"_s)));
    }

    void accountantReportShape()
    {
        // The previous month is used because the report is built from day rows, and a month
        // without them answers 404.
        const QDate last = today.addMonths(-1);
        const QJsonObject report =
            get(u"/owner/reports/accountant/%1/%2?type=summary"_s.arg(last.year()).arg(last.month()), owner).json();
        const QJsonArray rows = report.value(u"employees"_s).toArray();
        QVERIFY(!rows.isEmpty());
        for (const QString &key :
             {u"name"_s, u"work_days"_s, u"total_hours"_s, u"overtime"_s, u"vacation"_s, u"sick"_s, u"net_hours"_s})
            QVERIFY2(rows.first().toObject().contains(key), qPrintable(key));
        QCOMPARE(report.value(u"summary"_s)[u"total_employees"_s].toInt(), rows.size());
        QVERIFY(report.value(u"export_formats"_s).toObject().contains(u"makpel"_s));
        // The summary form puts its fields at the top level, not inside a report object as the
        // financial report does.
        QVERIFY(!report.contains(u"report"_s));
        // A month without day rows: the client falls back to the employees report.
        QCOMPARE(get(u"/owner/reports/accountant/2001/1?type=summary"_s, owner).status, 404);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included after the class,
// or the test's slots would have no meta-object code to link.
NUVELA_TEST_GUILESS_MAIN(TstFinanceRoutes)
#include "tst_finance_routes.moc"
