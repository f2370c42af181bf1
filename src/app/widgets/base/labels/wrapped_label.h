#pragma once

// A word-wrapped text that remembers what it measured. Qt lays a wrapped
// label's text out afresh for every height a layout asks at a width, and
// again for its size hints whenever it is restyled, while layouts ask the
// same few widths over and over as a screen is first shown. This label
// answers as a QLabel does and keeps the answers for the text, font and
// box they were taken with: any difference measures again, and a style
// change drops them. Style it like any QLabel.
//
// A text that QLabel lays out as a document (rich text) QLabel measures
// by laying its own document out at the width asked and then again at the
// width it had, so each size costs two layouts of the document and a
// paint may cost a third. This label measures such a text in a document
// of its own, set up as QLabel sets up its own, at the width asked alone;
// QLabel's document is then laid out only to be painted.

#include "widgets/base/labels/label_measure.h"
#include "widgets/base/labels/last_widths.h"

#include <QLabel>
#include <QPixmap>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

namespace nuvela {

class WrappedLabel : public QLabel {
public:
    explicit WrappedLabel(QWidget *parent = nullptr);
    explicit WrappedLabel(const QString &text, QWidget *parent = nullptr);
    ~WrappedLabel() override;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    // Drops what was kept for another text, font or box.
    void measuredAs() const;
    void forget() const;
    QSize keptHint(std::optional<QSize> &kept, const std::function<QSize()> &measure) const;
    // Whether the text is one QLabel lays out as a document, in a box this
    // label measures as QLabel does.
    bool measuresDocument() const;
    // QLabel's size of such a text at `width` (-1: the size it takes on its
    // own), laid out in this label's document.
    QSize documentSizeFor(int width) const;
    QSize documentMinimumSize() const;

    mutable LabelMeasure m_measure;
    mutable LastWidths<int> m_heights;
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSizeHint;
    mutable std::unique_ptr<QTextDocument> m_document;
};

} // namespace nuvela
