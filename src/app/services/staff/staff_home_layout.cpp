/*
 * Works out the staff home's navigation from the backend's layout objects, the viewer's rights and
 * a stored order: the bottom strip, the drawer and its reorder rows, the tab numbers, and what
 * choosing an item does. Module ids tie it all together, since the built-in tables, labels, icons,
 * tab numbers and routing are matched by the same id texts, and a renamed id has to change in each
 * of them. The drawer lists are filtered by rights first and put in the stored order last. Routing
 * returns a ModuleAction that describes the step; carrying it out is left to the caller.
 */
#include "services/staff/staff_home_layout.h"

#include "models/staff_permissions.h"
#include "services/owner/layout_drawer.h"
#include "utils/json_readers.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::staff_home {

namespace {

// The two surface names are keys of the layout's surfaces object; under each, an object with a
// "nodes" array is expected.
const QString kStripSurface = u"employee_bottom_nav_strip"_s;
const QString kDrawerSurface = u"employee_drawer"_s;

using layout_drawer::isHidden;
using layout_drawer::nodeType;

// A value's text in a signature.
QString signatureText(const QJsonValue &value, const QString &absent)
{
    // A missing key takes the caller's default, while an explicit null gets its own word below. A
    // node without "visible" therefore signs the same as one with true.
    if (value.isUndefined())
        return absent;
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers are printed as integers because QString::number on a double keeps six
        // significant digits: 1234567 and 1234568 would both read 1.23457e+06 and look unchanged
        // in the signature.
        if (number == std::floor(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number);
    }
    if (value.isNull())
        return u"null"_s;
    // Arrays and objects give an empty text here, so a change inside one would not alter the
    // signature.
    return value.toString();
}

QJsonValue drawerNodes(const QJsonObject &surfaces)
{
    const QJsonValue drawer = surfaces.value(kDrawerSurface);
    // A surface that is not an object gives a null value, which the readers of the nodes treat
    // like any other non-array: no nodes.
    return drawer.isObject() ? drawer.toObject().value(u"nodes"_s) : QJsonValue();
}

// A row of a built-in drawer table. The texts are plain UTF-16 pointers so that the tables can be
// constexpr; entryOf turns them into QStrings.
struct BuiltIn {
    const char16_t *id;
    const char16_t *label;
    const char16_t *icon;
    // Who sees the row, as decided by passes: "all" needs no right, "gated" asks canViewModule for
    // anyone but a manager, and "managers" admits managers alone.
    enum Gate { all, gated, managers } gate;
};

// The built-in drawer, in its table order.
constexpr BuiltIn kLegacyDrawer[] = {
    {u"employee_clock", u"שעון נוכחות", u"timer_1", BuiltIn::gated},
    {u"waiting_at_gate", u"🔔 ילדים מחכים בשער", u"notification", BuiltIn::all},
    {u"medical_verification", u"🩺 אישורים רפואיים לאימות", u"document_text", BuiltIn::all},
    {u"employee_my_data", u"הנתונים שלי", u"profile_2user", BuiltIn::all},
    {u"employee_daycare_info", u"פרטי המעון", u"home", BuiltIn::all},
    {u"messages", u"הודעות", u"message", BuiltIn::all},
    {u"shabbat_parents", u"⭐ אבא ואמא של שבת", u"cake", BuiltIn::all},
    {u"work_journal", u"יומן עבודה", u"book_1", BuiltIn::all},
    {u"child_journal", u"יומן ילד", u"document", BuiltIn::all},
    {u"gallery", u"גלריה", u"gallery", BuiltIn::gated},
    {u"work_hours_approval", u"דוח שעות לאישור", u"clipboard_text", BuiltIn::all},
    {u"finance", u"💰 תזרים מזומנים", u"money", BuiltIn::gated},
    {u"suppliers", u"🚚 ספקים", u"shopping_cart", BuiltIn::gated},
    {u"cloud_storage", u"אחסון ענן", u"document_upload", BuiltIn::gated},
    {u"calendar", u"לוח שנה", u"calendar", BuiltIn::gated},
    {u"daycare_settings", u"ניהול מעון", u"setting_2", BuiltIn::managers},
    {u"settings", u"הגדרות", u"setting_2", BuiltIn::all},
    {u"push_settings", u"הגדרות פוש", u"notification", BuiltIn::all},
    {u"error_log", u"", u"", BuiltIn::all},
    {u"account_deletion", u"", u"warning_2", BuiltIn::gated},
    {u"__logout__", u"התנתק", u"", BuiltIn::all},
};

// The built-in drawer without a stored order.
const QStringList &usualLegacyIds()
{
    // Used as a filter by legacyDrawer, so the order of this list has no effect; the rows keep the
    // order of kLegacyDrawer. Rows of that table missing here, such as "suppliers" and
    // "push_settings", wait until an order is stored.
    static const QStringList ids{u"employee_clock"_s,
                                 u"waiting_at_gate"_s,
                                 u"medical_verification"_s,
                                 u"employee_my_data"_s,
                                 u"employee_daycare_info"_s,
                                 u"messages"_s,
                                 u"work_journal"_s,
                                 u"child_journal"_s,
                                 u"gallery"_s,
                                 u"work_hours_approval"_s,
                                 u"cloud_storage"_s,
                                 u"calendar"_s,
                                 u"daycare_settings"_s,
                                 u"settings"_s,
                                 u"error_log"_s,
                                 u"__logout__"_s};
    return ids;
}

// The reorder view's own built-in list.
constexpr BuiltIn kReorderBuiltIn[] = {
    {u"employee_clock", u"שעון נוכחות", u"timer_1", BuiltIn::gated},
    {u"employee_my_data", u"הנתונים שלי", u"profile_2user", BuiltIn::gated},
    {u"employee_daycare_info", u"פרטי המעון", u"home", BuiltIn::gated},
    {u"messages", u"הודעות", u"message", BuiltIn::gated},
    {u"work_journal", u"יומן עבודה", u"book_1", BuiltIn::gated},
    {u"gallery", u"גלריה", u"gallery", BuiltIn::gated},
    {u"work_hours_approval", u"דוח שעות לאישור", u"clipboard_text", BuiltIn::gated},
    {u"cloud_storage", u"אחסון ענן", u"document_upload", BuiltIn::gated},
    {u"calendar", u"לוח שנה", u"calendar", BuiltIn::gated},
    {u"daycare_settings", u"ניהול מעון (מתקפל)", u"setting_2", BuiltIn::managers},
    {u"biometric_self", u"אימות אישי", u"shield_tick", BuiltIn::gated},
    {u"settings", u"הגדרות", u"setting_2", BuiltIn::gated},
    {u"push_settings", u"הגדרות פוש", u"notification", BuiltIn::gated},
    {u"__logout__", u"התנתק", u"", BuiltIn::all},
};

bool passes(const BuiltIn &row, const StaffViewer &viewer)
{
    const QString id = QString::fromUtf16(row.id);
    switch (row.gate) {
    case BuiltIn::all:
        return true;
    case BuiltIn::managers:
        return viewer.isManager();
    case BuiltIn::gated:
        // A manager passes without the per-module check; other viewers need the right to this very
        // id.
        return id == kLogoutId || viewer.isManager() || viewer.canViewModule(id);
    }
    // The three gates all return above; a value outside them would hide the row.
    return false;
}

DrawerEntry entryOf(const BuiltIn &row)
{
    DrawerEntry entry;
    entry.id = QString::fromUtf16(row.id);
    entry.label = QString::fromUtf16(row.label);
    entry.iconKey = QString::fromUtf16(row.icon);
    // Three ids get a kind of their own, and the other rows keep the kind a new DrawerEntry starts
    // with. The error log's row becomes a placeholder, and its label in the table is empty.
    if (entry.id == kLogoutId)
        entry.kind = DrawerEntryKind::logout;
    else if (entry.id == kDaycareSettingsId)
        entry.kind = DrawerEntryKind::daycareGroup;
    else if (entry.id == kErrorLogId)
        entry.kind = DrawerEntryKind::placeholder;
    return entry;
}

ModuleAction selectTab(int tab)
{
    // The kind tells which field of the action counts: the tab number here, the target for
    // openScreen, the text for snack. Fields that are not set keep their defaults.
    ModuleAction action;
    action.kind = ModuleActionKind::selectTab;
    action.tab = tab;
    return action;
}

ModuleAction openScreen(const QString &screen)
{
    ModuleAction action;
    action.kind = ModuleActionKind::openScreen;
    action.target = screen;
    return action;
}

ModuleAction snack(const QString &text)
{
    ModuleAction action;
    action.kind = ModuleActionKind::snack;
    action.text = text;
    return action;
}

ModuleAction ofKind(ModuleActionKind kind)
{
    ModuleAction action;
    action.kind = kind;
    return action;
}

} // namespace

