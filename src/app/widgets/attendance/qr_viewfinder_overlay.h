#pragma once

// The viewfinder that both QR attendance screens draw over the camera: a
// dark veil, a 260 by 260 frame in the middle with white corner brackets
// and a green scan line sweeping down and up (1800 ms each way), and the
// screen's hint in a dark box. Every touch passes through to the camera
// below.

#include <QRect>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace nuvela {

class QrViewfinderOverlay : public QWidget {
    Q_OBJECT
public:
    // Where the hint sits: across the top (16 from the sides, 24 below the
    // top) or centred above the bottom (60 above it).
    enum class HintPlacement { top, bottom };

    static constexpr int kFrameSize = 260;
    static constexpr int kSweepMs = 1800;

    QrViewfinderOverlay(const QString &hint, HintPlacement placement, QWidget *parent = nullptr);

    QLabel *hintLabel() const { return m_hint; }
    // The frame, centred in the overlay.
    QRect frameRect() const;
    // The scan line's position, 0 at the top of its run and 1 at the bottom.
    double scanLineValue() const { return m_value; }
    bool isSweeping() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void placeHint();

    QLabel *m_hint = nullptr;
    HintPlacement m_placement;
    QVariantAnimation *m_sweep = nullptr;
    double m_value = 0.0;
};

} // namespace nuvela
