/*
 * Empties a layout for refilling and makes themed, word-wrapped labels.
 */
#include "widgets/layout_helpers.h"

#include "theme/theme.h"

#include <QLabel>
#include <QLayout>

namespace nuvela::layouts {

void clearLayout(QLayout *layout)
{
    // takeAt() returns null once the layout is empty. A layout item does not own its widget, so
    // each is deleted separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QLabel *wrappedLabel(const QString &value, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(value, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace nuvela::layouts
