#pragma once

// A word-wrapped text that remembers what it measured. Qt lays a wrapped
// label's text out afresh for every height a layout asks at a width, and
// again for its size hints whenever it is restyled, while layouts ask the
// same few widths over and over as a screen is first shown. This label
// answers as a QLabel does and keeps the answers for the text, font and
// box they were taken with: any difference measures again, and a style
// change drops them. Style it like any QLabel.

#include "widgets/base/labels/label_measure.h"
#include "widgets/base/labels/last_widths.h"

#include <QLabel>
#include <QPixmap>

#include <functional>
#include <optional>

namespace nuvela {

class WrappedLabel : public QLabel {
public:
    explicit WrappedLabel(QWidget *parent = nullptr);
    explicit WrappedLabel(const QString &text, QWidget *parent = nullptr);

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

    mutable LabelMeasure m_measure;
    mutable LastWidths<int> m_heights;
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSizeHint;
};

} // namespace nuvela