bool StaffViewer::isManager() const
{
    return staff_permissions::isManager(type, user);
}

bool StaffViewer::canViewModule(const QString &moduleId) const
{
    return staff_permissions::employeeCanViewEmployeeModule(type, user, moduleId);
}

const QStringList &defaultStrip()
{
    static const QStringList ids{u"employee_clock"_s, u"employee_attendance"_s, u"children"_s, u"events"_s,
                                 u"employee_my_data"_s};
    return ids;
}

const QStringList &stripCandidates()
{
    // Serves twice in deriveStrip: as the list of ids the strip may hold at all, and as the order
    // in which free places are filled.
    static const QStringList ids{u"employee_clock"_s, u"employee_attendance"_s, u"children"_s, u"events"_s,
                                 u"finance"_s,        u"employee_my_data"_s};
    return ids;
}

QString nodesSignature(const QJsonValue &nodes)
{
    // No array and an empty array sign alike, as an empty text.
    if (!nodes.isArray())
        return QString();
    QString out;
    for (const QJsonValue &value : nodes.toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject node = value.toObject();
        // A node with the id "gallery", order 2 and no "visible" key adds "gallery:true:2|". Just
        // these three fields enter, so a new label or icon leaves the signature as it was, while
        // moving a node within the array changes it.
        out += signatureText(node.value(u"module_id"_s), QString()) + u':'
            + signatureText(node.value(u"visible"_s), u"true"_s) + u':' + signatureText(node.value(u"order"_s), u"0"_s)
            + u'|';
    }
    return out;
}

