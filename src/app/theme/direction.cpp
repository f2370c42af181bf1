#include "theme/direction.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QWidget>

namespace nuvela {

void setDirection(QWidget *widget, Direction direction)
{
    if (!widget)
        return;
    switch (direction) {
    case Direction::language:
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

void writeFromTheRight(QPlainTextEdit *field)
{
    QTextOption option = field->document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
    field->document()->setDefaultTextOption(option);
}

} // namespace nuvela
