/*
 * Holds the editing rules for the owner's layout: hydrate splits a stored document into four
 * working lists, the move functions change them, and saveDocument writes them back. Drawer and
 * shelf hold whole nodes, while strip and tiles hold bare module ids. The shelf is the drawer's
 * hidden nodes, so both are stored in one surface and told apart by `visible`. Moves that can be
 * refused answer with the text for the user, and an empty answer means either done or an index out
 * of range. Order numbers are settled only on saving; until then the position in the list counts.
 */
#include "services/owner/layout_editor_rules.h"

#include "services/owner/layout_drawer.h"
#include "services/owner/owner_dashboard_rules.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::layout_editor {

namespace {

// The surface keys serve both hydrate and saveDocument, so a change affects reading stored
// documents as well as writing new ones.
const QString kDrawer = u"owner_drawer"_s;
const QString kStrip = u"owner_bottom_nav_strip"_s;
const QString kGrid = u"owner_global_module_grid"_s;

// Any scalar as its text; whole numbers without a decimal point.
QString scalarText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Below 1e15 a whole double is exact and fits qint64, so 7 reads "7" and not "7.0" or an
        // exponent; 2.5 takes the other branch.
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d);
    }
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    // Null, missing, list and map values all give an empty text, which callers treat as absent.
    return {};
}

double orderOf(const QJsonObject &node)
{
    const QJsonValue order = node.value(u"order"_s);
    return order.isDouble() ? order.toDouble() : 0;
}

// The object nodes of a surface's `nodes` list; none when the surface or
// its list is missing or of another kind.
std::optional<QJsonArray> surfaceList(const QJsonObject &surfaces, const QString &surface)
{
    const QJsonValue value = surfaces.value(surface);
    if (!value.isObject())
        return std::nullopt;
    const QJsonValue nodes = value.toObject().value(u"nodes"_s);
    if (!nodes.isArray())
        return std::nullopt;
    // The list comes back unfiltered, so callers must still skip entries that are no objects.
    return nodes.toArray();
}

template <typename T>
void moveEntry(QList<T> &items, int from, int to)
{
    // `to` may equal the size, which means a drop behind the last entry; any other position
    // outside the list leaves it untouched.
    if (from < 0 || from >= items.size() || to < 0 || to > items.size())
        return;
    // `to` counts the moved entry as still in place, so a later target loses one: in [a, b, c] a
    // move from 0 to 3 inserts at 2 and gives [b, c, a].
    if (from < to)
        --to;
    items.insert(to, items.takeAt(from));
}

} // namespace

const QStringList &stripIds()
{
    static const QStringList ids{u"attendance_today"_s, u"employees"_s, u"children"_s, u"attendance_detail"_s,
                                 u"reports"_s};
    return ids;
}

const QStringList &tileIds()
{
    static const QStringList ids{u"dash_tile_employees"_s, u"dash_tile_children"_s, u"dash_tile_leave"_s,
                                 u"dash_tile_messages"_s};
    return ids;
}

QString moduleIdOf(const QJsonObject &node)
{
    return scalarText(node.value(u"module_id"_s));
}

Lists hydrate(const std::optional<QJsonObject> &layout)
{
    Lists lists;
    // Without a layout or a usable drawer list the lists stay as Lists constructs them, and the
    // strip and grid surfaces are not read at all.
    if (!layout)
        return lists;
    const QJsonValue surfacesValue = layout->value(u"surfaces"_s);
    const QJsonObject surfaces = surfacesValue.toObject();
    const std::optional<QJsonArray> drawerNodes =
        surfacesValue.isObject() ? surfaceList(surfaces, kDrawer) : std::nullopt;
    if (!drawerNodes)
        return lists;
    for (const QJsonValue &value : *drawerNodes) {
        if (!value.isObject())
            continue;
        // Hidden nodes go to the shelf and the others to the drawer; dividers, headings and
        // sign-out nodes are kept too, so that saving writes them back.
        const QJsonObject node = value.toObject();
        (layout_drawer::isHidden(node) ? lists.shelf : lists.drawer).append(node);
    }
    const auto byOrder = [](const QJsonObject &a, const QJsonObject &b) { return orderOf(a) < orderOf(b); };
    // Stable, so nodes with equal or missing orders keep their document order.
    std::stable_sort(lists.drawer.begin(), lists.drawer.end(), byOrder);
    std::stable_sort(lists.shelf.begin(), lists.shelf.end(), byOrder);

    // The strip: the strip surface's known module nodes, or the drawer's
    // known modules followed by the other defaults.
    QStringList strip;
    // Accepts visible nodes of type module with a known strip id, each id once, in the order in
    // which they are handed in.
    const auto collectStrip = [&strip](const QJsonObject &node) {
        const QString id = moduleIdOf(node);
        if (!layout_drawer::isHidden(node) && layout_drawer::nodeType(node) == u"module"_s && stripIds().contains(id)
            && !strip.contains(id))
            strip.append(id);
    };
    if (const std::optional<QJsonArray> nodes = surfaceList(surfaces, kStrip)) {
        for (const QJsonValue &value : *nodes)
            if (value.isObject())
                collectStrip(value.toObject());
    } else {
        // The drawer is already sorted here, so its order decides the strip's. A drawer with
        // reports and then employees gives reports, employees, attendance_today, children,
        // attendance_detail.
        for (const QJsonObject &node : std::as_const(lists.drawer))
            collectStrip(node);
        for (const QString &id : stripIds())
            if (strip.size() < 5 && !strip.contains(id))
                strip.append(id);
    }
    // The ids are distinct and come from a table of five, so this holds only when all five were
    // found; otherwise the strip keeps its initial value.
    if (strip.size() >= 5)
        lists.strip = strip.mid(0, 5);

    // The tiles: exactly the four tile ids in the grid's order.
    if (const std::optional<QJsonArray> nodes = surfaceList(surfaces, kGrid)) {
        QStringList tiles;
        for (const QJsonValue &value : *nodes) {
            if (!value.isObject())
                continue;
            const QJsonObject node = value.toObject();
            const QString id = moduleIdOf(node);
            if (!layout_drawer::isHidden(node) && tileIds().contains(id) && !tiles.contains(id))
                tiles.append(id);
        }
        // A grid with a missing, hidden or repeated tile that leaves fewer than four ids is passed
        // over as a whole, and the tiles keep their initial value.
        if (tiles.size() == 4)
            lists.tiles = tiles;
    }
    return lists;
}

