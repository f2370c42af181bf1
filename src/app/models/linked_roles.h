#pragma once

// The other identities of the signed-in person (owner, staff member,
// parent), each with a ready-made session token, as the backend lists them.
//
// A member that should be a number must be a JSON number or absent (a real
// is truncated toward zero; absent or null reads as 0); any other kind makes
// the whole list unreadable and fromJson raises LinkedRolesFormatError.
// Texts take the text form of any value.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace nuvela {

// An unreadable list of linked roles; its text form begins "FormatException: ".
class LinkedRolesFormatError : public std::runtime_error {
public:
    explicit LinkedRolesFormatError(const QString &what);
};

struct LinkedRoleChild {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    qint64 daycareId = 0;

    static LinkedRoleChild fromJson(const QJsonObject &json);
    // First and last name with one blank between, trimmed.
    QString displayName() const;
    bool operator==(const LinkedRoleChild &) const = default;
};

struct LinkedRoleOwner {
    qint64 wpUserId = 0;
    qint64 storeId = 0; // the daycare
    QString storeName;
    std::optional<QString> photoUrl;
    QString token;
    std::optional<QString> refreshToken;

    static LinkedRoleOwner fromJson(const QJsonObject &json);
    // The user record a swap to this identity stores.
    QJsonObject roleObject() const;
    bool operator==(const LinkedRoleOwner &) const = default;
};

struct LinkedRoleEmployee {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString role;
    bool isManager = false;
    qint64 daycareId = 0;
    std::optional<QString> photoUrl;
    QString token;
    std::optional<QString> refreshToken;

    static LinkedRoleEmployee fromJson(const QJsonObject &json);
    // First and last name with one blank between, trimmed.
    QString displayName() const;
    QJsonObject roleObject() const;
    bool operator==(const LinkedRoleEmployee &) const = default;
};

struct LinkedRoleParent {
    qint64 id = 0;
    qint64 daycareId = 0;
    QList<LinkedRoleChild> children;
    std::optional<QString> photoUrl;
    QString token;
    std::optional<QString> refreshToken;

    static LinkedRoleParent fromJson(const QJsonObject &json);
    QJsonObject roleObject() const;
    bool operator==(const LinkedRoleParent &) const = default;
};

// Who signed in; read (so a bad one makes the list unreadable), not kept.
struct LinkedRolePrimary {
    QString userType;
    qint64 userId = 0;
    qint64 daycareId = 0;
    QString phone;

    static LinkedRolePrimary fromJson(const QJsonObject &json);
};

struct LinkedRoles {
    std::optional<LinkedRoleOwner> alsoOwner;
    std::optional<LinkedRoleEmployee> alsoEmployee;
    std::optional<LinkedRoleParent> alsoParent;

    // Raises LinkedRolesFormatError when a member cannot be read.
    static LinkedRoles fromJson(const QJsonObject &json);
    // A parent identity with at least one child.
    bool hasAlsoParent() const { return alsoParent && !alsoParent->children.isEmpty(); }
    bool operator==(const LinkedRoles &) const = default;
};

} // namespace nuvela
