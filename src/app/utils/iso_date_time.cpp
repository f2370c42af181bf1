#include "utils/iso_date_time.h"

#include "utils/json_readers.h"

#include <QDate>
#include <QTime>

#include <utility>

namespace nuvela {

namespace {

// The digits at [from, from + count) as a number; -1 when any is not a digit.
int digitsAt(const QString &text, qsizetype from, int count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DDTHH:MM:SS[.mmm]" without a zone, the
// form every record's time comes in, read without the general parser (which
// would read the same local time): its date and clock time. Anything else
// gives none here.
std::optional<std::pair<QDate, QTime>> plainClockReading(const QString &s)
{
    if ((s.size() != 19 && s.size() != 23) || s.at(4) != u'-' || s.at(7) != u'-'
        || (s.at(10) != u'T' && s.at(10) != u' ') || s.at(13) != u':' || s.at(16) != u':'
        || (s.size() == 23 && s.at(19) != u'.'))
        return std::nullopt;
    const int year = digitsAt(s, 0, 4), month = digitsAt(s, 5, 2), day = digitsAt(s, 8, 2);
    const int hour = digitsAt(s, 11, 2), minute = digitsAt(s, 14, 2), second = digitsAt(s, 17, 2);
    const int ms = s.size() == 23 ? digitsAt(s, 20, 3) : 0;
    // 24:00 and leap seconds are left to the general parser.
    if (year < 0 || month < 0 || day < 0 || ms < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0
        || second > 59 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return std::pair(QDate(year, month, day), QTime(hour, minute, second, ms));
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<std::pair<QDate, QTime>> plain = plainClockReading(text))
        return QDateTime(plain->first, plain->second);
    QString s = text;
    if (s.size() > 10 && s.at(10) == QLatin1Char(' '))
        s[10] = QLatin1Char('T');
    if (s.size() == 10) {
        const QDate date = QDate::fromString(s, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        return QDateTime(date, QTime(0, 0));
    }
    // The date part must be a full calendar date; Qt would otherwise accept
    // some shorter forms that the backend never sends.
    if (s.size() < 11 || s.at(10) != QLatin1Char('T') || !QDate::fromString(s.left(10), Qt::ISODate).isValid())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

std::optional<QDateTime> readIsoDateTime(const QJsonValue &value)
{
    const std::optional<QString> text = safeString(value);
    if (!text)
        return std::nullopt;
    return parseIsoDateTime(*text);
}

std::optional<RecordTime> RecordTime::read(const QJsonValue &value)
{
    const std::optional<QString> text = safeString(value);
    if (!text)
        return std::nullopt;
    if (const std::optional<std::pair<QDate, QTime>> plain = plainClockReading(*text))
        return RecordTime(QDateTime(plain->first, plain->second, Qt::UTC), true);
    if (std::optional<QDateTime> parsed = parseIsoDateTime(*text))
        return RecordTime(std::move(*parsed), false);
    return std::nullopt;
}

QDateTime RecordTime::value() const
{
    return m_localClock ? QDateTime(m_read.date(), m_read.time()) : m_read;
}

} // namespace nuvela
