#pragma once

// Everything QLabel's measuring reads, taken from a label at once: a label
// that keeps its sizes compares it with what it measured with, and measures
// again on any difference.

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace nuvela {

struct LabelMeasure {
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
    bool operator==(const LabelMeasure &) const = default;

    static LabelMeasure of(const QLabel &label)
    {
        return {label.text(),        label.font(),        label.contentsMargins(),
                label.minimumSize(), label.maximumSize(), label.margin(),
                label.indent(),      label.frameWidth(),  label.pixmap().cacheKey(),
                label.buddy(),       label.alignment(),   label.layoutDirection(),
                label.wordWrap(),    label.textFormat(),  label.textInteractionFlags()};
    }
    // A new style, the application's fonts or another screen can measure
    // the same text and font otherwise.
    static bool outdatedBy(const QEvent *event)
    {
        switch (event->type()) {
        case QEvent::StyleChange:
        case QEvent::ApplicationFontChange:
        case QEvent::ScreenChangeInternal:
            return true;
        default:
            return false;
        }
    }
};

} // namespace nuvela