QString layoutSignature(const QJsonObject &surfaces)
{
    const QJsonValue strip = surfaces.value(kStripSurface);
    const QString stripSignature = strip.isObject() ? nodesSignature(strip.toObject().value(u"nodes"_s)) : QString();
    // The drawer comes first and the strip second, with an extra bar between them, so the same
    // nodes moved from one surface to the other give a different signature.
    return nodesSignature(drawerNodes(surfaces)) + u'|' + stripSignature;
}

QStringList deriveStrip(const QJsonObject &surfaces, const StaffViewer &viewer)
{
    // The strip is filled in up to three passes: the strip surface, then the drawer surface, then
    // the built-in candidates. A strip that lists "children" and "gallery" yields "children",
    // since "gallery" is no candidate, and the later passes fill the places left, as far as rights
    // and the limit allow.
    const bool manager = viewer.isManager();
    QStringList ids;
    const auto allowed = [&](const QString &id) {
        // Finance needs both the manager role and the module right; unlike in the drawer, a
        // manager's right is asked for here too. The last test reads the list as it grows, so an
        // id found on both surfaces is taken once.
        return stripCandidates().contains(id) && (id != u"finance"_s || manager) && viewer.canViewModule(id)
            && !ids.contains(id);
    };
    const auto takeNodes = [&](const QJsonValue &nodes) {
        if (!nodes.isArray())
            return;
        for (const QJsonValue &value : nodes.toArray()) {
            // Checked for each node, so a long list stops as soon as the strip is full and the
            // earlier nodes in the array win.
            if (ids.size() >= kMaxStripEntries)
                return;
            if (!value.isObject())
                continue;
            const QJsonObject node = value.toObject();
            const QJsonValue moduleId = node.value(u"module_id"_s);
            // Hidden nodes, nodes of another type and nodes whose id is not a text take up no
            // place.
            if (isHidden(node) || nodeType(node) != u"module"_s || !moduleId.isString())
                continue;
            if (allowed(moduleId.toString()))
                ids.append(moduleId.toString());
        }
    };
    const QJsonValue strip = surfaces.value(kStripSurface);
    if (strip.isObject())
        takeNodes(strip.toObject().value(u"nodes"_s));
    if (ids.size() < kMaxStripEntries)
        takeNodes(drawerNodes(surfaces));
    // Runs even when the backend sent some nodes, so a short layout is topped up. The strip stays
    // below the limit when too few candidates pass the checks.
    for (const QString &id : stripCandidates()) {
        if (ids.size() >= kMaxStripEntries)
            break;
        if (allowed(id))
            ids.append(id);
    }
    return ids.mid(0, kMaxStripEntries);
}

