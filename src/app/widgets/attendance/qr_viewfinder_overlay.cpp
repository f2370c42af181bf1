/*
 * Paints the viewfinder in paintEvent() and keeps one child widget, the hint label, which it
 * positions itself. A looping animation moves m_value between 0 and 1, and each change repaints
 * the frame's area with the scan line at its new height. The animation is started by showEvent()
 * and stopped by hideEvent(), so a hidden overlay does no animation work.
 */
#include "widgets/attendance/qr_viewfinder_overlay.h"

#include "theme/theme.h"

#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kBracketLength = 28;
constexpr int kBracketWidth = 4;
constexpr int kLineInset = 16;
// The line's top edge runs from 16 to 240 inside the 260 pixel frame (16 + 224), so its lower edge
// ends at 243, about the same inset as above.
constexpr int kLineRun = 224;
constexpr int kLineHeight = 3;

QColor black(double opacity)
{
    return QColor(0, 0, 0, qRound(255 * opacity));
}

} // namespace

QrViewfinderOverlay::QrViewfinderOverlay(const QString &hint, HintPlacement placement, QWidget *parent)
    : QWidget(parent),
      m_placement(placement)
{
    setObjectName(u"QrViewfinderOverlay"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);

    m_hint = new QLabel(hint, this);
    m_hint->setObjectName(u"QrViewfinderHint"_s);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    AppTheme::setStyle(m_hint,
                       u"QLabel#QrViewfinderHint { background: rgba(0, 0, 0, 153); color: @surface;"
                       u" border-radius: 8px; padding: 10px 12px; font-size: @fs(14); }"_s);

    // Down in 1800 ms, back up in 1800 ms, for as long as the overlay shows.
    m_sweep = new QVariantAnimation(this);
    // One loop holds both ways, 0 to 1 at 1800 ms and back to 0 at 3600 ms; equal ends let the
    // loop repeat without a jump.
    m_sweep->setStartValue(0.0);
    m_sweep->setKeyValueAt(0.5, 1.0);
    m_sweep->setEndValue(0.0);
    m_sweep->setDuration(2 * kSweepMs);
    m_sweep->setLoopCount(-1);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_value = value.toDouble();
        // The glow reaches 7 pixels past the line, which stays at least 16 inside the frame, so
        // repainting the frame alone covers all that moves.
        update(frameRect());
    });
}

QRect QrViewfinderOverlay::frameRect() const
{
    return QRect((width() - kFrameSize) / 2, (height() - kFrameSize) / 2, kFrameSize, kFrameSize);
}

bool QrViewfinderOverlay::isSweeping() const
{
    return m_sweep->state() == QAbstractAnimation::Running;
}

void QrViewfinderOverlay::placeHint()
{
    if (m_placement == HintPlacement::top) {
        const int w = std::max(0, width() - 2 * 16);
        m_hint->setGeometry(16, 24, w, m_hint->heightForWidth(w));
        return;
    }
    // As wide as its text on one line (with the box's padding), within the sides.
    m_hint->ensurePolished();
    const QMargins padding = m_hint->contentsMargins();
    // The style's font must be in force before the text is measured, hence the polishing above.
    // The 2 * 12 matches the side padding in the hint's style, and 4 is slack. In a 360 pixel
    // overlay, a 200 pixel text without contents margins gives 228, placed at x 66; a 500 pixel
    // text is limited to 328 and wraps.
    const int natural =
        m_hint->fontMetrics().horizontalAdvance(m_hint->text()) + 2 * 12 + padding.left() + padding.right() + 4;
    const int w = std::min(natural, std::max(0, width() - 2 * 16));
    const int h = m_hint->heightForWidth(w);
    m_hint->setGeometry((width() - w) / 2, height() - 60 - h, w, h);
}

void QrViewfinderOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeHint();
}

void QrViewfinderOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeHint();
    if (!isSweeping())
        m_sweep->start();
}

void QrViewfinderOverlay::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_sweep->stop();
}

void QrViewfinderOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), black(0.45));

    const QRectF frame = frameRect();
    QPen pen(QColor(AppTheme::kSurface), kBracketWidth, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const double l = kBracketLength;
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()};
    for (const QPointF &corner : corners) {
        // Each arm points inwards: at the top right corner x differs from frame.left(), so dx is
        // -28 and dy is 28. Comparing doubles exactly works because the corners come from the same
        // rectangle.
        const double dx = corner.x() == frame.left() ? l : -l;
        const double dy = corner.y() == frame.top() ? l : -l;
        painter.drawLine(corner, corner + QPointF(dx, 0));
        painter.drawLine(corner, corner + QPointF(0, dy));
    }

    // The scan line with its green glow.
    const QRectF line(frame.left() + kLineInset, frame.top() + kLineInset + kLineRun * m_value,
                      frame.width() - 2 * kLineInset, kLineHeight);
    painter.setPen(Qt::NoPen);
    QColor glow(AppTheme::kScanGlow);
    constexpr int kGlowSteps = 6;
    // Widest and faintest first: step 6 grows the line by 14 pixels at alpha 0.035, step 1 by 4
    // pixels at 0.21. The layers overlap and add up, so the glow gets stronger towards the line.
    for (int step = kGlowSteps; step >= 1; --step) {
        const double grow = 2 + 12.0 * step / kGlowSteps;
        glow.setAlphaF(0.6 * 0.35 * (1.0 - double(step - 1) / kGlowSteps));
        painter.setBrush(glow);
        painter.drawRoundedRect(line.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), grow / 2, grow / 2);
    }
    QLinearGradient fill(line.topLeft(), line.topRight());
    const QColor green(AppTheme::kSuccessGreen);
    QColor clear = green;
    clear.setAlpha(0);
    fill.setColorAt(0.0, clear);
    fill.setColorAt(0.5, green);
    fill.setColorAt(1.0, clear);
    painter.setBrush(fill);
    painter.drawRect(line);
}

} // namespace nuvela

#include "moc_qr_viewfinder_overlay.cpp"