// Prefers the node's own id, then its module, and falls back to the position. Only the last form
// changes when the node moves.
QString nodeStableId(const QJsonObject &node, int index)
{
    const QString id = scalarText(node.value(u"id"_s));
    if (!id.isEmpty())
        return id;
    const QString module = moduleIdOf(node);
    if (!module.isEmpty())
        return u"m_"_s + module;
    return u"idx_"_s + QString::number(index);
}

QString flashKey(bool shelf, int index, const QJsonObject &node)
{
    // The prefix and the index keep equal nodes in different lists or places apart: a drawer node
    // at 2 without an id but with module children gives "A:2:m_children".
    return (shelf ? u"S:"_s : u"A:"_s) + QString::number(index) + u':' + nodeStableId(node, index);
}

QString labelForModuleId(const QString &moduleId, const std::optional<QJsonObject> &catalog)
{
    if (const std::optional<QJsonObject> entry = layout_drawer::catalogEntry(catalog, moduleId)) {
        const QString label = scalarText(entry->value(u"label_he"_s));
        if (!label.isEmpty())
            return label;
    }
    return moduleId;
}

QString labelForNode(const QJsonObject &node, const std::optional<QJsonObject> &catalog)
{
    const QString type = layout_drawer::nodeType(node);
    const QString own = scalarText(node.value(u"label_he"_s));
    // Decided before the node's own label is considered, so a divider looks the same even if it
    // carries one.
    if (type == u"divider"_s)
        return u"— — —"_s;
    // A heading or sign-out node without a label shows its type, as it need not name a module to
    // look up; a label it has is shown untrimmed.
    if (type == u"heading"_s || type == u"logout"_s)
        return own.trimmed().isEmpty() ? type : own;
    if (!own.trimmed().isEmpty())
        return own.trimmed();
    const QString module = moduleIdOf(node);
    if (!module.isEmpty()) {
        if (const std::optional<QJsonObject> entry = layout_drawer::catalogEntry(catalog, module)) {
            const QString label = scalarText(entry->value(u"label_he"_s));
            // An entry with an empty label counts like no entry: the module id is shown.
            return label.isEmpty() ? module : label;
        }
        return module;
    }
    return u"?"_s;
}

QString subtitleForNode(const QJsonObject &node)
{
    const QString type = layout_drawer::nodeType(node);
    // A module node is described by its module id, which may be empty; other nodes by their type.
    return type == u"module"_s ? moduleIdOf(node) : type;
}

QString iconKeyForModule(const QString &moduleId, const std::optional<QJsonObject> &catalog)
{
    const std::optional<QJsonObject> entry = layout_drawer::catalogEntry(catalog, moduleId);
    return entry ? scalarText(entry->value(u"icon"_s)) : QString();
}

// Builds a visible node with an id derived from the module, so two nodes made for the same module
// carry the same id.
QJsonObject newModuleNode(const QString &moduleId, int order)
{
    return {{u"id"_s, QString(u"node_"_s + moduleId)},
            {u"node_type"_s, u"module"_s},
            {u"module_id"_s, moduleId},
            {u"order"_s, order},
            {u"visible"_s, true}};
}

// Answers whether anything moved; the first entry and an index outside the list leave the order
// alone.
bool moveUp(Lists &lists, int index)
{
    if (index <= 0 || index >= lists.drawer.size())
        return false;
    lists.drawer.swapItemsAt(index, index - 1);
    return true;
}

bool moveDown(Lists &lists, int index)
{
    // The size is signed, so for an empty drawer the bound is -1 and every index is turned away.
    if (index < 0 || index >= lists.drawer.size() - 1)
        return false;
    lists.drawer.swapItemsAt(index, index + 1);
    return true;
}

