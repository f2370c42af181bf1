#pragma once

// The allergies of a list of children as their records register them: one
// label per catalogue allergy or free-text piece, with the children under
// it. The allergies summary card shows it; it holds no state.

#include "models/child.h"

#include <QList>
#include <QString>

namespace nuvela::allergy_summary {

// The label of an allergic child with neither codes nor free text.
inline constexpr QStringView kUnspecified = u"אלרגיה (ללא פירוט סוג)";

struct Label {
    QString label;
    QList<Child> children; // distinct by id, by full name
};

// The labels of the children marked allergic, by label text (code-unit
// order); empty when none is marked allergic. A child counts once under
// each of its labels: the catalogue label of each code (the code itself
// when the catalogue has none), each piece of its free text split at
// commas and semicolons, or kUnspecified with neither.
QList<Label> summarize(const QList<Child> &children);

// "label (count)".
QString chipText(const Label &label);

} // namespace nuvela::allergy_summary
