/*
 * Reads the linked identities the backend sends and turns an owner, employee or parent back into
 * the user record for a role swap. LinkedRoles::fromJson hands each nested object to that type's
 * own fromJson. Ids pass through number(), whose LinkedRolesFormatError nothing here catches, so
 * one unreadable id ends the entire read and no partial list comes back. In the other direction
 * roleObjectBase writes the members the roles share, and each roleObject() then adds a nested
 * object named like its user_type.
 */
#include "models/linked_roles.h"

#include "models/reading/record_fields.h"
#include "utils/json_readers.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A number member: absent or null reads as 0, a real is truncated; any
// other kind is unreadable.
qint64 number(const QJsonObject &json, const QString &key)
{
    // QJsonObject::value gives Undefined for an absent key, so absent and null are told apart from
    // a wrong kind here: null gives 0, while the text "7" throws and is not converted.
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        throw LinkedRolesFormatError(u"'"_s + key + u"' is not a number"_s);
    // Being a double does not mean the value fits a qint64, so safeInt may still give nothing. A
    // real such as 3.9 comes back as 3.
    const std::optional<qint64> whole = safeInt(value);
    if (!whole)
        throw LinkedRolesFormatError(u"'"_s + key + u"' is out of range"_s);
    return *whole;
}

// Accepts the flag in three forms: true, the number 1, or a value whose text is "1". Anything else
// means not a manager, including an absent flag, the number 2 and the text "true". Unlike
// number(), it does not throw on an odd kind.
bool managerFlag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1.0;
    return safeString(value) == u"1"_s;
}

QString joinedName(const QString &first, const QString &last)
{
    // Trimming the joined text removes the blank left over when one name is empty: "" and "Lee"
    // give " Lee", then "Lee". Blanks inside the joined text stay.
    return QString(first + u' ' + last).trimmed();
}

QJsonValue textOrNull(const std::optional<QString> &text)
{
    // Keeps the key in the object with an explicit null, so a role without a refresh token still
    // has the member.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The members every role object begins with.
QJsonObject roleObjectBase(const QString &token, const std::optional<QString> &refreshToken, const QString &type,
                           qint64 daycareId)
{
    return QJsonObject{{u"token"_s, token},
                       {u"refresh_token"_s, textOrNull(refreshToken)},
                       {u"user_type"_s, type},
                       {u"daycare_id"_s, daycareId}};
}

} // namespace

// The prefix is added here, so the throwing code passes only the detail: "'id' is not a number"
// becomes "FormatException: 'id' is not a number".
LinkedRolesFormatError::LinkedRolesFormatError(const QString &what)
    : std::runtime_error(QString(u"FormatException: "_s + what).toStdString())
{
}

LinkedRoleChild LinkedRoleChild::fromJson(const QJsonObject &json)
{
    LinkedRoleChild c;
    c.id = number(json, u"id"_s);
    c.firstName = fields::text(json, u"first_name"_s);
    c.lastName = fields::text(json, u"last_name"_s);
    c.daycareId = number(json, u"daycare_id"_s);
    return c;
}

QString LinkedRoleChild::displayName() const
{
    return joinedName(firstName, lastName);
}

LinkedRoleOwner LinkedRoleOwner::fromJson(const QJsonObject &json)
{
    LinkedRoleOwner o;
    o.wpUserId = number(json, u"wp_user_id"_s);
    o.storeId = number(json, u"store_id"_s);
    o.storeName = fields::text(json, u"store_name"_s);
    o.photoUrl = fields::optText(json, u"photo_url"_s);
    o.token = fields::text(json, u"token"_s);
    o.refreshToken = fields::optText(json, u"refresh_token"_s);
    return o;
}

QJsonObject LinkedRoleOwner::roleObject() const
{
    // The store doubles as the daycare: storeId goes out as daycare_id at the top and again as
    // store_id in the nested object, and storeName likewise appears under two names.
    QJsonObject object = roleObjectBase(token, refreshToken, u"owner"_s, storeId);
    object.insert(u"daycare_name"_s, storeName);
    object.insert(u"owner"_s,
                  QJsonObject{{u"wp_user_id"_s, wpUserId}, {u"store_id"_s, storeId}, {u"store_name"_s, storeName}});
    return object;
}