void dragDrawer(Lists &lists, int from, int to)
{
    moveEntry(lists.drawer, from, to);
}

std::optional<QString> toShelf(Lists &lists, int index)
{
    if (index < 0 || index >= lists.drawer.size())
        return std::nullopt;
    // The index is checked first, so the refusal text appears only for a real entry. A drawer of
    // one must keep it.
    if (lists.drawer.size() <= 1)
        return kDrawerMustKeepOne;
    QJsonObject node = lists.drawer.takeAt(index);
    // The flag changes together with the list, as the node would otherwise claim to be visible
    // while on the shelf.
    node.insert(u"visible"_s, false);
    lists.shelf.append(node);
    return std::nullopt;
}

void restoreFromShelf(Lists &lists, int index)
{
    if (index < 0 || index >= lists.shelf.size())
        return;
    QJsonObject node = lists.shelf.takeAt(index);
    node.insert(u"visible"_s, true);
    // The node returns at the end of the drawer, not at its former place.
    lists.drawer.append(node);
}

std::optional<QString> drawerToDashGrid(Lists &lists, int index)
{
    if (index < 0 || index >= lists.drawer.size())
        return std::nullopt;
    // All refusals come before the first change, so a refused move leaves both lists as they were.
    // A full dashboard is reported ahead of faults of the node itself.
    if (lists.tiles.size() >= 4)
        return u"הדשבורד מוגבל ל-4 אריחים — הסר אריח קודם"_s;
    const QJsonObject &node = lists.drawer.at(index);
    // Copied out of the node before removeAt, after which the reference to the node must not be
    // used.
    const QString module = moduleIdOf(node);
    if (module.isEmpty() || layout_drawer::nodeType(node) != u"module"_s)
        return u"רק מודולים ניתנים להעברה לדשבורד"_s;
    if (lists.tiles.contains(module))
        return u"המודול הזה כבר קיים בדשבורד"_s;
    if (lists.drawer.size() == 1)
        return u"לא ניתן להרוקן את המגירה לגמרי"_s;
    lists.drawer.removeAt(index);
    // The tile list takes only the module id; the node's own label and other members are not
    // carried over.
    lists.tiles.append(module);
    return std::nullopt;
}

std::optional<QString> dashGridToDrawer(Lists &lists, int index)
{
    if (index < 0 || index >= lists.tiles.size())
        return std::nullopt;
    if (lists.tiles.size() <= 1)
        return u"חייב להישאר לפחות אריח אחד בדשבורד"_s;
    const QString module = lists.tiles.takeAt(index);
    // The tile was just an id, so a fresh node is made for it. The order follows the drawer's
    // length: with three entries it is 10 × 4 = 40, though documentNodes numbers the nodes anew on
    // saving.
    lists.drawer.append(newModuleNode(module, 10 * int(lists.drawer.size() + 1)));
    return std::nullopt;
}

std::optional<QString> bottomNavToDrawer(Lists &lists, int index)
{
    if (index < 0 || index >= lists.strip.size())
        return std::nullopt;
    // The strip must keep two tabs, so a move is allowed from three upwards.
    if (lists.strip.size() <= 2)
        return u"חייבים לפחות 2 טאבים תחתונים"_s;
    const QString module = lists.strip.takeAt(index);
    lists.drawer.append(newModuleNode(module, 10 * int(lists.drawer.size() + 1)));
    return std::nullopt;
}

QJsonArray documentNodes(const Lists &lists)
{
    QJsonArray nodes;
    // One counter runs through both lists, so shelf nodes follow the drawer's: two drawer nodes
    // and one shelf node get 10, 20 and 30.
    int order = 10;
    const auto append = [&](const QList<QJsonObject> &list, bool visible) {
        // Each node is copied on purpose: the new order and flag go into the document, while the
        // lists being edited stay unchanged.
        for (QJsonObject node : list) {
            node.insert(u"order"_s, order);
            node.insert(u"visible"_s, visible);
            nodes.append(node);
            order += 10;
        }
    };
    append(lists.drawer, true);
    append(lists.shelf, false);
    return nodes;
}

QJsonObject saveDocument(const std::optional<QJsonObject> &layout, const Lists &lists)
{
    // The shelf has no surface of its own; its nodes travel in the drawer's list with `visible`
    // false, which is how hydrate finds them again.
    QJsonObject surfaces{
        {kDrawer, QJsonObject{{u"nodes"_s, documentNodes(lists)}}},
        {kStrip, QJsonObject{{u"nodes"_s, owner_dashboard::nodesFromModuleIds(lists.strip)}}},
        {kGrid, QJsonObject{{u"nodes"_s, owner_dashboard::nodesFromModuleIds(lists.tiles)}}},
    };
    QJsonObject document{{u"layout_version"_s, owner_dashboard::layoutVersionForSave(layout)},
                         {u"surfaces"_s, surfaces}};
    // `meta` is carried over unread from the loaded layout, and left out when there is none or it
    // is no map.
    if (layout && layout->value(u"meta"_s).isObject())
        document.insert(u"meta"_s, layout->value(u"meta"_s));
    return document;
}

} // namespace nuvela::layout_editor
