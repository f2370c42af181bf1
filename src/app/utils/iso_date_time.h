#pragma once

// Reading the backend's dates and date-times.

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace nuvela {

// An ISO 8601 date ("2024-05-01") or date-time ("2024-05-01T08:30:00",
// with optional fraction and zone). A blank may stand for the "T"; a time
// without a zone is local time, a date alone is local midnight. Text that
// does not parse, and empty text, give nothing.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

// The value's text form (see safeString) parsed as above; absent, null and
// empty text give nothing.
std::optional<QDateTime> readIsoDateTime(const QJsonValue &value);

} // namespace nuvela
