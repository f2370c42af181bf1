#pragma once

// A JSON object that keeps its keys in the order they were inserted.
// QJsonObject sorts its keys; records whose serialised form has a fixed key
// order build one of these and hand out both the ordered bytes and a plain
// QJsonObject.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

class OrderedJson {
public:
    using Entry = QPair<QString, QJsonValue>;

    // Appends `key`; a key already present keeps its place and takes the new value.
    void insert(const QString &key, const QJsonValue &value);
    // The same with an object whose own members keep their order in toBytes().
    void insert(const QString &key, const OrderedJson &object);

    // Appends `key` only when `value` holds something.
    template <typename T>
    void insertIfPresent(const QString &key, const std::optional<T> &value)
    {
        if (value)
            insert(key, QJsonValue(*value));
    }

    bool contains(const QString &key) const;
    QJsonValue value(const QString &key) const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    const QList<Entry> &entries() const { return m_entries; }
    QStringList keys() const;

    // The same members as a QJsonObject (key order lost).
    QJsonObject toObject() const;
    // Compact JSON text with the members in insertion order.
    QByteArray toBytes() const;

private:
    QList<Entry> m_entries;
    // The ordered text of the members inserted as an OrderedJson.
    QHash<QString, QByteArray> m_nested;
};

} // namespace nuvela
