/*
 * Decides what a user may see and do from the user type and the JSON user record. Owners, managers
 * and users of any type but employee pass every check. For the remaining staff the answer comes
 * from employee.permissions in the record: its tabs object for tabs and home modules, its features
 * object or older flat keys for features. Only an explicit false or 0 denies; missing objects and
 * unset flags allow.
 */
#include "models/staff_permissions.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::staff_permissions {

namespace {

// The result is an empty object both for a missing key and for a stored {}, so callers that must
// tell them apart pass `found`.
QJsonObject objectAt(const QJsonObject &parent, const QString &key, bool *found = nullptr)
{
    const QJsonValue value = parent.value(key);
    if (found)
        *found = value.isObject();
    return value.toObject();
}

// Only the JSON number 1 matches; the text "1" and the number 2 do not.
bool isStrictOne(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() == 1.0;
}

bool isStrictZero(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() == 0.0;
}

// The staff member's permissions object, or none.
std::optional<QJsonObject> permissionsOf(const std::optional<QJsonObject> &user)
{
    if (!user)
        return std::nullopt;
    bool hasEmployee = false;
    const QJsonObject employee = objectAt(*user, u"employee"_s, &hasEmployee);
    if (!hasEmployee)
        return std::nullopt;
    bool hasPermissions = false;
    const QJsonObject permissions = objectAt(employee, u"permissions"_s, &hasPermissions);
    if (!hasPermissions)
        return std::nullopt;
    return permissions;
}

// An absent type is not employee, so such a user is unrestricted. Each public check asks this
// first, before it reads any permission.
bool restrictedStaff(std::optional<UserType> type, const std::optional<QJsonObject> &user)
{
    return type == UserType::employee && !isManager(type, user);
}

} // namespace

// Keeps "unset" apart from "denied", which the callers rely on: they compare with == true to
// require a grant and with != false to let unset pass.
std::optional<bool> permissionFlag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (isStrictOne(value))
        return true;
    if (isStrictZero(value))
        return false;
    return std::nullopt;
}

// An owner is a manager even without a record. Otherwise one sign is enough: is_manager on the
// user, is_manager on the employee object, or the employee role "manager". A false flag does not
// end the search, so is_manager: 0 with role "manager" still gives true.
bool isManager(std::optional<UserType> type, const std::optional<QJsonObject> &user)
{
    if (type == UserType::owner)
        return true;
    if (!user)
        return false;
    if (permissionFlag(user->value(u"is_manager"_s)) == true)
        return true;
    bool hasEmployee = false;
    const QJsonObject employee = objectAt(*user, u"employee"_s, &hasEmployee);
    if (!hasEmployee)
        return false;
    if (permissionFlag(employee.value(u"is_manager"_s)) == true)
        return true;
    const QJsonValue role = employee.value(u"role"_s);
    return role.isString() && role.toString() == u"manager"_s;
}

bool employeeCanViewTab(std::optional<UserType> type, const std::optional<QJsonObject> &user, const QString &tab)
{
    if (!restrictedStaff(type, user))
        return true;
    const auto permissions = permissionsOf(user);
    if (!permissions)
        return true;
    bool hasTabs = false;
    const QJsonObject tabs = objectAt(*permissions, u"tabs"_s, &hasTabs);
    if (!hasTabs)
        return true;
    // An unset optional differs from false, so a tab that is not listed is visible. With tabs
    // {"menu": 0}, "menu" is hidden and "gallery" is shown.
    return permissionFlag(tabs.value(tab)) != false;
}

// Several modules share one tab, so denying a tab hides all of them: "food_menu" and
// "shopping_list" both go with "menu". The table is built once, on the first call.
std::optional<QString> tabOfModule(const QString &module)
{
    static const QHash<QString, QString> table{
        {u"employee_clock"_s, u"today"_s},
        {u"employee_attendance"_s, u"today"_s},
        {u"employee_my_data"_s, u"today"_s},
        {u"employee_daycare_info"_s, u"today"_s},
        {u"notifications"_s, u"alerts"_s},
        {u"messages"_s, u"communication"_s},
        {u"work_journal"_s, u"worklog"_s},
        {u"gallery"_s, u"gallery"_s},
        {u"settings"_s, u"settings"_s},
        {u"calendar"_s, u"calendar"_s},
        {u"work_hours_approval"_s, u"worklog"_s},
        {u"cloud_storage"_s, u"gallery"_s},
        {u"food_menu"_s, u"menu"_s},
        {u"events"_s, u"calendar"_s},
        {u"finance"_s, u"cashflow"_s},
        {u"contracts"_s, u"contracts"_s},
        {u"payments"_s, u"payments"_s},
        {u"milestones"_s, u"milestones"_s},
        {u"children"_s, u"children"_s},
        {u"employees"_s, u"employees"_s},
        {u"classes"_s, u"classes"_s},
        {u"schedule"_s, u"schedule"_s},
        {u"reports"_s, u"reports"_s},
        {u"shopping_list"_s, u"menu"_s},
    };
    const auto it = table.constFind(module);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

bool employeeCanViewEmployeeModule(std::optional<UserType> type, const std::optional<QJsonObject> &user,
                                   const QString &module)
{
    if (!restrictedStaff(type, user))
        return true;
    const auto tab = tabOfModule(module);
    // A module outside the table has no tab to check and is therefore visible.
    return !tab || employeeCanViewTab(type, user, *tab);
}

// The features object is asked first, then the older key directly under permissions, and a feature
// set in neither is allowed. For "can_edit_child_info" with features {} and edit_child: 0 the
// answer is false; with features {"can_edit_child_info": 1} it is true whatever edit_child says.
bool employeeHasFeature(std::optional<UserType> type, const std::optional<QJsonObject> &user, const QString &feature)
{
    static const QHash<QString, QString> legacy{
        {u"can_view_parent_phones"_s, u"view_parent_phone"_s}, {u"can_send_messages"_s, u"send_messages"_s},
        {u"can_report_child_attendance"_s, u"attendance"_s},   {u"can_edit_child_info"_s, u"edit_child"_s},
        {u"can_upload_photos"_s, u"upload_photos"_s},          {u"can_report_incidents"_s, u"report_events"_s},
        {u"can_submit_worklog"_s, u"write_diary"_s},           {u"can_view_salary_reports"_s, u"view_payroll"_s},
        {u"can_request_leave"_s, u"request_leave"_s},
    };
    if (!restrictedStaff(type, user))
        return true;
    const auto permissions = permissionsOf(user);
    if (!permissions)
        return true;
    bool hasFeatures = false;
    const QJsonObject features = objectAt(*permissions, u"features"_s, &hasFeatures);
    if (hasFeatures && features.contains(feature)) {
        // A listed feature whose value is neither a boolean nor 1 or 0 does not decide; the older
        // key is tried next.
        if (const auto flag = permissionFlag(features.value(feature)))
            return *flag;
    }
    const auto legacyKey = legacy.constFind(feature);
    if (legacyKey == legacy.constEnd() || !permissions->contains(*legacyKey))
        return true;
    return permissionFlag(permissions->value(*legacyKey)) != false;
}

} // namespace nuvela::staff_permissions
