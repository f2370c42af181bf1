/*
 * Draws a three-quarter arc that turns while the widget is visible. Showing starts a timer, each
 * tick advances the angle and repaints, and hiding stops it, so a hidden ring causes no wake-ups.
 */
#include "widgets/base/progress_ring.h"

#include "theme/theme.h"

#include <QPainter>
#include <QTimerEvent>

namespace nuvela {

ProgressRing::ProgressRing(int diameter, qreal strokeWidth, QWidget *parent)
    : QWidget(parent),
      m_diameter(diameter),
      m_stroke(strokeWidth),
      m_color(QColor(AppTheme::kMain))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressRing::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // The pen straddles the arc's line, so half its width plus one pixel is kept free: a stroke of
    // 2 gives an inset of 2.
    const qreal inset = m_stroke / 2 + 1;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt's positive angles run counter-clockwise; the minus sign makes the ring turn clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

void ProgressRing::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return QWidget::timerEvent(event);
    // 12 degrees every 40 ms make a full turn in 30 ticks, about 1.2 seconds.
    m_angle = (m_angle + 12) % 360;
    update();
}

void ProgressRing::showEvent(QShowEvent *)
{
    if (!m_timerId)
        m_timerId = startTimer(40);
}

void ProgressRing::hideEvent(QHideEvent *)
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
}

} // namespace nuvela

#include "moc_progress_ring.cpp"
