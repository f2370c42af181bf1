#include "widgets/base/labels/line_label.h"

#include <QStyle>
#include <QTextDocument>

namespace nuvela {

LineLabel::LineLabel(QWidget *parent) : QLabel(parent) { }

LineLabel::LineLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { }

bool LineLabel::measuredHere() const
{
    // An empty label may never have been given a text: QLabel sizes that
    // one by its font alone.
    if (wordWrap() || text().isEmpty() || !pixmap().isNull() || buddy())
        return false;
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        return false;
    switch (textFormat()) {
    case Qt::PlainText:
        return true;
    case Qt::AutoText:
        return !Qt::mightBeRichText(text());
    default:
        return false;
    }
}

QSize LineLabel::sizeHint() const
{
    if (!measuredHere()) {
        // Measured again when it is plain and unwrapped once more, as by
        // QLabel after each of those changes.
        m_hint.reset();
        return QLabel::sizeHint();
    }
    // QLabel polishes before it measures; the style sheet sets the font
    // and margins the size is kept for.
    ensurePolished();
    // As QLabel, a new minimum size alone is taken in at the next measure
    // (a new size policy measures again); the widget's direction has no
    // part in the size of a plain text.
    LabelMeasure now = LabelMeasure::of(*this);
    now.minimum = m_measure.minimum;
    now.maximum = m_measure.maximum;
    now.direction = m_measure.direction;
    if (!(now == m_measure) || sizePolicy() != m_policy) {
        m_measure = std::move(now);
        m_measure.minimum = minimumSize();
        m_measure.maximum = maximumSize();
        m_policy = sizePolicy();
        m_hint.reset();
    }
    if (!m_hint)
        m_hint = measure();
    return *m_hint;
}

QSize LineLabel::minimumSizeHint() const
{
    // Unwrapped, its smallest size is its size: QLabel's narrowest and
    // widest layouts of the text are the natural one.
    if (measuredHere())
        return sizeHint();
    m_hint.reset();
    return QLabel::minimumSizeHint();
}

QSize LineLabel::measure() const
{
    // As QLabel measures a plain text label, once.
    const QFontMetrics metrics = fontMetrics();
    const int align = QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    int hextra = 2 * margin();
    int vextra = hextra;
    int indentBy = indent();
    if (indentBy < 0 && frameWidth())
        indentBy = metrics.horizontalAdvance(u'x') - margin() * 2;
    if (indentBy > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += indentBy;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += indentBy;
    }
    const QMargins box = contentsMargins();
    const QSize boxSize(box.left() + box.right(), box.top() + box.bottom());
    const int flags = (align & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextExpandTabs;
    const int width = (minimumWidth() > 0 ? minimumWidth() : 2000) - (hextra + boxSize.width());
    const QRect bounds = metrics.boundingRect(0, 0, width, 2000, flags, text());
    return (QSize(bounds.width() + hextra, bounds.height() + vextra) + boxSize).expandedTo(minimumSize());
}

bool LineLabel::event(QEvent *event)
{
    // A style reaches the size through the font, margins and frame that
    // are compared above; new application fonts or another screen can
    // measure the same text and font otherwise.
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::ScreenChangeInternal)
        m_hint.reset();
    return QLabel::event(event);
}

} // namespace nuvela
