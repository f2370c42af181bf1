#pragma once

// The first child of `root` of kind T named `name` (any name when empty)
// that shows in `root`'s window; rebuilt parts linger hidden for a moment.

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QString>
#include <QWheelEvent>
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

// A person turning the wheel a notch down and back over each list under
// `root` (`root` itself among them): a long column makes the rows below its
// first screenful once it is reached like that.
inline void scrollThrough(QWidget *root)
{
    QList<QAbstractScrollArea *> areas = root->findChildren<QAbstractScrollArea *>();
    if (auto *self = qobject_cast<QAbstractScrollArea *>(root))
        areas.prepend(self);
    for (QAbstractScrollArea *area : areas) {
        QWidget *viewport = area->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        for (int notch : {-120, 120}) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
    }
}

// The first child of `root` of kind T named `name` (any name when empty),
// once `root`'s lists have been scrolled through.
template <typename T>
T *reached(QWidget *root, const QString &name = {})
{
    if (!root)
        return nullptr;
    scrollThrough(root);
    return root->findChild<T *>(name);
}

} // namespace nuvela::test
