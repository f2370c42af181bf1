#pragma once

// The texts of labels named `name`, in the order of the widget tree.

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace nuvela::test {

// Those under `root` that show in `root`'s window.
inline QStringList shownTexts(QWidget *root, const QString &name)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        if (label->isVisibleTo(root->window()))
            out << label->text();
    return out;
}

// Those under `within` that are visible themselves.
inline QStringList visibleTexts(QWidget *within, const QString &name)
{
    QStringList out;
    for (QLabel *label : within->findChildren<QLabel *>(name))
        if (label->isVisible())
            out.append(label->text());
    return out;
}

} // namespace nuvela::test
