#pragma once

// What the parent's home derives from the parent layout document, the
// module catalogue and the stored drawer order: the drawer's entries (from
// the layout or the built-in list), the rows of the drawer's reorder view,
// what a module id does when it is chosen, and the texts of the frame.
// Pure functions, so the home's widgets only render what these give.

#include "models/child.h"
#include "services/owner/layout_drawer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::parent_home {

using layout_drawer::DrawerNode;
using layout_drawer::kLogoutId;

// The six tabs, in the order of the bottom navigation.
enum Tab { homeTab = 0, attendanceTab, galleryTab, messagesTab, journalTab, profileTab };
constexpr int kTabCount = 6;

struct TabInfo {
    QString label; // the bottom label
    QString screenId; // the tab's content
    QString icon; // glyph names of the bundled set
    QString selectedIcon;
};
const QList<TabInfo> &tabs();

// The app bar's first line and the body's accessibility label.
QString daycareTitle(const std::optional<QString> &daycareName);
QString bodyA11yLabel(const std::optional<QString> &daycareName);

// The photo of the drawer header: the parent's own, else the first child's
// that has one.
std::optional<QString> headerPhotoUrl(const std::optional<QString> &parentPhotoUrl, const QList<Child> &children);

// ---- The drawer ----

// The stored order's preference key for the daycare (0 when none).
QString drawerOrderKey(std::optional<qint64> daycareId);

// Whether the layout document holds a `parent_drawer` node list.
bool hasDrawerNodes(const std::optional<QJsonObject> &layout);

// The layout's drawer entries in drawer order (a later node with the same
// id takes the place of the first), or none without a node list.
std::optional<QList<DrawerNode>> serverDrawer(const std::optional<QJsonObject> &layout,
                                              const std::optional<QJsonObject> &catalog,
                                              const QStringList &storedOrder);
// The nineteen built-in entries: by their default positions without a
// stored order, else the stored ones first and the rest in table order.
QList<DrawerNode> builtInDrawer(const QStringList &storedOrder, const QString &accountDeletionLabel);

// The rows of the reorder view in drawer order: one per layout node, or the
// fixed list of eight without a node list.
QList<DrawerNode> reorderRows(const std::optional<QJsonObject> &layout, const std::optional<QJsonObject> &catalog,
                              const QStringList &drawerOrder);

// ---- The module router ----

enum class ModuleActionKind {
    selectTab,
    openScreen, // a full page, `screen` names it
    medicalClearance, // the opener that asks for the child when there are several
    nothing,
};

struct ModuleAction {
    ModuleActionKind kind = ModuleActionKind::nothing;
    int tab = -1;
    QString screen;
};

// What choosing `moduleId` from the server drawer does.
ModuleAction routeModule(const QString &moduleId);
// What a built-in entry does: its own screen for the two entries that only
// the built-in drawer has, otherwise the router's answer.
ModuleAction builtInAction(const QString &entryId);

// The title of a screen that the home opens (also of its stand-in page).
QString screenTitle(const QString &screenId);

} // namespace nuvela::parent_home
