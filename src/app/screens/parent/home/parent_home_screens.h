#pragma once

// The screens the parent's home opens by name (drawer entries, the module
// router, the app bar's help button): one line per built screen in
// parent_home_screens.cpp; a name without a screen yet gives a page with its
// title.

#include <QString>
#include <QVariantMap>

class QWidget;

namespace nuvela {
class AuthProvider;
class ChildrenProvider;
} // namespace nuvela

namespace nuvela::parent_home_screens {

// The body of one of the home's tabs, by its screen id, made in `parent`;
// null for a tab that is not built here.
QWidget *createTab(const QString &screenId, AuthProvider *auth, ChildrenProvider *children, QWidget *parent = nullptr);
// `arguments` carries what the screen is opened for (a child's "child_id").
QWidget *createScreen(const QString &screenId, const QVariantMap &arguments = {});
// Pushes that page over the home as a full page; what it answers is not
// used. The monthly report opens as a dialog.
void openScreen(QWidget *context, const QString &screenId, const QVariantMap &arguments = {});

} // namespace nuvela::parent_home_screens
