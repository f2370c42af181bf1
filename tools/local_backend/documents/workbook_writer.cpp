/*
 * Turns typed cells into the bytes of an .xlsx workbook, or into plain rows of text. The Cell
 * factories set a cell's text first and give it a typed kind only when the value can be held as
 * one, so a cell that fails the test is still written as text. workbook() passes the cells to
 * writeCell(), which chooses the library call by kind, then closes the temporary file and reads it
 * back.
 */
#include "documents/workbook_writer.h"

#include "documents/sheet_reader.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::sheets {

namespace {

// The most characters a cell holds.
constexpr qsizetype kMaxCellChars = 32767;

// Forbidden and unprintable characters go first, then outer spaces, then the cut to 31, so dropped
// characters take up none of that length: "Q1/Q2: pay" becomes "Q1Q2 pay". A name with nothing
// left becomes Sheet1.
QString sheetNameOf(const QString &name)
{
    QString out;
    for (const QChar c : name)
        if (!QStringView(u"[]:*?/\\").contains(c) && c.isPrint())
            out.append(c);
    out = out.trimmed().left(31);
    return out.isEmpty() ? u"Sheet1"_s : out;
}

lxw_datetime lxwTime(const QDateTime &when)
{
    const QDate day = when.date();
    const QTime time = when.time();
    return {day.year(), day.month(), day.day(), time.hour(), time.minute(), double(time.second())};
}

// The formats of the sheet's kinds of cells, made once per workbook.
struct Formats {
    // The library owns these formats and frees them in workbook_close(), so the pointers serve
    // only until then.
    explicit Formats(lxw_workbook *book)
    {
        bold = workbook_add_format(book);
        format_set_bold(bold);
        const auto numberFormat = [book](const char *code) {
            lxw_format *format = workbook_add_format(book);
            format_set_num_format(format, code);
            return format;
        };
        money = numberFormat("#,##0.00");
        percent = numberFormat("0%");
        date = numberFormat("dd/mm/yyyy");
        dateTime = numberFormat("dd/mm/yyyy hh:mm");
    }

    lxw_format *bold = nullptr;
    lxw_format *money = nullptr;
    lxw_format *percent = nullptr;
    lxw_format *date = nullptr;
    lxw_format *dateTime = nullptr;
};

void writeCell(lxw_worksheet *sheet, lxw_row_t r, lxw_col_t c, const Cell &cell, const Formats &formats)
{
    switch (cell.kind) {
    case Cell::Kind::number:
        worksheet_write_number(sheet, r, c, cell.value, nullptr);
        return;
    case Cell::Kind::money:
        worksheet_write_number(sheet, r, c, cell.value, formats.money);
        return;
    case Cell::Kind::percent:
        worksheet_write_number(sheet, r, c, cell.value, formats.percent);
        return;
    case Cell::Kind::date:
    case Cell::Kind::dateTime: {
        lxw_datetime when = lxwTime(cell.when);
        worksheet_write_datetime(sheet, r, c, &when, cell.kind == Cell::Kind::date ? formats.date : formats.dateTime);
        return;
    }
    case Cell::Kind::text:
        break;
    }
    if (cell.text.isEmpty())
        return;
    // The cut comes before the conversion because the limit counts characters, not UTF-8 bytes;
    // the library refuses a longer string, which would leave the cell empty.
    const QByteArray text = cell.text.left(kMaxCellChars).toUtf8();
    worksheet_write_string(sheet, r, c, text.constData(), r == 0 ? formats.bold : nullptr);
}

// The first and last days a workbook's dates may hold.
bool inWorkbookRange(const QDate &day)
{
    // Excel counts a 29 February 1900 that never was, so day numbers before 1 March 1900 are off
    // by one against the calendar.
    return day.isValid() && day >= QDate(1900, 3, 1) && day <= QDate(9999, 12, 31);
}

} // namespace

// NaN and infinity fail the finite test and stay text cells, as a workbook has no number for them.
Cell Cell::number(double value)
{
    Cell cell(numberText(value));
    if (std::isfinite(value)) {
        cell.kind = Kind::number;
        cell.value = value;
    }
    return cell;
}

Cell Cell::money(double value)
{
    Cell cell(QString::number(value, 'f', 2));
    if (std::isfinite(value)) {
        cell.kind = Kind::money;
        // The amount in whole agorot, as it is shown: a sum's binary
        // remainders (64.90000000000001) stay out of the sheet.
        cell.value = std::round(value * 100.0) / 100.0;
    }
    return cell;
}

