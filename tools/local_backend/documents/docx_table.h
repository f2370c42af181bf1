#pragma once

// The first table of a Word document (.docx): its rows of cell texts, top
// to bottom, each cell's paragraphs joined by line breaks. Nothing of the
// document is run or fetched; only word/document.xml is read.

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

namespace nuvela::backend::docx {

struct Limits {
    qsizetype maxPartBytes = 16 * 1024 * 1024;
    qsizetype maxRows = 500;
    qsizetype maxColumns = 50;
};

// None when the file is not a readable Word document or holds no table.
std::optional<QList<QStringList>> firstTable(const QByteArray &data, const Limits &limits = {});

} // namespace nuvela::backend::docx
