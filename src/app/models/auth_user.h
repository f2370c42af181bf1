#pragma once

// Reads of the signed-in user record (the sign-in reply, or the role object
// of a linked role). None for texts that are missing or empty.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela::auth_user {

std::optional<QString> userName(const std::optional<QJsonObject> &user);
std::optional<qint64> employeeRecordId(const std::optional<QJsonObject> &user);
std::optional<QString> employeeProfilePhotoUrl(const std::optional<QJsonObject> &user);
std::optional<QString> parentProfilePhotoUrl(const std::optional<QJsonObject> &user);
std::optional<QString> ownerProfilePhotoUrl(const std::optional<QJsonObject> &user);
std::optional<QString> daycareLogoUrl(const std::optional<QJsonObject> &user);
bool employeeAppProminentStaffClock(const std::optional<QJsonObject> &user);

// An integer stays, a text is read as a decimal integer, a real number is
// truncated toward zero; anything else is none.
std::optional<qint64> toInt(const QJsonValue &value);

// toInt of the value when it is above 0, else none.
std::optional<qint64> positiveId(const QJsonValue &value);

// The id of the person a sign-in reply is for: its `user_id`, else the id
// of its `user` record, else that of its `role` object ("employee",
// "parent", …). Only ids above 0 count.
std::optional<qint64> signedInUserId(const QJsonObject &reply, const QString &role);

} // namespace nuvela::auth_user
