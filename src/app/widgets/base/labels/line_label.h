#pragma once

// A text that never wraps (titles, figures, the label of a row, an emoji
// used as an icon), on one line or on the lines its own line breaks make.
// For its two size hints QLabel lays such a text out three times (at its
// natural width, at no width and at an unbounded one) and gets the same
// size each time; this label lays it out once, and keeps the size for the
// text, font and box it was taken with: any difference measures again (a
// new minimum size alone waits for the next, as QLabel's does). A label
// that wraps, shows rich or selectable text, a picture, or a mnemonic for
// its buddy is measured by QLabel. Style it like any QLabel.

#include "widgets/base/labels/label_measure.h"

#include <QLabel>

#include <optional>

namespace nuvela {

class LineLabel : public QLabel {
public:
    explicit LineLabel(QWidget *parent = nullptr);
    explicit LineLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    // Whether QLabel would measure the text as plain text on its own lines.
    bool measuredHere() const;
    QSize measure() const;

    mutable LabelMeasure m_measure;
    mutable QSizePolicy m_policy;
    mutable std::optional<QSize> m_hint;
};

} // namespace nuvela
