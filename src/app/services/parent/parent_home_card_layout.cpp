/*
 * Keeps one card layout per scope as JSON text in the preferences and turns whatever is stored
 * there back into a usable layout. parentHomeLayoutScope derives the scope, key builds the
 * preference name from it, and load sends the text through fromJson, which ends in merge, so a
 * loaded layout holds each known id exactly once. moveRow and setShown change only the record in
 * memory; a change lasts once it is passed to save. Cleaning happens on reading, as save writes
 * the lists just as they stand.
 */
#include "services/parent/parent_home_card_layout.h"

#include "services/platform/preferences.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr qsizetype kScopeLength = 12;

// A stored list's elements as text; nothing when the member is not a list.
std::optional<QStringList> cardTextList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &element : value.toArray()) {
        // An element that is not a string is kept as text instead of failing the whole list; merge
        // then drops it, since such text matches no known id.
        switch (element.type()) {
        case QJsonValue::String:
            out.append(element.toString());
            break;
        case QJsonValue::Null:
            out.append(u"null"_s);
            break;
        case QJsonValue::Bool:
            out.append(element.toBool() ? u"true"_s : u"false"_s);
            break;
        case QJsonValue::Double:
            // toString on a JSON number gives an empty string, so the number goes through
            // QVariant: 3 becomes "3".
            out.append(element.toVariant().toString());
            break;
        default:
            out.append(QString::fromUtf8(element.isObject()
                                             ? QJsonDocument(element.toObject()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(element.toArray()).toJson(QJsonDocument::Compact)));
            break;
        }
    }
    return out;
}

} // namespace

const QStringList &ParentHomeLayout::knownIds()
{
    static const QStringList kIds{u"missing_items"_s, u"recent_messages"_s, u"attendance"_s, u"payment"_s,
                                  u"reminders"_s,     u"routine"_s,         u"daily_log"_s,  u"gallery"_s};
    return kIds;
}

QString ParentHomeLayout::labelFor(const QString &id)
{
    static const QHash<QString, QString> kLabels{
        {u"missing_items"_s, u"החוסרים שלי"_s}, {u"recent_messages"_s, u"ההודעות האחרונות"_s},
        {u"attendance"_s, u"נוכחות היום"_s},    {u"payment"_s, u"תשלום הבא"_s},
        {u"reminders"_s, u"תזכורות השבוע"_s},   {u"routine"_s, u"שגרת היום"_s},
        {u"daily_log"_s, u"מה היה היום"_s},     {u"gallery"_s, u"תמונות אחרונות"_s},
    };
    // The second argument is the fallback, so an id without a label is shown as it is.
    return kLabels.value(id, id);
}

ParentHomeLayout ParentHomeLayout::defaults()
{
    return ParentHomeLayout{knownIds(), {}};
}

QStringList ParentHomeLayout::visibleOrdered() const
{
    QStringList out;
    for (const QString &id : order) {
        if (!hidden.contains(id))
            out.append(id);
    }
    return out;
}

QJsonObject ParentHomeLayout::toJson() const
{
    return {{u"order"_s, QJsonArray::fromStringList(order)}, {u"hidden"_s, QJsonArray::fromStringList(hidden)}};
}

std::optional<ParentHomeLayout> ParentHomeLayout::fromJson(const QJsonObject &json)
{
    ParentHomeLayout layout;
    const QJsonValue order = json.value(u"order"_s);
    // An absent order means the default one, while a member of the wrong type rejects the whole
    // object, which load then answers with the defaults.
    if (order.isUndefined() || order.isNull()) {
        layout.order = knownIds();
    } else if (const std::optional<QStringList> ids = cardTextList(order)) {
        layout.order = *ids;
    } else {
        return std::nullopt;
    }
    const QJsonValue hidden = json.value(u"hidden"_s);
    if (!hidden.isUndefined() && !hidden.isNull()) {
        const std::optional<QStringList> ids = cardTextList(hidden);
        if (!ids)
            return std::nullopt;
        for (const QString &id : *ids) {
            if (!layout.hidden.contains(id))
                layout.hidden.append(id);
        }
    }
    return layout.merge();
}

ParentHomeLayout ParentHomeLayout::merge() const
{
    // Known ids are taken in stored order, first occurrence only. With order [gallery, x, gallery]
    // the first loop keeps gallery, and the second appends missing_items, recent_messages and the
    // other known ids, so a card added to knownIds later shows up at the end of older layouts.
    ParentHomeLayout out;
    for (const QString &id : order) {
        if (knownIds().contains(id) && !out.order.contains(id))
            out.order.append(id);
    }
    for (const QString &id : knownIds()) {
        if (!out.order.contains(id))
            out.order.append(id);
    }
    for (const QString &id : hidden) {
        if (knownIds().contains(id) && !out.hidden.contains(id))
            out.hidden.append(id);
    }
    return out;
}

void ParentHomeLayout::moveRow(int from, int to)
{
    if (from < 0 || from >= order.size())
        return;
    // Taking the row out shifts the later ones up by one. With A B C D, from 0 and to 3, the
    // target becomes 2 and the result is B C A D.
    if (from < to)
        --to;
    // The check on `from` has ruled out an empty list, so the upper bound is at least 0. After
    // takeAt the list is one shorter, which makes size - 1 the append position.
    to = std::clamp(to, 0, int(order.size()) - 1);
    const QString id = order.takeAt(from);
    order.insert(to, id);
}

void ParentHomeLayout::setShown(const QString &id, bool shown)
{
    if (shown)
        hidden.removeAll(id);
    else if (!hidden.contains(id))
        hidden.append(id);
}

QString ParentHomeLayoutStore::key(const QString &scope)
{
    return u"parent_home_layout_"_s + scope;
}

ParentHomeLayout ParentHomeLayoutStore::load(const QString &scope)
{
    const QVariant stored = Preferences::instance().value(key(scope));
    // A stored value of another type is treated like a missing one and gives the defaults.
    const QString text = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    if (text.isEmpty())
        return ParentHomeLayout::defaults();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return ParentHomeLayout::defaults();
    return ParentHomeLayout::fromJson(document.object()).value_or(ParentHomeLayout::defaults());
}

void ParentHomeLayoutStore::save(const QString &scope, const ParentHomeLayout &layout)
{
    Preferences::instance().setValue(key(scope),
                                     QString::fromUtf8(QJsonDocument(layout.toJson()).toJson(QJsonDocument::Compact)));
}

void ParentHomeLayoutStore::reset(const QString &scope)
{
    Preferences::instance().remove(key(scope));
}

QString parentHomeLayoutScope(const std::optional<QString> &token)
{
    // All sessions without a token share the one "anon" layout.
    if (!token || token->isEmpty())
        return u"anon"_s;
    return token->left(kScopeLength);
}

} // namespace nuvela
