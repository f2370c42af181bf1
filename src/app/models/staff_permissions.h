#pragma once

// What the signed-in user is and what a staff member may see and do, read
// from the user record. Reads never fail: a missing record, role object or
// a value of the wrong kind gives the default (allow, none, false).

#include "models/user_type.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela::staff_permissions {

// Allows with true or 1, denies with false or 0; anything else is unset.
std::optional<bool> permissionFlag(const QJsonValue &value);

bool isManager(std::optional<UserType> type, const std::optional<QJsonObject> &user);
bool employeeCanViewTab(std::optional<UserType> type, const std::optional<QJsonObject> &user, const QString &tab);
// A home module of the staff home, through its tab.
bool employeeCanViewEmployeeModule(std::optional<UserType> type, const std::optional<QJsonObject> &user,
                                   const QString &module);
bool employeeHasFeature(std::optional<UserType> type, const std::optional<QJsonObject> &user, const QString &feature);
// The tab of a home module, or none for a module outside the table.
std::optional<QString> tabOfModule(const QString &module);

} // namespace nuvela::staff_permissions
