/*
 * Extracts names, ids, picture addresses and a display flag from the JSON object of the signed-in
 * user. Data tied to a role sits in a nested object such as "employee" or "owner", so most
 * functions first go through roleObject and then hand the result to a text or number reader.
 * Nothing is stored between calls, and an absent user, role or field comes back as an empty
 * optional, or as false for the flag. signedInUserId differs in taking the whole sign-in reply,
 * not the user object.
 */
#include "models/auth_user.h"

#include "utils/json_readers.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::auth_user {

namespace {

// Folds three cases into one empty result: no user, no such role, and a role that is null or
// another non-object. Callers therefore need a single test. An empty object still counts as a role
// that is present.
std::optional<QJsonObject> roleObject(const std::optional<QJsonObject> &user, const QString &role)
{
    if (!user)
        return std::nullopt;
    const QJsonValue value = user->value(role);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

// Surrounding blanks are removed before the emptiness test, so " Ana " gives "Ana" and a text of
// blanks alone gives no value.
std::optional<QString> trimmedText(const QJsonObject &object, const QString &key)
{
    if (!object.contains(key))
        return std::nullopt;
    const QString text = safeString(object.value(key)).value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The first key present, in its text form; none when empty.
std::optional<QString> firstPresentText(const std::optional<QJsonObject> &object, const QStringList &keys)
{
    if (!object)
        return std::nullopt;
    for (const QString &key : keys) {
        // A missing or null key passes the turn to the next one, so the order of keys is an order
        // of preference.
        if (!object->contains(key) || object->value(key).isNull())
            continue;
        const QString text = safeString(object->value(key)).value_or(QString());
        // The first key that is not null decides, even when it is empty: with "profile_photo_url"
        // as "" and "photo" as "a.png" the result is no value, and "photo" is not tried.
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

} // namespace

// Accepts an id sent either as a number or as text. Booleans, null, objects, arrays and missing
// values give no value.
std::optional<qint64> toInt(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        // The whole text has to be a base 10 number within 64 bits: "42" gives 42, while "42a",
        // "4.5" and "" give no value.
        const qint64 parsed = value.toString().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    if (value.isDouble())
        return safeInt(value);
    return std::nullopt;
}

// Searches from the most specific source to the most general: the employee's own name, the display
// name of the owner and then of the support admin, and last the fields of the user object itself.
std::optional<QString> userName(const std::optional<QJsonObject> &user)
{
    if (!user)
        return std::nullopt;
    if (const auto employee = roleObject(user, u"employee"_s)) {
        QStringList parts;
        // Either part may be missing: first name "Ana" without a last name gives "Ana" with no
        // stray blank, because the blank is only put between collected parts.
        for (const QString &key : {u"first_name"_s, u"last_name"_s})
            if (const auto part = trimmedText(*employee, key))
                parts.append(*part);
        // An employee object with no usable name does not end the search; it goes on to the other
        // roles and the general fields.
        if (!parts.isEmpty())
            return parts.join(u' ');
    }
    for (const QString &role : {u"owner"_s, u"support_admin"_s})
        if (const auto object = roleObject(user, role))
            if (const auto name = trimmedText(*object, u"display_name"_s))
                return name;
    for (const QString &key : {u"name"_s, u"user_name"_s, u"first_name"_s}) {
        // Only a missing or null field moves on to the next key. A blank "name" ends the search
        // with no value, even if "user_name" is filled.
        if (!user->contains(key) || user->value(key).isNull())
            continue;
        return trimmedText(*user, key);
    }
    return std::nullopt;
}

// This is the id of the nested employee record, not the id of the user object, so the two must not
// be interchanged. Zero and negative numbers are passed on, unlike in positiveId.
std::optional<qint64> employeeRecordId(const std::optional<QJsonObject> &user)
{
    const auto employee = roleObject(user, u"employee"_s);
    return employee ? toInt(employee->value(u"id"_s)) : std::nullopt;
}

std::optional<QString> employeeProfilePhotoUrl(const std::optional<QJsonObject> &user)
{
    return firstPresentText(roleObject(user, u"employee"_s), {u"profile_photo_url"_s, u"photo"_s});
}

std::optional<QString> parentProfilePhotoUrl(const std::optional<QJsonObject> &user)
{
    return firstPresentText(roleObject(user, u"parent"_s), {u"profile_photo_url"_s, u"photo"_s});
}

std::optional<QString> ownerProfilePhotoUrl(const std::optional<QJsonObject> &user)
{
    // The owner has one more source than the employee and parent: "avatar_url" is tried when both
    // other keys are missing or null.
    return firstPresentText(roleObject(user, u"owner"_s), {u"profile_photo_url"_s, u"photo"_s, u"avatar_url"_s});
}

std::optional<QString> daycareLogoUrl(const std::optional<QJsonObject> &user)
{
    // The logo is read from the user object directly, so it does not depend on which role the user
    // has.
    return firstPresentText(user, {u"daycare_logo_url"_s});
}

bool employeeAppProminentStaffClock(const std::optional<QJsonObject> &user)
{
    const auto employee = roleObject(user, u"employee"_s);
    if (!employee)
        return false;
    return strictFlag(employee->value(u"app_prominent_staff_clock"_s));
}

// Treats 0 and negative numbers as no id, so a placeholder such as 0 cannot hide a real id that a
// later source holds.
std::optional<qint64> positiveId(const QJsonValue &value)
{
    const std::optional<qint64> id = toInt(value);
    return id && *id > 0 ? id : std::nullopt;
}

// Tries three places in turn: "user_id" at the top, the id inside "user", then the id inside the
// object named after the role. For example, "user_id" 0 with a "user" whose id is "17" gives 17.
std::optional<qint64> signedInUserId(const QJsonObject &reply, const QString &role)
{
    if (const auto id = positiveId(reply.value(u"user_id"_s)))
        return id;
    // toObject() gives an empty object when "user" is missing or of another kind, so the lookup
    // then finds nothing and the search goes on without a separate check. The role lookup below
    // relies on the same behaviour.
    if (const auto id = positiveId(reply.value(u"user"_s).toObject().value(u"id"_s)))
        return id;
    return positiveId(reply.value(role).toObject().value(u"id"_s));
}

} // namespace nuvela::auth_user
