#pragma once

// What the owner's record pages (a child's or a staff member's card and a
// child's lists) share: the app bar in the accent colour with its edit and
// menu buttons, the error line of a page that could not load and the
// outlined card.

#include <QString>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

namespace nuvela {

class NuvelaAppBar;

namespace owner_card {

// The app bar titled `title`, white on the accent colour.
NuvelaAppBar *appBar(const QString &title, QWidget *parent);
// The bar's edit button ("ערוך"); the caller adds it to the bar.
QToolButton *editButton(NuvelaAppBar *bar, const QString &name);
// The bar's menu button, opening its menu at once; the caller gives it
// the menu and adds it to the bar.
QToolButton *menuButton(NuvelaAppBar *bar, const QString &name, const QString &accessibleName);
// The centred red line that says why the page could not load; `extraStyle`
// follows its colour and size.
QLabel *errorLabel(const QString &name, const QString &text = {}, const QString &extraStyle = {});
// A white card with a thin border and round corners of `radius` pixels.
QFrame *outlinedCard(const QString &name, int radius = 12, QWidget *parent = nullptr);

} // namespace owner_card

} // namespace nuvela
