// The owner dashboard's routes over HTTP: today's counts, the key figures
// per period, the report exports (a workbook read back to the rows of the
// CSV), and who may ask for them.

#include "documents/sheet_reader.h"
#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
namespace sheets = nuvela::backend::sheets;
using nuvela::test::DemoBackendFixture;

class TestOwnerDashboardRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QString today() const { return QDate::currentDate().toString(Qt::ISODate); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    void dashboardCountsToday()
    {
        const QJsonObject reply = backend.send("GET", u"/owner/dashboard"_s, {}, owner()).json();
        QCOMPARE(reply.value(u"success"_s), QJsonValue(true));
        // Three children and one staff member came in today (daycare 1).
        QCOMPARE(reply.value(u"present_today"_s).toInt(), 3);
        const QJsonObject stats = reply.value(u"additional_stats"_s).toObject();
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
        QList<double> attendance;
        for (const QString &period : {u"week"_s, u"month"_s, u"year"_s}) {
            const QJsonObject reply = backend.send("GET", u"/owner/kpis?period="_s + period, {}, owner()).json();
            QCOMPARE(reply.value(u"success"_s), QJsonValue(true));
            const QJsonObject kpis = reply.value(u"kpis"_s).toObject();
            attendance.append(kpis.value(u"avg_attendance_pct"_s).toDouble());
            QCOMPARE(kpis.value(u"unpaid_invoices_count"_s).toInt(), 2);
            QCOMPARE(kpis.value(u"unpaid_invoices_total"_s).toDouble(), 6400.0);
            QVERIFY(kpis.value(u"occupancy_pct"_s).toDouble() > 0);
            QVERIFY(kpis.value(u"trend"_s).isObject());
        }
        QCOMPARE(attendance, (QList<double>{86.4, 79.6, 82.3}));
        QCOMPARE(backend.send("GET", u"/owner/kpis?period=decade"_s, {}, owner()).status, 400);
    }

    void exports()
    {
        const QString month = QDate::currentDate().toString(u"yyyy-MM-01"_s);
        const QJsonObject csv =
            backend
                .send("GET",
                      u"/owner/reports/attendance/export?start_date=%1&end_date=%2&format=csv"_s.arg(month, today()),
                      {}, owner())
                .json();
        QCOMPARE(csv.value(u"success"_s), QJsonValue(true));
        QVERIFY(csv.value(u"filename"_s).toString().endsWith(u".csv"_s));
        const QString content = csv.value(u"export_csv"_s).toString();
        QVERIFY(content.startsWith(u"תאריך,סוג,שם"_s));
        QVERIFY2(!content.contains(u"גן נובלה צפון"_s), "the other daycare's rows stay out");

        // The same rows as a workbook, read back with the import's reader.
        const QJsonObject excel =
            backend
                .send("GET",
                      u"/owner/reports/attendance/export?start_date=%1&end_date=%2&format=xlsx"_s.arg(month, today()),
                      {}, owner())
                .json();
        QCOMPARE(excel.value(u"success"_s), QJsonValue(true));
        const QByteArray book =
            QByteArray::fromBase64Encoding(excel.value(u"export_xlsx_base64"_s).toString().toLatin1(),
                                           QByteArray::AbortOnBase64DecodingErrors)
                .decoded;
        QVERIFY(book.startsWith("PK\x03\x04"));
        const sheets::Sheet fromBook = sheets::read(book, excel.value(u"filename"_s).toString());
        QCOMPARE(fromBook.kind, sheets::Kind::xlsx);
        QVERIFY2(fromBook.error.isEmpty(), qPrintable(fromBook.message));
        const sheets::Sheet fromCsv = sheets::read(content.toUtf8(), u"a.csv"_s);
        QVERIFY(fromCsv.rows.size() > 1);
        QCOMPARE(fromBook.rows, fromCsv.rows);

        const QJsonObject word =
            backend
                .send("GET",
                      u"/owner/reports/attendance/export?start_date=%1&end_date=%2&format=doc"_s.arg(month, today()),
                      {}, owner())
                .json();
        QVERIFY(word.value(u"export_html"_s).toString().contains(u"<table"_s));
        QCOMPARE(word.value(u"format"_s).toString(), u"doc"_s);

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
        QVERIFY(!staff.contains(u"export_csv"_s));
        const sheets::Sheet staffBook = sheets::read(
            QByteArray::fromBase64(staff.value(u"export_xlsx_base64"_s).toString().toLatin1()), u"s.xlsx"_s);
        QVERIFY2(staffBook.error.isEmpty(), qPrintable(staffBook.message));
        QVERIFY(std::any_of(staffBook.rows.begin(), staffBook.rows.end(),
                            [](const QStringList &row) { return row.contains(u"רונית כהן"_s); }));
        QCOMPARE(
            backend.send("GET", u"/owner/reports/employees/export?year=2026&month=13&format=csv"_s, {}, owner()).status,
            400);
    }

    void onlyTheOwnerSide()
    {
        const QString staff = token(u"0503456789"_s, u"employee"_s);
        const QString parent = token(u"0541000001"_s, u"parent"_s);
        QVERIFY(!staff.isEmpty());
        const QStringList paths{
            u"/owner/kpis?period=week"_s,
            u"/owner/reports/attendance/export?start_date=2026-12-01&end_date=2026-12-15&format=csv"_s,
            u"/owner/reports/employees/export?year=2026&month=12&format=csv"_s, u"/owner/dashboard"_s};
        for (const QString &path : paths) {
            QCOMPARE(backend.send("GET", path, {}, staff).status, 403);
            if (!parent.isEmpty())
                QCOMPARE(backend.send("GET", path, {}, parent).status, 403);
            QCOMPARE(backend.send("GET", path).status, 401);
        }
        QVERIFY2(!parent.isEmpty(), "the seed parent signs in");
    }
};

NUVELA_TEST_GUILESS_MAIN(TestOwnerDashboardRoutes)
#include "tst_owner_dashboard_routes.moc"
