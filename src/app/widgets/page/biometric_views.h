#pragma once

// Small parts that the biometric screens share: a large coloured mark
// over a bold line and a text, a lightly tinted box, and a section title.

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace nuvela::biometric_views {

// A centred state: the icon in `color` (72 px), the bold line and the text
// (each left out when empty); `column` receives the column, for a button.
QWidget *markedState(const QString &objectName, const QString &iconName, const QColor &color, const QString &boldLine,
                     const QString &text, QVBoxLayout **column = nullptr);

// A rounded box on `tint` with a column inside (returned through `column`).
QFrame *tintedBox(const QString &objectName, const QColor &tint, QVBoxLayout **column);

// A bold line above a group of rows.
QLabel *sectionTitle(const QString &text, QWidget *parent);

// Aligns `label` to the start of the page whatever its text begins with
// (a name of digits, a title that opens with a Latin word).
void alignToStart(QLabel *label);

// `color` with the given opacity, as a style-sheet colour.
QString rgba(const QColor &color, double opacity);

} // namespace nuvela::biometric_views
