// The local backend's month board with its batch sends and the owner's
// reports computed from the day rows: who may call them, the board's
// statuses, the sends' skipped members, the variance and anomaly counts,
// the accountant export's kinds of answer and the one-time addresses of
// the CSV exports.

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

// Checks the owner's month board, batch sends, reports and accountant exports by sending real
// requests to one local backend. The backend starts once for the class; before a test or data row
// runs, its data goes back to the seed and the owner and Dana sign in again, so a test may change
// months freely. ReportMonth turns a month counted back from today into the query, range and path
// forms the routes take. Small helpers pick a member's row out of a reply, or take a one-time link
// apart so that a test can spoil one piece of it.
struct ReportMonth {
    int year;
    int month;
    // Carries no leading question mark, so callers add "?" themselves or append it after another
    // parameter, as the variance request does with "employee_id=2&".
    QString query() const { return u"year=%1&month=%2"_s.arg(year).arg(month); }
    QString range() const
    {
        // The last day is found by going one month on and one day back, which copes with any month
        // length: 2026-02-01 becomes 2026-03-01 and then 2026-02-28.
        const QDate first(year, month, 1);
        return u"start_date=%1&end_date=%2"_s.arg(first.toString(Qt::ISODate),
                                                  first.addMonths(1).addDays(-1).toString(Qt::ISODate));
    }
    // The month is not padded: January 2026 gives "2026/1".
    QString path() const { return u"%1/%2"_s.arg(year).arg(month); }
};

// The seed's months count back from the day the backend starts.
ReportMonth reportMonthsBack(int n)
{
    // Despite its name this is today's day in the earlier month. addMonths() shortens a day that
    // does not exist there (31 March less one month is the end of February), so the month cannot
    // slip, and January less one month gives December of the year before.
    const QDate first = QDate::currentDate().addMonths(-n);
    return {first.year(), first.month()};
}

// Gives the first row with this employee_id, or an empty object when there is none. A missing
// member therefore shows as isEmpty(), and a status read from it is an empty string that matches
// no expected status.
QJsonObject rowOf(const QJsonArray &rows, qint64 employeeId)
{
    for (const QJsonValue &row : rows)
        if (row.toObject().value(u"employee_id"_s).toInteger() == employeeId)
            return row.toObject();
    return {};
}

QString apiPathOf(const QString &address)
{
    // QUrl::path() drops the scheme, host and port, and the base is then cut off, because the
    // tests send paths relative to it: ".../wp-json/nuvela/v1/a/b" becomes "/a/b". A path without
    // the base comes back whole.
    const QString path = QUrl(address).path();
    const QString base = u"/wp-json/nuvela/v1"_s;
    return path.startsWith(base) ? path.mid(base.size()) : path;
}

// The address with one digit of its key changed.
QString otherKey(const QString &path)
{
    // The key is the last part but one, just before the file name. Its first character becomes 0,
    // or 1 if it was 0 already, so the result differs from the original whatever the key is, while
    // its length stays the same.
    QStringList parts = path.split(u'/');
    QString &key = parts[parts.size() - 2];
    key[0] = key[0] == u'0' ? u'1' : u'0';
    return parts.join(u'/');
}

// An address made of one link's id and another's key and name.
QString crossed(const QString &idOf, const QString &keyOf)
{
    // Counted from the end the parts are name, key and id. The index comes from keyOf and is used
    // on idOf too, so both links need the same number of parts: "/f/7/abc/x.csv" splits into five
    // with the empty first one, and its id "7" is at 5 - 3 = 2.
    QStringList parts = keyOf.split(u'/');
    parts[parts.size() - 3] = idOf.split(u'/').value(parts.size() - 3);
    return parts.join(u'/');
}

} // namespace

// Qt Test runs the private slots as tests, apart from the set-up, clean-up and _data ones, so
// helpers such as get() and post() must stay above the slots section.
class TstWorkHoursReportRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalBackend> backend;
    // Tokens, not names: init() fills both anew for each test and data row.
    QString owner;
    QString dana;

    // Hands back the whole reply whatever its status, so that refusals can be checked the same way
    // as answers.
    BackendReply get(const QString &path, const QString &token) { return backend->send("GET", path, {}, token); }
    BackendReply post(const QString &path, const QJsonObject &body, const QString &token)
    {
        return backend->send("POST", path, body, token);
    }

