#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

enum class CategorySection { business, home };
enum class CategoryType { income, expense };

// A category of income or expense, as the backend serves it for the
// daycare or from the built-in list (utils/expense_categories.h).
struct ExpenseCategory {
    qint64 id = 0;
    QString name; // the category's key or name
    std::optional<QString> nameHe; // shown in preference to `name`
    CategorySection section = CategorySection::home;
    CategoryType type = CategoryType::expense;
    bool isMust = false; // an essential expense
    quint32 color = 0xFF9E9E9E; // ARGB
    QString icon = QStringLiteral("category"); // Material Design icon name

    static ExpenseCategory fromJson(const QJsonObject &json);

    // The Hebrew name when there is one, else the name.
    QString displayName() const { return nameHe.value_or(name); }
};

} // namespace nuvela
