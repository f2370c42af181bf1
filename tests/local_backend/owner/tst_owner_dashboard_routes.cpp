// The owner dashboard's routes over HTTP: today's counts, the key figures
// per period, the report exports (a workbook read back to the rows of the
// CSV; typed cells, Hebrew statuses and the CSV's byte-order mark), and who
// may ask for them.

#include "documents/sheet_reader.h"
#include "local_backend/seed_helpers.h"
#include "local_backend/workbook_cells.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
namespace sheets = nuvela::backend::sheets;
using nuvela::test::DemoBackendFixture;
using nuvela::test::WorkbookCell;

namespace {

// Checks the figures and exports an owner gets against the seeded marks, invoices and staff, and
// the refusal of others. The tests themselves send only GET requests, so none depends on what
// another did. A workbook travels as base64 text inside the JSON reply; it is decoded and then
// read in two ways, as rows of text to compare with the CSV, and as cells with type and number
// format. Periods are worked out from the current date because the marks are expected up to today.
// A reply without a workbook decodes to empty bytes.
QByteArray workbookOf(const QJsonObject &reply)
{
    return QByteArray::fromBase64(reply.value(u"export_xlsx_base64"_s).toString().toLatin1());
}

// The keys the seed's marks and children carry, which no export may show.
const QStringList kRawKeys{u"arrived"_s, u"late"_s,     u"left"_s,       u"sick"_s,          u"vacation"_s,
                           u"active"_s,  u"inactive"_s, u"registered"_s, u"being_received"_s};

} // namespace

// Numbers the seed fixes are compared exactly, while those that vary with the day, such as the
// rows in an export, are only held to a lower bound.
class TestOwnerDashboardRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString today() const { return QDate::currentDate().toString(Qt::ISODate); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void dashboardCountsToday()
    {
        const QJsonObject reply = backend.send("GET", u"/owner/dashboard"_s, {}, owner()).json();
        // Compared as a JSON value, so a missing key or the text "true" fails as well.
        QCOMPARE(reply.value(u"success"_s), QJsonValue(true));
        // Three children and one staff member came in today (daycare 1).
        QCOMPARE(reply.value(u"present_today"_s).toInt(), 3);
        const QJsonObject stats = reply.value(u"additional_stats"_s).toObject();
        // Staff are counted apart from present_today: the three there are children, and the one
        // staff member appears only here.
        QCOMPARE(stats.value(u"employees_present"_s).toInt(), 1);
        QCOMPARE(stats.value(u"unpaid_invoices_count"_s).toInt(), 2);
        QCOMPARE(stats.value(u"pending_leave_requests"_s).toInt(), 2); // one pending, one without a status
        QCOMPARE(stats.value(u"expiring_certificates"_s).toInt(), 1);
        QVERIFY(stats.value(u"classes_count"_s).toInt() > 0);
        // The other daycare counts only its own.
        const QJsonObject north = backend.send("GET", u"/owner/dashboard"_s, {}, northOwner()).json();
        QCOMPARE(north.value(u"present_today"_s).toInt(), 1);
        QCOMPARE(north.value(u"additional_stats"_s)[u"unpaid_invoices_count"].toInt(), 1);
    }

    void keyFiguresPerPeriod()
    {
        // Collected over the loop and compared once at the end, so the order of the periods below
        // must match the order of the expected figures.
        QList<double> attendance;
        for (const QString &period : {u"week"_s, u"month"_s, u"year"_s}) {
            const QJsonObject reply = backend.send("GET", u"/owner/kpis?period="_s + period, {}, owner()).json();
            QCOMPARE(reply.value(u"success"_s), QJsonValue(true));
            const QJsonObject kpis = reply.value(u"kpis"_s).toObject();
            attendance.append(kpis.value(u"avg_attendance_pct"_s).toDouble());
            // The unpaid figures are the same for all three periods: what is owed does not depend
            // on the period asked for, while the attendance does.
            QCOMPARE(kpis.value(u"unpaid_invoices_count"_s).toInt(), 2);
            QCOMPARE(kpis.value(u"unpaid_invoices_total"_s).toDouble(), 6400.0);
            QVERIFY(kpis.value(u"occupancy_pct"_s).toDouble() > 0);
            QVERIFY(kpis.value(u"trend"_s).isObject());
        }
        // Three different figures show that the period is really used; a route that ignored it
        // would give the same number three times.
        QCOMPARE(attendance, (QList<double>{86.4, 79.6, 82.3}));
        // An unknown period is refused and does not fall back to a default one.
        QCOMPARE(backend.send("GET", u"/owner/kpis?period=decade"_s, {}, owner()).status, 400);
    }

