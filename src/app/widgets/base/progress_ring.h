/*
 * Declares a fixed-size ring whose rotation is driven by its own timer, which the show and hide
 * events start and stop.
 */
#pragma once

#include <QColor>
#include <QWidget>

namespace nuvela {

// A small turning ring that shows that something is loading.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 32, qreal strokeWidth = 2, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    qreal m_stroke;
    QColor m_color;
    // Degrees turned so far, kept from 0 to 359.
    int m_angle = 0;
    // Zero while no timer runs, which keeps a second show from starting another.
    int m_timerId = 0;
};

} // namespace nuvela
