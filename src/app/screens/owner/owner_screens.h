#pragma once

// The screens the owner's home opens by name (drawer rows, the module
// router, dashboard tiles): one line per built screen in owner_screens.cpp;
// a name without a screen yet gives a page with its title.

#include <QString>
#include <QVariant>

class QWidget;

namespace nuvela::owner_screens {

QWidget *create(const QString &screen, const QString &title, const QVariant &arguments = {});

} // namespace nuvela::owner_screens
