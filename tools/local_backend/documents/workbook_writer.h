#pragma once

// Writes an Excel workbook (.xlsx) of one right-to-left sheet with
// libxlsxwriter: the first row in bold and kept in view. A text cell is
// written as text (nothing in it is taken for a formula or a number); a
// number, an amount, a percentage, a date or a date-time is written as the
// value a spreadsheet computes with, shown in its own number format.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace nuvela::backend::sheets {

// One cell of a sheet the backend writes: the text a CSV file or a page
// shows for it and, unless it is a text, the typed value a workbook keeps.
struct Cell {
    enum class Kind { text, number, money, percent, date, dateTime };

    Cell() = default;
    Cell(QString text) : text(std::move(text)) { } // NOLINT: a text cell

    // A plain number (a count, hours), shown as it is.
    static Cell number(double value);
    // An amount of money, kept to the agora: two decimals, thousands grouped.
    static Cell money(double value);
    // A percentage given in percent (100 for a full-time post), kept as
    // the fraction a spreadsheet computes with.
    static Cell percent(double percent);
    // A day, or a day with its time; an invalid one is an empty text.
    static Cell date(const QDate &day);
    static Cell dateTime(const QDateTime &when);
    // A day or a day and time as the backend stores them ("2026-11-11",
    // "2026-11-11 08:30:00"), as a date or date-time cell that keeps the
    // stored text for CSV files and pages; any other text stays a text.
    static Cell storedTime(const QString &stored);

    Kind kind = Kind::text;
    QString text;
    double value = 0; // number, money; a percentage as a fraction
    QDateTime when; // date (its day), dateTime
};

using Row = QList<Cell>;

// The texts of each row's cells, as a CSV file or a page shows them.
QList<QStringList> rowTexts(const QList<Row> &rows);

// The workbook's bytes, its sheet named `sheetName` (cut to the 31
// characters a sheet name may have, without the characters it may not
// hold) and titled `title` in its properties; empty when it could not be
// written.
QByteArray workbook(const QString &sheetName, const QString &title, const QList<Row> &rows);

} // namespace nuvela::backend::sheets
