// The owner's spreadsheet import on the local backend: the input is the
// sheet sent as the form's `file` part (the first byte picks the children's
// preview, the children's import or the staff import, and whether a column
// mapping goes with it). Every answer passes the backend's checks; a
// preview shows at most the rows asked for; after an import (of one input
// in four: the export reads every child) the children export holds no cell
// a spreadsheet would run as a formula.

#include "support/backend_fuzz.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::fuzz::backend_fuzz;
using nuvela::fuzz::require;

namespace {

// The cells of a CSV text as a spreadsheet reads them.
QList<QStringList> cellsOf(const QString &csv)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < csv.size() && csv.at(i + 1) == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"' && cell.isEmpty()) {
            quoted = true;
        } else if (c == u',') {
            row.append(cell);
            cell.clear();
        } else if (c == u'\n') {
            if (cell.endsWith(u'\r'))
                cell.chop(1);
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty()) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

bool runsAsFormula(const QString &cell)
{
    qsizetype first = 0;
    while (first < cell.size() && cell.at(first).isSpace())
        ++first;
    return (first < cell.size() && QStringView(u"=+-@\uFF1D\uFF0B\uFF0D\uFF20").contains(cell.at(first)))
        || cell.startsWith(u'\t') || cell.startsWith(u'\r');
}

void checkExport()
{
    const RouteReply reply =
        send(requestOf(u"GET"_s, u"/owner/reports/children/export?format=csv&year=2026&month=12"_s, "owner"));
    require(reply.status == 200, "the children export fails after an import",
            [&]() -> QString { return fuzz::jsonText(reply.body); });
    const QString csv = reply.body.toObject().value(u"export_csv"_s).toString();
    for (const QStringList &row : cellsOf(csv))
        for (const QString &cell : row)
            require(!runsAsFormula(cell), "a cell of the children export runs as a formula", cell);
}

constexpr uint kExportedOneIn = 4;

// The sheet sent to the route the mode picks, and what its answer must hold.
void importSheet(std::uint8_t mode, const QList<FormPart> &parts, bool exported)
{
    switch (mode % 3) {
    case 0: {
        const RouteReply reply = send(formRequestOf(u"POST"_s, u"/owner/children/import/preview"_s, "owner", parts));
        if (reply.status == 200) {
            const QJsonObject preview = reply.body.toObject().value(u"preview"_s).toObject();
            require(preview.value(u"preview"_s).toArray().size() <= 50, "a preview of more than 50 rows");
            require(preview.value(u"preview"_s).toArray().size() <= preview.value(u"total_rows"_s).toInt(),
                    "a preview of more rows than the sheet has");
        }
        break;
    }
    case 1:
        if (send(formRequestOf(u"POST"_s, u"/owner/children/import"_s, "owner", parts)).status == 200 && exported)
            checkExport();
        break;
    default:
        send(formRequestOf(u"POST"_s, u"/owner/employees/import"_s, "owner", parts));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return startBackend();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // What an import adds is undone after the run.
    backendForRun(100'000);
    const std::uint8_t mode = data[0];
    const QByteArray sheet = fuzz::bytesOf(data + 1, size - 1);
    QList<FormPart> parts{{"file", (mode & 8) ? "children.txt" : "children.csv", sheet}};
    if (mode & 4)
        parts.append({"flexible_import", {}, "1"});
    if (mode & 16)
        parts.append({"column_mapping", {}, R"({"first_name":0,"last_name":1,"notes":2})"});
    if (mode & 32)
        parts.append({"max_preview", {}, QByteArray::number(mode % 60)});

    undone([&] { importSheet(mode, parts, sampled(sheet, kExportedOneIn)); });
    return 0;
}
