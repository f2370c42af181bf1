#pragma once

// Reads the first sheet of a spreadsheet file into rows of cell texts: a CSV
// text (UTF-8, comma, semicolon or tab separated), an Excel workbook (.xlsx,
// a zip of XML parts) or an Excel 97–2003 file (.xls, read by FreeXL). The
// kind is taken from the file's first bytes; its name only refuses kinds
// that are no spreadsheet. Cells are data: a formula gives the value that
// the file keeps for it and is never evaluated. Rows that hold no text at
// all are left out (each kept row has its number in the sheet), so the
// same table reads the same from every kind.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace nuvela::backend::sheets {

using Rows = QList<QStringList>;

enum class Kind { csv, xlsx, xls };

struct Limits {
    qsizetype maxRows = 1001; // the header row included
    int maxColumns = 256;
    qsizetype maxFileBytes = 10 * 1024 * 1024;
    qsizetype maxPartBytes = 32 * 1024 * 1024; // one XML part of a workbook, unpacked
};

struct Sheet {
    Kind kind = Kind::csv; // by the file's first bytes
    Rows rows;
    QList<int> rowNumbers; // the sheet's 1-based row number of each row
    // For each row, the 0-based columns whose cell the file keeps as a
    // number (not a date): a workbook's number cells; a CSV has none.
    QList<QList<int>> numberColumns;
    bool truncated = false; // more rows than `maxRows`; the first ones are kept
    qsizetype rowsLeftOut = 0; // when truncated: the rows with text past the kept ones
    // Empty when the file was read; else one of "unsupported_format",
    // "invalid_encoding", "unreadable_file", "file_too_large", with a
    // Hebrew message for the user.
    QString error;
    QString message;
};

Sheet read(const QByteArray &data, const QString &fileName, const Limits &limits = {});

// The kind of a file by its first bytes (a zip is taken for a workbook, an
// OLE2 compound file for an Excel 97–2003 file), else CSV.
Kind kindOf(const QByteArray &data);

// A number as a cell shows it: whole numbers without a decimal point, other
// values with up to 15 significant digits.
QString numberText(double value);

// One part of a zip held in memory (a Word document's word/document.xml),
// unpacked up to `maxBytes`; none when the zip or the part cannot be read.
std::optional<QByteArray> zipPart(const QByteArray &zip, const QString &name, qsizetype maxBytes);

} // namespace nuvela::backend::sheets