private Q_SLOTS:
    void initTestCase()
    {
        backend = std::make_unique<LocalBackend>(nuvela::test::demoBackendOptions());
        // A failure here makes Qt Test skip the test functions, and the backend's own error text
        // says why it did not start.
        QVERIFY2(backend->isRunning(), qPrintable(backend->errorString()));
    }
    void init()
    {
        // The reset has to come before the sign-ins, so that the tokens belong to the fresh data.
        QVERIFY(backend->reset());
        owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        dana = backend->signIn(u"0503456789"_s, u"employee"_s).value(u"token"_s).toString();
        // A failed sign-in leaves an empty token, which would otherwise show up later as a
        // puzzling refusal in some test.
        QVERIFY(!owner.isEmpty() && !dana.isEmpty());
    }
    // This is the smart pointer's reset(), which destroys the backend; init() calls the backend's
    // own reset(), which keeps it running.
    void cleanupTestCase() { backend.reset(); }

    // Asks for each read route twice. The owner's 200 shows that the path and its parameters are
    // right, so Dana's 403 can come only from who she is.
    void staffMemberIsRefused()
    {
        const ReportMonth m = reportMonthsBack(1);
        const QStringList paths{
            u"/owner/work-hours-approval/month-board?"_s + m.query(),
            u"/owner/reports/work-hours-variance?"_s + m.query(),
            u"/owner/reports/attendance-anomalies?"_s + m.range(),
            u"/owner/reports/attendance?"_s + m.range(),
            u"/owner/reports/employees?"_s + m.query(),
            u"/owner/reports/management/lateness?from_date=2026-01-01&to_date=2026-01-31"_s,
            u"/owner/reports/management/lateness/export?from_date=2026-01-01&to_date=2026-01-31"_s,
            u"/owner/reports/accountant/"_s + m.path(),
            u"/owner/reports/accountant/"_s + m.path() + u"/export?format=csv_accountant"_s,
        };
        for (const QString &path : paths) {
            QCOMPARE(get(path, dana).status, 403);
            QCOMPARE(get(path, owner).status, 200);
        }
        // The same body goes to both sends. It has no year or month for the accountant's route,
        // and 403 is still the answer expected there.
        const QJsonObject body{{u"employee_ids"_s, QJsonArray{2}}, {u"channels"_s, QJsonArray{u"push"_s}}};
        QCOMPARE(post(u"/owner/work-hours-approval/batch-send?"_s + m.query(), body, dana).status, 403);
        QCOMPARE(post(u"/owner/work-hours-approval/bulk-send-to-accountant"_s, body, dana).status, 403);
    }

    void boardAndSends()
    {
        // Two months back: Dana signed, Ronit's report has the manager's signature, Shira has none.
        const ReportMonth m = reportMonthsBack(2);
        // The board is read before anything is sent, as the two sends below change the statuses it
        // shows.
        const QJsonArray rows =
            get(u"/owner/work-hours-approval/month-board?"_s + m.query(), owner).json().value(u"rows"_s).toArray();
        QCOMPARE(rowOf(rows, 2).value(u"status"_s).toString(), u"employee_signed"_s);
        QCOMPARE(rowOf(rows, 1).value(u"status"_s).toString(), u"manager_signed"_s);
        QCOMPARE(rowOf(rows, 3).value(u"status"_s).toString(), u"none"_s);
        QVERIFY(rowOf(rows, 6).isEmpty()); // left the daycare

        // This route takes the month in the body, while batch-send takes it in the query. Dana (2)
        // has signed and goes out; Shira (3) has no report and is listed as skipped, without
        // failing the request.
        const QJsonObject toAccountant{
            {u"year"_s, m.year}, {u"month"_s, m.month}, {u"employee_ids"_s, QJsonArray{2, 3}}};
        const QJsonObject sent =
            post(u"/owner/work-hours-approval/bulk-send-to-accountant"_s, toAccountant, owner).json();
        QCOMPARE(sent.value(u"sent"_s).toArray(), QJsonArray{2});
        QCOMPARE(sent.value(u"skipped"_s).toArray().size(), 1);
        QCOMPARE(sent.value(u"skipped"_s)[0].toObject().value(u"employee_id"_s).toInteger(), 3);

        // Sending for signature skips the report that went to the accountant.
        const QJsonObject batch{{u"employee_ids"_s, QJsonArray{3, 2}},
                                {u"channels"_s, QJsonArray{u"push"_s, u"sms"_s, u"email"_s}}};
        const QJsonObject signature =
            post(u"/owner/work-hours-approval/batch-send?"_s + m.query(), batch, owner).json();
        QCOMPARE(signature.value(u"sent"_s).toArray(), QJsonArray{3});
        QCOMPARE(signature.value(u"skipped"_s).toArray().size(), 1);
        // Reads the board again to see that both sends were stored: Shira went from none to
        // pending_employee, and Dana's status was left as the accountant's send had set it.
        const QJsonArray after =
            get(u"/owner/work-hours-approval/month-board?"_s + m.query(), owner).json().value(u"rows"_s).toArray();
        QCOMPARE(rowOf(after, 3).value(u"status"_s).toString(), u"pending_employee"_s);
        QCOMPARE(rowOf(after, 2).value(u"status"_s).toString(), u"sent_to_accountant"_s);
        // An id that belongs to no member fails the request with 404, unlike a known member whose
        // status does not fit, who is just skipped.
        QCOMPARE(post(u"/owner/work-hours-approval/batch-send?"_s + m.query(),
                      {{u"employee_ids"_s, QJsonArray{99}}, {u"channels"_s, QJsonArray{u"push"_s}}}, owner)
                     .status,
                 404);
    }

    void figuresFromDayRows()
    {
        const ReportMonth m = reportMonthsBack(1);
        const QJsonObject anomalies = get(u"/owner/reports/attendance-anomalies?"_s + m.range(), owner).json();
        // Late: Dana once, Noa twice; Noa's open day; Noa's two records of one day, one outside the fence.
        QCOMPARE(anomalies.value(u"late_count"_s).toInt(), 3);
        QCOMPARE(anomalies.value(u"missing_exit_count"_s).toInt(), 1);
        // The total adds the late arrivals and the missing exits, 3 + 1 = 4. Duplicate days and
        // records outside the fence have counts of their own and are not part of it.
        QCOMPARE(anomalies.value(u"count"_s).toInt(), 4);
        QCOMPARE(anomalies.value(u"duplicate_days_count"_s).toInt(), 1);
        QCOMPARE(anomalies.value(u"gps_out_of_fence_count"_s).toInt(), 1);

        // The employee_id filter must leave one row, which is why the first row can be taken
        // without a search.
        const QJsonArray variance = get(u"/owner/reports/work-hours-variance?employee_id=2&"_s + m.query(), owner)
                                        .json()
                                        .value(u"rows"_s)
                                        .toArray();
        QCOMPARE(variance.size(), 1);
        // Hides the token member of the same name until the end of this method; the requests below
        // use the owner's token.
        const QJsonObject dana = variance.at(0).toObject();
        // Actual less planned, so working fewer hours than planned gives a negative figure: 150
        // against 160 is -10.
        QCOMPARE(dana.value(u"variance_hours"_s).toDouble(),
                 dana.value(u"actual_hours_from_attendance"_s).toDouble()
                     - dana.value(u"planned_monthly_hours"_s).toDouble());

        const QJsonObject report = get(u"/owner/reports/attendance?person_type=employees&"_s + m.range(), owner)
                                       .json()
                                       .value(u"report"_s)
                                       .toObject();
        QVERIFY(report.value(u"children"_s).toArray().isEmpty());
        // The month moves with the day the test runs and months differ in working days, so a lower
        // bound is checked instead of an exact number.
        QVERIFY(report.value(u"summary"_s).toObject().value(u"total_working_days"_s).toInt() >= 19);

        const QJsonArray staff =
            get(u"/owner/reports/employees?"_s + m.query(), owner).json().value(u"employees"_s).toArray();
        // These rows carry "id" and not "employee_id", so rowOf() cannot find them. If nobody has
        // id 8, the object stays empty and the next check fails.
        QJsonObject noa;
        for (const QJsonValue &row : staff)
            if (row.toObject().value(u"id"_s).toInteger() == 8)
                noa = row.toObject();
        QCOMPARE(noa.value(u"salary_type"_s).toString(), u"MONTHLY"_s);
        QCOMPARE(noa.value(u"salary_amount"_s).toDouble(), 9500.4);
        QCOMPARE(get(u"/owner/reports/management/unknown?from_date=2026-01-01&to_date=2026-01-31"_s, owner).status,
                 404);
        // A report name that exists but comes without its dates is a bad request (400), while the
        // unknown name above is 404 even with valid dates.
        QCOMPARE(get(u"/owner/reports/management/sick"_s, owner).status, 400);
    }

    // Qt Test calls this before init() has signed anyone in, so the rows hold paths and the names
    // of cases, and the test itself asks for the links. Two exports times four ways of fetching
    // make eight rows.
    void exportLinksAnswerOnce_data()
    {
        QTest::addColumn<QString>("exportPath");
        QTest::addColumn<QString>("fetch"); // good, wrong_key, used_key, other_daycare
        QTest::addColumn<int>("status");
        const ReportMonth m = reportMonthsBack(1);
        // The dates are built here because this export names them from_date and to_date, whereas
        // range() writes start_date and end_date.
        const QDate first(m.year, m.month, 1);
        const QString hilan = u"/owner/reports/accountant/"_s + m.path() + u"/export?type=summary&format=hilan"_s;
        const QString management =
            u"/owner/reports/management/comparison/export?employee_id=all&from_date=%1"
            u"&to_date=%2&format=csv"_s.arg(first.toString(Qt::ISODate),
                                            first.addMonths(1).addDays(-1).toString(Qt::ISODate));
        for (const auto &[kind, path] : {std::pair{"hilan", hilan}, std::pair{"management", management}}) {
            QTest::addRow("%s good key", kind) << path << u"good"_s << 200;
            QTest::addRow("%s wrong key", kind) << path << u"wrong_key"_s << 404;
            QTest::addRow("%s used key", kind) << path << u"used_key"_s << 404;
            QTest::addRow("%s other daycare", kind) << path << u"other_daycare"_s << 404;
        }
    }

    void exportLinksAnswerOnce()
    {
        QFETCH(QString, exportPath);
        QFETCH(QString, fetch);
        QFETCH(int, status);
        const QJsonObject answer = get(exportPath, owner).json();
        const QString url = answer.value(u"url"_s).toString();
        QVERIFY2(url.startsWith(u"http://127.0.0.1:"_s), qPrintable(url));
        // The file name must be the last part of the address, since otherKey() and crossed() count
        // the key and the id from the end.
        QVERIFY(url.endsWith(u"/"_s + answer.value(u"filename"_s).toString()));
        const QString link = apiPathOf(url);

        QString asked = link;
        if (fetch == u"wrong_key") {
            // Id and file name stay right, so the key alone is what gets refused.
            asked = otherKey(link);
        } else if (fetch == u"used_key") {
            // This first fetch uses the link up; the request further down then asks for the same
            // address a second time.
            QCOMPARE(backend->send("GET", link).status, 200);
        } else if (fetch == u"other_daycare") {
            // Another daycare's owner holds a link of their own; its key opens
            // nothing of this daycare, and its file holds only their people.
            const QString northOwner = backend->signIn(u"0505678901"_s, u"owner"_s).value(u"token"_s).toString();
            const QString north = apiPathOf(get(exportPath, northOwner).json().value(u"url"_s).toString());
            QVERIFY(north != link);
            asked = crossed(link, north);
            const BackendReply theirs = backend->send("GET", north);
            QCOMPARE(theirs.status, 200);
            QVERIFY(theirs.body.contains(u"הילה שמש"_s.toUtf8()));
            QVERIFY(!theirs.body.contains(u"דנה אברהם"_s.toUtf8()));
        }
        // The browser has no token.
        const BackendReply file = backend->send("GET", asked);
        QCOMPARE(file.status, status);
        // Refused fetches end here, as there is no file to look into.
        if (status != 200)
            return;
        QCOMPARE(file.header("Content-Type"), "text/csv; charset=utf-8");
        QVERIFY(file.body.startsWith("\xEF\xBB\xBF"));
        QVERIFY(file.body.contains(u"דנה אברהם"_s.toUtf8()));
        QVERIFY(!file.body.contains(u"הילה שמש"_s.toUtf8()));
        // The reader gets the bytes after the three of the byte-order mark, so that the first
        // heading can be compared exactly.
        const sheets::Sheet sheet = sheets::read(file.body.mid(3), u"t.csv"_s);
        QVERIFY(sheet.rows.size() > 1);
        // The two exports start with different columns, the staff number for hilan and the staff
        // member for the comparison, so the expected heading is chosen by the path.
        QCOMPARE(sheet.rows.value(0).value(0), exportPath.contains(u"hilan"_s) ? u"מספר עובד"_s : u"עובד"_s);
        // Once only, and by no other name.
        QCOMPARE(backend->send("GET", link).status, 404);
    }

    void accountantAnswers()
    {
        const QString base =
            u"/owner/reports/accountant/"_s + reportMonthsBack(1).path() + u"/export?type=summary&format="_s;
        // A format answered with 404 is told apart from a name the route does not know, which gets
        // 400 at the end of this test.
        QCOMPARE(get(base + u"michpal"_s, owner).status, 404);
        QVERIFY(get(base + u"oketz"_s, owner).json().value(u"filename"_s).toString().startsWith(u"../"_s));
        QVERIFY(get(base + u"hilan"_s, owner).json().value(u"url"_s).toString().startsWith(u"http://127.0.0.1"_s));
        // keys() comes sorted and is compared whole, so this answer must hold a message and a file
        // name but neither a link nor any content.
        QCOMPARE(get(base + u"bituach_leumi"_s, owner).json().keys(), (QStringList{u"filename"_s, u"message"_s}));
        QCOMPARE(get(base + u"nonsense"_s, owner).status, 400);
    }

    // The accountant's template is a workbook of the CSV's rows that a
    // spreadsheet computes with: the hours a number, the amount money with
    // two decimals, the staff number a text (its leading zeros kept), the
    // kind of pay in Hebrew as the staff form shows it.
    void accountantTemplateCellsAreTyped()
    {
        const QString base =
            u"/owner/reports/accountant/"_s + reportMonthsBack(1).path() + u"/export?type=summary&format="_s;
        const QJsonObject xlsx = get(base + u"template_xlsx"_s, owner).json();
        QVERIFY(xlsx.value(u"filename"_s).toString().endsWith(u".xlsx"_s));
        // The workbook travels as base64 text inside the JSON, and its cells are looked up by
        // their reference, such as "A2".
        const QHash<QString, nuvela::test::WorkbookCell> cells = nuvela::test::workbookCells(
            QByteArray::fromBase64(xlsx.value(u"export_xlsx_base64"_s).toString().toLatin1()));
        const QString csv = get(base + u"csv_accountant"_s, owner).json().value(u"export_csv"_s).toString();
        const sheets::Rows rows = sheets::read(csv.toUtf8(), u"t.csv"_s).rows;
        QVERIFY(rows.size() > 2);
        // Column E must have one cell for each CSV row below the heading, so the workbook can
        // neither drop a row nor add one.
        QCOMPARE(nuvela::test::columnBelowHeader(cells, u'E').size(), rows.size() - 1);
        int labelled = 0;
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const QStringList &row = rows.at(r);
            // CSV rows count from 0 and workbook rows from 1: r = 1, the first row below the
            // heading, is "A2".
            const auto cell = [&](char16_t column) { return cells.value(QChar(column) + QString::number(r + 1)); };
            QVERIFY(cell(u'A').isText());
            QCOMPARE(cell(u'A').value, row.value(0));
            QCOMPARE(cell(u'B').value, row.value(1));
            QVERIFY(cell(u'C').isNumber());
            QCOMPARE(cell(u'C').number(), row.value(2).toDouble());
            QVERIFY(cell(u'D').isText());
            QCOMPARE(cell(u'D').value, row.value(3));
            QVERIFY2(row.value(3) != u"hourly"_s && row.value(3) != u"monthly"_s, qPrintable(row.value(3)));
            // Adds 1 when the kind of pay is one of the two Hebrew labels. An empty kind passes
            // the checks above, so the count after the loop makes sure that at least one row was
            // really labelled.
            labelled += row.value(3) == u"שעתי"_s || row.value(3) == u"חודשי (גלובלי)"_s;
            QVERIFY(cell(u'E').isNumber());
            QCOMPARE(cell(u'E').format, u"#,##0.00"_s);
            QCOMPARE(cell(u'E').number(), row.value(4).toDouble());
            // section() gives what follows the first point: "9500.40" leaves "40" and passes,
            // "9500" leaves nothing and fails.
            QVERIFY2(row.value(4).section(u'.', 1).size() == 2, qPrintable(row.value(4)));
        }
        QVERIFY(labelled > 0);
    }

    // Every CSV of the accountant's formats starts with the byte-order mark,
    // inline, as a file and inside the zip, whose entries carry the day and
    // time they were made.
    void accountantCsvFilesCarryTheMark()
    {
        const QString base =
            u"/owner/reports/accountant/"_s + reportMonthsBack(1).path() + u"/export?type=summary&format="_s;
        for (const QString &format : {u"csv_accountant"_s, u"makpel"_s, u"oketz"_s, u"oketz_extended"_s,
                                      u"hashavshevet"_s, u"priority"_s, u"payroll"_s, u"sachar_net"_s, u"csv"_s}) {
            const QString csv = get(base + format, owner).json().value(u"export_csv"_s).toString();
            // In the JSON text the mark is the single character U+FEFF; in the files below it is
            // the three bytes EF BB BF.
            QVERIFY2(csv.startsWith(QChar(0xFEFF)) && csv.contains(u"דנה אברהם"_s), qPrintable(format));
        }
        const QJsonObject timesheet = get(base + u"detailed_timesheet"_s, owner).json();
        QVERIFY(QByteArray::fromBase64(timesheet.value(u"export_file_base64"_s).toString().toLatin1())
                    .startsWith("\xEF\xBB\xBF"));

        const QByteArray zip = QByteArray::fromBase64(
            get(base + u"zip"_s, owner).json().value(u"export_zip_base64"_s).toString().toLatin1());
        // Zip numbers are little-endian: the bytes 34 12 give 0x1234. The casts to quint8 keep
        // bytes above 0x7F from turning negative.
        const auto word = [&zip](qsizetype at) { return quint16(quint8(zip.at(at)) | (quint8(zip.at(at + 1)) << 8)); };
        int entries = 0;
        // Walks from one local file header to the next and stops at the first other signature or
        // at the end of the data. The loop counts the entries, while the body moves the position
        // on.
        for (qsizetype at = 0; zip.mid(at, 4) == "PK\x03\x04"; ++entries) {
            const quint16 time = word(at + 10);
            const quint16 date = word(at + 12);
            // The date packs years since 1980, month and day into 7, 4 and 5 bits: 0x5C21 gives
            // 46, 1 and 1, which is 2026-01-01.
            const QDate day(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
            // One day of difference is let through, so a run that passes midnight between making
            // the zip and this check does not fail.
            QVERIFY2(day.isValid() && day.daysTo(QDate::currentDate()) <= 1 && day <= QDate::currentDate(),
                     qPrintable(day.toString(Qt::ISODate)));
            // Seconds are stored in steps of two, hence the doubling: a stored 10 means 20
            // seconds.
            QVERIFY(QTime((time >> 11), (time >> 5) & 0x3F, (time & 0x1F) * 2).isValid());
            const quint32 size = quint32(word(at + 18)) | (quint32(word(at + 20)) << 16);
            // The content starts after the 30 fixed bytes of the header, the name and the extra
            // field, whose lengths vary. The checks below search it as plain text, so the entries
            // have to be stored without compression.
            const qsizetype data = at + 30 + word(at + 26) + word(at + 28);
            QVERIFY(zip.mid(data, 3) == "\xEF\xBB\xBF");
            QVERIFY(zip.mid(data, size).contains(u"דנה אברהם"_s.toUtf8()));
            at = data + size;
        }
        // Also catches an empty or broken zip, for which the loop would not run at all.
        QCOMPARE(entries, 2);
    }
};

// The Q_OBJECT class is declared in this .cpp, so the .moc include below has to stay, or its
// meta-object is missing when linking.
NUVELA_TEST_GUILESS_MAIN(TstWorkHoursReportRoutes)
#include "tst_work_hours_report_routes.moc"
