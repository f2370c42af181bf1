/*
 * Holds the staff and parent switches in two hashes keyed by the rows of two fixed tables. The
 * constructor fills both hashes from the tables, and the setters, the reader and the writer all go
 * by those same keys. Reading and writing walk the tables rather than the hashes, so unknown JSON
 * members are dropped and the written order is stable.
 */
#include "services/settings/settings_permissions.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// An object member, or an empty object when it is absent; none when it is
// there and not an object.
std::optional<QJsonObject> objectOrAbsent(const QJsonObject &parent, const QString &key)
{
    const QJsonValue value = parent.value(key);
    // Absent and wrong type part here: no `employee` member gives an empty object, while
    // `"employee": null` is present, is not an object, and gives none.
    if (value.isUndefined())
        return QJsonObject();
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

QString membersText(const QList<PermissionRow> &rows, const QHash<QString, bool> &flags)
{
    QStringList lines;
    // QHash keeps no order, so the rows set it. Keys go in unescaped, which holds while they need
    // no JSON escaping.
    for (const PermissionRow &row : rows)
        lines.append(u"    \""_s + row.key + u"\": "_s + (flags.value(row.key) ? u"true"_s : u"false"_s));
    return lines.join(u",\n"_s);
}

} // namespace

const QList<PermissionRow> &SettingsPermissions::staffActions()
{
    static const QList<PermissionRow> rows{
        {u"attendance"_s, u"דיווח נוכחות"_s, true},
        {u"edit_child"_s, u"עריכת פרטי ילד"_s, false},
        {u"view_parent_phone"_s, u"צפייה בטלפון הורים"_s, true},
        {u"send_messages"_s, u"שליחת הודעות"_s, false},
        {u"upload_photos"_s, u"העלאת תמונות"_s, true},
        {u"report_events"_s, u"דיווח אירועים"_s, true},
        {u"write_diary"_s, u"כתיבת יומן"_s, true},
        {u"view_payroll"_s, u"צפייה בדוחות שכר"_s, false},
        {u"request_leave"_s, u"בקשת חופשה"_s, true},
    };
    return rows;
}

const QList<PermissionRow> &SettingsPermissions::parentTabs()
{
    static const QList<PermissionRow> rows{
        {u"today"_s, u"היום"_s, true},       {u"alerts"_s, u"התראות"_s, true},        {u"children"_s, u"ילדים"_s, true},
        {u"payments"_s, u"תשלומים"_s, true}, {u"communication"_s, u"תקשורת"_s, true}, {u"gallery"_s, u"גלריה"_s, true},
        {u"diary"_s, u"יומן"_s, true},       {u"calendar"_s, u"לוח אירועים"_s, true},
    };
    return rows;
}

SettingsPermissions::SettingsPermissions()
{
    for (const PermissionRow &row : staffActions())
        m_staff.insert(row.key, row.onWhenUnset);
    for (const PermissionRow &row : parentTabs())
        m_parent.insert(row.key, row.onWhenUnset);
}

void SettingsPermissions::setStaffMay(const QString &key, bool on)
{
    // Only keys the constructor put in are accepted; an unknown key is ignored, so the hash does
    // not grow beyond the table.
    if (m_staff.contains(key))
        m_staff.insert(key, on);
}

void SettingsPermissions::setParentSees(const QString &key, bool on)
{
    if (m_parent.contains(key))
        m_parent.insert(key, on);
}

bool SettingsPermissions::applyFromJson(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const std::optional<QJsonObject> staff = objectOrAbsent(doc.object(), u"employee"_s);
    const std::optional<QJsonObject> parent = objectOrAbsent(doc.object(), u"parent"_s);
    // Both halves are checked before the first insert, so a bad `parent` cannot leave the staff
    // switches already changed.
    if (!staff || !parent)
        return false;
    for (const PermissionRow &row : staffActions()) {
        const QJsonValue value = staff->value(row.key);
        // A missing member or a 1 counts as off, even for `attendance`, whose onWhenUnset is true.
        m_staff.insert(row.key, value.isBool() && value.toBool());
    }
    for (const PermissionRow &row : parentTabs()) {
        const QJsonValue value = parent->value(row.key);
        // The reverse rule: `"diary": 0` or no `diary` at all leaves the tab on; only a JSON false
        // hides it.
        m_parent.insert(row.key, !(value.isBool() && !value.toBool()));
    }
    return true;
}

QString SettingsPermissions::toJsonText() const
{
    return u"{\n  \"employee\": {\n"_s + membersText(staffActions(), m_staff) + u"\n  },\n  \"parent\": {\n"_s
        + membersText(parentTabs(), m_parent) + u"\n  }\n}"_s;
}

} // namespace nuvela