    void exports()
    {
        // The "01" in the pattern is plain text, so 17 March 2026 gives 2026-03-01. On the first
        // of a month the range is that single day.
        const QString month = QDate::currentDate().toString(u"yyyy-MM-01"_s);
        const QJsonObject csv =
            backend
                .send("GET",
                      u"/owner/reports/attendance/export?start_date=%1&end_date=%2&format=csv"_s.arg(month, today()),
                      {}, owner())
                .json();
        QCOMPARE(csv.value(u"success"_s), QJsonValue(true));
        QVERIFY(csv.value(u"filename"_s).toString().endsWith(u".csv"_s));
        // The CSV comes as text inside the JSON, not as a download, so its byte-order mark is an
        // ordinary first character of the string.
        const QString content = csv.value(u"export_csv"_s).toString();
        QVERIFY(content.startsWith(u"\uFEFFתאריך,סוג,שם"_s));
        QVERIFY2(!content.contains(u"גן נובלה צפון"_s), "the other daycare's rows stay out");

        // The same rows as a workbook, read back with the import's reader.
        const QJsonObject excel =
            backend
                .send("GET",
                      u"/owner/reports/attendance/export?start_date=%1&end_date=%2&format=xlsx"_s.arg(month, today()),
                      {}, owner())
                .json();
        QCOMPARE(excel.value(u"success"_s), QJsonValue(true));
        // Strict decoding stops at an illegal character, where the plain fromBase64 would skip it
        // and hide a damaged reply.
        const QByteArray book =
            QByteArray::fromBase64Encoding(excel.value(u"export_xlsx_base64"_s).toString().toLatin1(),
                                           QByteArray::AbortOnBase64DecodingErrors)
                .decoded;
        // An xlsx file is a ZIP archive, and these four bytes open its first entry.
        QVERIFY(book.startsWith("PK\x03\x04"));
        const sheets::Sheet fromBook = sheets::read(book, excel.value(u"filename"_s).toString());
        QCOMPARE(fromBook.kind, sheets::Kind::xlsx);
        QVERIFY2(fromBook.error.isEmpty(), qPrintable(fromBook.message));
        const sheets::Sheet fromCsv = sheets::read(content.toUtf8(), u"a.csv"_s);
        // More than the header row is required; otherwise two empty exports would compare equal
        // below and prove nothing.
        QVERIFY(fromCsv.rows.size() > 1);
        // Cells are compared as texts, so the reader must turn the workbook's date cells into the
        // same writing the CSV uses.
        QCOMPARE(fromBook.rows, fromCsv.rows);

        const QJsonObject word =
            backend
                .send("GET",
                      u"/owner/reports/attendance/export?start_date=%1&end_date=%2&format=doc"_s.arg(month, today()),
                      {}, owner())
                .json();
        // The doc format is an HTML page with a table, sent under a key of its own.
        QVERIFY(word.value(u"export_html"_s).toString().contains(u"<table"_s));
        QCOMPARE(word.value(u"format"_s).toString(), u"doc"_s);

        // This export takes a year and a month instead of two dates, and the month goes without a
        // leading zero: March is month=3.
        const QDate now = QDate::currentDate();
        const QJsonObject staff =
            backend
                .send(
                    "GET",
                    u"/owner/reports/employees/export?year=%1&month=%2&format=xlsx"_s.arg(now.year()).arg(now.month()),
                    {}, owner())
                .json();
        QCOMPARE(staff.value(u"success"_s), QJsonValue(true));
        QCOMPARE(staff.value(u"format"_s).toString(), u"xlsx"_s);
        QVERIFY(staff.value(u"filename"_s).toString().endsWith(u".xlsx"_s));
        // The reply carries only the format asked for, so the CSV key must be absent and not
        // merely empty.
        QVERIFY(!staff.contains(u"export_csv"_s));
        const sheets::Sheet staffBook = sheets::read(
            QByteArray::fromBase64(staff.value(u"export_xlsx_base64"_s).toString().toLatin1()), u"s.xlsx"_s);
        QVERIFY2(staffBook.error.isEmpty(), qPrintable(staffBook.message));
        // The name may stand in any cell of any row; the test does not fix the order of staff or
        // the column.
        QVERIFY(std::any_of(staffBook.rows.begin(), staffBook.rows.end(),
                            [](const QStringList &row) { return row.contains(u"רונית כהן"_s); }));
        // A month outside the calendar is an error, not an empty report.
        QCOMPARE(
            backend.send("GET", u"/owner/reports/employees/export?year=2026&month=13&format=csv"_s, {}, owner()).status,
            400);
    }

