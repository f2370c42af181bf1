/*
 * Describes the surfaces that modules can be placed on, and edits and labels their item lists. The
 * editing functions leave their input alone and return a new array, so a caller has to keep the
 * result. An item's shape depends on its surface: a plain module string on smart_stack, an object
 * on the others, which is why itemLabel() and itemMeta() accept either. Module names are looked up
 * in a catalog object keyed by module.
 */
#include "services/push/tile_preferences.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::tile_preferences {

const QList<Surface> &surfaces()
{
    static const QList<Surface> all{
        {u"home_screen"_s, u"מסך בית"_s, u"🏠"_s, u"ויג׳טים שמופיעים על מסך הבית. סדר וגדלים ניתנים לבחירה."_s, true},
        {u"lock_screen"_s, u"מסך נעילה"_s, u"🔒"_s, u"ויג׳טים על מסך הנעילה (iOS) — circular, rectangular, inline."_s,
         false},
        {u"live_activity"_s, u"פעילות חיה"_s, u"⚡"_s, u"אילו אירועים יציגו פעילות חיה ואי דינמי. עובד ב-iOS 16.2+."_s,
         false},
        {u"shortcuts"_s, u"קיצורים"_s, u"\u2198\uFE0F"_s,
         u"קיצורי דרך בלחיצה ארוכה על אייקון האפליקציה. עד 4 קיצורים."_s, true},
        {u"smart_stack"_s, u"Smart Stack"_s, u"🧱"_s,
         u"סדר המודולים ב-Smart Stack של iOS. iOS לוחץ אוטומטית את הרלוונטי ביותר למעלה."_s, true},
    };
    return all;
}

std::optional<Surface> surface(const QString &key)
{
    for (const Surface &s : surfaces())
        if (s.key == key)
            return s;
    return std::nullopt;
}

QStringList modulesForRole(const QJsonObject &catalog, const QString &role)
{
    QStringList out;
    for (auto it = catalog.begin(); it != catalog.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonValue roles = it.value().toObject().value(u"roles"_s);
        // An entry without a `roles` array is open to every role, while an empty array matches
        // none.
        if (!roles.isArray() || roles.toArray().contains(role))
            out.append(it.key());
    }
    return out;
}

QJsonArray withModuleAdded(const QString &surfaceKey, const QJsonArray &items, const QString &module)
{
    QJsonArray out = items;
    // Derived from the count alone: three items give slot 4.
    const int slot = int(items.size()) + 1;
    if (surfaceKey == u"home_screen"_s) {
        out.append(QJsonObject{
            {u"slot"_s, slot}, {u"module"_s, module}, {u"size"_s, u"medium"_s}, {u"config"_s, QJsonObject()}});
    } else if (surfaceKey == u"lock_screen"_s) {
        // Stays "inline" when all three places are taken. Otherwise the first unused one in the
        // listed order wins: with "circular" taken, "rectangular" is chosen.
        QString free = u"inline"_s;
        for (const QString &candidate : {u"circular"_s, u"rectangular"_s, u"inline"_s}) {
            bool used = false;
            for (const QJsonValue &item : items)
                used = used || (item.isObject() && item.toObject().value(u"slot"_s).toString() == candidate);
            if (!used) {
                free = candidate;
                break;
            }
        }
        out.append(QJsonObject{{u"slot"_s, free}, {u"module"_s, module}});
    } else if (surfaceKey == u"live_activity"_s) {
        out.append(QJsonObject{{u"event"_s, module}, {u"module"_s, module}, {u"enabled"_s, true}});
    } else if (surfaceKey == u"shortcuts"_s) {
        out.append(QJsonObject{{u"slot"_s, slot}, {u"module"_s, module}});
    } else if (surfaceKey == u"smart_stack"_s) {
        // The stack holds bare module strings, so a module already in it keeps its place and is
        // not added twice.
        if (!items.contains(module))
            out.append(module);
    }
    return out;
}

QJsonArray moved(const QJsonArray &items, int from, int to)
{
    if (from < 0 || from >= items.size())
        return items;
    QJsonArray out = items;
    const QJsonValue item = out.takeAt(from);
    // `to` is an insertion position in the list before removal, and taking out an earlier item
    // shifts it by one. For [A, B, C], moving 0 to 3 inserts at 2 and gives [B, C, A]; moving 0 to
    // 1 changes nothing.
    if (to > from)
        --to;
    // Limited by the shortened list, whose size means the end, so a negative or too large `to`
    // lands at an edge.
    out.insert(std::clamp(to, 0, int(out.size())), item);
    return out;
}

QJsonArray without(const QJsonArray &items, int index)
{
    QJsonArray out = items;
    if (index >= 0 && index < out.size())
        out.removeAt(index);
    return out;
}

QString moduleLabel(const QJsonObject &catalog, const QString &key)
{
    const QJsonObject entry = catalog.value(key).toObject();
    const QJsonValue label = entry.value(u"label"_s);
    // A key absent from the catalog gives an empty entry, so it ends here too and shows as the raw
    // key.
    if (!label.isString())
        return key;
    return entry.value(u"icon"_s).toString(u"📦"_s) + u' ' + label.toString();
}

QString itemLabel(const QJsonObject &catalog, const QJsonValue &item)
{
    if (item.isString())
        return moduleLabel(catalog, item.toString());
    if (!item.isObject())
        return u"?"_s;
    const QJsonObject object = item.toObject();
    // "event" is used only when "module" is absent. A "module" that is present but null does not
    // fall back and gives an empty key.
    const QJsonValue module = object.contains(u"module"_s) ? object.value(u"module"_s) : object.value(u"event"_s);
    return moduleLabel(catalog,
                       module.isString()       ? module.toString()
                           : module.isDouble() ? QString::number(module.toDouble())
                                               : QString());
}

QString itemMeta(const QJsonValue &item)
{
    if (!item.isObject())
        return {};
    const QJsonObject object = item.toObject();
    QStringList parts;
    const auto text = [](const QJsonValue &value) {
        return value.isString() ? value.toString() : value.isDouble() ? QString::number(value.toDouble()) : QString();
    };
    // The parts come out as size, slot, enabled, whatever their order in the object; an object
    // with none of them gives an empty text.
    if (object.contains(u"size"_s))
        parts.append(u"גודל: "_s + text(object.value(u"size"_s)));
    if (object.contains(u"slot"_s))
        parts.append(u"מיקום: "_s + text(object.value(u"slot"_s)));
    if (object.contains(u"enabled"_s))
        parts.append(object.value(u"enabled"_s).toBool() ? u"פעיל"_s : u"כבוי"_s);
    return parts.join(u" · "_s);
}

} // namespace nuvela::tile_preferences
