#pragma once

// The first child of `root` of kind T named `name` (any name when empty)
// that shows in `root`'s window; rebuilt parts linger hidden for a moment.

#include <QString>
#include <QWidget>

namespace nuvela::test {

template <typename T>
T *shown(QWidget *root, const QString &name = {})
{
    for (T *widget : root->findChildren<T *>(name))
        if (widget->isVisibleTo(root->window()))
            return widget;
    return nullptr;
}

// The first child of `within` of kind T named `name` (any name when empty)
// that is visible itself, on whatever window it shows.
template <typename T = QWidget>
T *visibleChild(QWidget *within, const QString &name = {})
{
    for (T *w : within->findChildren<T *>(name)) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace nuvela::test