    // What a spreadsheet computes with: days and times are date cells,
    // counts numbers, the post a percentage, names texts; the statuses are
    // the Hebrew words the screens show, in the workbook and the CSV alike;
    // every CSV starts with the byte-order mark.
    void exportsKeepNumbersDatesAndLabels()
    {
        // Reaching back three months gives enough marks even on the first days of a month. On 31
        // May, addMonths lands on the last day of February and the pattern then makes it 1
        // February.
        const QString from = QDate::currentDate().addMonths(-3).toString(u"yyyy-MM-01"_s);
        // Ends with "format=" so that the same range serves the workbook and the CSV; the two must
        // describe the same marks.
        const QString attendance =
            u"/owner/reports/attendance/export?start_date=%1&end_date=%2&format="_s.arg(from, today());
        const QHash<QString, WorkbookCell> marks =
            nuvela::test::workbookCells(workbookOf(backend.send("GET", attendance + u"xlsx"_s, {}, owner()).json()));
        // Gives cell references such as "A2", not values. The column's own letter stays in them,
        // and the row number is cut out below.
        const QStringList days = nuvela::test::columnBelowHeader(marks, u'A');
        QVERIFY(days.size() > 10);
        QVERIFY(marks.value(u"A1"_s).isText());
        QStringList statuses;
        int times = 0;
        for (const QString &day : days) {
            // Dropping one character leaves the row, "A12" giving "12", which holds only while the
            // column is a single letter.
            const QString row = day.mid(1);
            QVERIFY2(marks.value(day).isNumber(), qPrintable(day));
            QCOMPARE(marks.value(day).format, u"dd/mm/yyyy"_s);
            QVERIFY(marks.value(u"C"_s + row).isText());
            statuses.append(marks.value(u"D"_s + row).value);
            // A child or staff member who did not come in has no arrival time, so an empty cell is
            // allowed and skipped.
            if (const WorkbookCell in = marks.value(u"E"_s + row); !in.value.isEmpty()) {
                QVERIFY2(in.isNumber(), qPrintable(row));
                QCOMPARE(in.format, u"dd/mm/yyyy hh:mm"_s);
                // A time of the day: the fraction after the day's number.
                QVERIFY(in.number() > marks.value(day).number() && in.number() < marks.value(day).number() + 1);
                ++times;
            }
        }
        // Guards the skip above: if all arrival cells were empty, the loop would have checked no
        // time at all.
        QVERIFY(times > 5);
        QVERIFY2(statuses.contains(u"חולה"_s) && statuses.contains(u"יצא/ה"_s) && statuses.contains(u"הגיע/ה"_s),
                 qPrintable(statuses.join(u',')));
        const QString csv =
            backend.send("GET", attendance + u"csv"_s, {}, owner()).json().value(u"export_csv"_s).toString();
        QVERIFY(csv.startsWith(QChar(0xFEFF)));
        // The commas on both sides make this a whole field, so the word inside a longer note would
        // not do.
        QVERIFY(csv.contains(u",חולה,"_s));

        const QDate now = QDate::currentDate();
        // Shared by the staff export and the children export below, which take the same
        // parameters.
        const QString month = u"year=%1&month=%2&format="_s.arg(now.year()).arg(now.month());
        const QHash<QString, WorkbookCell> staff = nuvela::test::workbookCells(workbookOf(
            backend.send("GET", u"/owner/reports/employees/export?"_s + month + u"xlsx"_s, {}, owner()).json()));
        const QStringList posts = nuvela::test::columnBelowHeader(staff, u'D');
        QVERIFY(!posts.isEmpty());
        for (const QString &post : posts) {
            const QString row = post.mid(1);
            QVERIFY(staff.value(u"A"_s + row).isNumber());
            QVERIFY(staff.value(post).isNumber());
            QCOMPARE(staff.value(post).format, u"0%"_s);
            // A percentage cell holds the fraction and leaves the sign to the format: a post of 75
            // percent is 0.75 shown as 75%. A stored 75 would be shown as 7500%, which is why the
            // value must not exceed 1.
            QVERIFY(staff.value(post).number() > 0 && staff.value(post).number() <= 1);
            QVERIFY(staff.value(u"E"_s + row).isNumber());
        }

        for (const QString &format : {u"csv"_s, u"xlsx"_s, u"doc"_s}) {
            const QJsonObject reply =
                backend.send("GET", u"/owner/reports/children/export?"_s + month + format, {}, owner()).json();
            // Holds the fourth column of each row for the workbook and the CSV, but the entire
            // page as one entry for the HTML.
            QStringList rows;
            if (format == u"xlsx") {
                // value(3) gives an empty text for a row that is too short, where operator[] would
                // run past its end.
                for (const QStringList &row : sheets::read(workbookOf(reply), u"c.xlsx"_s).rows)
                    rows.append(row.value(3));
            } else if (format == u"csv") {
                QVERIFY(reply.value(u"export_csv"_s).toString().startsWith(QChar(0xFEFF)));
                for (const QStringList &row :
                     sheets::read(reply.value(u"export_csv"_s).toString().toUtf8(), u"c.csv"_s).rows)
                    rows.append(row.value(3));
            } else {
                rows.append(reply.value(u"export_html"_s).toString());
            }
            // Joined only to search for the Hebrew labels and to print on failure; the separator
            // keeps neighbouring cells from running together.
            const QString shown = rows.join(u'|');
            QVERIFY2(shown.contains(u"פעיל"_s) && shown.contains(u"נרשם (טרם כניסה)"_s), qPrintable(format + shown));
            // The raw keys are matched as whole cells: an equal entry in the list, or the text
            // between two tags in the HTML. A plain search would trip over "left" in something
            // like text-align:left, which is no status.
            for (const QString &key : kRawKeys)
                QVERIFY2(!rows.contains(key) && !shown.contains(u'>' + key + u'<'), qPrintable(format + u": "_s + key));
        }
    }

