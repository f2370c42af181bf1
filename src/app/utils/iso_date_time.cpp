#include "utils/iso_date_time.h"

#include "utils/json_readers.h"

#include <QDate>
#include <QTime>

namespace nuvela {

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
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
    if (s.size() < 11 || s.at(10) != QLatin1Char('T')
        || !QDate::fromString(s.left(10), Qt::ISODate).isValid())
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

} // namespace nuvela
