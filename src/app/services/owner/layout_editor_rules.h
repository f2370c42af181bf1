#pragma once

// What the home layout editor does with the owner's layout document, without
// any widget: how the document becomes the shown drawer entries, the shelf
// of hidden ones, the bottom strip and the dashboard tiles; the operations on
// those lists with their refusals; the cards' labels and keys; and the
// document a save sends. The editor's widgets only show these.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::layout_editor {

// "attendance_today", "employees", "children", "attendance_detail", "reports".
const QStringList &stripIds();
// "dash_tile_employees", "dash_tile_children", "dash_tile_leave", "dash_tile_messages".
const QStringList &tileIds();

// The editor's four lists.
struct Lists {
    QList<QJsonObject> drawer; // shown drawer nodes, in display order
    QList<QJsonObject> shelf; // hidden drawer nodes, until restored
    QStringList strip = stripIds();
    QStringList tiles = tileIds();
};

// The lists a document gives: the drawer's object nodes split by `visible`
// false and sorted by `order` (absent: 0; equal orders keep document order);
// the strip from the strip surface (exactly five known ids, else the
// defaults) or, without one, from the drawer's known modules followed by the
// other defaults; the tiles from the grid when it names the four tile ids,
// else the defaults.
Lists hydrate(const std::optional<QJsonObject> &layout);

// A node's `id` as text when not empty, else "m_" + its module id, else
// "idx_" + its position.
QString nodeStableId(const QJsonObject &node, int index);
// "A:<index>:<stable id>" for a drawer card, "S:…" for a shelf card.
QString flashKey(bool shelf, int index, const QJsonObject &node);
// The card's label (divider "— — —"; heading and logout their label or type
// word; other nodes their trimmed label, else the catalogue's, else the
// module id, else "?").
QString labelForNode(const QJsonObject &node, const std::optional<QJsonObject> &catalog);
// The catalogue entry's non-empty `label_he`, else the module id.
QString labelForModuleId(const QString &moduleId, const std::optional<QJsonObject> &catalog);
// The card's second line: the module id of a module node, else the type word.
QString subtitleForNode(const QJsonObject &node);
// The icon key of a module's catalogue entry (empty when it has none).
QString iconKeyForModule(const QString &moduleId, const std::optional<QJsonObject> &catalog);
// A node's module id as text; empty when absent.
QString moduleIdOf(const QJsonObject &node);

// {id "node_<module>", node_type "module", module_id, order, visible true}.
QJsonObject newModuleNode(const QString &moduleId, int order);

// The operations. Each returns the refusal to show, or none when done; a
// refused operation changes nothing. Positions out of range change nothing.
bool moveUp(Lists &lists, int index);
bool moveDown(Lists &lists, int index);
// A drag in the drawer list: a later target first loses one.
void dragDrawer(Lists &lists, int from, int to);
std::optional<QString> toShelf(Lists &lists, int index);
void restoreFromShelf(Lists &lists, int index);
std::optional<QString> drawerToDashGrid(Lists &lists, int index);
std::optional<QString> dashGridToDrawer(Lists &lists, int index);
std::optional<QString> bottomNavToDrawer(Lists &lists, int index);

inline const QString kDrawerMustKeepOne = QStringLiteral("לא ניתן להרוקן את המגירה לגמרי — הושאר פריט אחד לפחות");
inline const QString kSaveNeedsOne = QStringLiteral("חייב להישאר לפחות פריט אחד במגירה הפעילה");

// The drawer nodes a save sends: the shown ones, then the shelf, each as it
// came with `order` 10, 20, 30 … across both and `visible` true, then false.
QJsonArray documentNodes(const Lists &lists);
// The document a save sends: `layout_version` (the value read, at least 2),
// the three surfaces (drawer, strip, grid) and a copy of `meta` when it is an
// object.
QJsonObject saveDocument(const std::optional<QJsonObject> &layout, const Lists &lists);

} // namespace nuvela::layout_editor
