/*
 * Turns a role into its text and back; the reverse direction searches the forward one, so the two
 * stay in step.
 */
#include "models/user_type.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QString userTypeText(UserType type)
{
    switch (type) {
    case UserType::parent:
        return u"parent"_s;
    case UserType::employee:
        return u"employee"_s;
    case UserType::tablet:
        return u"tablet"_s;
    case UserType::owner:
        return u"owner"_s;
    case UserType::supportAdmin:
        return u"support_admin"_s;
    }
    return {};
}

std::optional<UserType> userTypeFromText(const QString &text)
{
    // A new role must join this list too, or its text would read back as none.
    for (UserType type :
         {UserType::parent, UserType::employee, UserType::tablet, UserType::owner, UserType::supportAdmin})
        if (userTypeText(type) == text)
            return type;
    return std::nullopt;
}

} // namespace nuvela
