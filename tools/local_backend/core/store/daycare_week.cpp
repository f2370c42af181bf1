/*
 * Works out which weekdays are closed and sums up the opening hours in one line. The summary
 * reduces each day to a text of hours, empty when closed or incomplete, then merges neighbours
 * with equal texts. Weekday keys and day letters are paired by index, so both must run from
 * Sunday.
 */
#include "core/store/daycare_week.h"

#include <QJsonValue>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {

bool flagOn(const QJsonValue &value)
{
    // A JSON 1 does not equal true, so numbers are tested apart; the text "1" counts as off.
    return value == QJsonValue(true) || (value.isDouble() && value.toDouble() == 1);
}

QString hhmm(const QJsonValue &value)
{
    // "07:30:00" becomes "07:30"; a missing or non-text value becomes empty.
    const QString text = value.toString().trimmed();
    return text.size() >= 5 ? text.left(5) : text;
}

} // namespace

const QStringList &weekdayKeys()
{
    static const QStringList keys{u"sunday"_s,   u"monday"_s, u"tuesday"_s, u"wednesday"_s,
                                  u"thursday"_s, u"friday"_s, u"saturday"_s};
    return keys;
}

bool closedOnWeekday(const QJsonObject &daycare, const QString &day)
{
    const QJsonValue closed = daycare.value(u"closed_"_s + day);
    // An explicit flag wins, even false on a Saturday whose is_open_saturday is off.
    if (closed.isBool() || closed.isDouble())
        return flagOn(closed);
    if (day == u"saturday"_s)
        return !flagOn(daycare.value(u"is_open_saturday"_s));
    return false;
}

QString openingHoursSummary(const QJsonObject &daycare)
{
    static const QStringList letters{u"א׳"_s, u"ב׳"_s, u"ג׳"_s, u"ד׳"_s, u"ה׳"_s, u"ו׳"_s, u"ש׳"_s};
    QStringList hours;
    for (const QString &day : weekdayKeys()) {
        const QString open = hhmm(daycare.value(u"open_time_"_s + day));
        const QString close = hhmm(daycare.value(u"close_time_"_s + day));
        hours.append(closedOnWeekday(daycare, day) || open.isEmpty() || close.isEmpty() ? QString()
                                                                                        : QString(open + u'–' + close));
    }
    QStringList parts;
    for (qsizetype first = 0; first < hours.size();) {
        qsizetype last = first;
        // Only adjacent days merge: equal hours on indexes 0 to 4 give one range, but a closed day
        // between splits it.
        while (last + 1 < hours.size() && hours.at(last + 1) == hours.at(first))
            ++last;
        if (!hours.at(first).isEmpty()) {
            const QString days =
                first == last ? letters.at(first) : QString(letters.at(first) + u'–' + letters.at(last));
            parts.append(days + u' ' + hours.at(first));
        }
        first = last + 1;
    }
    return parts.join(u", "_s);
}

} // namespace nuvela::backend
