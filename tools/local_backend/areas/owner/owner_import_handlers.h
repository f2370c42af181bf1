#pragma once

// The owner's spreadsheet import: children through a preview that reports
// the columns it could not match, and staff members in one step. The sheet
// comes as the multipart part `file`: an Excel workbook (.xlsx), an Excel
// 97–2003 file (.xls) or a CSV file (UTF-8, comma, semicolon or tab
// separated), its first sheet's first row the headers (documents/
// sheet_reader.h). A file that cannot be read is refused with 400 and the
// reader's code. Cells are data only: they are stored as texts, nothing in
// them is evaluated. Always the caller's daycare.

#include "core/route_table.h"
#include "documents/sheet_reader.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include <functional>

namespace nuvela::backend {
class PhoneHolders;
}

namespace nuvela::backend::owner_import {

// POST /owner/children/import/preview: form fields `max_preview` (rows to
// show, 5 when missing, at most 50), `flexible_import` ("1": the unmatched
// target fields and file columns are reported) and `column_mapping` (JSON
// text, field key to 0-based column). Answers {success, preview:
// {header_row_cells, columns_needing_mapping, unmapped_source_columns,
// preview: [{sheet_row, data, valid, errors}], total_rows}}.
RouteReply previewChildren(RouteRequest &request, Backend &backend);
// POST /owner/children/import: the same fields without `max_preview`; the
// valid rows become active children of the daycare (a class by its name).
// Answers {success, message, results: {success, failed, errors}}.
RouteReply importChildren(RouteRequest &request, Backend &backend);
// POST /owner/employees/import: staff members by their headers (first and
// last name or the full name required), answered as the children import.
RouteReply importEmployees(RouteRequest &request, Backend &backend);

// What the routes above make of a sheet, apart from the request and the
// store: the rows read into records, each taken or refused with its reasons.

// The sheet of a file's bytes (its name gives the kind when the bytes do
// not); refused with 400 and the reader's code when it cannot be read,
// `empty_file` without a header row, `too_many_rows` above 1,000 data rows.
sheets::Sheet sheetOf(const QByteArray &data, const QString &fileName);

// A data row as read: its fields by key (texts as stored, dates as
// YYYY-MM-DD) and the reasons it cannot be taken.
struct SheetRow {
    int sheetRow = 0;
    QMap<QString, QString> data;
    QStringList errors;
};

// A sheet's columns matched to the fields and its data rows (blank ones left out).
struct ReadSheet {
    QStringList headers;
    QMap<QString, int> columnOf; // field key → column
    QList<SheetRow> rows;
    QMap<int, QString> digitNotes; // the fields whose column had leading zeros put back, by column
};

enum class Subject { children, staff };

// The rows of the sheet for the subject's fields, with the column mapping
// (the form's `column_mapping`; 400 `invalid_mapping` when it is no object
// of known fields to columns of the sheet). A text of a row above the
// stored length is refused with 400 `text_too_long`.
ReadSheet readRows(const sheets::Sheet &sheet, Subject subject, const QString &columnMapping);
// The same for an import: a sheet without a data row is refused with 400 `no_rows`.
ReadSheet rowsToImport(const sheets::Sheet &sheet, Subject subject, const QString &columnMapping);

// The classes of the daycare by name, for the `class_name` column.
QHash<QString, qint64> classesByName(Backend &backend, qint64 daycareId);

// The children's preview (the answer's `preview`) of the rows: `maxPreview`
// as the form gives it, `flexible` when `flexible_import` is "1".
QJsonObject childrenPreview(ReadSheet rows, const QHash<QString, qint64> &classes, const QString &maxPreview,
                            bool flexible);

// An import's outcome: how many rows were taken, and each refused row with its reasons.
struct ImportOutcome {
    int imported = 0;
    QJsonArray errors;
};
// The rows as children: each row without errors (a class named must be
// one of `classes`) is handed to `take` as the child's record, made at `now`.
ImportOutcome takeChildren(ReadSheet rows, const QHash<QString, qint64> &classes, const QString &now,
                           const std::function<void(const QJsonObject &)> &take);
// The rows as staff members of the daycare: a row whose phone signs in
// someone else among `holders` (an earlier row taken too) is refused; each
// other one is handed to `take` as the record to store, which answers its
// id, and is added to `holders`.
ImportOutcome takeStaff(const ReadSheet &rows, PhoneHolders &holders, qint64 daycareId, const QString &now,
                        const std::function<qint64(QJsonObject &)> &take);

} // namespace nuvela::backend::owner_import
