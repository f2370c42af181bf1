/*
 * Keeps one shopping list per daycare as a single document, read and replaced as a whole. A write
 * checks and rebuilds each item before the store is touched, so a bad item leaves the saved list
 * unchanged. The category labels live in the same document, but a write cannot change them. A
 * daycare with no list yet reads as empty with default labels, and its document is created by the
 * first write.
 */
#include "areas/operations/shopping_list_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/store/store.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::shopping_list {

namespace {

const QString kShoppingLists = u"shopping_lists"_s;

// The labels a daycare without a list of its own starts with.
QJsonObject shoppingDefaultLabels()
{
    return QJsonObject{
        {u"dry_food"_s, u"מזון יבש"_s},        {u"fruits"_s, u"פירות"_s},      {u"vegetables"_s, u"ירקות"_s},
        {u"dairy"_s, u"מוצרי חלב"_s},          {u"protein"_s, u"חלבונים"_s},   {u"cleaning"_s, u"ניקיון"_s},
        {u"hygiene"_s, u"היגיינה וטיטולים"_s}, {u"office"_s, u"ציוד משרדי"_s}, {u"custom"_s, u"מותאם אישית"_s},
    };
}

// The first document is the daycare's list. put() inserts one only if this finds none, which is
// what keeps it to one.
std::optional<QJsonObject> shoppingListOf(Backend &backend, qint64 daycareId)
{
    const QList<QJsonObject> lists = backend.store().documents(kShoppingLists, daycareId);
    if (lists.isEmpty())
        return std::nullopt;
    return lists.first();
}

// `params` names the list as a whole; the item's number is given in the message.
ApiError shoppingInvalid(const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{u"items"_s}}});
}

// A text member of an item, trimmed, at most `limit` characters; absent or
// null gives an empty text.
QString shoppingItemText(const QJsonObject &item, const QString &key, int limit, int position)
{
    const QJsonValue value = item.value(key);
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString())
        throw shoppingInvalid(u"הפריט %1: השדה %2 חייב להיות טקסט."_s.arg(position).arg(key));
    const QString text = value.toString().trimmed();
    // Measured after trimming, so spaces around the text do not count towards the limit.
    if (text.size() > limit)
        throw shoppingInvalid(u"הפריט %1: השדה %2 ארוך מדי."_s.arg(position).arg(key));
    return text;
}

// No value and zero are different: absent or null gives nothing, while 0 is a number and is
// stored. Numbers sent as text are refused, as is anything beyond 1e9 in either direction.
std::optional<double> shoppingItemNumber(const QJsonObject &item, const QString &key, int position)
{
    const QJsonValue value = item.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > 1e9)
        throw shoppingInvalid(u"הפריט %1: השדה %2 חייב להיות מספר."_s.arg(position).arg(key));
    return value.toDouble();
}

// Builds the item afresh from the known fields, so others that were sent are dropped. Only the
// label is required; empty optional fields are left out, not stored as blanks.
QJsonObject shoppingStoredItem(const QJsonObject &item, int position)
{
    QJsonObject stored;
    const QString label = shoppingItemText(item, u"label"_s, kMaxLabel, position);
    if (label.isEmpty())
        throw shoppingInvalid(u"הפריט %1: חסר שם פריט."_s.arg(position));
    QString category = shoppingItemText(item, u"category"_s, kMaxCategory, position);
    // A missing or blank category falls back to "custom", which is one of the default labels.
    // Other names are not checked against the labels.
    stored.insert(u"category"_s, category.isEmpty() ? u"custom"_s : category);
    stored.insert(u"label"_s, label);
    // The order comes from the place in the sent array, counted from 1; a `sort_order` sent with
    // the item is ignored.
    stored.insert(u"sort_order"_s, position);
    if (const std::optional<double> qty = shoppingItemNumber(item, u"qty"_s, position))
        stored.insert(u"qty"_s, *qty);
    if (const std::optional<double> price = shoppingItemNumber(item, u"price"_s, position))
        stored.insert(u"price"_s, *price);
    if (const QString weight = shoppingItemText(item, u"weight_note"_s, kMaxNote, position); !weight.isEmpty())
        stored.insert(u"weight_note"_s, weight);
    if (const QString vendor = shoppingItemText(item, u"vendor"_s, kMaxNote, position); !vendor.isEmpty())
        stored.insert(u"vendor"_s, vendor);
    return stored;
}

} // namespace

RouteReply get(RouteRequest &request, Backend &backend)
{
    const qint64 daycareId = request.who().daycareId;
    const std::optional<QJsonObject> list = shoppingListOf(backend, daycareId);
    // Stays undefined without a list; the reply then uses the default labels, as it does when the
    // stored value is not an object.
    const QJsonValue labels = list ? list->value(u"category_labels"_s) : QJsonValue();
    QJsonArray items;
    if (list)
        for (const QJsonValue &value : list->value(u"items"_s).toArray()) {
            QJsonObject item = value.toObject();
            // Added to each item on the way out, since the stored items do not carry it.
            item.insert(u"daycare_id"_s, daycareId);
            items.append(item);
        }
    return RouteReply::ok({{u"success"_s, true},
                           {u"category_labels"_s, labels.isObject() ? labels.toObject() : shoppingDefaultLabels()},
                           {u"items"_s, items}});
}

// The sent array replaces the whole list: an item left out is gone, and an empty array clears it.
RouteReply put(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    // Refusing other fields tells a client that its labels, for example, would not be saved, where
    // ignoring them would look like success.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != u"items"_s)
            throw ApiError(400, u"rest_invalid_param"_s, u"הרשימה נשלחת כשדה items בלבד."_s,
                           {{u"params"_s, QJsonArray{it.key()}}});
    const QJsonValue items = body.value(u"items"_s);
    if (!items.isArray())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסרה רשימת הפריטים."_s,
                       {{u"params"_s, QJsonArray{u"items"_s}}});
    const QJsonArray sent = items.toArray();
    if (sent.size() > kMaxItems)
        throw shoppingInvalid(u"ברשימה יותר מ-%1 פריטים."_s.arg(kMaxItems));
    QJsonArray stored;
    int position = 0;
    for (const QJsonValue &value : sent) {
        // Raised before the checks, so error messages count items from 1 as well.
        ++position;
        if (!value.isObject())
            throw shoppingInvalid(u"הפריט %1 אינו פריט."_s.arg(position));
        stored.append(shoppingStoredItem(value.toObject(), position));
    }

    const qint64 daycareId = request.who().daycareId;
    const std::optional<QJsonObject> list = shoppingListOf(backend, daycareId);
    // Starting from the stored document keeps its labels and other fields; only the items and the
    // last editor are replaced. A new document gets the default labels.
    QJsonObject doc = list.value_or(QJsonObject{{u"category_labels"_s, shoppingDefaultLabels()}});
    doc.insert(u"items"_s, stored);
    doc.insert(u"updated_by"_s,
               QJsonObject{{u"user_type"_s, userTypeText(request.who().type)}, {u"user_id"_s, request.who().userId}});
    if (list)
        backend.store().update(kShoppingLists, list->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kShoppingLists, daycareId, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"count"_s, stored.size()}});
}

} // namespace nuvela::backend::shopping_list
