#pragma once

// A right-to-left window holding a navigator, the way the root lays out its
// pages; `first` becomes the navigator's first page (a blank page when null).

#include "widgets/frame/navigator.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace nuvela::test {

struct NavigatorWindow {
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    Navigator *navigator = nullptr;

    explicit NavigatorWindow(QWidget *first = nullptr, QSize size = QSize(420, 760))
    {
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(size);
        auto *layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(root.get());
        layout->addWidget(navigator);
        navigator->push(first ? first : new QWidget, RouteSettings(QStringLiteral("/")));
        root->show();
    }

    template <typename T>
    T *top() const
    {
        return qobject_cast<T *>(navigator->currentPage());
    }
};

} // namespace nuvela::test
