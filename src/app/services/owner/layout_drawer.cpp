/*
 * Reads the drawer out of a layout document and reorders stored id lists. A reply is first split
 * into the layout and the module catalogue, and both are then passed to the node reader, which
 * finds the surface, sorts its nodes, drops what is not shown and picks labels and icons. An empty
 * optional means that the document has no usable node list, which differs from a list whose nodes
 * are all left out. The functions keep no state between calls.
 */
#include "services/owner/layout_drawer.h"

#include "utils/json_readers.h"

#include <QJsonArray>
#include <QJsonValue>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::layout_drawer {

QString nodeType(const QJsonObject &node)
{
    const QJsonValue type = node.value(u"node_type"_s);
    if (type.isUndefined() || type.isNull())
        return u"module"_s;
    // A type that is present but no string gives an empty text, which visibleNodes then treats
    // like a module.
    return type.toString();
}

bool isHidden(const QJsonObject &node)
{
    const QJsonValue visible = node.value(u"visible"_s);
    // A missing `visible`, or one of another kind such as 0 or "false", leaves the node shown.
    return visible.isBool() && !visible.toBool();
}

std::optional<QJsonObject> catalogEntry(const std::optional<QJsonObject> &catalog, const QString &moduleId)
{
    if (!catalog)
        return std::nullopt;
    const QJsonValue value = catalog->value(moduleId);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QList<QJsonObject>> surfaceNodes(const std::optional<QJsonObject> &layout, const QString &surface)
{
    if (!layout)
        return std::nullopt;
    const QJsonValue surfaces = layout->value(u"surfaces"_s);
    if (!surfaces.isObject())
        return std::nullopt;
    const QJsonValue drawer = surfaces.toObject().value(surface);
    if (!drawer.isObject())
        return std::nullopt;
    const QJsonValue nodesValue = drawer.toObject().value(u"nodes"_s);
    if (!nodesValue.isArray())
        return std::nullopt;
    QList<QJsonObject> nodes;
    for (const QJsonValue &value : nodesValue.toArray()) {
        // Entries that are no objects are dropped singly, so one bad entry does not cost the whole
        // list.
        if (value.isObject())
            nodes.append(value.toObject());
    }
    return nodes;
}

std::optional<QList<DrawerNode>> visibleNodes(const std::optional<QJsonObject> &layout, const QString &surface,
                                              const std::optional<QJsonObject> &catalog)
{
    std::optional<QList<QJsonObject>> nodes = surfaceNodes(layout, surface);
    if (!nodes)
        return std::nullopt;
    // Sorting comes before the filter, and it must be stable so that nodes with equal or absent
    // orders keep their document order.
    std::stable_sort(nodes->begin(), nodes->end(), [](const QJsonObject &a, const QJsonObject &b) {
        return safeDouble(a.value(u"order"_s)).value_or(0) < safeDouble(b.value(u"order"_s)).value_or(0);
    });
    QList<DrawerNode> out;
    for (const QJsonObject &node : std::as_const(*nodes)) {
        if (isHidden(node))
            continue;
        const QString type = nodeType(node);
        if (type == u"divider"_s || type == u"heading"_s)
            continue;
        DrawerNode entry;
        // Handled before the module id is read, because a sign-out node needs none and would
        // otherwise be skipped as nameless.
        if (type == u"logout"_s) {
            const QJsonValue label = node.value(u"label_he"_s);
            entry.id = kLogoutId;
            entry.label = label.isString() ? label.toString() : u"התנתק"_s;
            entry.logout = true;
            out.append(entry);
            continue;
        }
        const QString id = node.value(u"module_id"_s).toString();
        if (id.isEmpty())
            continue;
        const std::optional<QJsonObject> known = catalogEntry(catalog, id);
        // Trimmed before the test, so a label of blanks falls through to the catalogue.
        const QString ownLabel = node.value(u"label_he"_s).toString().trimmed();
        if (!ownLabel.isEmpty())
            entry.label = ownLabel;
        else if (known && known->contains(u"label_he"_s))
            entry.label = known->value(u"label_he"_s).toString();
        else
            entry.label = id;
        entry.id = id;
        // A module that the catalogue does not know is still listed, with an empty icon key.
        entry.iconKey = known ? known->value(u"icon"_s).toString() : QString();
        out.append(entry);
    }
    return out;
}

void takeLayoutReply(const QJsonObject &reply, std::optional<QJsonObject> &layout, std::optional<QJsonObject> &modules)
{
    // The two parts are taken independently: a reply with a good `effective` and a bad `catalog`
    // renews the layout and keeps the former modules.
    const QJsonValue effective = reply.value(u"effective"_s);
    const QJsonValue catalog = reply.value(u"catalog"_s);
    if (effective.isObject())
        layout = effective.toObject();
    if (catalog.isObject() && catalog.toObject().value(u"modules"_s).isObject())
        modules = catalog.toObject().value(u"modules"_s).toObject();
}

QStringList moveRow(QStringList ids, int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= ids.size())
        return ids;
    // A drag counts the target while the row is still in place; taking the row out shifts
    // everything after it down by one. In [a, b, c, d] a move from 0 to 3 inserts at 2 and gives
    // [b, c, a, d].
    if (oldIndex < newIndex)
        --newIndex;
    // The list cannot be empty here, since the check of oldIndex has returned already, so the
    // upper bound is at least 0.
    newIndex = std::clamp(newIndex, 0, int(ids.size()) - 1);
    const QString moved = ids.takeAt(oldIndex);
    ids.insert(newIndex, moved);
    return ids;
}

} // namespace nuvela::layout_drawer
