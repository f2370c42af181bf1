#pragma once

// Fixed key-to-label tables of the label utilities.

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace nuvela {

struct LabelRow {
    QStringView key;
    QStringView label;
};

// The label of `key` (compared exactly), or nothing.
inline std::optional<QString> lookupLabel(std::span<const LabelRow> table, QStringView key)
{
    for (const LabelRow &row : table) {
        if (row.key == key)
            return row.label.toString();
    }
    return std::nullopt;
}

} // namespace nuvela
