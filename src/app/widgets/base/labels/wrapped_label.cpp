#include "widgets/base/labels/wrapped_label.h"

#include <QEvent>

namespace nuvela {

WrappedLabel::WrappedLabel(QWidget *parent) : WrappedLabel(QString(), parent) { }

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setWordWrap(true);
}

int WrappedLabel::heightForWidth(int width) const
{
    measuredAs();
    if (const int *kept = m_heights.find(width))
        return *kept;
    return m_heights.keep(width, QLabel::heightForWidth(width));
}

QSize WrappedLabel::sizeHint() const
{
    return keptHint(m_sizeHint, [this] { return QLabel::sizeHint(); });
}

QSize WrappedLabel::minimumSizeHint() const
{
    return keptHint(m_minimumSizeHint, [this] { return QLabel::minimumSizeHint(); });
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
    m_heights.clear();
    m_sizeHint.reset();
    m_minimumSizeHint.reset();
}

} // namespace nuvela