QString navLabel(const QString &moduleId, const std::optional<QJsonObject> &entry)
{
    if (entry) {
        // A label that is not a text reads as empty, so it falls through to the built-in word just
        // like a missing or blank one.
        const QString label = entry->value(u"label_he"_s).toString().trimmed();
        if (!label.isEmpty())
            return label;
    }
    static const QHash<QString, QString> kLabels{
        {u"events"_s, u"אירועים"_s}, {u"employee_clock"_s, u"בית"_s}, {u"employee_attendance"_s, u"נוכחות"_s},
        {u"children"_s, u"ילדים"_s}, {u"finance"_s, u"הוצאות"_s},     {u"employee_my_data"_s, u"פרופיל"_s},
    };
    // An id without a built-in word is shown as it is.
    return kLabels.value(moduleId, moduleId);
}

NavIcons navIcons(const QString &moduleId, const std::optional<QJsonObject> &entry)
{
    // For one module, the catalogue keys that count as its standard icon, and the built-in icons
    // used in their place.
    struct Pair {
        QStringList standardKeys;
        NavIcons icons;
    };
    static const QHash<QString, Pair> kPairs{
        {u"events"_s, {{u"calendar"_s, u"calendar_1"_s}, {u"calendar_1"_s, u"calendar"_s, false}}},
        {u"employee_clock"_s, {{u"home"_s}, {u"home"_s, u"timer_1"_s, false}}},
        {u"employee_attendance"_s, {{u"calendar_tick"_s}, {u"calendar_tick"_s, u"check"_s, false}}},
        {u"children"_s, {{u"people"_s, u"profile_2user"_s}, {u"people"_s, u"profile_2user"_s, false}}},
        {u"finance"_s, {{u"money"_s}, {u"calculator"_s, u"money"_s, false}}},
        {u"employee_my_data"_s, {{u"profile_2user"_s}, {u"document_text"_s, u"profile_2user"_s, false}}},
    };
    const QJsonValue iconValue = entry ? entry->value(u"icon"_s) : QJsonValue();
    const QString key = iconValue.isString() ? iconValue.toString() : QString();
    const auto pair = kPairs.constFind(moduleId);
    // The built-in pair is used when the catalogue names no icon or a standard one. For "events",
    // "calendar" gives the pair "calendar_1" and "calendar", whereas a key outside the list, say
    // "star", goes on to the line below.
    if (pair != kPairs.constEnd() && (key.isEmpty() || pair->standardKeys.contains(key)))
        return pair->icons;
    // One key has to serve for both icons, and the flag is set, unlike in the built-in pairs. An
    // id without a pair and without a key also ends here, with two empty keys.
    return NavIcons{key, key, true};
}

std::optional<QJsonObject> catalogEntry(const std::optional<QJsonObject> &catalog, const QString &moduleId)
{
    return layout_drawer::catalogEntry(catalog, moduleId);
}

int profileTabIndex(bool manager)
{
    // Managers have the finance tab at 3, which moves the profile to 4; for other staff the
    // profile itself is at 3. Code that holds a tab number has to know the role to read it.
    return manager ? 4 : 3;
}

int lastTabIndex(bool manager)
{
    // The profile is the last tab in both roles, so a tab added after it would need a number of
    // its own here.
    return profileTabIndex(manager);
}

std::optional<int> tabOfStripId(const QString &moduleId, bool manager)
{
    if (moduleId == u"employee_clock"_s)
        return 0;
    if (moduleId == u"employee_attendance"_s)
        return 1;
    if (moduleId == u"children"_s)
        return 2;
    // For staff who are not managers index 3 is the profile, so finance must give no tab rather
    // than that number.
    if (moduleId == u"finance"_s)
        return manager ? std::optional<int>(3) : std::nullopt;
    if (moduleId == u"employee_my_data"_s)
        return profileTabIndex(manager);
    // "events" ends here: it may stand in the strip but has no tab, and routeModule opens the
    // calendar for it.
    return std::nullopt;
}

