/*
 * Works out what the parent's home frame shows and where a choice in it leads: tabs, title, header
 * photo, drawer rows, and the action and title behind an id. serverDrawer builds the drawer from a
 * layout and catalog and gives nothing when the layout has no drawer nodes; builtInDrawer builds
 * it from a fixed table instead. A chosen id becomes a ModuleAction through builtInAction or
 * routeModule, and screenTitle names the screen. Saved orders are passed in by the caller, so the
 * functions here neither read nor write any storage.
 */
#include "services/parent/parent_home_layout.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::parent_home {

namespace {

// The surface under which the drawer's nodes are looked up; hasDrawerNodes, serverDrawer and
// reorderRows have to use the same one to agree.
const QString kDrawerSurface = u"parent_drawer"_s;

// Plain pointers to literals instead of QStrings let both tables be constexpr; nodeOf makes the
// strings when rows are built.
struct BuiltIn {
    const char16_t *id;
    const char16_t *label;
    const char16_t *icon; // a layout icon key
    // Counts from 1. In kBuiltIn the values must be the numbers 1 to the table's length, each used
    // once, because builtInDrawer uses them as indexes. kFixedEditList leaves them at 0, as its
    // own order counts.
    int defaultPosition;
};

// The built-in drawer in its table order, with each entry's place when no
// order is stored.
constexpr BuiltIn kBuiltIn[] = {
    {u"children", u"הילדים שלי", u"people", 1},
    {u"attendance", u"נוכחות", u"calendar_tick", 2},
    {u"gallery", u"גלריה", u"gallery", 3},
    {u"messages", u"הודעות", u"message", 4},
    {u"journal", u"יומן יומי", u"book_1", 5},
    {u"payments", u"תשלומים", u"card", 9},
    {u"pickup", u"מורשי איסוף", u"profile_2user", 11},
    {u"medical_clearance", u"אישורים רפואיים", u"document_text", 12},
    {u"events", u"אירועים", u"calendar_1", 7},
    {u"chat", u"צ'אט", u"sms", 6},
    {u"shabbat_parents", u"אבא ואמא של שבת", u"cake", 13},
    {u"cloud_storage", u"אחסון ענן", u"document_upload", 14},
    {u"calendar", u"לוח שנה", u"calendar", 8},
    {u"monthly_report", u"דוח חודשי", u"chart", 10},
    {u"edit_profile", u"עריכת פרופיל", u"document", 15},
    {u"push_settings", u"הגדרות פוש", u"notification", 16},
    {u"settings", u"הגדרות", u"setting_2", 17},
    {u"account_deletion", u"", u"warning_2", 18},
    {u"__logout__", u"התנתק", u"", 19},
};

// The reorder view's rows while the layout has no drawer nodes.
constexpr BuiltIn kFixedEditList[] = {
    {u"children", u"הילדים שלי", u"people", 0},
    {u"messages", u"הודעות", u"message", 0},
    {u"gallery", u"גלריה", u"gallery", 0},
    {u"payments", u"תשלומים", u"card", 0},
    {u"chat", u"צ'אט", u"sms", 0},
    {u"cloud_storage", u"אחסון ענן", u"document_upload", 0},
    {u"settings", u"הגדרות", u"setting_2", 0},
    {u"__logout__", u"התנתק", u"", 0},
};

DrawerNode nodeOf(const BuiltIn &row)
{
    DrawerNode node;
    node.id = QString::fromUtf16(row.id);
    node.label = QString::fromUtf16(row.label);
    node.iconKey = QString::fromUtf16(row.icon);
    // The logout row is recognised by its id alone, so the flag cannot drift from the table.
    node.logout = node.id == kLogoutId;
    return node;
}

ModuleAction selectTab(int tab)
{
    return ModuleAction{ModuleActionKind::selectTab, tab, QString()};
}

ModuleAction openScreen(const QString &screen)
{
    // -1 stands for no tab, as 0 and up can be a tab's index; selectTab in turn leaves the screen
    // empty.
    return ModuleAction{ModuleActionKind::openScreen, -1, screen};
}

} // namespace

const QList<TabInfo> &tabs()
{
    static const QList<TabInfo> kTabs{
        {u"בית"_s, u"ParentHomeTab"_s, u"home"_s, u"home"_s},
        {u"נוכחות"_s, u"ParentAttendanceTab"_s, u"calendar"_s, u"calendar_tick"_s},
        {u"גלריה"_s, u"ParentGalleryScreen"_s, u"image"_s, u"gallery"_s},
        {u"הודעות"_s, u"ParentMessagesContent"_s, u"message"_s, u"message_text"_s},
        {u"יומן"_s, u"ParentJournalScreen"_s, u"book_1"_s, u"document_text"_s},
        {u"פרופיל"_s, u"ParentProfileTab"_s, u"person"_s, u"profile_2user"_s},
    };
    return kTabs;
}

