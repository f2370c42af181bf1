/*
 * Records a signature as a list of strokes and draws it, on screen and into a PNG, through one
 * painting routine, so both show the same lines. A left press opens a stroke, moves extend the
 * last one and the release ends it; points stay in widget coordinates, unscaled. The changed
 * signal follows a new stroke or a clearing, not the points added while dragging.
 */
#include "widgets/pickers/signature_pad.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr qreal kPenWidth = 2.5;

} // namespace

SignaturePad::SignaturePad(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"SignaturePad"_s);
    setAccessibleName(u"חתימה"_s);
    setAttribute(Qt::WA_StaticContents);
    setCursor(Qt::CrossCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SignaturePad::sizeHint() const
{
    return {320, 160};
}

void SignaturePad::clear()
{
    if (m_strokes.isEmpty())
        return;
    m_strokes.clear();
    // Ends a drag in progress too: its further moves are ignored until the next press.
    m_drawing = false;
    update();
    Q_EMIT changed();
}

void SignaturePad::addStroke(const QPolygonF &points)
{
    if (points.isEmpty())
        return;
    m_strokes.append(points);
    update();
    Q_EMIT changed();
}

QByteArray SignaturePad::toPng() const
{
    if (m_strokes.isEmpty())
        return {};
    // A pad with no area still gives a 1 x 1 image, since a null image could not be painted or
    // saved.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintStrokes(painter);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void SignaturePad::paintStrokes(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF &stroke : m_strokes) {
        // A polyline of one point draws nothing; drawn as a point, the round cap makes it a dot
        // 2.5 wide.
        if (stroke.size() == 1)
            painter.drawPoint(stroke.first());
        else
            painter.drawPolyline(stroke);
    }
}

void SignaturePad::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    paintStrokes(painter);
}

void SignaturePad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_drawing = true;
    // Starting with the press point makes a click without a move a stroke of its own.
    m_strokes.append(QPolygonF{event->position()});
    update();
    Q_EMIT changed();
}

void SignaturePad::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drawing || m_strokes.isEmpty())
        return;
    m_strokes.last().append(event->position());
    update();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_drawing = false;
}

} // namespace nuvela