QString tabA11yLabel(int index, bool manager)
{
    // Tested ahead of the switch because index 3 means the profile for staff and finance for
    // managers.
    if (index == profileTabIndex(manager))
        return u"הנתונים שלי — דף הבית עובד"_s;
    switch (index) {
    case 0:
        return u"סיכום ושעון — דף הבית עובד"_s;
    case 1:
        return u"נוכחות — דף הבית עובד"_s;
    case 2:
        return u"ילדים — דף הבית עובד"_s;
    case 3:
        if (manager)
            return u"הוצאות — דף הבית עובד"_s;
        break;
    default:
        break;
    }
    return u"דף הבית עובד"_s;
}

QStringList appBarTitleLines(const std::optional<QString> &userName, const std::optional<QString> &daycareName,
                             bool manager)
{
    const QString name = userName.value_or(QString()).trimmed();
    const QString daycare = daycareName.value_or(QString()).trimmed();
    const QString role = u"כובע: "_s + (manager ? u"מנהל/ת"_s : u"עובד/ת"_s);
    // When the user's name equals the daycare's, the line is not shown twice: the next case
    // returns the name and the role alone. The role is the last line in each case.
    if (!name.isEmpty() && !daycare.isEmpty() && name != daycare)
        return {name, daycare, role};
    if (!name.isEmpty())
        return {name, role};
    if (!daycare.isEmpty())
        return {daycare, role};
    return {u"Nuvela"_s, role};
}

QString drawerOrderKey(std::optional<qint64> daycareId)
{
    // Each daycare has its own stored order; without a daycare the key ends in 0.
    return u"nuvela_employee_drawer_order_"_s + QString::number(daycareId.value_or(0));
}

std::optional<QList<DrawerEntry>> serverDrawer(const std::optional<QJsonObject> &layout,
                                               const std::optional<QJsonObject> &catalog, const StaffViewer &viewer,
                                               const QStringList &storedOrder)
{
    const std::optional<QList<layout_drawer::DrawerNode>> nodes =
        layout_drawer::visibleNodes(layout, kDrawerSurface, catalog);
    // No value means there is no usable layout, and reorderRows then turns to its built-in table.
    // A layout whose rows are all filtered out is still a value, so it does not cause that
    // fallback.
    if (!nodes)
        return std::nullopt;
    const bool manager = viewer.isManager();
    QList<DrawerEntry> entries;
    for (const layout_drawer::DrawerNode &node : *nodes) {
        // The logout row is kept whatever the rights. The daycare settings row depends on the
        // manager role alone, and the other rows need the manager role or the right to their id.
        if (!node.logout && (node.id == kDaycareSettingsId ? !manager : !(manager || viewer.canViewModule(node.id))))
            continue;
        DrawerEntry entry;
        entry.id = node.id;
        entry.label = node.label;
        entry.iconKey = node.iconKey;
        entry.kind = node.logout            ? DrawerEntryKind::logout
            : node.id == kDaycareSettingsId ? DrawerEntryKind::daycareGroup
                                            : DrawerEntryKind::module;
        entries.append(entry);
    }
    return layout_drawer::inStoredOrder(entries, storedOrder);
}

QList<DrawerEntry> legacyDrawer(const StaffViewer &viewer, const QStringList &storedOrder,
                                const QString &accountDeletionLabel)
{
    QList<DrawerEntry> entries;
    for (const BuiltIn &row : kLegacyDrawer) {
        if (!passes(row, viewer))
            continue;
        DrawerEntry entry = entryOf(row);
        // The table leaves this row's label empty, so the caller's text has to be filled in here.
        if (entry.id == u"account_deletion"_s)
            entry.label = accountDeletionLabel;
        // The shorter usual list applies just while no order is stored. With a stored order, each
        // row that passed its gate is handed on, including those the usual list leaves out.
        if (storedOrder.isEmpty() && !usualLegacyIds().contains(entry.id))
            continue;
        entries.append(entry);
    }
    return layout_drawer::inStoredOrder(entries, storedOrder);
}

