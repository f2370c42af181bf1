#pragma once

// Small pieces shared by the app-lock screens.

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace nuvela {
class AppLockProvider;
}

namespace nuvela::security_ui {

// `given`, else the lock holder of the running window (or null).
AppLockProvider *lockOr(AppLockProvider *given);

// `text` as shown in a right-to-left window: a text that begins with a
// left-to-right word ("PIN / …", "iOS — …") gets a right-to-left mark, so
// it still reads from the right.
QString directed(const QString &text);
// A label (its text directed) in the theme's text style `style` ("titleLarge", …).
QLabel *label(const QString &text, const char *style, QWidget *parent, bool centred = false);
// A red, centred error line; hidden while empty.
QLabel *errorLabel(QWidget *parent);
void setError(QLabel *label, const QString &text);
// A white rounded card.
QFrame *card(QWidget *parent);
// A checkable choice chip.
QPushButton *chip(const QString &text, QWidget *parent);
// An icon of the bundled set as a label.
QLabel *icon(const QString &name, int size, unsigned rgb, QWidget *parent);
// The chevron at the end of a row (pointing with the reading direction).
QLabel *chevron(QWidget *parent);

} // namespace nuvela::security_ui
