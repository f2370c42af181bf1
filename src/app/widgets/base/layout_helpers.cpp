#include "widgets/base/layout_helpers.h"

#include "theme/theme.h"

#include <QLabel>

namespace nuvela::layouts {

QLabel *wrappedLabel(const QString &value, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(value, parent);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace nuvela::layouts