LinkedRoleEmployee LinkedRoleEmployee::fromJson(const QJsonObject &json)
{
    LinkedRoleEmployee e;
    e.id = number(json, u"id"_s);
    e.firstName = fields::text(json, u"first_name"_s);
    e.lastName = fields::text(json, u"last_name"_s);
    e.role = fields::text(json, u"role"_s);
    e.isManager = managerFlag(json.value(u"is_manager"_s));
    e.daycareId = number(json, u"daycare_id"_s);
    e.photoUrl = fields::optText(json, u"photo_url"_s);
    e.token = fields::text(json, u"token"_s);
    e.refreshToken = fields::optText(json, u"refresh_token"_s);
    return e;
}

QString LinkedRoleEmployee::displayName() const
{
    return joinedName(firstName, lastName);
}

QJsonObject LinkedRoleEmployee::roleObject() const
{
    QJsonObject object = roleObjectBase(token, refreshToken, u"employee"_s, daycareId);
    // The nested object holds only the person. The daycare id stands at the top level, from
    // roleObjectBase, and the photo is not written.
    object.insert(u"employee"_s,
                  QJsonObject{{u"id"_s, id},
                              {u"first_name"_s, firstName},
                              {u"last_name"_s, lastName},
                              {u"role"_s, role},
                              {u"is_manager"_s, isManager}});
    return object;
}

LinkedRoleParent LinkedRoleParent::fromJson(const QJsonObject &json)
{
    LinkedRoleParent p;
    p.id = number(json, u"id"_s);
    p.daycareId = number(json, u"daycare_id"_s);
    // Elements that are not objects are skipped, but an object child with an unreadable id throws
    // and takes the parent and the list with it.
    for (const QJsonObject &entry : safeObjectList(json.value(u"children"_s)))
        p.children.append(LinkedRoleChild::fromJson(entry));
    p.photoUrl = fields::optText(json, u"photo_url"_s);
    p.token = fields::text(json, u"token"_s);
    p.refreshToken = fields::optText(json, u"refresh_token"_s);
    return p;
}

QJsonObject LinkedRoleParent::roleObject() const
{
    QJsonArray list;
    for (const LinkedRoleChild &child : children)
        list.append(QJsonObject{{u"id"_s, child.id},
                                {u"first_name"_s, child.firstName},
                                {u"last_name"_s, child.lastName},
                                {u"daycare_id"_s, child.daycareId}});
    // The top-level daycare_id is the parent's own; each child in the list carries its own
    // daycare_id, which may differ.
    QJsonObject object = roleObjectBase(token, refreshToken, u"parent"_s, daycareId);
    object.insert(u"parent"_s, QJsonObject{{u"id"_s, id}, {u"children"_s, list}});
    return object;
}

LinkedRolePrimary LinkedRolePrimary::fromJson(const QJsonObject &json)
{
    LinkedRolePrimary p;
    p.userType = fields::text(json, u"user_type"_s);
    p.userId = number(json, u"user_id"_s);
    p.daycareId = number(json, u"daycare_id"_s);
    p.phone = fields::text(json, u"phone"_s);
    return p;
}

LinkedRoles LinkedRoles::fromJson(const QJsonObject &json)
{
    LinkedRoles roles;
    // Called only for its exception; the record is dropped. A primary with user_id "7" as text
    // makes the list unreadable, while a primary that is not an object is passed over.
    if (const QJsonValue v = json.value(u"primary"_s); v.isObject())
        LinkedRolePrimary::fromJson(v.toObject());
    // A role that is absent, null or not an object leaves its optional unset, which means the
    // person does not have that identity.
    if (const QJsonValue v = json.value(u"also_owner"_s); v.isObject())
        roles.alsoOwner = LinkedRoleOwner::fromJson(v.toObject());
    if (const QJsonValue v = json.value(u"also_employee"_s); v.isObject())
        roles.alsoEmployee = LinkedRoleEmployee::fromJson(v.toObject());
    if (const QJsonValue v = json.value(u"also_parent"_s); v.isObject())
        roles.alsoParent = LinkedRoleParent::fromJson(v.toObject());
    return roles;
}

} // namespace nuvela
