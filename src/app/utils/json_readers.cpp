#include "utils/json_readers.h"
#include "utils/number_text.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Qt keeps a JSON number that holds a whole value as a 64-bit integer and
// any other number as a double; a real with a whole value (5.0) is stored
// as the integer 5, so it cannot be told apart from 5.
std::optional<qint64> storedInteger(const QJsonValue &value)
{
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    if (cbor.isInteger())
        return cbor.toInteger();
    return std::nullopt;
}

// A double truncated toward zero, when the result fits a 64-bit integer.
std::optional<qint64> truncatedToInteger(double number)
{
    if (!std::isfinite(number))
        return std::nullopt;
    const double whole = std::trunc(number);
    // 2^63 itself is out of range; every double below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    if (whole >= limit || whole < -limit)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

// A finite number written in plain digits, with a point or an exponent.
std::optional<double> parseReal(const QString &trimmed)
{
    bool ok = false;
    const double number = trimmed.toDouble(&ok); // C locale, no group separators
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<qint64> parseWhole(const QString &trimmed)
{
    // Optional sign and decimal digits only.
    const qsizetype start = (trimmed.startsWith(u'+') || trimmed.startsWith(u'-')) ? 1 : 0;
    if (start == trimmed.size())
        return std::nullopt;
    for (qsizetype i = start; i < trimmed.size(); ++i) {
        if (trimmed.at(i) < u'0' || trimmed.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

// Shortest text that reads back to the same double, always with a digit
// after the point ("2.5", "0.1", "100000000000000000000.0", "1e+21").
QString realText(double number)
{
    const double magnitude = std::fabs(number);
    if (magnitude != 0.0 && (magnitude < 1e-6 || magnitude >= 1e21))
        return QString::number(number, 'e', QLocale::FloatingPointShortest);
    QString text = QString::number(number, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

} // namespace

std::optional<qint64> strictWholeNumber(const QString &text)
{
    return parseWhole(text.trimmed());
}

std::optional<qint64> safeInt(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::Double:
        if (const auto whole = storedInteger(value))
            return whole;
        return truncatedToInteger(value.toDouble());
    case QJsonValue::String: {
        const QString trimmed = value.toString().trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        if (const auto whole = parseWhole(trimmed))
            return whole;
        if (const auto real = parseReal(trimmed))
            return truncatedToInteger(*real);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> safeDouble(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String: {
        const QString trimmed = value.toString().trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        return parseReal(trimmed);
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> safeBool(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    case QJsonValue::String: {
        const QString word = value.toString().trimmed().toLower();
        if (word == u"1" || word == u"true" || word == u"yes" || word == u"on")
            return true;
        if (word == u"0" || word == u"false" || word == u"no" || word == u"off")
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> safeString(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        if (const auto whole = storedInteger(value))
            return QString::number(*whole);
        return realText(value.toDouble());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return std::nullopt;
    }
}

bool strictFlag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1.0;
    return value.isString() && value.toString() == u"1";
}

QList<QJsonObject> safeObjectList(const QJsonValue &value)
{
    QList<QJsonObject> out;
    if (!value.isArray())
        return out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue &item : array) {
        if (item.isObject())
            out.append(item.toObject());
    }
    return out;
}

} // namespace nuvela