// 12.5 gives the text "12.5%" and the value 0.125; the workbook's format shows whole percents, but
// the cell keeps the full fraction.
Cell Cell::percent(double percent)
{
    Cell cell(numberText(percent) + u'%');
    if (std::isfinite(percent)) {
        cell.kind = Kind::percent;
        cell.value = percent / 100.0;
    }
    return cell;
}

// A valid day outside the workbook's range, such as 1899-12-31, keeps its ISO text and stays a
// text cell.
Cell Cell::date(const QDate &day)
{
    if (!day.isValid())
        return {};
    Cell cell(day.toString(Qt::ISODate));
    if (inWorkbookRange(day)) {
        cell.kind = Kind::date;
        cell.when = QDateTime(day, QTime(0, 0));
    }
    return cell;
}

Cell Cell::dateTime(const QDateTime &when)
{
    if (!when.isValid())
        return {};
    Cell cell(when.toString(u"yyyy-MM-dd HH:mm:ss"_s));
    if (inWorkbookRange(when.date())) {
        cell.kind = Kind::dateTime;
        cell.when = when;
    }
    return cell;
}

Cell Cell::storedTime(const QString &stored)
{
    const QString text = stored.trimmed();
    Cell cell(stored);
    // The length check matters because Qt's ISO day parser also accepts a day followed by a time,
    // which would then be lost.
    if (const QDate day = QDate::fromString(text, Qt::ISODate); day.isValid() && text.size() == 10) {
        cell.kind = Kind::date;
        cell.when = QDateTime(day, QTime(0, 0));
    } else {
        QDateTime when = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
        // The second try takes ISO forms such as "2026-11-11T08:30:00".
        if (!when.isValid())
            when = QDateTime::fromString(text, Qt::ISODate);
        if (when.isValid()) {
            cell.kind = Kind::dateTime;
            cell.when = when;
        }
    }
    // Both branches share this range test; writeCell() goes by the kind alone, so setting it back
    // is enough.
    if (cell.kind != Kind::text && !inWorkbookRange(cell.when.date()))
        cell.kind = Kind::text;
    return cell;
}

QList<QStringList> rowTexts(const QList<Row> &rows)
{
    QList<QStringList> out;
    out.reserve(rows.size());
    for (const Row &row : rows) {
        QStringList texts;
        texts.reserve(row.size());
        for (const Cell &cell : row)
            texts.append(cell.text);
        out.append(texts);
    }
    return out;
}

QByteArray workbook(const QString &sheetName, const QString &title, const QList<Row> &rows)
{
    // libxlsxwriter writes to a file: a folder of this call's own holds it.
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString path = folder.filePath(u"export.xlsx"_s);
    const QByteArray pathBytes = QFile::encodeName(path);
    // The library's own temporary files go into the same folder and vanish with it.
    QByteArray tmp = QFile::encodeName(folder.path());
    lxw_workbook_options options{};
    options.tmpdir = tmp.data();
    lxw_workbook *book = workbook_new_opt(pathBytes.constData(), &options);
    if (!book)
        return {};
    QByteArray titleCopy = title.toUtf8();
    lxw_doc_properties properties{};
    properties.title = titleCopy.data();
    workbook_set_properties(book, &properties);
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetNameOf(sheetName).toUtf8().constData());
    const Formats formats(book);
    // A missing sheet does not return here: the book still has to be closed below to free it.
    if (sheet) {
        worksheet_right_to_left(sheet);
        if (!rows.isEmpty())
            worksheet_freeze_panes(sheet, 1, 0);
        qsizetype widest = 0;
        for (qsizetype r = 0; r < rows.size() && r < LXW_ROW_MAX; ++r) {
            const Row &row = rows.at(r);
            widest = std::max(widest, row.size());
            for (qsizetype c = 0; c < row.size() && c < LXW_COL_MAX; ++c)
                writeCell(sheet, lxw_row_t(r), lxw_col_t(c), row.at(c), formats);
        }
        if (widest > 0)
            worksheet_set_column(sheet, 0, lxw_col_t(std::min<qsizetype>(widest, LXW_COL_MAX) - 1), 18, nullptr);
    }
    // Closing both writes the file and frees the book, so it stands first in this condition and
    // runs even when there is no sheet.
    if (workbook_close(book) != LXW_NO_ERROR || !sheet)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace nuvela::backend::sheets
