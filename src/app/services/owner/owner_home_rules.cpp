/*
 * Turns the owner's layout document, module catalogue and notification entries into plain values
 * that can be drawn: tab order, drawer entries, routes and row texts. The layout readers go
 * through surfacesOf and nodesOf and give none, not an empty result, when the document has no
 * surfaces object, so the two cases stay apart. Module ids tie the parts together: routeForModule
 * leads from an id to an action, the fixed drawer's rows draw on the same page table, and
 * moduleIdFor leads back from a route to an id. Nothing is kept between calls except the constant
 * tables and the list of default tab ids, so the functions need no order of calls.
 */
#include "services/owner/owner_home_rules.h"

#include "services/staff/staff_home_layout.h"
#include "utils/iso_date_time.h"
#include "utils/json_readers.h"
#include "utils/labels/label_table.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_home {

namespace {

// The texts are pointers to literals, which lets the table be constexpr; they become QString when
// a function hands them out.
struct TabDefault {
    const char16_t *id;
    const char16_t *label;
    const char16_t *icon;
};
// The order of the rows is the default tab order, and isTabId accepts just these ids. The number
// of rows is also the limit at which takeTabs stops, so a new tab needs a row here and no other
// change to the counting.
constexpr TabDefault kTabs[] = {
    {u"attendance_today", u"בית", u"home"},   {u"attendance_detail", u"נוכחות", u"timer_1"},
    {u"employees", u"צוות", u"people"},       {u"children", u"ילדים", u"profile_2user"},
    {u"events", u"לוח אירועים", u"calendar"}, {u"reports", u"דוחות", u"chart_2"},
};

// The row of a fixed table whose `id` is `id`, or null.
template <typename Row, std::size_t N>
const Row *rowWithId(const Row (&table)[N], QStringView id)
{
    // The comparison is exact, including case, and the first matching row wins. The pointer
    // returned leads into the table passed in, so it stays valid as long as that table does.
    for (const Row &row : table)
        if (id == QStringView(row.id))
            return &row;
    return nullptr;
}

const TabDefault *tabDefault(const QString &id)
{
    return rowWithId(kTabs, id);
}

// `surfaces` of the layout, when it is an object.
std::optional<QJsonObject> surfacesOf(const std::optional<QJsonObject> &effective)
{
    if (!effective)
        return std::nullopt;
    const QJsonValue surfaces = effective->value(u"surfaces"_s);
    if (!surfaces.isObject())
        return std::nullopt;
    return surfaces.toObject();
}

// The `nodes` of a surface that is an object; undefined otherwise.
QJsonValue nodesOf(const QJsonObject &surfaces, const QString &surface)
{
    const QJsonValue value = surfaces.value(surface);
    return value.isObject() ? value.toObject().value(u"nodes"_s) : QJsonValue(QJsonValue::Undefined);
}

// A node's type; an absent type (or one that is not text) is "module".
QString nodeType(const QJsonObject &node)
{
    const QJsonValue type = node.value(u"node_type"_s);
    return type.isString() ? type.toString() : u"module"_s;
}

// A node counts as visible unless safeBool reads its flag as false: an absent flag, or one it
// cannot read, leaves the node shown.
bool nodeVisible(const QJsonObject &node)
{
    return safeBool(node.value(u"visible"_s)).value_or(true);
}

// Appends to the order the tabs a surface names, in list position; the nodes' "order" field plays
// no part here, unlike in drawerNodesFromLayout. It adds to what is already there, so the surface
// passed first has precedence.
void takeTabs(const QJsonValue &nodes, QStringList &order)
{
    if (!nodes.isArray())
        return;
    for (const QJsonValue &value : nodes.toArray()) {
        // The list holds distinct tab ids, so once it is as long as the table no tab is left to
        // find and the remaining nodes need no look.
        if (order.size() >= qsizetype(std::size(kTabs)))
            return;
        if (!value.isObject())
            continue;
        const QJsonObject node = value.toObject();
        const QJsonValue id = node.value(u"module_id"_s);
        // The type must be exactly "module" here, so headings, dividers and nodes of an unknown
        // type give no tab even if they carry a tab's id.
        if (!nodeVisible(node) || nodeType(node) != u"module" || !id.isString())
            continue;
        const QString text = id.toString();
        // A second node for the same tab is dropped, which keeps the first position: "children",
        // "reports", "children" gives "children", "reports".
        if (isTabId(text) && !order.contains(text))
            order.append(text);
    }
}

// Text of nothing but blanks counts as missing, the same as a value that is not text, so callers
// can go on to their next source with a single test.
std::optional<QString> trimmedText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// No catalogue, an id it lacks and an entry that is not an object all give none; callers need not
// tell them apart.
std::optional<QJsonObject> catalogEntry(const std::optional<QJsonObject> &catalog, const QString &id)
{
    if (!catalog)
        return std::nullopt;
    const QJsonValue entry = catalog->value(id);
    if (!entry.isObject())
        return std::nullopt;
    return entry.toObject();
}

// Unlike trimmedText, this neither trims nor insists on a JSON string: absent and null give none,
// and safeString decides about the rest.
std::optional<QString> textOf(const QJsonObject &entry, const QString &key)
{
    const QJsonValue value = entry.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return safeString(value);
}

// Several ids may name one screen, as the three ids of AnnualWorkPlanScreen do. Their order
// matters: moduleIdFor gives back the first id whose route matches, so the preferred id has to
// stand before its other names.
struct PageRow {
    const char16_t *id; // the module id
    const char16_t *screen;
    const char16_t *title;
};
// The router's pages, in the order of its table.
constexpr PageRow kPages[] = {
    {u"classes", u"ClassesScreen", u"כיתות"},
    {u"excel_import", u"ExcelImportScreen", u"ייבוא מאקסל"},
    {u"schedule", u"ScheduleScreen", u"סידור עבודה"},
    {u"messages", u"MessagesScreen", u"תקשורת"},
    {u"food_menu", u"MenuScreen", u"תפריט מזון"},
    {u"shopping_list", u"ShoppingListScreen", u"רשימת קניות"},
    {u"annual_work_plan", u"AnnualWorkPlanScreen", u"תכנית עבודה שנתית"},
    {u"annual_plan", u"AnnualWorkPlanScreen", u"תכנית עבודה שנתית"},
    {u"yearly_work_plan", u"AnnualWorkPlanScreen", u"תכנית עבודה שנתית"},
    {u"events", u"EventsScreen", u"לוח אירועים"},
    {u"gallery", u"GalleryScreen", u"גלריית תמונות"},
    {u"work_journal", u"JournalScreen", u"יומן עבודה"},
    {u"finance", u"FinanceScreen", u"תזרים מזומנים"},
    {u"contracts", u"ContractsScreen", u"הסכמים"},
    {u"milestones", u"OwnerMilestonesHubScreen", u"מעקב התפתחות"},
    {u"settings", u"OwnerSettingsScreen", u"הגדרות מעון"},
    {u"push_settings", u"PushSettingsScreen", u"הגדרות פוש"},
    {u"payments", u"PaymentsScreen", u"תשלומים"},
    {u"employment_calc", u"EmploymentCalcScreen", u"מחשבון משרה"},
    {u"capacity_calc", u"CapacityCalcScreen", u"מחשבון תקינה"},
    {u"invitations", u"InvitationsScreen", u"הזמנות"},
    {u"emergency_reports", u"EmergencyReportScreen", u"דיווחי חירום ובטיחות"},
    {u"birthday_reminders", u"BirthdayRemindersScreen", u"ימי הולדת"},
    {u"accountant_report", u"AccountantReportScreen", u"דוח לרואה חשבון"},
    {u"report_attendance", u"AttendanceReportScreen", u"דוח נוכחות"},
    {u"report_employees", u"EmployeesReportScreen", u"דוח עובדים"},
    {u"insights", u"InsightsScreen", u"תובנות וגרפים"},
    {u"daily_schedule", u"DailyScheduleScreen", u"סדר יום"},
    {u"widget_preferences", u"WidgetPreferencesScreen", u"הגדרות ויג׳טים"},
    {u"widget_settings", u"WidgetPreferencesScreen", u"הגדרות ויג׳טים"},
    // The modules of the built-in drawer that a layout names by these ids.
    {u"combined_calendar", u"CombinedCalendarScreen", u"לוח שנה"},
    {u"vacation_calendars", u"VacationCalendarsScreen", u"לוח חופשות (משרד)"},
    {u"suppliers", u"SuppliersListScreen", u"ספקים"},
    {u"association_membership", u"QuorvelMembershipScreen", u"ניהול מנוי אישי בQuorvel"},
    {u"work_hours_approval", u"WorkHoursApprovalScreen", u"אישור שעות חודשי"},
    {u"bulk_records", u"BulkRecordsScreen", u"עריכה מרוכזת"},
    {u"operational_broadcast", u"OperationalBroadcastScreen", u"דיוור למעון"},
    {u"message_packages", u"PackagesScreen", u"חבילות תקשורת"},
    {u"qr_scanner", u"QrScannerScreen", u"סריקת QR"},
    {u"child_qr", u"QrGenerateScreen", u"יצירת QR לילד"},
    {u"shabbat_parents", u"ShabbatParentsScreen", u"אבא ואמא של שבת"},
    {u"chat", u"ChatConversationsScreen", u"צ'אט"},
    {u"biometric_settings", u"BiometricSettingsScreen", u"אימות נוכחות (פנים)"},
    {u"notification_templates", u"OwnerNotificationTemplatesScreen", u"ניהול התראות"},
    {u"tablets", u"TabletManagementScreen", u"ניהול טאבלטים"},
    {u"integrations", u"IntegrationsScreen", u"חיבורים ואינטגרציות"},
    {u"account_deletion", u"AccountDeletionScreen", u"מחיקת חשבון"},
};

// An id without a row gives a default route of kind none, which routeForModule takes as the sign
// to try its other cases.
ModuleRoute pageOf(QStringView module)
{
    const PageRow *row = rowWithId(kPages, module);
    return row ? ModuleRoute::page(QString::fromUtf16(row->screen), QString::fromUtf16(row->title)) : ModuleRoute();
}

// The kind stays at its default, a plain row, and so do the badge and danger flags; a caller that
// wants them sets them on the result.
DrawerRow row(const QString &label, const QString &icon, ModuleRoute action)
{
    DrawerRow r;
    r.label = label;
    r.icon = icon;
    r.action = std::move(action);
    return r;
}

// For pages opened without a look at the page table: the screen is named directly and the title is
// cut from the label at its first blank. A label without a blank serves as the title whole, and
// one without an emoji would lose its first word.
DrawerRow page(const QString &label, const QString &icon, const QString &screen)
{
    // The title of the page is the label without its leading emoji.
    const qsizetype blank = label.indexOf(u' ');
    return row(label, icon, ModuleRoute::page(screen, blank < 0 ? label : label.mid(blank + 1)));
}

DrawerRow group(const QString &label, const QString &icon, QList<DrawerRow> children)
{
    DrawerRow r;
    r.kind = DrawerRow::Kind::group;
    r.label = label;
    r.icon = icon;
    r.children = std::move(children);
    return r;
}

DrawerRow separator()
{
    DrawerRow r;
    r.kind = DrawerRow::Kind::separator;
    return r;
}

// The label belongs to the drawer row and the page title comes from the page table, so the two can
// differ: the row for "push_settings" has a longer label than the title of the screen it opens.
// The module must be an id of that table; a tab id that is not in it would give a row with no
// action.
DrawerRow routed(const QString &label, const QString &icon, const char16_t *module)
{
    return row(label, icon, pageOf(module));
}

} // namespace

