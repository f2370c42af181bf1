#pragma once

#include <QString>

#include <optional>

namespace nuvela {

// The role of a signed-in identity.
enum class UserType { parent, employee, tablet, owner, supportAdmin };

// "parent", "employee", "tablet", "owner", "support_admin".
QString userTypeText(UserType type);
// Exact, case-sensitive match of the five texts; anything else is none.
std::optional<UserType> userTypeFromText(const QString &text);

} // namespace nuvela