QString daycareTitle(const std::optional<QString> &daycareName)
{
    // An empty name is treated like a missing one, so the title is never blank.
    return daycareName && !daycareName->isEmpty() ? *daycareName : u"Nuvela"_s;
}

QString bodyA11yLabel(const std::optional<QString> &daycareName)
{
    return u"מסך ראשי הורה, "_s + daycareTitle(daycareName);
}

std::optional<QString> headerPhotoUrl(const std::optional<QString> &parentPhotoUrl, const QList<Child> &children)
{
    // The parent's own photo wins; otherwise it is the first child in list order that has one.
    // Empty addresses are skipped like missing ones.
    if (parentPhotoUrl && !parentPhotoUrl->isEmpty())
        return parentPhotoUrl;
    for (const Child &child : children) {
        if (child.profilePhotoUrl && !child.profilePhotoUrl->isEmpty())
            return child.profilePhotoUrl;
    }
    return std::nullopt;
}

QString drawerOrderKey(std::optional<qint64> daycareId)
{
    // Each daycare has its own saved order; without an id the key ends in 0.
    return u"nuvela_parent_drawer_order_"_s + QString::number(daycareId.value_or(0));
}

bool hasDrawerNodes(const std::optional<QJsonObject> &layout)
{
    return layout_drawer::surfaceNodes(layout, kDrawerSurface).has_value();
}

std::optional<QList<DrawerNode>> serverDrawer(const std::optional<QJsonObject> &layout,
                                              const std::optional<QJsonObject> &catalog, const QStringList &storedOrder)
{
    const std::optional<QList<DrawerNode>> nodes = layout_drawer::visibleNodes(layout, kDrawerSurface, catalog);
    if (!nodes)
        return std::nullopt;
    // One row per id: a later node replaces the row, the first keeps its place.
    QList<DrawerNode> rows;
    // Maps an id to its index in `rows`. The indexes stay valid because rows are only appended or
    // replaced in place. Nodes A, B and a second A give the second A followed by B.
    QHash<QString, qsizetype> indexOf;
    for (const DrawerNode &node : *nodes) {
        if (const auto found = indexOf.constFind(node.id); found != indexOf.cend()) {
            rows[*found] = node;
            continue;
        }
        indexOf.insert(node.id, rows.size());
        rows.append(node);
    }
    // The saved order is applied last, when each id stands for a single row.
    return layout_drawer::inStoredOrder(rows, storedOrder);
}

QList<DrawerNode> builtInDrawer(const QStringList &storedOrder, const QString &accountDeletionLabel)
{
    QList<DrawerNode> rows;
    for (const BuiltIn &row : kBuiltIn) {
        DrawerNode node = nodeOf(row);
        // The table leaves this label empty because the caller supplies it; the fixed text steps
        // in when the caller has none.
        if (node.id == u"account_deletion"_s)
            node.label = accountDeletionLabel.isEmpty() ? u"מחיקת חשבון"_s : accountDeletionLabel;
        rows.append(node);
    }
    // With a saved order the rows are handed over in table order, and defaultPosition plays no
    // part.
    if (!storedOrder.isEmpty())
        return layout_drawer::inStoredOrder(rows, storedOrder);
    // Made at full length first, so that each row can be put straight into its place. `rows`
    // follows kBuiltIn index by index, so entry i gives the position of row i: events is the ninth
    // row with position 7 and lands at index 6. A position of 0 or beyond the table's length would
    // write outside the list.
    QList<DrawerNode> byPosition(std::size(kBuiltIn));
    for (qsizetype i = 0; i < rows.size(); ++i)
        byPosition[kBuiltIn[i].defaultPosition - 1] = rows.at(i);
    return byPosition;
}

QList<DrawerNode> reorderRows(const std::optional<QJsonObject> &layout, const std::optional<QJsonObject> &catalog,
                              const QStringList &drawerOrder)
{
    // The server's nodes take precedence even when the list of visible ones is empty; the fixed
    // rows are used only when visibleNodes gives nothing at all.
    if (std::optional<QList<DrawerNode>> nodes = layout_drawer::visibleNodes(layout, kDrawerSurface, catalog))
        return layout_drawer::inStoredOrder(*nodes, drawerOrder);
    QList<DrawerNode> rows;
    for (const BuiltIn &row : kFixedEditList)
        rows.append(nodeOf(row));
    return layout_drawer::inStoredOrder(rows, drawerOrder);
}