// ---- Tabs ----

const QStringList &defaultTabIds()
{
    // Built on the first call and kept for the life of the program, which is why a reference can
    // be returned.
    static const QStringList ids = [] {
        QStringList out;
        for (const TabDefault &tab : kTabs)
            out.append(QString::fromUtf16(tab.id));
        return out;
    }();
    return ids;
}

bool isTabId(const QString &id)
{
    return tabDefault(id) != nullptr;
}

QString defaultTabLabel(const QString &id)
{
    const TabDefault *tab = tabDefault(id);
    return tab ? QString::fromUtf16(tab->label) : QString();
}

QString defaultTabIconKey(const QString &id)
{
    const TabDefault *tab = tabDefault(id);
    return tab ? QString::fromUtf16(tab->icon) : QString();
}

// The label and the icon fall back differently once the catalogue has an entry: a missing label
// still gives the default one, while a missing icon gives an empty key and not the tab's default
// icon.
TabLook tabLook(const QString &id, const std::optional<QJsonObject> &catalog)
{
    const std::optional<QJsonObject> entry = catalogEntry(catalog, id);
    if (!entry)
        return {defaultTabLabel(id), defaultTabIconKey(id)};
    const QJsonValue icon = entry->value(u"icon"_s);
    return {trimmedText(entry->value(u"label_he"_s)).value_or(defaultTabLabel(id)),
            icon.isString() ? icon.toString() : QString()};
}

