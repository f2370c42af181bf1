#pragma once

// A form field with its label above it (text fields, drop-downs): the
// label in the secondary text colour, then the field.

#include <QString>

class QWidget;

namespace nuvela {

// A new widget holding the label and `field` (which it takes as a child).
QWidget *labelledField(const QString &label, QWidget *field, QWidget *parent = nullptr);

} // namespace nuvela
