#pragma once

// What staff members may do and which tabs parents see, for the whole
// daycare: seventeen switches kept in the settings document as one JSON
// text (`role_permissions`), an object with `employee` (nine actions) and
// `parent` (eight tabs), each member a JSON flag.

#include <QHash>
#include <QList>
#include <QString>

namespace nuvela {

struct PermissionRow {
    QString key;
    QString label;
    bool onWhenUnset = true; // the switch while nothing is stored
};

class SettingsPermissions {
public:
    // The staff actions (`employee`) and the parent tabs (`parent`), in the
    // order they are shown and written.
    static const QList<PermissionRow> &staffActions();
    static const QList<PermissionRow> &parentTabs();

    // Every switch at its value for "nothing stored".
    SettingsPermissions();

    bool staffMay(const QString &key) const { return m_staff.value(key); }
    bool parentSees(const QString &key) const { return m_parent.value(key); }
    void setStaffMay(const QString &key, bool on);
    void setParentSees(const QString &key, bool on);

    // Takes the switches from a stored text. A blank text changes nothing.
    // A staff action is on only for the JSON value true, a parent tab off
    // only for the JSON value false; text that is not an object, or whose
    // `employee` or `parent` is not an object, leaves every switch as it
    // was and answers false.
    bool applyFromJson(const QString &text);
    // The seventeen switches as the stored text: two spaces per level and a
    // line break after every member.
    QString toJsonText() const;

    bool operator==(const SettingsPermissions &other) const = default;

private:
    QHash<QString, bool> m_staff;
    QHash<QString, bool> m_parent;
};

} // namespace nuvela
