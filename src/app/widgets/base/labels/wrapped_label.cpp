#include "widgets/base/labels/wrapped_label.h"

#include <QEvent>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace nuvela {

WrappedLabel::WrappedLabel(QWidget *parent) : WrappedLabel(QString(), parent) { }

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setWordWrap(true);
}

WrappedLabel::~WrappedLabel() = default;

int WrappedLabel::heightForWidth(int width) const
{
    measuredAs();
    if (const int *kept = m_heights.find(width))
        return *kept;
    return m_heights.keep(width, measuresDocument() ? documentSizeFor(width).height() : QLabel::heightForWidth(width));
}

QSize WrappedLabel::sizeHint() const
{
    return keptHint(m_sizeHint, [this] { return measuresDocument() ? documentSizeFor(-1) : QLabel::sizeHint(); });
}

QSize WrappedLabel::minimumSizeHint() const
{
    return keptHint(m_minimumSizeHint,
                    [this] { return measuresDocument() ? documentMinimumSize() : QLabel::minimumSizeHint(); });
}

bool WrappedLabel::measuresDocument() const
{
    // Rich text, with no picture, no mnemonic for a buddy and no indent
    // (written or made by a frame); a picture in the text is loaded by
    // QLabel's document alone. An empty label may never have been given a
    // text: QLabel sizes that one by its font alone.
    if (text().isEmpty() || !pixmap().isNull() || buddy() || indent() > 0 || frameWidth() != 0)
        return false;
    if (textInteractionFlags() & Qt::TextEditable)
        return false;
    const QString &shown = text();
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
    return rich && !shown.contains(u"<img", Qt::CaseInsensitive);
}

QSize WrappedLabel::documentSizeFor(int width) const
{
    if (!m_document) {
        // As QLabel sets its own document up for this text and font.
        m_document = std::make_unique<QTextDocument>();
        m_document->setUndoRedoEnabled(false);
        m_document->setDefaultFont(font());
        m_document->setHtml(text());
        QTextOption option = m_document->defaultTextOption();
        option.setAlignment(alignment());
        option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
        m_document->setDefaultTextOption(option);
        QTextFrameFormat frame = m_document->rootFrame()->frameFormat();
        frame.setMargin(0);
        m_document->rootFrame()->setFrameFormat(frame);
    }
    // QLabel's sizes of a document: at least its minimum width; the margins
    // around the text and the box's contents margins added.
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    const QMargins box = contentsMargins();
    const int around = 2 * margin();
    if (!wordWrap())
        m_document->setTextWidth(-1);
    else if (width >= 0)
        m_document->setTextWidth(std::max(width - around - box.left() - box.right(), 0));
    else
        m_document->adjustSize();
    const QSizeF laid = m_document->size();
    const QSize inside(int(std::ceil(laid.width())), int(std::ceil(laid.height())));
    return (inside + QSize(around, around) + QSize(box.left() + box.right(), box.top() + box.bottom()))
        .expandedTo(minimumSize());
}

QSize WrappedLabel::documentMinimumSize() const
{
    // As QLabel: one line's height, no wider than the widest word, and no
    // higher than the size it takes on its own.
    const QSize natural = sizeHint();
    QSize least(documentSizeFor(0).width(), documentSizeFor(QWIDGETSIZE_MAX).height());
    least.setHeight(std::min(least.height(), natural.height()));
    return least;
}

QSize WrappedLabel::keptHint(std::optional<QSize> &kept, const std::function<QSize()> &measure) const
{
    // QLabel polishes before it measures; the style sheet sets the font
    // and margins the hints are kept for.
    ensurePolished();
    measuredAs();
    if (!kept)
        kept = measure();
    return *kept;
}

bool WrappedLabel::event(QEvent *event)
{
    if (LabelMeasure::outdatedBy(event))
        forget();
    return QLabel::event(event);
}

void WrappedLabel::measuredAs() const
{
    LabelMeasure now = LabelMeasure::of(*this);
    if (now == m_measure)
        return;
    m_measure = std::move(now);
    forget();
}

void WrappedLabel::forget() const
{
    m_document.reset();
    m_heights.clear();
    m_sizeHint.reset();
    m_minimumSizeHint.reset();
}

} // namespace nuvela
