#pragma once

// What the staff member's home derives from its server layout, the module
// catalogue, the stored drawer order and the signed-in staff member's
// rights: the bottom strip, the drawer's entries (from the layout or the
// built-in list), the rows of the drawer's reorder view and what a module
// id does when it is chosen. Pure functions, so the home's widgets only
// render what these give.

#include "models/user_type.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::staff_home {

// The id of the sign-out entry in drawer lists and stored orders.
inline const QString kLogoutId = QStringLiteral("__logout__");
// A built-in drawer placeholder of no size.
inline const QString kErrorLogId = QStringLiteral("error_log");
inline const QString kDaycareSettingsId = QStringLiteral("daycare_settings");
// The strip never holds more entries than this.
constexpr int kMaxStripEntries = 6;

// Who looks at the home: the user type and record of the session.
struct StaffViewer {
    std::optional<UserType> type;
    std::optional<QJsonObject> user;

    bool isManager() const;
    bool canViewModule(const QString &moduleId) const;
};

// ---- The bottom strip ----

// The strip before any layout: clock, attendance, children, events, my data.
const QStringList &defaultStrip();
// The only ids the strip can hold, in their default order (finance included).
const QStringList &stripCandidates();

// The signature of one node list: per map node "module_id:visible:order|".
QString nodesSignature(const QJsonValue &nodes);
// The drawer nodes' signature, "|", the strip nodes' signature.
QString layoutSignature(const QJsonObject &surfaces);
// The strip for a layout's surfaces: strip nodes, then drawer nodes, then the
// remaining permitted candidates; at most six ids, no repeats. Empty when
// nothing is permitted.
QStringList deriveStrip(const QJsonObject &surfaces, const StaffViewer &viewer);

// A strip entry's label: the catalogue's trimmed `label_he`, else the id's own.
QString navLabel(const QString &moduleId, const std::optional<QJsonObject> &catalogEntry);

// The glyphs of one strip entry (names of the bundled icon set).
struct NavIcons {
    QString plain;
    QString selected;
    // Both are layout icon keys (the catalogue chose one) rather than glyph names.
    bool fromLayoutKey = false;
};
NavIcons navIcons(const QString &moduleId, const std::optional<QJsonObject> &catalogEntry);

// The catalogue entry of a module, when the catalogue holds it as a map.
std::optional<QJsonObject> catalogEntry(const std::optional<QJsonObject> &catalog, const QString &moduleId);

// ---- Tabs ----

// 3 for a staff member, 4 for a manager (whose tab 3 is the expenses).
int profileTabIndex(bool manager);
int lastTabIndex(bool manager);
// The tab a strip id stands for, or none ("events" and others).
std::optional<int> tabOfStripId(const QString &moduleId, bool manager);
// The accessibility label of the tab content by selected index.
QString tabA11yLabel(int index, bool manager);

// The title block of the app bar: two or three lines.
QStringList appBarTitleLines(const std::optional<QString> &userName, const std::optional<QString> &daycareName,
                             bool manager);

// ---- The drawer ----

enum class DrawerEntryKind {
    module, // runs the module router or its own opener
    daycareGroup, // the collapsible daycare management group
    logout,
    placeholder, // takes no room
};

struct DrawerEntry {
    QString id;
    QString label;
    QString iconKey; // a layout icon key; empty: the default icon
    DrawerEntryKind kind = DrawerEntryKind::module;
};

// The stored order's preference key for the daycare (0 when none).
QString drawerOrderKey(std::optional<qint64> daycareId);

// The layout's drawer entries, or none when the layout has no drawer node
// list (the built-in entries stand in).
std::optional<QList<DrawerEntry>> serverDrawer(const std::optional<QJsonObject> &layout,
                                               const std::optional<QJsonObject> &catalog, const StaffViewer &viewer,
                                               const QStringList &storedOrder);
// The built-in entries; without a stored order only the sixteen usual ones.
QList<DrawerEntry> legacyDrawer(const StaffViewer &viewer, const QStringList &storedOrder,
                                const QString &accountDeletionLabel);

// The rows of the reorder view, already in the drawer order.
QList<DrawerEntry> reorderRows(const std::optional<QJsonObject> &layout, const std::optional<QJsonObject> &catalog,
                               const StaffViewer &viewer, const QStringList &drawerOrder);
// Moves one row as a drag reports it: a later target first loses one.
QStringList moveRow(QStringList ids, int oldIndex, int newIndex);

// ---- The module router ----

enum class ModuleActionKind {
    selectTab,
    openScreen, // a full page, `target` names it
    openMessages, // the messages sheet
    openCalendar, // after the calendar permission test
    daycareOptions, // the daycare management sheet (managers)
    snack,
    nothing,
};

struct ModuleAction {
    ModuleActionKind kind = ModuleActionKind::nothing;
    int tab = -1;
    QString target; // the screen's id for openScreen
    QString text; // the snack bar's text
};

// What choosing `moduleId` from the server drawer or the strip does.
ModuleAction routeModule(const QString &moduleId, bool manager);

// What a built-in drawer entry does: its own screen for the entries that
// only the built-in drawer has, otherwise the module router's answer.
ModuleAction legacyAction(const QString &moduleId, bool manager);

// The title of a screen that the home opens (also of its stand-in page).
QString screenTitle(const QString &screenId);

} // namespace nuvela::staff_home
