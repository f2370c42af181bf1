#pragma once

// Writes an Excel workbook (.xlsx) of one right-to-left sheet with
// libxlsxwriter: the first row in bold and kept in view, every cell a text
// (nothing in a cell is taken for a formula or a number).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace nuvela::backend::sheets {

// The workbook's bytes, its sheet named `sheetName` (cut to the 31
// characters a sheet name may have, without the characters it may not
// hold) and titled `title` in its properties; empty when it could not be
// written.
QByteArray workbook(const QString &sheetName, const QString &title, const QList<QStringList> &rows);

} // namespace nuvela::backend::sheets
