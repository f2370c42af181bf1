#pragma once

// A drop-down on a scrolling page: the wheel changes it only while it has
// the focus (a click or the keyboard gives it), so scrolling the page
// across a form leaves its choices as they were and the page scrolls on.

#include <QComboBox>
#include <QWheelEvent>

namespace nuvela {

class PageDropDown : public QComboBox {
public:
    explicit PageDropDown(QWidget *parent = nullptr) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        if (hasFocus())
            QComboBox::wheelEvent(event);
        else
            event->ignore();
    }
};

} // namespace nuvela
