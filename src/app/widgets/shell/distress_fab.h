#pragma once

// The floating emergency button that the owner's and the parent's windows
// share: a pulsing red circle in a 76-pixel box at the bottom-left corner
// of its area, with a small close circle that folds it into a tab at the
// left edge ("מצוקה"); a tap on the tab brings it back home, pulsing. The
// box can be dragged: right and up from its home, held inside its bounds.
// What a tap on the button does is the owner's business (dialRequested).

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

class QAbstractButton;
class QPainter;
class QRegion;
class QTimer;

namespace nuvela {

class DistressFab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPulseMs = 1100;
    static constexpr int kTabBottom = 96;
    // Frames of one sweep of the pulse: the sweep is 46 levels of alpha and
    // 3 pixels of size, so a step is under 6 levels and half a pixel, finer
    // than the eye follows in a slow fade. Every frame wakes the program,
    // so the pulse draws no more of them than that.
    static constexpr int kPulseSteps = 8;

    // Object names start with `namePrefix` ("Owner", "Parent"):
    // <prefix>GlobalDistressFab, <prefix>DistressDial, <prefix>DistressCollapse,
    // <prefix>DistressExpand.
    DistressFab(const QString &namePrefix, QWidget *parent);
    ~DistressFab() override;

    // The home corner is the bottom-left of `area` (in the parent's
    // coordinates); the drag is held within `dragBounds` (W, H).
    void setArea(const QRect &area, const QSizeF &dragBounds);
    QRect area() const { return m_area; }

    // From the home corner: x to the right, y upwards, in pixels.
    QPointF dragOffset() const { return m_offset; }
    bool isCollapsed() const { return m_collapsed; }
    bool isPulsing() const;
    // Milliseconds until the pulse next wakes; -1 while it rests (hidden,
    // minimised or folded).
    int nextPulseWakeMs() const;
    // The step the pulse shows `atMs` into its cycle (forward over one
    // sweep, back over the next), and the milliseconds from there until it
    // shows another: the pulse wakes only for a new step.
    static int pulseLevelAt(qint64 atMs);
    static int pulseWakeAfter(qint64 atMs);
    // One pointer move over the button: x grows by dx, y shrinks by dy, both
    // then held within the bounds.
    void dragBy(QPointF delta);
    void collapse();
    void expand();

    // The key the picture of the pulse's step `level` is kept under across
    // runs (kept_icon_pictures), at the box's present pixel ratio.
    QByteArray pulseKeptKey(int level) const;

    QAbstractButton *dialButton() const { return m_dial; }
    QAbstractButton *collapseButton() const { return m_collapse; }
    QAbstractButton *expandButton() const { return m_expand; }

Q_SIGNALS:
    void dialRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void place();
    // The pulse draws a frame only when its look changes by a visible step,
    // and wakes only for those frames; it rests while the box is not shown
    // or its window is minimised, and wakes once a sweep while nothing of
    // it can be seen (off its parent, under an opaque widget, the window
    // covered).
    void startPulse();
    void stopPulse();
    void pulseStep();
    // Whether a frame drawn now could be seen at all.
    bool pulseSeen() const;
    // The box's picture at one step of the pulse, made once.
    QPixmap pulsePicture(int level) const;
    // A frame of the pulse. The box is see-through, so a frame would make
    // the window repaint every widget under it; instead the box keeps a
    // copy of what lies under it (the backdrop) and paints a frame as an
    // opaque widget over that copy, leaving the page alone. The copy is
    // taken from the window's own pixels whenever the page under the box is
    // repainted, which the box sees as a paint of its own: between frames
    // it stays see-through, and pending updates go to the screen before
    // each frame, so a change under the box always shows through it.
    void drawPulseFrame(int level);
    bool backdropFits() const;
    void keepBackdrop(QPainter &painter, const QRegion &region);
    void dropBackdrop();
    // A frame over the backdrop, made once for each backdrop.
    const QImage &composedFrame(int level);
    // Under a see-through layer (a dialog's scrim over the whole window), a
    // frame would make the window repaint that layer over the box too. The
    // box keeps what the window showed in its place at each step instead,
    // and puts that back for the step's next frame, as long as nothing has
    // been painted in its place since: everything over it is see-through,
    // so any change there repaints the box as well, which drops what it
    // kept. An opaque widget over the box could change unseen, so then the
    // window paints every frame.
    enum class Cover { None, SeeThrough, Opaque };
    Cover coverOverBox() const;
    void keepShownFrame(int level);
    bool showKeptFrame(int level);

    QRect m_area;
    QSizeF m_bounds;
    QPointF m_offset;
    bool m_collapsed = false;
    QAbstractButton *m_dial = nullptr;
    QAbstractButton *m_collapse = nullptr;
    QAbstractButton *m_expand = nullptr;
    bool m_pulseOn = false;
    QTimer *m_pulseTimer = nullptr;
    QElapsedTimer m_pulseClock;
    qint64 m_pulseShiftMs = 0; // where in its cycle the pulse rested
    int m_pulseLevel = kPulseSteps; // the step shown, 0 … the steps of a sweep
    mutable QList<QPixmap> m_frames;
    mutable qreal m_frameRatio = 0;
    QImage m_backdrop; // the window's pixels under the box, in device pixels
    QRect m_backdropAt; // the box in its window when they were taken
    qreal m_backdropRatio = 0;
    QRect m_backdropBox; // the pixels' place in the window's, in device pixels
    QTransform m_toBackdrop; // the box's coordinates to the pixels'
    QList<QImage> m_composed;
    QList<QImage> m_shown; // the window's pixels in the box at each step
    QPointF m_pressAt;
    QPointF m_lastMove;
    bool m_dragging = false;
};

} // namespace nuvela
