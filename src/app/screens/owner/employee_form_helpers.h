#pragma once

// Small pieces the staff member form's files share: a tap on a read-only
// field or a tile, a separator line and a grey caption.

#include "theme/theme.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include <functional>

namespace nuvela::employee_form_ui {

// Runs `onTap` when the widget is clicked.
class TapFilter : public QObject {
public:
    TapFilter(QWidget *field, std::function<void()> onTap) : QObject(field), m_onTap(std::move(onTap))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_onTap();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onTap;
};

inline QFrame *separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, QStringLiteral("color: @divider;"));
    return line;
}

inline QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    AppTheme::setStyle(label, QStringLiteral("color: #718096; font-size: @fs(12);"));
    return label;
}

} // namespace nuvela::employee_form_ui
