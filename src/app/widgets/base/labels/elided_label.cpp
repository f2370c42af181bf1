/*
 * Draws a text on a limited number of lines and answers the layout's size questions from the same
 * line breaking. elidedLines breaks the text, linesFor keeps the results by width, and both
 * heightForWidth and paintEvent read them, so the measured height fits the painted lines. Whatever
 * changes the text or font has to go through forgetLines, or old lines would be shown.
 */
#include "widgets/base/labels/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace nuvela {

ElidedLabel::ElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QFrame(parent),
      m_text(text),
      m_maxLines(std::max(1, maxLines))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(text);
}

void ElidedLabel::setText(const QString &text)
{
    m_text = text;
    // Must come before updateGeometry, so that the layout's next question measures the new text.
    forgetLines();
    setAccessibleName(text);
    updateGeometry();
    update();
}

// Alignment affects neither the line breaks nor the size, so a repaint is enough and the kept
// lines stay.
void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QStringList elidedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics metrics(font);
    QString paragraph = text;
    paragraph.replace(u'\n', u' ');
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes the whole remainder, not just what the layout put on it, so
        // elidedText can see that something is left over. With maxLines 2, the first line is added
        // as broken and the second gets all the rest.
        if (lines.size() == std::max(1, maxLines) - 1) {
            lines.append(metrics.elidedText(paragraph.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedLabel::linesFor(int width) const
{
    if (const QStringList *kept = m_lines.find(width))
        return *kept;
    return m_lines.keep(width, elidedLines(m_text, font(), width, m_maxLines));
}

void ElidedLabel::forgetLines()
{
    m_lines.clear();
    m_textAdvance = -1;
}

void ElidedLabel::changeEvent(QEvent *event)
{
    // Done before the base handler, which may ask for new geometry on these changes.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetLines();
    QFrame::changeEvent(event);
}

// Lines are broken within the contents margins, as they are painted. An empty text still counts as
// one line: two lines of 16 pixels with margins of 4 above and below give 40.
int ElidedLabel::heightForWidth(int width) const
{
    const int count =
        std::max<qsizetype>(1, linesFor(width - contentsMargins().left() - contentsMargins().right()).size());
    return count * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
}

QSize ElidedLabel::sizeHint() const
{
    // A negative advance means not measured yet; forgetLines sets it back.
    if (m_textAdvance < 0)
        m_textAdvance = fontMetrics().horizontalAdvance(m_text);
    // A text 500 pixels wide asks for only 240 plus margins, and the height is then worked out for
    // that width.
    const int width = std::min(m_textAdvance, 240) + contentsMargins().left() + contentsMargins().right();
    return {width, heightForWidth(width)};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2,
            fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom()};
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    int y = area.top();
    const int step = fontMetrics().lineSpacing();
    // Leading and trailing follow the widget's direction, whatever the
    // text begins with; the style lays each line out for that direction.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), m_alignment & Qt::AlignHorizontal_Mask);
    for (const QString &line : linesFor(area.width())) {
        style()->drawItemText(&painter, QRect(area.left(), y, area.width(), step), int(horizontal | Qt::AlignVCenter),
                              palette(), true, line, foregroundRole());
        y += step;
    }
}

} // namespace nuvela

#include "moc_elided_label.cpp"
