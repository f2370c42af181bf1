#pragma once

// A white pad that records a signature drawn with the mouse, a pen or a
// finger: each press-drag-release is one stroke. It tells whether it holds
// any stroke, clears them, and exports them as a PNG image of the pad.

#include <QList>
#include <QPolygonF>
#include <QWidget>

namespace nuvela {

class SignaturePad : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePad(QWidget *parent = nullptr);

    bool isEmpty() const { return m_strokes.isEmpty(); }
    const QList<QPolygonF> &strokes() const { return m_strokes; }
    void clear();
    // Adds a stroke through `points` (in the pad's coordinates).
    void addStroke(const QPolygonF &points);
    // The strokes in black on white at the pad's size, as PNG; empty
    // without a stroke.
    QByteArray toPng() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintStrokes(QPainter &painter) const;

    QList<QPolygonF> m_strokes;
    bool m_drawing = false;
};

} // namespace nuvela
