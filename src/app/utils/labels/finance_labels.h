#pragma once

// Hebrew labels of the backend's finance category keys.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// The label of a finance category key ("children_fees" gives "תשלומי
// הורים"); the key is trimmed and lower-cased first. Unknown and empty
// keys give nothing.
std::optional<QString> financeCategoryHeFromSlug(const QString &key);

// The category label of a finance entry: its Hebrew label fields first
// (category_name_he, cat_name_he, category_he, category_label, skipping
// ones that look like keys), else `category_name` or `category` – shown as
// it is, or through the table when it looks like a key. Nothing usable
// gives `fallback` ("הכנסה", "הוצאה" or "—" by the caller's list).
QString financeEntryCategoryLabel(const QJsonObject &entry, const QString &fallback = {});

// The whole text, at least one character, is a-z, 0-9 and "_".
bool looksLikeSlug(const QString &text);

} // namespace nuvela
