/*
 * Creates a word-wrapping label already styled through the theme, sparing its callers the two
 * separate steps.
 */
#include "widgets/base/layout_helpers.h"

#include "theme/theme.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QLabel>

namespace nuvela::layouts {

QLabel *wrappedLabel(const QString &value, const QString &style, QWidget *parent)
{
    auto *label = new WrappedLabel(value, parent);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace nuvela::layouts
