#pragma once

// What the journal's tabs and forms draw alike: the tinted pill, the
// colours of the tones, the drop-down that the wheel leaves alone, the
// selectable chip and a section heading.

#include "services/journal/journal_rules.h"

#include <QColor>
#include <QComboBox>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace nuvela::journal_ui {

// The journal's accent, the blue-grey of its bars and buttons.
inline constexpr QRgb kAccent = 0xFF7C9EB2;

QColor toneColor(journal::Tone tone);
// `text` bold at font size 10 in `color` on the same colour at alpha 30, with a thin border of it.
QLabel *tintedPill(const QString &text, const QColor &color, const QString &objectName, QWidget *parent);
// White text at font size 10 on `color`.
QLabel *solidPill(const QString &text, const QColor &color, const QString &objectName, QWidget *parent);

// A drop-down that the wheel changes only while it has the focus.
class JournalDropDown : public QComboBox {
public:
    explicit JournalDropDown(const QString &objectName, QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
// Fills the drop-down with (value, label) rows, signals blocked, and shows `current`.
void fillDropDown(QComboBox *box, const QList<journal::Choice> &rows, const QVariant &current);

// A checkable chip named `objectName` whose "chipValue" property is `value`.
QPushButton *choiceChip(const QString &label, const QString &value, const QString &objectName, QWidget *parent);
// Checks the chips whose value is `value` and unchecks the others.
void checkChips(const QList<QPushButton *> &chips, const QString &value);

QLabel *sectionHeading(const QString &text, QWidget *parent);

} // namespace nuvela::journal_ui
