#pragma once

// A right-to-left PDF document of text blocks, laid out by Pango (Hebrew
// shaping and the bidirectional order of mixed text) on Cairo's PDF
// surface, A4 pages filled from the top and broken between blocks.

#include <QByteArray>
#include <QList>
#include <QString>

namespace nuvela::backend::pdf {

struct Block {
    enum class Style { title, heading, strong, body, note };
    Style style = Style::body;
    QString text;
};

// The document's bytes ("%PDF-…"), titled `title` in its metadata; empty
// when Cairo could not make it.
QByteArray render(const QString &title, const QList<Block> &blocks);

} // namespace nuvela::backend::pdf
