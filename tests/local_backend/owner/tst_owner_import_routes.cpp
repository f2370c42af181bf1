// The owner's spreadsheet import over HTTP: the children preview with its
// matched and unmatched columns and the mapping sent back, the children and
// staff imports into the caller's daycare, the same rows from a workbook,
// an Excel 97–2003 file and a CSV file, the refusal of broken files and of
// malformed mappings, and who may call them; phones and identity numbers
// kept as numbers, date cells with a time, old Mac line ends, files without
// rows, and a workbook read while other requests are answered.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::BackendReply;
using nuvela::test::DemoBackendFixture;

namespace {

// A multipart form with the file part and text fields.
QByteArray importForm(const QByteArray &fileName, const QByteArray &data,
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
            QCOMPARE(upload(path, importForm("a.csv", sample()), staff()).status, 403);
            QCOMPARE(upload(path, importForm("a.csv", sample()), QString()).status, 401);
        }
    }

    void previewReportsWhatItCouldNotMatch()
    {
        // "משפחה" is no known caption: flexibly, the last name needs a column
        // and that column is unrecognised.
        const BackendReply reply = upload(
            u"/owner/children/import/preview"_s,
            importForm("sample.csv", unknownCaption(), {{"flexible_import", "1"}, {"max_preview", "2"}}), northOwner());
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
        const QJsonObject mapped =
            upload(u"/owner/children/import/preview"_s,
                   importForm("sample.csv", unknownCaption(),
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
            const BackendReply reply = upload(u"/owner/children/import/preview"_s,
                                              importForm(name, data, {{"flexible_import", "1"}}), northOwner());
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
        QTest::newRow("broken xlsx") << importForm("kids.xlsx", "PK\x03\x04zzzz") << u"unreadable_file"_s;
        QTest::newRow("broken xls by its bytes")
            << importForm("kids.csv", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'))
            << u"unreadable_file"_s;
        QTest::newRow("named xlsx, holds text") << importForm("kids.xlsx", sample()) << u"unreadable_file"_s;
        // FreeXL reads past a buffer on this one: its child process dies, the server goes on.
        QTest::newRow("xls that FreeXL overreads")
            << importForm("kids.xls", importFixture(u"freexl_overread.xls"_s)) << u"unreadable_file"_s;
        QTest::newRow("other kind") << importForm("kids.exe", "a,b") << u"unsupported_format"_s;
        QTest::newRow("not utf-8") << importForm("kids.csv", "\xF9\xED,\xE0\r\n") << u"invalid_encoding"_s;
        QTest::newRow("mapping not json")
            << importForm("k.csv", sample(), {{"column_mapping", "{last_name:1"}}) << u"invalid_mapping"_s;
        QTest::newRow("mapping past the columns")
            << importForm("k.csv", sample(), {{"column_mapping", R"({"last_name":11})"}}) << u"invalid_mapping"_s;
        QTest::newRow("mapping of an unknown field")
            << importForm("k.csv", sample(), {{"column_mapping", R"({"salary":1})"}}) << u"invalid_mapping"_s;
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
        QJsonObject results = upload(u"/owner/children/import"_s, importForm("s.csv", unknownCaption()), northOwner())
                                  .json()[u"results"]
                                  .toObject();
        QCOMPARE(results.value(u"success"_s).toInt(), 0);
        QCOMPARE(results.value(u"failed"_s).toInt(), 3);

        // The project's sample follows the template: every row comes in as it is.
        results = upload(u"/owner/children/import"_s, importForm("s.csv", sample()), northOwner())
                      .json()[u"results"]
                      .toObject();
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
            upload(u"/owner/children/import"_s, importForm("o.csv", other), northOwner()).json()[u"results"].toObject();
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
        const QJsonObject results =
            upload(u"/owner/children/import"_s, importForm("f.csv", csv, {{"column_mapping", R"({"last_name":1})"}}),
                   northOwner())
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
        const BackendReply reply = upload(u"/owner/employees/import"_s, importForm("staff.csv", sheet), northOwner());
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
        QCOMPARE(upload(u"/owner/children/import/preview"_s, importForm("s.csv", sample()), admin).status, 200);
    }

    void anExcelFileImportsLikeTheCsv()
    {
        const qsizetype before = children(northOwner()).size();
        const QJsonObject results =
            upload(u"/owner/children/import"_s, importForm("children.xls", sampleSheet(u"xls"_s)), northOwner())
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

    // fixtures/people_numbers.* as a spreadsheet program saved them: the
    // identity numbers and phones are number cells that lost their leading
    // zeros, the first date of birth a date cell with a time; the CSV is
    // what the same program writes for the sheet.
    void numberCellsKeepTheirZeros_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("xlsx") << QByteArray("people.xlsx") << importFixture(u"people_numbers.xlsx"_s);
        QTest::newRow("xls") << QByteArray("people.xls") << importFixture(u"people_numbers.xls"_s);
        QTest::newRow("csv") << QByteArray("people.csv")
                             << QStringLiteral("\"שם פרטי\",\"שם משפחה\",\"ת\"\"ז\",\"תאריך לידה\",טלפון,\"טלפון אב\"\n"
                                               "נועה,כרמי,12345678,\"2024/01/15 08:30:00\",541234568,527000301\n"
                                               "אור,דגן,203456789,2023/03/15,541234569,527000302\n")
                                    .toUtf8();
    }
    void numberCellsKeepTheirZeros()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, data);
        QVERIFY(!data.isEmpty());
        const QJsonObject preview = upload(u"/owner/children/import/preview"_s, importForm(name, data), northOwner())
                                        .json()[u"preview"]
                                        .toObject();
        const QJsonArray rows = preview.value(u"preview"_s).toArray();
        QCOMPARE(rows.size(), 2);
        const QJsonObject first = rows.at(0)[u"data"].toObject();
        QVERIFY2(rows.at(0)[u"valid"].toBool(), QJsonDocument(rows.at(0).toObject()).toJson().constData());
        QCOMPARE(first.value(u"personal_id"_s).toString(), u"012345678"_s);
        QCOMPARE(first.value(u"father_phone"_s).toString(), u"0527000301"_s);
        // The date of a date cell that carries a time.
        QCOMPARE(first.value(u"date_of_birth"_s).toString(), u"2024-01-15"_s);
        const QJsonObject second = rows.at(1)[u"data"].toObject();
        QCOMPARE(second.value(u"personal_id"_s).toString(), u"203456789"_s);
        QCOMPARE(second.value(u"date_of_birth"_s).toString(), u"2023-03-15"_s);
        // The preview says what was put back, per column.
        QStringList noted;
        for (const QJsonValue &note : preview.value(u"column_notes"_s).toArray()) {
            QVERIFY(!note[u"note"].toString().isEmpty());
            noted.append(note[u"field"].toString());
        }
        QCOMPARE(noted, (QStringList{u"personal_id"_s, u"father_phone"_s}));
    }

    void aStaffPhoneFromANumberCellSignsIn()
    {
        const BackendReply reply =
            upload(u"/owner/employees/import"_s, importForm("staff.xlsx", importFixture(u"people_numbers.xlsx"_s)),
                   northOwner());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json()[u"results"][u"success"].toInt(), 2);
        const QJsonArray staff =
            backend.send("GET", u"/owner/employees"_s, {}, northOwner()).json().value(u"employees"_s).toArray();
        const auto noa = std::find_if(staff.begin(), staff.end(),
                                      [](const QJsonValue &e) { return e[u"last_name"].toString() == u"כרמי"; });
        QVERIFY(noa != staff.end());
        QCOMPARE((*noa)[u"phone"].toString(), u"0541234568"_s);
        QCOMPARE((*noa)[u"start_date"].toString(), u"2025-09-01"_s);
        QVERIFY(!token(u"0541234568"_s, u"employee"_s).isEmpty());
    }

    // A CSV with CR line ends alone (as old Mac programs write) is read line
    // by line; a file without a row under its header imports nothing and
    // says so, never "0 imported" as a success.
    void lineEndsAndFilesWithoutRows()
    {
        const QByteArray mac = "שם פרטי,שם משפחה,כיתה\rרוני,שחר,כיתת הרקפות\rדור,שחר,כיתת הרקפות\r";
        const QJsonObject preview =
            upload(u"/owner/children/import/preview"_s, importForm("mac.csv", mac), northOwner())
                .json()[u"preview"]
                .toObject();
        QCOMPARE(preview.value(u"header_row_cells"_s).toArray().size(), 3);
        QCOMPARE(preview.value(u"total_rows"_s).toInt(), 2);
        const QJsonObject results =
            upload(u"/owner/children/import"_s, importForm("mac.csv", mac), northOwner()).json()[u"results"].toObject();
        QCOMPARE(results.value(u"success"_s).toInt(), 2);

        for (const QString &path : {u"/owner/children/import"_s, u"/owner/employees/import"_s}) {
            for (const QByteArray &empty :
                 {QByteArray("שם פרטי,שם משפחה\r\n"), QByteArray("שם פרטי,שם משפחה\r\n,\r\n")}) {
                const BackendReply refused = upload(path, importForm("none.csv", empty), northOwner());
                QCOMPARE(refused.status, 400);
                QCOMPARE(refused.json().value(u"code"_s).toString(), u"no_rows"_s);
                QVERIFY(!refused.json().value(u"message"_s).toString().isEmpty());
            }
        }
    }

    // A CSV cell as a spreadsheet program writes it: quoted with the
    // separator, line breaks and doubled quotes inside, a quote inside an
    // unquoted cell kept as it is, text after a quoted part joined to it,
    // and a quoted cell that the file ends in.
    void quotedCells_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QString>("notes");
        QTest::newRow("separator") << QByteArray("\"גן, ליד הים\"\r\n") << u"גן, ליד הים"_s;
        QTest::newRow("doubled quotes") << QByteArray("\"אמר \"\"שלום\"\"\"\r\n") << u"אמר \"שלום\""_s;
        QTest::newRow("quote inside") << QByteArray("ת\"א\r\n") << u"ת\"א"_s;
        QTest::newRow("text after quotes") << QByteArray("\"א,ב\"ג\r\n") << u"א,בג"_s;
        QTest::newRow("line break") << QByteArray("\"שורה\r\nשנייה\"\n") << u"שורה\r\nשנייה"_s;
        QTest::newRow("old Mac line end") << QByteArray("\"אחת\"\r") << u"אחת"_s;
        QTest::newRow("file ends quoted") << QByteArray("\"סוף \"\"פתוח") << u"סוף \"פתוח"_s;
        QTest::newRow("empty quotes") << QByteArray("\"\"\r\n") << QString();
    }

    void quotedCells()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QString, notes);
        const QByteArray csv = "\xEF\xBB\xBFשם פרטי,שם משפחה,הערות\r\nדנה,כהן," + cell;
        const QJsonObject preview = upload(u"/owner/children/import/preview"_s, importForm("q.csv", csv), northOwner())
                                        .json()[u"preview"]
                                        .toObject();
        QCOMPARE(preview.value(u"total_rows"_s).toInt(), 1);
        QCOMPARE(preview.value(u"header_row_cells"_s).toArray().last().toString(), u"הערות"_s);
        const QJsonObject row = preview.value(u"preview"_s).toArray().first().toObject().value(u"data"_s).toObject();
        QCOMPARE(row.value(u"first_name"_s).toString(), u"דנה"_s);
        QCOMPARE(row.value(u"notes"_s).toString(), notes);
    }

    // A workbook is read away from the server's thread: while the reading
    // of one upload is held back, the server answers other requests, and
    // the upload's answer follows once the reading goes on.
    void aWorkbookIsReadWhileOtherRequestsAreAnswered()
    {
        const auto hold = [this](bool on) {
            return backend.send("POST", u"/__test/background"_s, QJsonObject{{u"hold"_s, on}}).status;
        };
        QCOMPARE(hold(true), 200);
        const QByteArray body = importForm("people.xlsx", importFixture(u"people_numbers.xlsx"_s));
        QTcpSocket upload;
        upload.connectToHost(QHostAddress::LocalHost, backend.port());
        QVERIFY(upload.waitForConnected(5000));
        upload.write("POST /wp-json/nuvela/v1/owner/children/import/preview HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Authorization: Bearer "
                     + northOwner().toLatin1()
                     + "\r\nContent-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QVERIFY(upload.waitForBytesWritten(5000));
        const auto pending = [this] {
            const QList<QJsonObject> seen = backend.requestsTo(u"POST"_s, u"/owner/children/import/preview"_s);
            return !seen.isEmpty() && !seen.constLast().contains(u"status"_s);
        };
        for (int polls = 0; polls < 500 && !pending(); ++polls)
            QTest::qSleep(10);
        QVERIFY2(pending(), "the upload is not in the server's hands");

        // The upload waits; another device of the daycare is answered.
        QCOMPARE(backend.send("GET", u"/owner/children"_s, {}, northOwner()).status, 200);
        QCOMPARE(backend.send("GET", u"/owner/dashboard"_s, {}, owner()).status, 200);
        QVERIFY(pending());
        QCOMPARE(upload.bytesAvailable(), 0);

        QCOMPARE(hold(false), 200);
        QByteArray answer;
        while (!answer.contains("\r\n\r\n") && upload.waitForReadyRead(10000))
            answer += upload.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(200).constData());
        QVERIFY(!pending());
    }

    // A child's sums of money from a sheet keep the child form's bounds: a
    // row whose fee or insurance is not a finite sum from 0 to 10,000,000 is
    // refused and reported by its row, the others go in with numbers.
    void importedSumsOfMoneyKeepTheirBounds()
    {
        const QByteArray sheet = "שם פרטי,שם משפחה,כיתה,תשלום חודשי,עלות ביטוח\r\n"
                                 "אור,כסף,כיתת הרקפות,3200,\"350,5\"\r\n"
                                 "בר,כסף,כיתת הרקפות,1e308,\r\n"
                                 "גל,כסף,כיתת הרקפות,inf,\r\n"
                                 "דן,כסף,כיתת הרקפות,-5,\r\n"
                                 "הד,כסף,כיתת הרקפות,10000001,\r\n"
                                 "זיו,כסף,כיתת הרקפות,100,nan\r\n"
                                 "חן,כסף,כיתת הרקפות,₪100,\r\n";
        const QJsonObject results =
            upload(u"/owner/children/import"_s, importForm("m.csv", sheet), northOwner()).json()[u"results"].toObject();
        QCOMPARE(results.value(u"success"_s).toInt(), 1);
        QCOMPARE(results.value(u"failed"_s).toInt(), 6);
        const QJsonArray errors = results.value(u"errors"_s).toArray();
        for (qsizetype i = 0; i < errors.size(); ++i) {
            QCOMPARE(errors.at(i)[u"sheet_row"_s].toInt(), int(i) + 3);
            const QString error = errors.at(i)[u"errors"_s][0].toString();
            QVERIFY2(error.startsWith(i == 4 ? u"עלות ביטוח: "_s : u"תשלום חודשי: "_s), qPrintable(error));
        }
        QStringList names;
        QJsonObject taken;
        for (const QJsonValue &child : children(northOwner()))
            if (child[u"last_name"_s].toString() == u"כסף") {
                names.append(child[u"first_name"_s].toString());
                taken = child.toObject();
            }
        QCOMPARE(names, QStringList{u"אור"_s});
        QCOMPARE(taken.value(u"monthly_payment"_s), QJsonValue(3200));
        QCOMPARE(taken.value(u"insurance_cost"_s), QJsonValue(350.5));
    }

    // An imported child's and staff member's birth dates are read where a
    // hand-entered one's are: their birthdays show in the owner's calendar.
    void importedBirthDatesAreRead()
    {
        const QDate today = QDate::currentDate();
        const QString born = QDate(2022, today.month(), std::min(today.day(), 28)).toString(Qt::ISODate);
        const QByteArray child = "שם פרטי,שם משפחה,כיתה,תאריך לידה\r\nעלמה,ירדן,כיתת הרקפות," + born.toUtf8() + "\r\n";
        QCOMPARE(upload(u"/owner/children/import"_s, importForm("c.csv", child), northOwner())
                     .json()[u"results"][u"success"]
                     .toInt(),
                 1);
        const QByteArray member = "שם פרטי,שם משפחה,טלפון,תאריך לידה\r\nשירה,ירדן,0527000499," + born.toUtf8() + "\r\n";
        QCOMPARE(upload(u"/owner/employees/import"_s, importForm("e.csv", member), northOwner())
                     .json()[u"results"][u"success"]
                     .toInt(),
                 1);
        const QJsonArray events =
            backend
                .send("GET", u"/owner/calendar/events?month=%1&year=%2"_s.arg(today.month()).arg(today.year()), {},
                      northOwner())
                .json()
                .value(u"events"_s)
                .toArray();
        QStringList titles;
        for (const QJsonValue &event : events)
            titles.append(event[u"title"].toString());
        QVERIFY2(titles.contains(u"יום הולדת — עלמה ירדן"_s) && titles.contains(u"יום הולדת — שירה ירדן"_s),
                 qPrintable(titles.join(u" | "_s)));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestOwnerImportRoutes)
#include "tst_owner_import_routes.moc"
