#pragma once

// What the quick-expense pages draw alike: amounts in shekels, the bundled
// glyph of an expense icon name, the category tile and the status badge.

#include "models/expense.h"
#include "models/expense_category.h"

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace nuvela::expense_view {

// "1,234.50 ₪": two decimals with the Hebrew locale's grouping.
QString money(double amount);
// "dd/MM/yyyy".
QString dayText(const QDateTime &when);

// The bundled glyph for an icon name of the expense tables and categories
// (Material Design names), drawn in `color`.
QIcon glyph(const QString &materialName, const QColor &color);

// The built-in category of the expense (none without one, or when the
// backend alone knows it).
std::optional<ExpenseCategory> builtInCategory(const Expense &expense);

// A square (or round) tile of `size`: the category's colour at 20 % behind
// its icon, or grey behind the document type's icon without a category.
QLabel *categoryTile(const std::optional<ExpenseCategory> &category, DocumentType type, int size, bool round,
                     QWidget *parent);

QColor statusColor(ExpenseStatus status);
// The status label in bold on its colour at 20 %, named "ExpenseStatusBadge".
QLabel *statusBadge(ExpenseStatus status, QWidget *parent);

// Expenses in red, credits in green.
QColor amountColor(bool credit);

} // namespace nuvela::expense_view