// The drawer's part comes first and the strip's second, with "|" between them. A surface that is
// missing passes an undefined value on as its nodes.
std::optional<QString> navLayoutSignature(const std::optional<QJsonObject> &effective)
{
    const std::optional<QJsonObject> surfaces = surfacesOf(effective);
    if (!surfaces)
        return std::nullopt;
    // The same node signature as the staff home's layout.
    return staff_home::nodesSignature(nodesOf(*surfaces, u"owner_drawer"_s)) + u'|'
        + staff_home::nodesSignature(nodesOf(*surfaces, u"owner_bottom_nav_strip"_s));
}

// Hiding a tab's node does not remove the tab, it only loses its place. With "reports" and a
// hidden "children" in the strip, and "employees" and a visible "children" in the drawer, the
// result is "reports", "employees", "children", then "attendance_today", "attendance_detail",
// "events" from the defaults.
std::optional<QStringList> tabOrderFromLayout(const std::optional<QJsonObject> &effective)
{
    const std::optional<QJsonObject> surfaces = surfacesOf(effective);
    if (!surfaces)
        return std::nullopt;
    QStringList order;
    takeTabs(nodesOf(*surfaces, u"owner_bottom_nav_strip"_s), order);
    takeTabs(nodesOf(*surfaces, u"owner_drawer"_s), order);
    for (const QString &id : defaultTabIds())
        if (!order.contains(id))
            order.append(id);
    return order;
}