ModuleAction routeModule(const QString &id)
{
    // Some ids lead to a tab with another name: children opens the home tab and settings the
    // profile tab. No id is in both tables, so the order of the two lookups does not matter.
    static const QHash<QString, int> kTabsById{{u"children"_s, homeTab},   {u"attendance"_s, attendanceTab},
                                               {u"gallery"_s, galleryTab}, {u"messages"_s, messagesTab},
                                               {u"journal"_s, journalTab}, {u"settings"_s, profileTab}};
    static const QHash<QString, QString> kScreens{
        {u"payments"_s, u"ParentPaymentScreen"_s},
        {u"pickup"_s, u"ParentPickupScreen"_s},
        {u"events"_s, u"ParentEventsScreen"_s},
        {u"chat"_s, u"ChatConversationsScreen"_s},
        {u"shabbat_parents"_s, u"ParentShabbatScreen"_s},
        {u"cloud_storage"_s, u"CloudSettingsScreen"_s},
        {u"calendar"_s, u"CombinedCalendarScreen"_s},
        {u"monthly_report"_s, u"MonthlyReportDialog"_s},
        {u"edit_profile"_s, u"ParentEditProfileScreen"_s},
        {u"daily_schedule"_s, u"DailyScheduleScreen"_s},
    };
    if (const auto tab = kTabsById.constFind(id); tab != kTabsById.cend())
        return selectTab(*tab);
    if (const auto screen = kScreens.constFind(id); screen != kScreens.cend())
        return openScreen(*screen);
    if (id == u"medical_clearance"_s)
        return ModuleAction{ModuleActionKind::medicalClearance, -1, QString()};
    // An id with no route, such as the logout row's, gives a default-made action, so logging out
    // has to be handled apart from this function.
    return {};
}

ModuleAction builtInAction(const QString &id)
{
    // These two ids are known only here; routeModule alone would give them the default action.
    // Everything else is passed on, so "chat" ends in openScreen with ChatConversationsScreen.
    if (id == u"push_settings"_s)
        return openScreen(u"PushSettingsScreen"_s);
    if (id == u"account_deletion"_s)
        return openScreen(u"AccountDeletionScreen"_s);
    return routeModule(id);
}

QString screenTitle(const QString &screenId)
{
    static const QHash<QString, QString> kTitles{
        {u"ParentHomeTab"_s, u"בית"_s},
        {u"ParentAttendanceTab"_s, u"נוכחות"_s},
        {u"ParentGalleryScreen"_s, u"גלריה"_s},
        {u"ParentMessagesContent"_s, u"הודעות"_s},
        {u"ParentJournalScreen"_s, u"יומן"_s},
        {u"ParentProfileTab"_s, u"פרופיל"_s},
        {u"ParentPaymentScreen"_s, u"תשלומים"_s},
        {u"ParentPickupScreen"_s, u"מורשי איסוף"_s},
        {u"ParentMedicalClearanceScreen"_s, u"אישורים רפואיים"_s},
        {u"ParentEventsScreen"_s, u"אירועים"_s},
        {u"ChatConversationsScreen"_s, u"צ'אט"_s},
        {u"ParentShabbatScreen"_s, u"אבא ואמא של שבת"_s},
        {u"CloudSettingsScreen"_s, u"אחסון ענן"_s},
        {u"CombinedCalendarScreen"_s, u"לוח שנה"_s},
        {u"MonthlyReportDialog"_s, u"דוח חודשי"_s},
        {u"ParentEditProfileScreen"_s, u"עריכת פרופיל"_s},
        {u"DailyScheduleScreen"_s, u"לוח זמנים יומי"_s},
        {u"PushSettingsScreen"_s, u"הגדרות פוש"_s},
        {u"LocalErrorLogScreen"_s, u"יומן שגיאות (מכשיר זה)"_s},
        // Opened from the home tab.
        {u"ParentMessagesScreen"_s, u"הודעות"_s},
        {u"MilestonesScreen"_s, u"אבני דרך"_s},
        {u"ParentMissingItemsScreen"_s, u"החוסרים שלי"_s},
    };
    // A screen without an entry shows its id as the title, so a new screen needs a row here.
    return kTitles.value(screenId, screenId);
}

} // namespace nuvela::parent_home
