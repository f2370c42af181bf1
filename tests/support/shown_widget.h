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

} // namespace nuvela::test
