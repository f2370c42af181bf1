#pragma once

// The rules of the home-tile preferences: which modules a role may place,
// the item each surface makes for a new module, moving and removing items,
// and the texts an item shows.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::tile_preferences {

struct Surface {
    QString key;
    QString label;
    QString icon;
    QString description;
    bool reorderable = false;
};
// home_screen, lock_screen, live_activity, shortcuts, smart_stack.
const QList<Surface> &surfaces();
std::optional<Surface> surface(const QString &key);

// The catalogue's keys whose description is an object without a `roles`
// list, or with one that names `role`.
QStringList modulesForRole(const QJsonObject &catalog, const QString &role);
// `items` with the new item of `surfaceKey` for `module` appended (for
// smart_stack a key already there changes nothing).
QJsonArray withModuleAdded(const QString &surfaceKey, const QJsonArray &items, const QString &module);
// Takes the item out and puts it in again; a target above the source is
// first reduced by one.
QJsonArray moved(const QJsonArray &items, int from, int to);
QJsonArray without(const QJsonArray &items, int index);

QString moduleLabel(const QJsonObject &catalog, const QString &key);
QString itemLabel(const QJsonObject &catalog, const QJsonValue &item);
QString itemMeta(const QJsonValue &item);

} // namespace nuvela::tile_preferences
