/*
 * Applies a Direction to a widget through Qt's layout direction; a null widget is ignored.
 */
#include "theme/direction.h"

#include <QWidget>

namespace nuvela {

void setDirection(QWidget *widget, Direction direction)
{
    if (!widget)
        return;
    switch (direction) {
    case Direction::language:
        // Drops a direction set earlier, so the widget inherits again.
        widget->unsetLayoutDirection();
        break;
    case Direction::rightToLeft:
        widget->setLayoutDirection(Qt::RightToLeft);
        break;
    case Direction::digits:
        widget->setLayoutDirection(Qt::LeftToRight);
        break;
    }
}

} // namespace nuvela
