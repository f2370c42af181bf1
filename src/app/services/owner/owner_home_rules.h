#pragma once

// What the owner's home derives from its data without any widget: the tab
// order from the layout document, the drawer entries from its drawer nodes,
// the fixed drawer, the module router's table, badge and time texts and the
// rows of the notification history. The home's widgets only show these.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace nuvela::owner_home {

// ---- Tabs ----

// "attendance_today", "attendance_detail", "employees", "children", "events",
// "reports": the six tabs in their default order.
const QStringList &defaultTabIds();
bool isTabId(const QString &id);
QString defaultTabLabel(const QString &id);
QString defaultTabIconKey(const QString &id);

// The label and icon key of a tab: the catalogue entry's trimmed `label_he`
// (the default label when absent or empty) and its `icon` as given (empty,
// the generic icon, when absent); the defaults without a catalogue entry.
struct TabLook {
    QString label;
    QString iconKey;
};
TabLook tabLook(const QString &id, const std::optional<QJsonObject> &catalog);

// The drawer nodes' signature ("module_id:visible:order|" per object node), "|" and the strip nodes' signature; none
// when the layout is absent or its `surfaces` is not an object.
std::optional<QString> navLayoutSignature(const std::optional<QJsonObject> &effective);
// The six tab ids in the order the layout gives: the strip's module nodes in
// list order, then the drawer's, then the rest in default order. None when
// the layout has no `surfaces` object.
std::optional<QStringList> tabOrderFromLayout(const std::optional<QJsonObject> &effective);

// `index` within 0 … size − 1 (0 for an empty list).
int clampIndex(int index, qsizetype size);
// The position of the module id among the tabs, 0 when absent.
int navIndexForModule(const QStringList &order, const QString &moduleId);
// The index that keeps the tab selected at `oldIndex` of `oldOrder` selected
// in `newOrder`; else the dashboard's, else 0.
int reselectedIndex(const QStringList &oldOrder, int oldIndex, const QStringList &newOrder);

// ---- Module router ----

struct ModuleRoute {
    enum class Kind {
        none, // nothing happens
        tab, // select the tab `target`
        notifications, // the notifications sheet
        page, // open the screen `screen` titled `title`
        supportOnlyPage, // a page only a support administrator may open
        childDetail, // the child `id`
        employeeDetail, // the staff member `id`
        logout, // the sign-out question
    };
    Kind kind = Kind::none;
    QString target; // tab id
    QString screen; // the screen's class name, also the route name
    QString title; // the screen's title
    qint64 id = 0;

    static ModuleRoute tab(const QString &id);
    static ModuleRoute page(const QString &screen, const QString &title);
    bool operator==(const ModuleRoute &other) const = default;
};
// The router's table; ids are compared exactly.
ModuleRoute routeForModule(const QString &moduleId);
// Every id the table names (besides the "child:" and "employee:" prefixes),
// in its order; a few are other names of the same screen.
QStringList routedModuleIds();
// The id a drawer row's route goes by: the first of the table's ids routed
// to it, else "page:<screen>" for a page; empty for a route of none.
QString moduleIdFor(const ModuleRoute &route);
// The whole number after `prefix` ("child:12" → 12); none when the rest is
// empty or not a whole number.
std::optional<qint64> idAfterPrefix(const QString &moduleId, const QString &prefix);
inline const QString kSupportOnlyMessage = QStringLiteral("המסך הזה זמין רק לאדמין תמיכה.");

// ---- Drawer ----

// A row's badge: "" for 0 or less, the count up to 99, then "99+".
QString badgeText(qint64 count);

// One entry of the drawer built from the layout's drawer nodes.
struct DrawerNode {
    enum class Kind { divider, heading, logout, module };
    Kind kind = Kind::module;
    QString label;
    QString moduleId;
    QString iconKey; // the catalogue entry's icon key; empty: generic
    bool operator==(const DrawerNode &other) const = default;
};
// The drawer nodes by `order` (absent: 0), without hidden ones and module
// nodes lacking a module id; none when `surfaces`, `owner_drawer` or its
// `nodes` is missing or of the wrong kind (the fixed drawer stands in).
std::optional<QList<DrawerNode>> drawerNodesFromLayout(const std::optional<QJsonObject> &effective,
                                                       const std::optional<QJsonObject> &catalog);
// Whether the drawer shows a module node of the layout: the form comparison
// is a support administrator's page, and its row shows to nobody else.
bool drawerShowsModule(const QString &moduleId, bool supportAdmin);

// One entry of a fixed drawer list: a row, a group of rows or a separator.
struct DrawerRow {
    enum class Kind { row, group, separator };
    Kind kind = Kind::row;
    QString label;
    QString icon; // a glyph of the bundled set (layout keys are glyph names)
    ModuleRoute action;
    bool unreadBadge = false; // the row carries the unread-messages count
    bool danger = false; // red icon and label
    QList<DrawerRow> children;
};
// The 16 top-level entries of the drawer used without drawer nodes; the
// settings group has the form comparison row only for a support
// administrator.
QList<DrawerRow> legacyDrawerRows(bool supportAdmin, const QString &accountDeletionTitle);
// The settings group that closes the drawer built from the layout.
DrawerRow layoutSettingsGroup();

// The drawer header's title: the first non-empty (trimmed) of the session's
// daycare name, the dashboard's store name and the settings' daycare name;
// else "—".
QString ownerDaycareTitle(const std::optional<QString> &sessionName, const std::optional<QString> &storeName,
                          const std::optional<QString> &settingsName);
// The app bar title's lines.
QStringList appBarTitleLines(bool actingSupport, const std::optional<QString> &actingDaycareName);

// ---- Notifications history ----

// The row time: `sent_at`, else `created_at`, as "dd/MM/yy HH:mm"; "—" when
// missing or empty; text that is no date-time as it came.
QString notificationTimeText(const QJsonValue &sentAt, const QJsonValue &createdAt);

struct NotificationRowView {
    QString title;
    QString body;
    QString details; // kind, status and count joined by " · "
    QString time;
    QString iconKey;
    quint32 color = 0; // 0xAARRGGBB
    int lines = 2;
};
NotificationRowView notificationRowView(const QJsonObject &entry);
// The Hebrew name of a notification type or send state; a value without
// one is shown as it came.
QString notificationKindLabel(const std::optional<QString> &type);
QString notificationStatusLabel(const QString &status);

} // namespace nuvela::owner_home
