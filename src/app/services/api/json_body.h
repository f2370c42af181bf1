#pragma once

// Small helpers for the JSON bodies that endpoint methods build from their
// arguments: optional keys go in only when their argument is given. Each
// works on a QJsonObject and on an OrderedJson (a body whose keys go out in
// the order they were put in).

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include "utils/ordered_json.h"

#include <concepts>
#include <initializer_list>
#include <optional>

namespace nuvela::jsonbody {

// A body the helpers can fill: QJsonObject or OrderedJson.
template <typename Body>
concept JsonBody = std::same_as<Body, QJsonObject> || std::same_as<Body, OrderedJson>;

// A body whose keys go out in the order written: ordered({{u"b"_s, 1}, {u"a"_s, 2}}).
inline OrderedJson ordered(std::initializer_list<OrderedJson::Entry> entries)
{
    OrderedJson body;
    for (const auto &[key, value] : entries)
        body.insert(key, value);
    return body;
}

// Puts `key` in the body only when `value` holds something.
template <JsonBody Body, typename T>
void putIfGiven(Body &body, const QString &key, const std::optional<T> &value)
{
    if (value)
        body.insert(key, QJsonValue(*value));
}

// Puts `key` only when the text is given and not empty.
template <JsonBody Body>
void putIfNotEmpty(Body &body, const QString &key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        body.insert(key, *value);
}

// Puts `key` only when the id is given and greater than 0.
template <JsonBody Body>
void putIfPositive(Body &body, const QString &key, const std::optional<qint64> &id)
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

inline QJsonArray objectArray(const QList<QJsonObject> &objects)
{
    QJsonArray out;
    for (const QJsonObject &object : objects)
        out.append(object);
    return out;
}

// An id that counts only when greater than 0 (for optional query keys).
inline std::optional<qint64> positiveOrNone(const std::optional<qint64> &id)
{
    if (id && *id > 0)
        return id;
    return std::nullopt;
}

// A text that counts only when not empty (for optional query keys).
inline std::optional<QString> nonEmptyOrNone(const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

} // namespace nuvela::jsonbody