QList<DrawerEntry> reorderRows(const std::optional<QJsonObject> &layout, const std::optional<QJsonObject> &catalog,
                               const StaffViewer &viewer, const QStringList &drawerOrder)
{
    // Uses the same filter and order as the server drawer, so when a layout exists the rows to
    // reorder are the ones the drawer shows.
    if (std::optional<QList<DrawerEntry>> fromServer = serverDrawer(layout, catalog, viewer, drawerOrder))
        return *fromServer;
    QList<DrawerEntry> rows;
    // This table is separate from kLegacyDrawer and differs in rows and gates: "messages" is gated
    // here and open to all there, and "biometric_self" is found here alone. A change to one table
    // does not reach the other.
    for (const BuiltIn &row : kReorderBuiltIn) {
        if (passes(row, viewer))
            rows.append(entryOf(row));
    }
    return layout_drawer::inStoredOrder(rows, drawerOrder);
}

QStringList moveRow(QStringList ids, int oldIndex, int newIndex)
{
    // The list comes in by value and is moved on, so the caller's own list stays as it was.
    return layout_drawer::moveRow(std::move(ids), oldIndex, newIndex);
}

ModuleAction routeModule(const QString &id, bool manager)
{
    // The lookup asks as a manager, which makes the profile come back as 4, so its number is
    // worked out again for the real role: 3 for staff. Tabs 0 to 2 are the same for both roles.
    // Finance is held back for the next test, which has an answer for staff without that tab.
    if (const std::optional<int> tab = tabOfStripId(id, true); tab && id != u"finance"_s)
        return selectTab(id == u"employee_my_data"_s ? profileTabIndex(manager) : *tab);
    if (id == u"finance"_s)
        return manager ? selectTab(3) : snack(u"תזרים מזומנים זמין למנהל/ת המעון בלבד."_s);
    static const QHash<QString, QString> kScreens{
        {u"employee_daycare_info"_s, u"EmployeeDaycareInfoScreen"_s},
        {u"gallery"_s, u"ParentGalleryScreen"_s},
        {u"work_hours_approval"_s, u"EmployeeWorkHoursApprovalScreen"_s},
        {u"settings"_s, u"EmployeeSettingsScreen"_s},
        {u"biometric_self"_s, u"EmployeeBiometricSelfScreen"_s},
        {u"cloud_storage"_s, u"CloudSettingsScreen"_s},
        {u"shopping_list"_s, u"ShoppingListScreen"_s},
        {u"daily_schedule"_s, u"DailyScheduleScreen"_s},
        {u"work_journal"_s, u"EmployeeWorkJournalScreen"_s},
    };
    if (const auto screen = kScreens.constFind(id); screen != kScreens.constEnd())
        return openScreen(*screen);
    if (id == u"messages"_s)
        return ofKind(ModuleActionKind::openMessages);
    if (id == u"calendar"_s || id == u"events"_s)
        return ofKind(ModuleActionKind::openCalendar);
    // For staff who are not managers this gives an action of the kind "nothing", not a message.
    if (id == kDaycareSettingsId)
        return ofKind(manager ? ModuleActionKind::daycareOptions : ModuleActionKind::nothing);
    if (id == u"notifications"_s)
        return snack(u"התראות מפורטות זמינות באתר. להודעות מהמעון השתמשו ב«הודעות» במגירה."_s);
    if (id == u"food_menu"_s)
        return snack(u"תפריט מזון — זמין בממשק המעון באתר."_s);
    static const QStringList kWebOnly{u"contracts"_s, u"payments"_s, u"milestones"_s, u"employees"_s,
                                      u"classes"_s,   u"schedule"_s, u"reports"_s};
    if (kWebOnly.contains(id))
        return snack(u"מודול זה זמין למנהל/ת המעון באתר — לא לעובד/ת באפליקציה."_s);
    // Any id no case above knows ends here, and the text names it, so a module that still needs a
    // route can be read off the message.
    return snack(u"הפריט ("_s + id + u") אינו מקושר עדיין לאפליקציה — נא להשתמש באתר או לפנות לתמיכה."_s);
}

