#pragma once

// What the role homes read alike from the drawer surface of a layout
// document: the visible module and sign-out nodes in their `order`, with
// each module's label and icon key chosen from the node and the module
// catalogue, and the way a stored order puts the drawer's entries in line.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace nuvela::layout_drawer {

// The id of the sign-out entry in drawer lists and stored orders.
inline const QString kLogoutId = QStringLiteral("__logout__");

struct DrawerNode {
    QString id; // the module id, or kLogoutId
    QString label;
    QString iconKey; // the catalogue's icon key; empty: the default icon
    bool logout = false;
};

// A node's `node_type`, "module" when absent.
QString nodeType(const QJsonObject &node);
// Only `visible` false hides a node.
bool isHidden(const QJsonObject &node);

// The catalogue entry of a module, when the catalogue holds it as a map.
std::optional<QJsonObject> catalogEntry(const std::optional<QJsonObject> &catalog, const QString &moduleId);

// The node list of `surface` (`surfaces` → surface → `nodes`), or none when
// a step is missing or not of its kind (map, map, list).
std::optional<QList<QJsonObject>> surfaceNodes(const std::optional<QJsonObject> &layout, const QString &surface);

// The nodes of `surface` sorted by `order` (absent: 0; equal orders keep
// their document order), without hidden, divider and heading nodes and
// module nodes that name no module. A module's label is the node's trimmed
// `label_he`, else the catalogue's `label_he`, else the module id; a
// sign-out node's label is its `label_he`, else "התנתק". None when the
// document has no node list for the surface.
std::optional<QList<DrawerNode>> visibleNodes(const std::optional<QJsonObject> &layout, const QString &surface,
                                              const std::optional<QJsonObject> &catalog);

// The stored ids first, in stored order, each taking the first entry with
// that id (ids without one are skipped); then the other entries in their
// own order.
template <typename Entry>
QList<Entry> inStoredOrder(QList<Entry> entries, const QStringList &order)
{
    if (order.isEmpty())
        return entries;
    QList<Entry> placed;
    for (const QString &id : order) {
        const auto found =
            std::find_if(entries.begin(), entries.end(), [&id](const Entry &entry) { return entry.id == id; });
        if (found == entries.end())
            continue;
        placed.append(*found);
        entries.erase(found);
    }
    placed.append(entries);
    return placed;
}

// Keeps what a home's layout reply holds: `effective` as the layout
// document and the `modules` map of `catalog` as the module catalogue;
// members of another kind leave the targets as they were.
void takeLayoutReply(const QJsonObject &reply, std::optional<QJsonObject> &layout, std::optional<QJsonObject> &modules);

// Moves one row as a drag reports it: a later target first loses one.
QStringList moveRow(QStringList ids, int oldIndex, int newIndex);

} // namespace nuvela::layout_drawer
