#include "documents/workbook_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::sheets {

namespace {

// The most characters a cell holds.
constexpr qsizetype kMaxCellChars = 32767;

QString sheetNameOf(const QString &name)
{
    QString out;
    for (const QChar c : name)
        if (!QStringView(u"[]:*?/\\").contains(c) && c.isPrint())
            out.append(c);
    out = out.trimmed().left(31);
    return out.isEmpty() ? u"Sheet1"_s : out;
}

} // namespace

QByteArray workbook(const QString &sheetName, const QString &title, const QList<QStringList> &rows)
{
    // libxlsxwriter writes to a file: a folder of this call's own holds it.
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString path = folder.filePath(u"export.xlsx"_s);
    const QByteArray pathBytes = QFile::encodeName(path);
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
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    if (sheet) {
        worksheet_right_to_left(sheet);
        if (!rows.isEmpty())
            worksheet_freeze_panes(sheet, 1, 0);
        qsizetype widest = 0;
        for (qsizetype r = 0; r < rows.size() && r < LXW_ROW_MAX; ++r) {
            const QStringList &row = rows.at(r);
            widest = std::max(widest, row.size());
            for (qsizetype c = 0; c < row.size() && c < LXW_COL_MAX; ++c) {
                if (row.at(c).isEmpty())
                    continue;
                const QByteArray text = row.at(c).left(kMaxCellChars).toUtf8();
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.constData(), r == 0 ? bold : nullptr);
            }
        }
        if (widest > 0)
            worksheet_set_column(sheet, 0, lxw_col_t(std::min<qsizetype>(widest, LXW_COL_MAX) - 1), 18, nullptr);
    }
    if (workbook_close(book) != LXW_NO_ERROR || !sheet)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace nuvela::backend::sheets
