#pragma once

// The screens the owner's home opens by name (drawer rows, the module
// router, dashboard tiles): one line per built screen in its area's table
// (owner_page_table.h); a name without a screen yet gives a page with its
// title.

#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace nuvela::owner_screens {

QWidget *create(const QString &screen, const QString &title, const QVariant &arguments = {});
// The names of every screen the areas' tables hold, sorted.
QStringList registeredScreens();

} // namespace nuvela::owner_screens
