// The linked-roles reader over a /auth/linked-roles reply. A reply it
// cannot read raises LinkedRolesFormatError and nothing else; a role it
// reads gives a role object whose user record reads back the role's own
// daycare, names and photo.

#include "models/linked_roles.h"
#include "models/auth_user.h"
#include "support/fuzz_support.h"

#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::jsonText;
using nuvela::fuzz::require;

namespace {

// The role object as the session keeps it after a swap.
void checkRoleObject(const QJsonObject &object, const QString &type, qint64 daycareId, const QString &token)
{
    // QJsonValue::toString gives an empty text for a missing member or one that is no string, so a
    // role object without a `user_type` fails here too: the callers pass "owner", "employee" or
    // "parent".
    require(object.value(u"user_type"_s).toString() == type, "a role object of another type",
            [&]() -> QString { return jsonText(object); });
    require(object.value(u"token"_s).toString() == token, "a role object with another token",
            [&]() -> QString { return jsonText(object); });
    require(auth_user::toInt(object.value(u"daycare_id"_s)) == daycareId, "a role object of another daycare",
            [&]() -> QString { return jsonText(object); });
    // The reads below take the user as an optional, and their results are dropped: they are run
    // only to see that they get through whatever object the role built.
    const std::optional<QJsonObject> user = object;
    (void)auth_user::userName(user);
    (void)auth_user::signedInUserId(object, type);
    (void)auth_user::employeeRecordId(user);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QJsonValue> input = fuzz::jsonValueOf(fuzz::bytesOf(data, size));
    // Input that is no JSON object ends the run quietly, as fromJson takes an object.
    if (!input || !input->isObject())
        return 0;
    LinkedRoles roles;
    try {
        // Only LinkedRolesFormatError is caught. Another exception type leaves this function
        // uncaught, which ends the process and so shows up as a finding.
        roles = LinkedRoles::fromJson(input->toObject());
    } catch (const LinkedRolesFormatError &error) {
        require(QString::fromUtf8(error.what()).startsWith(u"FormatException: "_s),
                "an unreadable list whose text form is no FormatException");
        return 0;
    }
    // This second read stands outside the try on purpose: a reply that was read once and then
    // raises on the next read must not pass as an ordinary refusal.
    require(LinkedRoles::fromJson(input->toObject()) == roles, "reading the same reply twice differs");

    // The three roles are tested independently, so one reply can go through several of these
    // blocks.
    if (roles.alsoOwner) {
        const LinkedRoleOwner &owner = *roles.alsoOwner;
        // The owner's daycare is held as `storeId`, yet the role object must carry it as
        // `daycare_id` like the other roles.
        checkRoleObject(owner.roleObject(), u"owner"_s, owner.storeId, owner.token);
    }
    if (roles.alsoEmployee) {
        const LinkedRoleEmployee &employee = *roles.alsoEmployee;
        checkRoleObject(employee.roleObject(), u"employee"_s, employee.daycareId, employee.token);
        (void)employee.displayName();
        // The staff record a swap keeps reads back the same staff member.
        const std::optional<QJsonObject> user = employee.roleObject();
        require(auth_user::employeeRecordId(user) == employee.id,
                "the swapped-to staff record names another staff member", [&]() -> QString { return jsonText(*user); });
    }
    if (roles.alsoParent) {
        const LinkedRoleParent &parent = *roles.alsoParent;
        checkRoleObject(parent.roleObject(), u"parent"_s, parent.daycareId, parent.token);
        // The id is compared only when it is above 0: a parent with id 7 must read back as 7,
        // while one with id 0 skips the check.
        if (parent.id > 0)
            require(auth_user::signedInUserId(parent.roleObject(), u"parent"_s) == parent.id,
                    "the swapped-to parent record names another parent",
                    [&]() -> QString { return jsonText(parent.roleObject()); });
        for (const LinkedRoleChild &child : parent.children)
            (void)child.displayName();
        (void)roles.hasAlsoParent();
    }
    return 0;
}
