#pragma once

// Short forms of the lenient readers for the records' fromJson: each reads
// one member of a backend object through safeInt / safeDouble / safeBool /
// safeString and applies the record's default.

#include "utils/iso_date_time.h"
#include "utils/json_readers.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <cmath>
#include <optional>

namespace nuvela::fields {

inline std::optional<QString> optText(const QJsonObject &o, const QString &key)
{
    return safeString(o.value(key));
}

inline QString text(const QJsonObject &o, const QString &key, const QString &fallback = {})
{
    return safeString(o.value(key)).value_or(fallback);
}

// The member's text, absent when it reads as absent or as empty text.
inline std::optional<QString> optNonEmptyText(const QJsonObject &o, const QString &key)
{
    std::optional<QString> v = safeString(o.value(key));
    if (v && v->isEmpty())
        return std::nullopt;
    return v;
}

// `first`, and `second` only when `first` reads as absent.
inline std::optional<QString> optTextEither(const QJsonObject &o, const QString &first, const QString &second)
{
    if (std::optional<QString> v = safeString(o.value(first)))
        return v;
    return safeString(o.value(second));
}

inline std::optional<qint64> optInt(const QJsonObject &o, const QString &key)
{
    return safeInt(o.value(key));
}

inline qint64 integer(const QJsonObject &o, const QString &key, qint64 fallback = 0)
{
    return safeInt(o.value(key)).value_or(fallback);
}

inline std::optional<double> optReal(const QJsonObject &o, const QString &key)
{
    return safeDouble(o.value(key));
}

inline double real(const QJsonObject &o, const QString &key, double fallback = 0.0)
{
    return safeDouble(o.value(key)).value_or(fallback);
}

inline std::optional<bool> optFlag(const QJsonObject &o, const QString &key)
{
    return safeBool(o.value(key));
}

inline bool flag(const QJsonObject &o, const QString &key, bool fallback = false)
{
    return safeBool(o.value(key)).value_or(fallback);
}

// A date-time: the text form parsed as ISO 8601; absent, empty or
// unparsable text gives absent.
inline std::optional<QDateTime> optDateTime(const QJsonObject &o, const QString &key)
{
    return readIsoDateTime(o.value(key));
}

// The stricter integer reading of some records: a number is truncated
// toward zero, a text must be a whole integer ("12.5" gives the fallback),
// any other value gives the fallback.
inline qint64 wholeInt(const QJsonValue &value, qint64 fallback = 0)
{
    if (value.isDouble()) {
        const double d = std::trunc(value.toDouble());
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return fallback;
        return static_cast<qint64>(d);
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

} // namespace nuvela::fields
