#pragma once

#include <QFlags>
#include <QString>
#include <QStringView>

#include <optional>

namespace nuvela::backend {

// The roles a caller can sign in as. A route names the roles that may call
// it; a route that names none is open to callers without a token.
enum class UserType : quint8 {
    Parent = 0x01,
    Employee = 0x02,
    Tablet = 0x04,
    Owner = 0x08,
    SupportAdmin = 0x10,
};
Q_DECLARE_FLAGS(UserTypes, UserType)
Q_DECLARE_OPERATORS_FOR_FLAGS(UserTypes)

// Only among a route's callers, never a caller's own type: the staff members
// with the manager flag. A route that names UserType::Employee admits every
// staff member; one that names kManagers instead admits only those with the flag.
inline constexpr UserType kManagers = static_cast<UserType>(0x20);
// Likewise: the kiosk tablets of the manager type, which show the owner home.
// A route that names it (and not UserType::Tablet) admits only those tablets.
inline constexpr UserType kManagerTablets = static_cast<UserType>(0x40);

inline constexpr UserTypes kPublic{};
inline constexpr UserTypes kPeople = UserType::Parent | UserType::Employee | UserType::Owner | UserType::SupportAdmin;
inline constexpr UserTypes kAnyUser = kPeople | UserType::Tablet;

// The texts on the wire: "parent", "employee", "tablet", "owner", "support_admin".
// Exact, case-sensitive; anything else is no type.
std::optional<UserType> userTypeFromText(QStringView text);
QString userTypeText(UserType type);

} // namespace nuvela::backend
