/*
 * Sets accessible names for screen readers; both methods pass null through unchanged, and only
 * `body` also stores the label in the a11yLabel property.
 */
#include "widgets/base/screen_a11y.h"

#include <QWidget>

namespace nuvela {

QWidget *ScreenA11y::body(QWidget *child, const QString &label)
{
    if (child) {
        child->setAccessibleName(label);
        child->setProperty("a11yLabel", label);
    }
    return child;
}

QWidget *ScreenA11y::loading(QWidget *child, const QString &label)
{
    if (child)
        child->setAccessibleName(label);
    return child;
}

} // namespace nuvela
