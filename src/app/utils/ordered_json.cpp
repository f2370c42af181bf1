/*
 * Keeps JSON members in a list in insertion order and writes them out in that order. A nested
 * ordered object is stored twice: as a plain value for lookups and toObject(), and as finished
 * text in m_nested, which toBytes() prefers. Both copies are taken at insertion, so later changes
 * to the nested object don't show.
 */
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace nuvela {

namespace {

// One JSON value as compact text: written as a one-element array and
// unwrapped, so strings are escaped exactly as QJsonDocument escapes them.
QByteArray encodeValue(const QJsonValue &value)
{
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

} // namespace

void OrderedJson::insert(const QString &key, const QJsonValue &value)
{
    // Drops the ordered text of an earlier nested object under this key; otherwise toBytes() would
    // go on writing the old object instead of the new value.
    m_nested.remove(key);
    for (Entry &entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

void OrderedJson::insert(const QString &key, const OrderedJson &object)
{
    // The plain insert must come first, since it removes the key from m_nested; in the other order
    // the ordered text would be lost at once.
    insert(key, QJsonValue(object.toObject()));
    m_nested.insert(key, object.toBytes());
}

bool OrderedJson::contains(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

QJsonValue OrderedJson::value(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    // Undefined marks an absent key, which keeps it distinct from a stored null.
    return QJsonValue(QJsonValue::Undefined);
}

QStringList OrderedJson::keys() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        out.append(entry.first);
    return out;
}

QJsonObject OrderedJson::toObject() const
{
    QJsonObject out;
    for (const Entry &entry : m_entries)
        out.insert(entry.first, entry.second);
    return out;
}

QByteArray OrderedJson::toBytes() const
{
    QByteArray out("{");
    bool first = true;
    for (const Entry &entry : m_entries) {
        if (!first)
            out.append(',');
        first = false;
        out.append(encodeValue(entry.first));
        out.append(':');
        const auto nested = m_nested.constFind(entry.first);
        // Encoding the plain value of a nested object would write its keys sorted, so its stored
        // text is used where there is one.
        out.append(nested != m_nested.cend() ? *nested : encodeValue(entry.second));
    }
    out.append('}');
    return out;
}

} // namespace nuvela
