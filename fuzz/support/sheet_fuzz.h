/*
 * Reads a file's bytes under one set of small limits and checks the result in two stages. A
 * refused sheet needs only the right kind, no rows and a message, and goes back to the caller
 * early. An accepted one has its totals checked before its cells, with rows, rowNumbers and
 * numberColumns held as parallel lists.
 */
#pragma once

// For the spreadsheet readers' targets: reads the input as the import does
// and checks what every sheet it gives must hold.

#include "documents/sheet_reader.h"
#include "support/fuzz_support.h"

namespace nuvela::fuzz::sheet_fuzz {

// The limits the targets read with: small, so that they are reached.
inline backend::sheets::Limits limits()
{
    backend::sheets::Limits limits;
    limits.maxRows = 50;
    limits.maxColumns = 40;
    limits.maxPartBytes = 4 * 1024 * 1024;
    return limits;
}

// Returns the sheet read.
inline backend::sheets::Sheet readAndCheck(const QByteArray &data, const QString &fileName,
                                           backend::sheets::Kind expected)
{
    namespace sheets = backend::sheets;
    const sheets::Limits limits = sheet_fuzz::limits();
    const sheets::Sheet sheet = sheets::read(data, fileName, limits);
    require(sheet.kind == sheets::kindOf(data), "the kind is not the one of the file's first bytes");
    if (!sheet.error.isEmpty()) {
        require(sheet.rows.isEmpty(), "a refused file gives rows");
        require(!sheet.message.isEmpty(), "a refusal without a message", sheet.error);
        return sheet;
    }
    // Compared only after the refusal branch, so input of another kind may be refused but not
    // read.
    require(sheet.kind == expected, "the input was read as another kind");
    require(sheet.rows.size() <= limits.maxRows, "more rows than the limit");
    // One way only: a sheet of exactly 50 rows need not be truncated.
    require(!sheet.truncated || sheet.rows.size() == limits.maxRows, "cut short before the limit");
    require(sheet.rowNumbers.size() == sheet.rows.size(), "a row without its number in the sheet");
    // Gaps are allowed: 2, 5, 9 passes, while 2, 2 fails.
    for (qsizetype i = 1; i < sheet.rowNumbers.size(); ++i)
        require(sheet.rowNumbers.at(i) > sheet.rowNumbers.at(i - 1), "the rows' numbers do not increase");
    require(sheet.truncated == (sheet.rowsLeftOut > 0), "cut short without counting the rows left out");
    require(sheet.numberColumns.size() == sheet.rows.size(), "a row without its number cells");
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const QStringList &row = sheet.rows.at(r);
        require(!row.isEmpty(), "an empty row is kept");
        require(row.size() <= limits.maxColumns, "more columns than the limit");
        // Blanks inside a row pass; constLast() needs the non-empty row checked above.
        require(!row.constLast().isEmpty(), "a row ends in a blank cell");
        // Columns count from zero: a row of three cells allows 0 to 2.
        for (const int column : sheet.numberColumns.at(r))
            require(column >= 0 && column < row.size(), "a number cell outside its row");
    }
    return sheet;
}

} // namespace nuvela::fuzz::sheet_fuzz