int clampIndex(int index, qsizetype size)
{
    // This test must come before the clamp: with size 0 the upper bound would be -1, below the
    // lower bound, and std::clamp is undefined for that. Otherwise, with six tabs, 7 becomes 5 and
    // -1 becomes 0.
    if (size <= 0)
        return 0;
    return std::clamp(index, 0, int(size) - 1);
}

// A result of 0 can mean either the first tab or an id that is no tab; a caller that has to know
// the difference must check the id itself.
int navIndexForModule(const QStringList &order, const QString &moduleId)
{
    const qsizetype at = order.indexOf(moduleId);
    return at < 0 ? 0 : int(at);
}

int reselectedIndex(const QStringList &oldOrder, int oldIndex, const QStringList &newOrder)
{
    // The selection is followed by id and not by number. If index 2 of the old order was "events"
    // and the new order starts with "events", the result is 0. Clamping keeps an out-of-range old
    // index from reading past the list.
    const QString selected = oldOrder.isEmpty() ? QString() : oldOrder.at(clampIndex(oldIndex, oldOrder.size()));
    qsizetype at = newOrder.indexOf(selected);
    if (at < 0)
        at = newOrder.indexOf(u"attendance_today"_s);
    return at < 0 ? 0 : int(at);
}

// ---- Router ----

ModuleRoute ModuleRoute::tab(const QString &id)
{
    // The fields left at their defaults count too, because routes are compared member by member:
    // two routes are equal just when kind, target, screen, title and id agree.
    ModuleRoute r;
    r.kind = Kind::tab;
    r.target = id;
    return r;
}

ModuleRoute ModuleRoute::page(const QString &screen, const QString &title)
{
    ModuleRoute r;
    r.kind = Kind::page;
    r.screen = screen;
    r.title = title;
    return r;
}

