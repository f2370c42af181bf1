/*
 * Rewrites the relative-day placeholders in a JSON document's texts as dates or months counted
 * from a given day. One pattern serves both the check and the rewriting, so the two agree on what
 * a placeholder is. Nested objects and arrays are walked by recursion between the value helpers
 * and the public functions; member names are not searched, and other values pass unchanged.
 */
#include "core/store/seed_dates.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {

const QRegularExpression &relativeDay()
{
    static const QRegularExpression pattern(u"\\{(today|month)([+-]\\d+)?(?:([+-]\\d+)y)?\\}"_s);
    return pattern;
}

QString datedText(const QString &text, const QDate &day)
{
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = relativeDay().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(from, match.capturedStart() - from);
        // A group that took no part in the match captures as empty text, which toInt() reads as 0,
        // so a bare {today} is not shifted.
        const int offset = match.captured(2).toInt();
        const int years = match.captured(3).toInt();
        // Days or months move before years: on 2024-02-28, {today+1-1y} reaches 2024-02-29 first
        // and then 2023-02-28, as 2023 has no such day.
        out += match.captured(1) == u"today" ? day.addDays(offset).addYears(years).toString(Qt::ISODate)
                                             : day.addMonths(offset).addYears(years).toString(u"yyyy-MM"_s);
        from = match.capturedEnd();
    }
    return out + text.mid(from);
}

QJsonValue datedValue(const QJsonValue &value, const QDate &day)
{
    if (value.isString())
        return datedText(value.toString(), day);
    if (value.isObject())
        return datedFor(value.toObject(), day);
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(datedValue(item, day));
        return out;
    }
    return value;
}

bool holdsRelativeDay(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().contains(relativeDay());
    if (value.isObject())
        return hasRelativeDays(value.toObject());
    if (value.isArray()) {
        const QJsonArray items = value.toArray();
        return std::any_of(items.begin(), items.end(), [](const QJsonValue &item) { return holdsRelativeDay(item); });
    }
    return false;
}

} // namespace

bool hasRelativeDays(const QJsonObject &doc)
{
    return std::any_of(doc.begin(), doc.end(), [](const QJsonValue &value) { return holdsRelativeDay(value); });
}

QJsonObject datedFor(const QJsonObject &doc, const QDate &day)
{
    QJsonObject out;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        out.insert(it.key(), datedValue(it.value(), day));
    return out;
}

} // namespace nuvela::backend