    void onlyTheOwnerSide()
    {
        const QString staff = token(u"0503456789"_s, u"employee"_s);
        const QString parent = token(u"0541000001"_s, u"parent"_s);
        // Without a real token the request would count as not signed in and answer 401, which
        // would blur the 403 expected below.
        QVERIFY(!staff.isEmpty());
        // The dates may be fixed here, because a refusal does not depend on there being marks in
        // the period.
        const QStringList paths{
            u"/owner/kpis?period=week"_s,
            u"/owner/reports/attendance/export?start_date=2026-12-01&end_date=2026-12-15&format=csv"_s,
            u"/owner/reports/employees/export?year=2026&month=12&format=csv"_s, u"/owner/dashboard"_s};
        for (const QString &path : paths) {
            QCOMPARE(backend.send("GET", path, {}, staff).status, 403);
            // With an empty token this would test the 401 case again, so it is skipped and the
            // missing sign-in is reported by its own message at the end, after the other checks
            // have run.
            if (!parent.isEmpty())
                QCOMPARE(backend.send("GET", path, {}, parent).status, 403);
            // No token at all is 401, a valid token of the wrong role 403.
            QCOMPARE(backend.send("GET", path).status, 401);
        }
        QVERIFY2(!parent.isEmpty(), "the seed parent signs in");
    }
};

NUVELA_TEST_GUILESS_MAIN(TestOwnerDashboardRoutes)
#include "tst_owner_dashboard_routes.moc"
