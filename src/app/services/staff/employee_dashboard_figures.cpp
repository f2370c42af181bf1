/*
 * Reduces attendance, leave and activity data to the few values a staff dashboard shows. Each
 * function depends on its arguments alone, and missing or unknown input ends in a default, such as
 * the waiting count, 0 or a fallback icon, so callers need no error path.
 */
#include "services/staff/employee_dashboard_figures.h"

#include "utils/json_readers.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::dashboard {

QString greetingWithName(const QTime &now, const std::optional<QString> &userName)
{
    const int hour = now.hour();
    // Each limit belongs to the later greeting: 11:59 is still morning, 12:00 is noon. Hours after
    // midnight count as morning, so 02:00 does too.
    QString greeting = hour < 12 ? u"בוקר טוב"_s
        : hour < 17              ? u"צהריים טובים"_s
        : hour < 21              ? u"ערב טוב"_s
                                 : u"לילה טוב"_s;
    const QString name = userName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        greeting += u", "_s + name;
    return greeting + u"!"_s;
}

ChildCounts countChildren(const QList<QJsonObject> &rows)
{
    // Children who came late or have already left count as arrived, so the figure is who came, not
    // who is present now.
    static const QStringList kArrived{u"present"_s, u"arrived"_s, u"late"_s, u"left"_s, u"being_received"_s};
    static const QStringList kAbsent{u"absent"_s, u"sick"_s, u"vacation"_s, u"not_coming"_s};
    ChildCounts counts;
    for (const QJsonObject &row : rows) {
        const QJsonValue type = row.value(u"person_type"_s);
        // A row without a person type counts as a child; one whose type gives no text is skipped.
        const QString personType =
            type.isUndefined() || type.isNull() ? u"child"_s : safeString(type).value_or(QString());
        if (personType != u"child")
            continue;
        const QJsonValue statusValue = row.value(u"status"_s);
        const QString status =
            (statusValue.isUndefined() || statusValue.isNull() ? u"unmarked"_s
                                                               : safeString(statusValue).value_or(QString()))
                .toLower();
        // Any status outside both lists counts as waiting, so the three counts add up to the
        // number of child rows.
        if (kArrived.contains(status))
            ++counts.arrived;
        else if (kAbsent.contains(status))
            ++counts.absent;
        else
            ++counts.waiting;
    }
    return counts;
}

qint64 leaveInt(const std::optional<QJsonObject> &balance, const QString &key)
{
    if (!balance || !balance->contains(key))
        return 0;
    const QJsonValue value = balance->value(key);
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
        return std::isfinite(number) ? qint64(std::trunc(number)) : 0;
    }
    const QString text = safeString(value).value_or(QString());
    bool ok = false;
    // Text must be a whole integer: "3" gives 3, but "3.5" gives 0, unlike the number 3.5, which
    // gives 3.
    const qint64 parsed = text.toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

// Only listed names pass through, so an unknown key can't ask for a glyph by an arbitrary name.
QString activityIconName(const QString &key)
{
    if (key == u"tick_circle")
        return u"tick_circle"_s;
    if (key == u"logout")
        return u"logout"_s;
    if (key == u"message_text")
        return u"message_text"_s;
    if (key == u"health")
        return u"health"_s;
    if (key == u"info_circle")
        return u"info_circle"_s;
    return u"activity"_s;
}

quint32 activityColor(const QString &key)
{
    if (key == u"success")
        return 0xFFA8D5BA;
    if (key == u"info")
        return 0xFFA8C5E8;
    if (key == u"warning")
        return 0xFFF5D89A;
    if (key == u"secondary")
        return 0xFF718096;
    return 0xFF7C9EB2;
}

} // namespace nuvela::dashboard
