#pragma once

// The 26 built-in expense categories, which stand in for the backend's
// list when that is missing or empty, and the colour rule of categories.

#include "models/expense_category.h"

#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

namespace DefaultCategories {
// A new list of the built-in categories on every call, ids 1 to 26.
QList<ExpenseCategory> all();
std::optional<ExpenseCategory> findById(qint64 id);
} // namespace DefaultCategories

// A category colour as ARGB: "#4CAF50" gives 0xFF4CAF50; eight digits
// carry their own alpha ("#804CAF50"); the first "#" may stand anywhere.
// Absent, empty or non-hexadecimal text gives grey 0xFF9E9E9E.
quint32 parseCategoryColor(const std::optional<QString> &text);

} // namespace nuvela
