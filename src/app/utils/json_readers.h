#pragma once

// Lenient readers for backend JSON. The backend sends numbers as text, flags
// as 0/1 or "yes", and so on; these read what is there and give nothing
// (std::nullopt) for what cannot be read, never an error. Callers choose
// their own default.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

std::optional<qint64> safeInt(const QJsonValue &value);
std::optional<double> safeDouble(const QJsonValue &value);
std::optional<bool> safeBool(const QJsonValue &value);
std::optional<QString> safeString(const QJsonValue &value);
// The value as text, as safeString reads it, or empty when it cannot be read.
inline QString safeText(const QJsonValue &value)
{
    return safeString(value).value_or(QString());
}
// A flag that holds only when it is the boolean true, the number 1 or the
// text "1"; everything else ("true", "yes", 0, a missing value) is off.
bool strictFlag(const QJsonValue &value);
// The objects of a list, in order; elements that are not objects are
// skipped, and a value that is no list gives none.
QList<QJsonObject> safeObjectList(const QJsonValue &value);

} // namespace nuvela
