#pragma once

// A scroll area whose size hint follows what it holds: it asks its layout
// again when the content's own layout changes (a row shown, chips added)
// and when it is resized. The hint itself is the subclass's.

#include <QEvent>
#include <QScrollArea>

namespace nuvela {

class ContentScrollArea : public QScrollArea {
public:
    explicit ContentScrollArea(QWidget *parent = nullptr) : QScrollArea(parent) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The scroll area watches the widget it holds (setWidget).
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        updateGeometry();
    }
};

} // namespace nuvela
