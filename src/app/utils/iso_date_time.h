#pragma once

// Reading the backend's dates and date-times.

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>

namespace nuvela {

// An ISO 8601 date ("2024-05-01") or date-time ("2024-05-01T08:30:00",
// with optional fraction and zone). A blank may stand for the "T"; a time
// without a zone is local time, a date alone is local midnight. Text that
// does not parse, and empty text, give nothing.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

// The value's text form (see safeString) parsed as above; absent, null and
// empty text give nothing.
std::optional<QDateTime> readIsoDateTime(const QJsonValue &value);

// A record's time as readIsoDateTime reads it, kept so that reading a long
// list of records does not place each time in the local zone: a local time
// in the plain form ("2024-05-01 08:30:00") keeps its clock reading, and is
// made a local QDateTime (which looks the zone up again, a read of the
// system's zone file) only when its value is asked for. Any other form is
// kept as read.
class RecordTime {
public:
    // Absent where readIsoDateTime gives nothing.
    static std::optional<RecordTime> read(const QJsonValue &value);

    // What readIsoDateTime gives for the same value.
    QDateTime value() const;

    // Two clock readings compare as readings, without a zone look-up.
    friend bool operator==(const RecordTime &a, const RecordTime &b)
    {
        return a.m_localClock && b.m_localClock ? a.m_read == b.m_read : a.value() == b.value();
    }

private:
    explicit RecordTime(QDateTime read, bool localClock) : m_read(std::move(read)), m_localClock(localClock) { }

    // With m_localClock, the clock reading in UTC, which is made without a
    // zone look-up.
    QDateTime m_read;
    bool m_localClock = false;
};

} // namespace nuvela
