#pragma once

// Small helpers for the JSON bodies that endpoint methods build from their
// arguments: optional keys go in only when their argument is given.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::jsonbody {

// Puts `key` in the body only when `value` holds something.
template <typename T>
void putIfGiven(QJsonObject &body, const QString &key, const std::optional<T> &value)
{
    if (value)
        body.insert(key, QJsonValue(*value));
}

// Puts `key` only when the text is given and not empty.
inline void putIfNotEmpty(QJsonObject &body, const QString &key,
                          const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        body.insert(key, *value);
}

// Puts `key` only when the id is given and greater than 0.
inline void putIfPositive(QJsonObject &body, const QString &key, const std::optional<qint64> &id)
{
    if (id && *id > 0)
        body.insert(key, *id);
}

// A given text, or JSON null.
inline QJsonValue textOrNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

inline QJsonArray textArray(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

// An id that counts only when greater than 0 (for optional query keys).
inline std::optional<qint64> positiveOrNone(const std::optional<qint64> &id)
{
    if (id && *id > 0)
        return id;
    return std::nullopt;
}

} // namespace nuvela::jsonbody
