/*
 * Maps caller roles to their wire texts and back by scanning one shared table.
 */
#include "core/user_types.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {
struct Name {
    UserType type;
    QStringView text;
};
// kManagers and kManagerTablets have no row here, so no wire text parses to them and userTypeText
// gives a null string for either.
constexpr Name kNames[] = {
    {UserType::Parent, u"parent"}, {UserType::Employee, u"employee"},          {UserType::Tablet, u"tablet"},
    {UserType::Owner, u"owner"},   {UserType::SupportAdmin, u"support_admin"},
};
} // namespace

std::optional<UserType> userTypeFromText(QStringView text)
{
    for (const Name &name : kNames) {
        if (name.text == text)
            return name.type;
    }
    return std::nullopt;
}

QString userTypeText(UserType type)
{
    for (const Name &name : kNames) {
        if (name.type == type)
            return name.text.toString();
    }
    return {};
}

} // namespace nuvela::backend
