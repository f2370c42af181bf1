// The owner's spreadsheet import over HTTP: the children preview with its
// matched and unmatched columns and the mapping sent back, the children and
// staff imports into the caller's daycare, the same rows from a workbook,
// an Excel 97–2003 file and a CSV file, the refusal of broken files and of
// malformed mappings, and who may call them.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

namespace {

// A multipart form with the file part and text fields.
QByteArray form(const QByteArray &fileName, const QByteArray &data,
                const QList<QPair<QByteArray, QByteArray>> &fields = {})
{
    QByteArray out;
    for (const auto &[name, value] : fields)
        out += "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    out += "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName
        + "\"\r\nContent-Type: text/csv\r\n\r\n" + data + "\r\n--XyZ--\r\n";
    return out;
}

QByteArray sample()
{
    QFile file(QStringLiteral(NUVELA_TEST_SOURCE_DIR "/../tools/local_backend/seed/children_import_sample.csv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample as a spreadsheet program keeps it (fixtures/make_children_sheets.pl):
// "xlsx" or "xls", the dates of birth as date cells.
QByteArray importFixture(const QString &name)
{
    QFile file(QStringLiteral(NUVELA_TEST_SOURCE_DIR "/local_backend/fixtures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray sampleSheet(const QString &kind)
{
    return importFixture(u"children_import_sample."_s + kind);
}

// The sample with "משפחה" for its last-name caption, which the server does not know.
QByteArray unknownCaption()
{
    QByteArray sheet = sample();
    const QByteArray known = QStringLiteral("שם משפחה").toUtf8();
    sheet.replace(sheet.indexOf(known), known.size(), QStringLiteral("משפחה").toUtf8());
    return sheet;
}

} // namespace

class TestOwnerImportRoutes : public QObject, protected DemoBackendFixture {
    Q_OBJECT

    QJsonArray children(const QString &bearer)
    {
        return backend.send("GET", u"/owner/children"_s, {}, bearer).json().value(u"children"_s).toArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(backend.isRunning(), qPrintable(backend.errorString()));
        QVERIFY(!sample().isEmpty());
    }

    void onlyAnOwner()
    {
        for (const QString &path :
             {u"/owner/children/import/preview"_s, u"/owner/children/import"_s, u"/owner/employees/import"_s}) {
            QCOMPARE(upload(path, form("a.csv", sample()), staff()).status, 403);
            QCOMPARE(upload(path, form("a.csv", sample()), QString()).status, 401);
        }
    }

    void previewReportsWhatItCouldNotMatch()
    {
        // "משפחה" is no known caption: flexibly, the last name needs a column
        // and that column is unrecognised.
        const BackendReply reply = upload(
            u"/owner/children/import/preview"_s,
            form("sample.csv", unknownCaption(), {{"flexible_import", "1"}, {"max_preview", "2"}}), northOwner());
        QCOMPARE(reply.status, 200);
        const QJsonObject preview = reply.json().value(u"preview"_s).toObject();
        QCOMPARE(preview.value(u"header_row_cells"_s).toArray().size(), 11);
        QCOMPARE(preview.value(u"columns_needing_mapping"_s).toArray(), QJsonArray{u"last_name"_s});
        QCOMPARE(preview.value(u"unmapped_source_columns"_s).toArray(),
                 (QJsonArray{QJsonObject{{u"index"_s, 1}, {u"label"_s, u"משפחה"_s}}}));
        const QJsonArray rows = preview.value(u"preview"_s).toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(preview.value(u"total_rows"_s).toInt(), 3);
        QCOMPARE(rows.at(1)[u"sheet_row"].toInt(), 3);
        QCOMPARE(rows.at(1)[u"valid"].toBool(), false);
        QCOMPARE(rows.at(1)[u"errors"].toArray(), QJsonArray{u"חסר שם משפחה"_s});
        // A date written day first is read as one; a quoted cell keeps its comma.
        QCOMPARE(rows.at(1)[u"data"][u"date_of_birth"].toString(), u"2022-09-14"_s);
        QCOMPARE(rows.at(1)[u"data"][u"notes"].toString(), u"אוהב לצייר, שר בבוקר"_s);

        // With the column given, every row is fine and nothing is left over.
        const QJsonObject mapped = upload(u"/owner/children/import/preview"_s,
                                          form("sample.csv", unknownCaption(),
                                               {{"flexible_import", "1"}, {"column_mapping", R"({"last_name":1})"}}),
                                          northOwner())
                                       .json()
                                       .value(u"preview"_s)
                                       .toObject();
        QVERIFY(mapped.value(u"columns_needing_mapping"_s).toArray().isEmpty());
        QVERIFY(mapped.value(u"unmapped_source_columns"_s).toArray().isEmpty());
        for (const QJsonValue &row : mapped.value(u"preview"_s).toArray())
            QVERIFY2(row[u"valid"].toBool(), QJsonDocument(row.toObject()).toJson().constData());
        // Previews store nothing.
        QCOMPARE(children(northOwner()).size(), 7);
    }

    void everyKindPreviewsTheSameRows()
    {
        const auto preview = [&](const QByteArray &name, const QByteArray &data) {
            const BackendReply reply =
                upload(u"/owner/children/import/preview"_s, form(name, data, {{"flexible_import", "1"}}), northOwner());
            return reply.json().value(u"preview"_s).toObject();
        };
        const QJsonObject csv = preview("children.csv", sample());
        QCOMPARE(csv.value(u"preview"_s).toArray().size(), 3);
        // The sample's second child is born on 14/09/2022; every kind gives it as a date.
        QCOMPARE(csv.value(u"preview"_s)[1][u"data"][u"date_of_birth"].toString(), u"2022-09-14"_s);
        for (const QString &kind : {u"xlsx"_s, u"xls"_s}) {
            const QByteArray data = sampleSheet(kind);
            QVERIFY2(!data.isEmpty(), qPrintable(kind));
            const QJsonObject sheet = preview("children." + kind.toLatin1(), data);
            QCOMPARE(sheet.value(u"header_row_cells"_s), csv.value(u"header_row_cells"_s));
            QCOMPARE(sheet.value(u"preview"_s), csv.value(u"preview"_s));
            QCOMPARE(sheet.value(u"columns_needing_mapping"_s), csv.value(u"columns_needing_mapping"_s));
            QCOMPARE(sheet.value(u"unmapped_source_columns"_s), csv.value(u"unmapped_source_columns"_s));
        }
        // The kind is the file's own, whatever its name says.
        QCOMPARE(preview("children.xls", sampleSheet(u"xlsx"_s)).value(u"preview"_s), csv.value(u"preview"_s));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("no file") << QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"max_preview\"\r\n\r\n5"
                                               "\r\n--XyZ--\r\n")
                                 << u"rest_missing_callback_param"_s;
        QTest::newRow("broken xlsx") << form("kids.xlsx", "PK\x03\x04zzzz") << u"unreadable_file"_s;
        QTest::newRow("broken xls by its bytes")
            << form("kids.csv", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'))
            << u"unreadable_file"_s;
        QTest::newRow("named xlsx, holds text") << form("kids.xlsx", sample()) << u"unreadable_file"_s;
        // FreeXL reads past a buffer on this one: its child process dies, the server goes on.
        QTest::newRow("xls that FreeXL overreads")
            << form("kids.xls", importFixture(u"freexl_overread.xls"_s)) << u"unreadable_file"_s;
        QTest::newRow("other kind") << form("kids.exe", "a,b") << u"unsupported_format"_s;
        QTest::newRow("not utf-8") << form("kids.csv", "\xF9\xED,\xE0\r\n") << u"invalid_encoding"_s;
        QTest::newRow("mapping not json")
            << form("k.csv", sample(), {{"column_mapping", "{last_name:1"}}) << u"invalid_mapping"_s;
        QTest::newRow("mapping past the columns")
            << form("k.csv", sample(), {{"column_mapping", R"({"last_name":11})"}}) << u"invalid_mapping"_s;
        QTest::newRow("mapping of an unknown field")
            << form("k.csv", sample(), {{"column_mapping", R"({"salary":1})"}}) << u"invalid_mapping"_s;
    }
    void refusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        const BackendReply reply = upload(u"/owner/children/import/preview"_s, body, northOwner());
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value(u"code"_s).toString(), code);
        QVERIFY(!reply.json().value(u"message"_s).toString().isEmpty());
    }

    void importAddsTheValidRowsToTheCallersDaycare()
    {
        const int ownDaycare = children(owner()).size();
        // Without a known last-name caption the last names are missing: nothing is added.
        QJsonObject results = upload(u"/owner/children/import"_s, form("s.csv", unknownCaption()), northOwner())
                                  .json()[u"results"]
                                  .toObject();
        QCOMPARE(results.value(u"success"_s).toInt(), 0);
        QCOMPARE(results.value(u"failed"_s).toInt(), 3);

        // The project's sample follows the template: every row comes in as it is.
        results =
            upload(u"/owner/children/import"_s, form("s.csv", sample()), northOwner()).json()[u"results"].toObject();
        QCOMPARE(results.value(u"success"_s).toInt(), 3);
        QCOMPARE(results.value(u"failed"_s).toInt(), 0);
        const QJsonArray list = children(northOwner());
        QCOMPARE(list.size(), 10);
        QJsonObject yoav;
        for (const QJsonValue &child : list)
            if (child[u"first_name"].toString() == u"יואב")
                yoav = child.toObject();
        QCOMPARE(yoav.value(u"last_name"_s).toString(), u"סלע"_s);
        QCOMPARE(yoav.value(u"gender"_s).toString(), u"male"_s);
        QCOMPARE(yoav.value(u"class_name"_s).toString(), u"כיתת הרקפות"_s);
        QCOMPARE(yoav.value(u"father_phone"_s).toString(), u"0527000201"_s);
        QCOMPARE(children(owner()).size(), ownDaycare);

        // A class of another daycare is refused for the row.
        const QByteArray other = "שם פרטי,שם משפחה,כיתה\r\nרון,לב,כיתת החצבים\r\n";
        const QJsonObject refused =
            upload(u"/owner/children/import"_s, form("o.csv", other), northOwner()).json()[u"results"].toObject();
        QCOMPARE(refused.value(u"failed"_s).toInt(), 1);
        QVERIFY(refused.value(u"errors"_s)[0][u"errors"][0].toString().contains(u"כיתת החצבים"_s));
    }

    // The audit's reproduction: a cell that a spreadsheet would run as a
    // formula comes back from the children export as plain text.
    void formulaCellsLeaveTheExportAsText()
    {
        const QByteArray csv = "שם פרטי,משפחה,תאריך לידה\r\n"
                               "=cmd|' /C calc'!A0,כהן,2023-01-01\r\n"
                               " =HYPERLINK(\"http://x\"),לוי,2023-01-02\r\n"
                               "@SUM(1+1),רז,2023-01-03\r\n"
                               "\xEF\xBC\x9D"
                               "cmd|' /C notepad'!A0,בר,2023-01-04\r\n";
        const QJsonObject results = upload(u"/owner/children/import"_s,
                                           form("f.csv", csv, {{"column_mapping", R"({"last_name":1})"}}), northOwner())
                                        .json()[u"results"]
                                        .toObject();
        QCOMPARE(results.value(u"success"_s).toInt(), 4);
        const QDate today = QDate::currentDate();
        const QString exported =
            backend
                .send("GET", u"/owner/reports/children/export?year=%1&month=%2"_s.arg(today.year()).arg(today.month()),
                      {}, northOwner())
                .json()
                .value(u"export_csv"_s)
                .toString();
        int formulas = 0;
        for (const QString &line : exported.split(u"\r\n"_s)) {
            if (!line.contains(u"SUM"_s) && !line.contains(u"cmd"_s) && !line.contains(u"HYPERLINK"_s))
                continue;
            ++formulas;
            // The name is the second cell; quoted when it holds a quote.
            QString cell = line.section(u',', 1);
            if (cell.startsWith(u'"'))
                cell = cell.mid(1);
            QVERIFY2(cell.startsWith(u'\''), qPrintable(line));
        }
        QCOMPARE(formulas, 4);
    }

    void staffImportTakesTheFullName()
    {
        // Semicolons, a BOM, a formula-looking cell kept as text.
        const QByteArray sheet =
            "\xEF\xBB\xBFשם מלא;טלפון;תפקיד\r\nנועה ברק;0527000401;=1+1\r\n;;\r\nמיטל;0527000402;\r\n";
        const BackendReply reply = upload(u"/owner/employees/import"_s, form("staff.csv", sheet), northOwner());
        QCOMPARE(reply.status, 200);
        const QJsonObject results = reply.json()[u"results"].toObject();
        QCOMPARE(results.value(u"success"_s).toInt(), 1);
        QCOMPARE(results.value(u"failed"_s).toInt(), 1);
        QCOMPARE(results.value(u"errors"_s)[0][u"sheet_row"].toInt(), 4);
        const QJsonArray staff =
            backend.send("GET", u"/owner/employees"_s, {}, northOwner()).json().value(u"employees"_s).toArray();
        bool found = false;
        for (const QJsonValue &e : staff)
            if (e[u"first_name"].toString() == u"נועה" && e[u"last_name"].toString() == u"ברק")
                found = e[u"role"].toString() == u"=1+1";
        QVERIFY(found);
    }

    void actingSupportAdministrator()
    {
        const QString admin = token(u"0509876543"_s, u"support_admin"_s);
        QCOMPARE(backend
                     .send("POST", u"/admin/support/assume-daycare"_s,
                           QJsonObject{{u"daycare_id"_s, 2}, {u"gdpr_ack"_s, true}}, admin)
                     .status,
                 200);
        QCOMPARE(upload(u"/owner/children/import/preview"_s, form("s.csv", sample()), admin).status, 200);
    }

    void anExcelFileImportsLikeTheCsv()
    {
        const qsizetype before = children(northOwner()).size();
        const QJsonObject results =
            upload(u"/owner/children/import"_s, form("children.xls", sampleSheet(u"xls"_s)), northOwner())
                .json()[u"results"]
                .toObject();
        QCOMPARE(results.value(u"success"_s).toInt(), 3);
        const QJsonArray list = children(northOwner());
        QCOMPARE(list.size(), before + 3);
        QVERIFY(std::any_of(list.begin(), list.end(), [](const QJsonValue &child) {
            return child[u"first_name"].toString() == u"יואב" && child[u"date_of_birth"].toString() == u"2022-09-14"
                && child[u"father_phone"].toString() == u"0527000201";
        }));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestOwnerImportRoutes)
#include "tst_owner_import_routes.moc"