ModuleAction legacyAction(const QString &id, bool manager)
{
    // Looked up ahead of routeModule, so an id found in both takes this meaning. Finance is one:
    // from the built-in drawer it opens a screen of its own, while routeModule selects tab 3 or
    // explains that it is for managers.
    static const QHash<QString, QString> kOwnScreens{
        {u"waiting_at_gate"_s, u"WaitingAtGateScreen"_s},
        {u"medical_verification"_s, u"EmployeeMedicalVerificationScreen"_s},
        {u"shabbat_parents"_s, u"EmployeeShabbatScreen"_s},
        {u"child_journal"_s, u"JournalScreen"_s},
        {u"finance"_s, u"FinanceScreen"_s},
        {u"suppliers"_s, u"SuppliersListScreen"_s},
        {u"push_settings"_s, u"PushSettingsScreen"_s},
        {u"account_deletion"_s, u"AccountDeletionScreen"_s},
    };
    if (const auto screen = kOwnScreens.constFind(id); screen != kOwnScreens.constEnd())
        return openScreen(*screen);
    return routeModule(id, manager);
}

QString screenTitle(const QString &screenId)
{
    // The keys are target names such as routeModule and legacyAction put in an openScreen action,
    // along with sheets and tabs. They have to match those targets letter for letter.
    static const QHash<QString, QString> kTitles{
        {u"EmployeeDaycareInfoScreen"_s, u"פרטי המעון"_s},
        {u"ParentGalleryScreen"_s, u"גלריה"_s},
        {u"EmployeeWorkHoursApprovalScreen"_s, u"דוח שעות לאישור"_s},
        {u"EmployeeSettingsScreen"_s, u"הגדרות"_s},
        {u"EmployeeBiometricSelfScreen"_s, u"אימות אישי"_s},
        {u"CloudSettingsScreen"_s, u"אחסון ענן"_s},
        {u"ShoppingListScreen"_s, u"רשימת קניות"_s},
        {u"DailyScheduleScreen"_s, u"לוח זמנים יומי"_s},
        {u"EmployeeWorkJournalScreen"_s, u"יומן עבודה"_s},
        {u"CombinedCalendarScreen"_s, u"לוח שנה"_s},
        {u"WaitingAtGateScreen"_s, u"ילדים מחכים בשער"_s},
        {u"EmployeeMedicalVerificationScreen"_s, u"אישורים רפואיים לאימות"_s},
        {u"EmployeeShabbatScreen"_s, u"אבא ואמא של שבת"_s},
        {u"JournalScreen"_s, u"יומן ילד"_s},
        {u"FinanceScreen"_s, u"תזרים מזומנים"_s},
        {u"SuppliersListScreen"_s, u"ספקים"_s},
        {u"PushSettingsScreen"_s, u"הגדרות פוש"_s},
        {u"AiAssistantScreen"_s, u"תמריל — עוזרת AI"_s},
        {u"LocalErrorLogScreen"_s, u"יומן שגיאות (מכשיר זה)"_s},
        {u"AppLogsScreen"_s, u"לוגי אפליקציה"_s},
        {u"OwnerSettingsScreen"_s, u"הגדרות מעון"_s},
        {u"EmployeeMessagesScreen"_s, u"הודעות"_s},
        {u"EmployeeEditProfileScreen"_s, u"עריכת פרטים אישיים"_s},
        {u"ExpensesListScreen"_s, u"הוצאות"_s},
        {u"MessagesSheet"_s, u"הודעות"_s},
        {u"AttendanceHistorySheet"_s, u"היסטוריית נוכחות"_s},
        {u"MonthlyReportsSheet"_s, u"דוחות חודשיים"_s},
        {u"LeaveRequestSheet"_s, u"בקשת חופשה"_s},
        {u"AttendanceTab"_s, u"נוכחות"_s},
        {u"ChildrenTab"_s, u"ילדים"_s},
        {u"SupportHelpRequest"_s, u"עזרה מאדמין"_s},
    };
    // A name without an entry becomes its own title, so a new screen needs a row above to show
    // Hebrew words.
    return kTitles.value(screenId, screenId);
}

} // namespace nuvela::staff_home
