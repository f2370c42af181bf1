#pragma once

// A frame that runs `onTap` when a left press is released inside it, with
// the pointing hand over it. Buttons inside it keep their own taps.

#include <QFrame>
#include <QMouseEvent>

#include <functional>
#include <utility>

namespace nuvela {

class TapFrame : public QFrame {
public:
    TapFrame(std::function<void()> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace nuvela
