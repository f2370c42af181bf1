#pragma once

// A word-wrapped text that remembers what it measured. Qt lays a wrapped
// label's text out afresh for every height a layout asks at a width, and
// again for its size hints whenever it is restyled, while layouts ask the
// same few widths over and over as a screen is first shown. This label
// answers as a QLabel does and keeps the answers for the text, font and
// box they were taken with: any difference measures again, and a style
// change drops them. Style it like any QLabel.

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
    // Everything QLabel's measuring reads.
    struct Measure {
        QString text;
        QFont font;
        QMargins margins;
        QSize minimum;
        QSize maximum;
        int margin = 0;
        int indent = -1;
        int frameWidth = 0;
        qint64 pixmap = 0;
        const QWidget *buddy = nullptr;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool wordWrap = false;
        Qt::TextFormat format = Qt::AutoText;
        // Selectable plain text is measured as a document.
        Qt::TextInteractionFlags interaction;
        bool operator==(const Measure &) const = default;
    };
    // Drops what was kept for another text, font or box.
    void measuredAs() const;
    void forget() const;
    QSize keptHint(std::optional<QSize> &kept, const std::function<QSize()> &measure) const;

    mutable Measure m_measure;
    mutable LastWidths<int> m_heights;
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSizeHint;
};

} // namespace nuvela
