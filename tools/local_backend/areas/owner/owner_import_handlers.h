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

} // namespace nuvela::backend::owner_import