std::optional<qint64> idAfterPrefix(const QString &moduleId, const QString &prefix)
{
    if (!moduleId.startsWith(prefix))
        return std::nullopt;
    const QString rest = moduleId.mid(prefix.size());
    // Digits only, with an optional sign: "12", not " 12", "1e2" or "0x1".
    const qsizetype digitsFrom = (rest.startsWith(u'-') || rest.startsWith(u'+')) ? 1 : 0;
    // Refuses an empty rest as well as a sign with no digits after it, such as "child:-".
    if (rest.size() <= digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < rest.size(); ++i)
        if (rest.at(i) < u'0' || rest.at(i) > u'9')
            return std::nullopt;
    bool ok = false;
    // The loop has already limited the text to digits, since toLongLong by itself would accept
    // surrounding blanks. What can still fail here is the range: "child:9223372036854775808" is
    // one more than a qint64 holds and gives none.
    const qint64 id = rest.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

// The tabs the router selects (the events tab opens its page instead).
constexpr const char16_t *kTabRoutes[] = {u"attendance_today", u"attendance_detail", u"children", u"employees",
                                          u"reports"};

// The cases are tried in a fixed order: tabs, the two special ids, the page table, then the
// prefixed ids. "events" is a tab id but is not among the tab routes, so it falls through to its
// page. An id that fits no case gives a route of kind none.
ModuleRoute routeForModule(const QString &id)
{
    for (const char16_t *tab : kTabRoutes)
        if (id == QStringView(tab))
            return ModuleRoute::tab(id);
    if (id == u"notifications") {
        ModuleRoute r;
        r.kind = ModuleRoute::Kind::notifications;
        return r;
    }
    if (id == u"form_parity") {
        // Built as a page for its screen and title, then given the kind that drawerShowsModule
        // looks for. The id is not in the page table, so the restricted kind comes from this
        // branch alone.
        ModuleRoute r = ModuleRoute::page(u"FormParityScreen"_s, u"השוואת שדות טפסים"_s);
        r.kind = ModuleRoute::Kind::supportOnlyPage;
        return r;
    }
    if (const ModuleRoute page = pageOf(id); page.kind == ModuleRoute::Kind::page)
        return page;
    for (const auto &[prefix, kind] : {std::pair{u"child:"_s, ModuleRoute::Kind::childDetail},
                                       std::pair{u"employee:"_s, ModuleRoute::Kind::employeeDetail}}) {
        if (!id.startsWith(prefix))
            continue;
        // "child:12" gives the child page with id 12. A known prefix with a bad number, such as
        // "child:abc", ends here with a route of kind none.
        const std::optional<qint64> number = idAfterPrefix(id, prefix);
        if (!number)
            return {};
        ModuleRoute r;
        r.kind = kind;
        r.id = *number;
        r.screen = kind == ModuleRoute::Kind::childDetail ? u"ChildDetailScreen"_s : u"EmployeeDetailScreen"_s;
        r.title = (kind == ModuleRoute::Kind::childDetail ? u"פרטי ילד"_s : u"פרטי עובד"_s);
        return r;
    }
    return {};
}

// The order follows routeForModule's own, tabs first and pages in table order, and moduleIdFor
// relies on it. An id given a new branch in routeForModule must be added here too, or moduleIdFor
// cannot find it.
QStringList routedModuleIds()
{
    QStringList ids;
    for (const char16_t *tab : kTabRoutes)
        ids.append(QString::fromUtf16(tab));
    ids << u"notifications"_s << u"form_parity"_s;
    for (const PageRow &row : kPages)
        ids.append(QString::fromUtf16(row.id));
    return ids;
}

QString moduleIdFor(const ModuleRoute &route)
{
    if (route.kind == ModuleRoute::Kind::none)
        return {};
    // The whole route has to match, title included. The fixed drawer's form comparison row is a
    // plain page with a longer title than the one in the table, so it matches no id and gets
    // "page:FormParityScreen". The sign-out route has neither an id nor a screen and gives an
    // empty text.
    for (const QString &id : routedModuleIds())
        if (routeForModule(id) == route)
            return id;
    return route.screen.isEmpty() ? QString() : u"page:"_s + route.screen;
}

// ---- Drawer ----

QString badgeText(qint64 count)
{
    if (count <= 0)
        return {};
    if (count > 99)
        return u"99+"_s;
    return QString::number(count);
}

std::optional<QList<DrawerNode>> drawerNodesFromLayout(const std::optional<QJsonObject> &effective,
                                                       const std::optional<QJsonObject> &catalog)
{
    const std::optional<QJsonObject> surfaces = surfacesOf(effective);
    if (!surfaces || !surfaces->value(u"owner_drawer"_s).isObject())
        return std::nullopt;
    const QJsonValue nodes = nodesOf(*surfaces, u"owner_drawer"_s);
    // An empty list of nodes passes this test and gives an empty drawer; none is kept for a layout
    // that does not describe a drawer.
    if (!nodes.isArray())
        return std::nullopt;
    QList<QJsonObject> sorted = safeObjectList(nodes);
    const auto orderOf = [](const QJsonObject &node) { return safeDouble(node.value(u"order"_s)).value_or(0.0); };
    // The sort is stable so that nodes of equal order keep their place in the document. Orders 2,
    // absent and 1 come out as absent (read as 0), 1, 2.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QJsonObject &a, const QJsonObject &b) { return orderOf(a) < orderOf(b); });
    QList<DrawerNode> out;
    for (const QJsonObject &node : std::as_const(sorted)) {
        if (!nodeVisible(node))
            continue;
        const QString type = nodeType(node);
        const QJsonValue label = node.value(u"label_he"_s);
        DrawerNode entry;
        if (type == u"divider") {
            entry.kind = DrawerNode::Kind::divider;
        } else if (type == u"heading") {
            entry.kind = DrawerNode::Kind::heading;
            entry.label = label.isString() ? label.toString() : QString();
        } else if (type == u"logout") {
            entry.kind = DrawerNode::Kind::logout;
            entry.label = label.isString() ? label.toString() : u"התנתק"_s;
        } else {
            // Any type other than the three above is handled as a module, including types this
            // code does not know, so such a node shows as long as it has a module id.
            const QJsonValue id = node.value(u"module_id"_s);
            if (!id.isString() || id.toString().isEmpty())
                continue;
            entry.moduleId = id.toString();
            const std::optional<QJsonObject> known = catalogEntry(catalog, entry.moduleId);
            // The name is looked for in three places: the node's own label, the catalogue's, and
            // last the module id itself, so a module entry does not end up without a label.
            std::optional<QString> text = trimmedText(label);
            if (!text && known)
                text = trimmedText(known->value(u"label_he"_s));
            entry.label = text.value_or(entry.moduleId);
            if (known && known->value(u"icon"_s).isString())
                entry.iconKey = known->value(u"icon"_s).toString();
        }
        out.append(entry);
    }
    return out;
}

// These four rows carry the same labels, icons and modules as their counterparts in the settings
// group of legacyDrawerRows; a change to one of them usually belongs in both.
DrawerRow layoutSettingsGroup()
{
    return group(u"⚙️ הגדרות"_s, u"setting_2"_s,
                 {routed(u"⚙️ הגדרות מעון"_s, u"setting_2"_s, u"settings"),
                  routed(u"📱 ניהול טאבלטים"_s, u"pin_pad"_s, u"tablets"),
                  routed(u"🔗 חיבורים ואינטגרציות"_s, u"global"_s, u"integrations"),
                  routed(u"📈 מעקב התפתחות"_s, u"chart"_s, u"milestones")});
}

// The decision rests on the route's kind, so another page made support-only in routeForModule is
// hidden from the layout's drawer without a change here.
bool drawerShowsModule(const QString &moduleId, bool supportAdmin)
{
    return supportAdmin || routeForModule(moduleId).kind != ModuleRoute::Kind::supportOnlyPage;
}

QList<DrawerRow> legacyDrawerRows(bool supportAdmin, const QString &accountDeletionTitle)
{
    DrawerRow messages = routed(u"💬 תקשורת"_s, u"message"_s, u"messages");
    // Only marks the row as the one with the unread count; the count itself is not known here and
    // badgeText writes it.
    messages.unreadBadge = true;
    ModuleRoute notifications;
    notifications.kind = ModuleRoute::Kind::notifications;

    QList<DrawerRow> money{
        routed(u"💰 תזרים מזומנים"_s, u"money"_s, u"finance"),
        routed(u"🚚 ספקים"_s, u"briefcase"_s, u"suppliers"),
        routed(u"🪪 ניהול מנוי אישי בQuorvel"_s, u"people"_s, u"association_membership"),
        routed(u"💳 תשלומים"_s, u"card"_s, u"payments"),
        routed(u"📄 הסכמים"_s, u"document"_s, u"contracts"),
        routed(u"📑 דוח לרואה חשבון"_s, u"document_text"_s, u"accountant_report"),
        routed(u"✅ אישור שעות חודשי"_s, u"tick_circle"_s, u"work_hours_approval"),
        routed(u"⚠️ דיווחי חירום ובטיחות"_s, u"warning_2"_s, u"emergency_reports"),
        routed(u"📈 תובנות וגרפים"_s, u"chart"_s, u"insights"),
        routed(u"🔢 מחשבון תקינה"_s, u"chart_square"_s, u"capacity_calc"),
        routed(u"🧮 מחשבון משרה"_s, u"calculator"_s, u"employment_calc"),
    };
    QList<DrawerRow> tools{
        routed(u"📥 ייבוא מאקסל"_s, u"document_upload"_s, u"excel_import"),
        routed(u"📝 עריכה מרוכזת"_s, u"clipboard_text"_s, u"bulk_records"),
        routed(u"✉️ הזמנות"_s, u"sms"_s, u"invitations"),
        routed(u"📣 דיוור למעון"_s, u"sms"_s, u"operational_broadcast"),
        routed(u"📦 חבילות תקשורת"_s, u"category"_s, u"message_packages"),
        routed(u"🍽️ תפריט מזון"_s, u"coffee"_s, u"food_menu"),
        routed(u"🛒 רשימת קניות"_s, u"shopping_cart"_s, u"shopping_list"),
        routed(u"📘 תכנית עבודה שנתית"_s, u"document_text"_s, u"annual_work_plan"),
        routed(u"📓 יומן עבודה"_s, u"book_1"_s, u"work_journal"),
        routed(u"📷 סריקת QR"_s, u"qr_scan"_s, u"qr_scanner"),
        routed(u"🏷️ יצירת QR לילד"_s, u"qr_scan"_s, u"child_qr"),
        routed(u"🎂 ימי הולדת"_s, u"cake"_s, u"birthday_reminders"),
        routed(u"⭐ אבא ואמא של שבת"_s, u"star"_s, u"shabbat_parents"),
        routed(u"💭 צ'אט"_s, u"message_text"_s, u"chat"),
        routed(u"📅 לוח אירועים"_s, u"calendar"_s, u"events"),
    };
    QList<DrawerRow> settings{
        routed(u"⚙️ הגדרות מעון"_s, u"setting_2"_s, u"settings"),
        row(u"🔔 הגדרות פוש (כל ההתראות)"_s, u"notification"_s, pageOf(u"push_settings")),
        routed(u"📱 הגדרות ויג׳טים"_s, u"setting_2"_s, u"widget_preferences"),
        routed(u"📅 סדר יום"_s, u"calendar_1"_s, u"daily_schedule"),
        routed(u"📱 ניהול טאבלטים"_s, u"pin_pad"_s, u"tablets"),
        routed(u"🔗 חיבורים ואינטגרציות"_s, u"global"_s, u"integrations"),
        routed(u"📈 מעקב התפתחות"_s, u"chart"_s, u"milestones"),
        routed(u"🔐 אימות נוכחות (פנים)"_s, u"verified_user"_s, u"biometric_settings"),
        routed(u"🔔 ניהול התראות"_s, u"notification"_s, u"notification_templates"),
    };
    // Has to come before the account deletion row is appended, so that deletion stays last in the
    // group with or without this row.
    if (supportAdmin)
        settings.append(page(u"📋 השוואת שדות טפסים (פיתוח)"_s, u"clipboard_text"_s, u"FormParityScreen"_s));
    // Does not go through the page table because the title is the caller's: it serves as the row's
    // label, after the emoji, and as the page title. With a title other than the table's,
    // moduleIdFor gives "page:AccountDeletionScreen" for this row.
    settings.append(row(u"🗑️ "_s + accountDeletionTitle, u"warning_2"_s,
                        ModuleRoute::page(u"AccountDeletionScreen"_s, accountDeletionTitle)));

    ModuleRoute logout;
    logout.kind = ModuleRoute::Kind::logout;
    DrawerRow signOut = row(u"🚪 התנתק"_s, u"logout"_s, logout);
    signOut.danger = true;

    // The first three rows select tabs of the home, while the events row among the tools opens a
    // page. The sequence of this list is the sequence of the drawer, with separators setting off
    // the groups and the sign-out row.
    return {
        row(u"🏠 נוכחות היום"_s, u"home"_s, ModuleRoute::tab(u"attendance_today"_s)),
        row(u"👶 ילדים"_s, u"profile_2user"_s, ModuleRoute::tab(u"children"_s)),
        row(u"👥 עובדים"_s, u"people"_s, ModuleRoute::tab(u"employees"_s)),
        routed(u"📂 כיתות"_s, u"category"_s, u"classes"),
        routed(u"📅 סידור עבודה"_s, u"calendar_1"_s, u"schedule"),
        routed(u"🗓️ לוח שנה"_s, u"calendar"_s, u"combined_calendar"),
        routed(u"🏖️ לוח חופשות (משרד)"_s, u"calendar_tick"_s, u"vacation_calendars"),
        messages,
        routed(u"📸 גלריית תמונות"_s, u"gallery"_s, u"gallery"),
        row(u"🔔 התראות"_s, u"notification"_s, notifications),
        separator(),
        group(u"📊 כספים ודוחות"_s, u"chart_2"_s, money),
        group(u"📋 כלים ותפעול"_s, u"clipboard_text"_s, tools),
        group(u"⚙️ הגדרות"_s, u"setting_2"_s, settings),
        separator(),
        signOut,
    };
}

QString ownerDaycareTitle(const std::optional<QString> &sessionName, const std::optional<QString> &storeName,
                          const std::optional<QString> &settingsName)
{
    // The loop goes over pointers so that the names are not copied; they point to the parameters
    // and are used only within the call. A name of blanks is passed over like a missing one.
    for (const std::optional<QString> *name : {&sessionName, &storeName, &settingsName})
        if (*name && !(*name)->trimmed().isEmpty())
            return (*name)->trimmed();
    return u"—"_s;
}

QStringList appBarTitleLines(bool actingSupport, const std::optional<QString> &actingDaycareName)
{
    // Two lines for the owner, three for a support user, whose middle line names the daycare or,
    // when the name is missing or blank, says just that support mode is on.
    if (!actingSupport)
        return {u"ניהול מעון"_s, u"כובע: בעלים"_s};
    const QString name = actingDaycareName.value_or(QString()).trimmed();
    return {u"ניהול מעון"_s, name.isEmpty() ? u"מצב תמיכה"_s : u"תמיכה · "_s + name, u"כובע: אדמין מערכת"_s};
}

// ---- Notifications history ----

QString notificationTimeText(const QJsonValue &sentAt, const QJsonValue &createdAt)
{
    const auto present = [](const QJsonValue &v) { return !v.isUndefined() && !v.isNull(); };
    // The choice depends on presence alone: created_at is used when sent_at is absent or null, but
    // not when sent_at is an empty text.
    const QJsonValue chosen = present(sentAt) ? sentAt : createdAt;
    const QString raw = present(chosen) ? safeString(chosen).value_or(QString()) : QString();
    if (raw.isEmpty())
        return u"—"_s;
    QString iso = raw;
    // Turns the "date time" form into the ISO form with "T" by replacing the first blank. The work
    // is done on a copy, so text that does not parse can still be returned as it came.
    if (const qsizetype blank = iso.indexOf(u' '); blank >= 0)
        iso[blank] = u'T';
    std::optional<QDateTime> parsed = parseIsoDateTime(iso);
    if (!parsed)
        return raw;
    // A time that is not in local time is converted to UTC before it is written, so 10:00 with an
    // offset of +03:00 reads 07:00. A local time is written with its digits unchanged.
    if (parsed->timeSpec() != Qt::LocalTime)
        parsed = parsed->toUTC();
    return parsed->toString(u"dd/MM/yy HH:mm"_s);
}

QString notificationKindLabel(const std::optional<QString> &type)
{
    // No type gives an empty text, which notificationRowView takes as a sign to leave the kind out
    // of the details.
    if (!type)
        return {};
    static constexpr LabelRow kKinds[] = {
        {u"birthday_celebration", u"תזכורת לפני חגיגה"},
        {u"staff_birthday", u"יום הולדת צוות"},
        {u"birthday", u"יום הולדת"},
        {u"announcement", u"הודעה לכולם"},
        {u"general", u"כללי"},
        {u"reminder", u"תזכורת"},
        {u"emergency", u"חירום"},
    };
    return lookupLabel(kKinds, *type).value_or(*type);
}

QString notificationStatusLabel(const QString &status)
{
    // The send states as the outbox names them.
    static constexpr LabelRow kStatuses[] = {
        {u"queued", u"בתור"}, {u"pending", u"ממתין"}, {u"sent", u"נשלח"},          {u"delivered", u"נמסר"},
        {u"read", u"נקרא"},   {u"failed", u"נכשל"},   {u"partial", u"נשלח חלקית"},
    };
    return lookupLabel(kStatuses, status).value_or(status);
}

// The details hold just the parts that are there, so no separator is left dangling. Type
// "reminder", status "sent" and a total of "12" give "תזכורת · נשלח · נשלחו: 12"; with none of
// them the details are empty, which also affects the number of lines.
NotificationRowView notificationRowView(const QJsonObject &entry)
{
    NotificationRowView view;
    const std::optional<QString> type = textOf(entry, u"notification_type"_s);
    view.title = textOf(entry, u"title"_s).value_or(u"התראה"_s);
    view.body = textOf(entry, u"body"_s).value_or(QString());
    QStringList details;
    const QString kind = notificationKindLabel(type);
    if (!kind.isEmpty())
        details.append(kind);
    if (const std::optional<QString> status = textOf(entry, u"status"_s); status && !status->isEmpty())
        details.append(notificationStatusLabel(*status));
    if (const std::optional<QString> sent = textOf(entry, u"total_sent"_s))
        details.append(u"נשלחו: "_s + *sent);
    view.details = details.join(u" · "_s);
    view.time = notificationTimeText(entry.value(u"sent_at"_s), entry.value(u"created_at"_s));
    // Compares the raw type and not its Hebrew label. A missing type equals none of these texts
    // and so gets the general icon and colour of the last branch.
    if (type == u"birthday"_s || type == u"staff_birthday"_s) {
        view.iconKey = u"cake"_s;
        view.color = 0xFFC2185B;
    } else if (type == u"birthday_celebration"_s) {
        view.iconKey = u"calendar_1"_s;
        view.color = 0xFFE65100;
    } else {
        view.iconKey = u"notification"_s;
        view.color = 0xFF7C9EB2;
    }
    // The length counts UTF-16 units, and the limit is exclusive: a body of 40 without details
    // gets 2 lines, one of 41 gets 3. Any details raise it to 3 whatever the body's length.
    view.lines = (view.body.size() > 40 || !view.details.isEmpty()) ? 3 : 2;
    return view;
}

} // namespace nuvela::owner_home
