/*
 * Turns the backend's insights reply into plain values that charts can draw. Numbers pass through
 * one lenient reader that answers 0 for what it cannot read, so a bad field yields an empty bar or
 * count and not an error. The chart rows are read by one generic list reader, which the
 * punctuality rows narrow to fixed keys and a maximum length. The rest are pure choices of text,
 * colour and axis unit.
 */
#include "services/owner/insights_rules.h"

#include "utils/json_readers.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::insights {

const QList<Period> &periods()
{
    static const QList<Period> table{
        {u"week"_s, u"שבוע"_s, u"שבוע אחרון"_s},
        {u"month"_s, u"חודש"_s, u"חודש אחרון"_s},
        {u"year"_s, u"שנה"_s, u"שנה אחרונה"_s},
    };
    return table;
}

QString periodLine(const QString &key)
{
    for (const Period &period : periods())
        if (period.key == key)
            return u"תקופה: "_s + period.lineText;
    return u"תקופה: "_s + key;
}

double toDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double read = value.toString().trimmed().toDouble(&ok);
        // The text reader also accepts "nan" and "inf", which would upset totals and chart scales,
        // so those give 0 as well; " 12.5 " gives 12.5.
        return ok && std::isfinite(read) ? read : 0;
    }
    if (value.isBool())
        return 0;
    return 0;
}

quint32 thresholdColor(double percent)
{
    // Both limits belong to the better colour: 80 is good, 79.9 is middling, 60 is still middling.
    if (percent >= 80)
        return kGood;
    if (percent >= 60)
        return kMiddling;
    return kPoor;
}

TodayCounts todayCounts(const QJsonObject &today)
{
    return {toDouble(today.value(u"present"_s)), toDouble(today.value(u"absent"_s)), toDouble(today.value(u"sick"_s)),
            toDouble(today.value(u"vacation"_s))};
}

QList<Item> items(const QJsonObject &reply, const QString &key, const QString &labelKey, const QString &valueKey,
                  const QString &missingLabel)
{
    QList<Item> out;
    for (const QJsonObject &entry : safeObjectList(reply.value(key))) {
        const std::optional<QString> label = safeString(entry.value(labelKey));
        out.append({label.value_or(missingLabel), toDouble(entry.value(valueKey))});
    }
    return out;
}

QList<Item> punctualityRows(const QJsonObject &reply)
{
    // Takes the first rows in the reply's own order, without sorting; a shorter list comes back
    // whole.
    return items(reply, u"employee_punctuality"_s, u"name"_s, u"on_time_pct"_s, u"?"_s).mid(0, kMaxPunctualityRows);
}

bool showsDots(qsizetype points)
{
    return points <= 12;
}

QString revenueAxisLabel(double value, double largestAmount)
{
    // The largest amount picks the unit, not the value itself, so the labels of one axis share it:
    // with a largest amount of 15000, 2000 reads "2K", while with exactly 10000 it reads "2000".
    if (std::max(largestAmount, 0.0) > 10000)
        return QString::number(value / 1000, 'f', 0) + u'K';
    return QString::number(qint64(std::llround(value)));
}

} // namespace nuvela::insights
