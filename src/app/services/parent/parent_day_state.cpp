/*
 * Reduces the children's records, the backend's replies and the day's menus to what the parent's
 * home tab shows. callToAction builds on waitingChildren; the other functions stand alone, and the
 * absence ones are meant to be chained, from counted days to recorded days to message.
 */
#include "services/parent/parent_day_state.h"

#include <QJsonValue>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::parent_day {

QList<Child> waitingChildren(const QList<Child> &children)
{
    QList<Child> waiting;
    for (const Child &child : children) {
        // A child without this finer status reads as an empty string and is judged by
        // attendanceStatus alone.
        const QString full = child.todayAttendanceFullStatus.value_or(QString()).toLower();
        if (full == u"waiting_at_gate"_s || full == u"being_received"_s)
            continue;
        if (child.attendanceStatus == u"arrived"_s || child.attendanceStatus == u"left"_s)
            continue;
        waiting.append(child);
    }
    return waiting;
}

CallToAction callToAction(const QList<Child> &children, const QString &attendanceModel)
{
    CallToAction cta;
    cta.waiting = waitingChildren(children);
    // Waiting children take precedence: with one child arrived and a sibling still to come, the
    // tab offers the check-in, not the check-out.
    if (!cta.waiting.isEmpty()) {
        if (attendanceModel == u"bell"_s) {
            cta.kind = CtaKind::gateBell;
            cta.label = u"הילד/ה הגיע/ה לשער"_s;
        } else {
            cta.kind = CtaKind::checkIn;
            cta.label = attendanceModel == u"direct"_s ? u"דיווח כניסה"_s : u"דיווח כניסה ופעמון"_s;
        }
        return cta;
    }
    for (const Child &child : children) {
        if (child.attendanceStatus == u"arrived"_s) {
            cta.kind = CtaKind::checkOut;
            cta.label = u"דיווח יציאה"_s;
            return cta;
        }
    }
    // The kind keeps its default, dayOver.
    cta.label = u"יום ההורות הסתיים, נתראה מחר"_s;
    return cta;
}

int absenceDayCount(const QDate &start, const std::optional<QDate> &end)
{
    if (!end)
        return 1;
    // daysTo leaves out the first day: from the 3rd to the 5th it gives 2, so 3 days.
    return int(start.daysTo(*end)) + 1;
}

int recordedAbsenceDays(const QJsonObject &reply, int computed)
{
    const QJsonValue days = reply.value(u"days"_s);
    // toInteger() falls back to 0 for a fraction, so 2.5 fails the comparison and the computed
    // count is used.
    if (days.isDouble() && days.toDouble() == double(days.toInteger()))
        return int(days.toInteger());
    return computed;
}

QString absenceSavedMessage(int days)
{
    if (days < 2)
        return u"הדיווח נשמר בהצלחה"_s;
    return u"הדיווח נשמר בהצלחה ("_s + QString::number(days) + u" ימים)"_s;
}

QList<MenuRow> menuRows(const QList<QJsonObject> &menus)
{
    struct Slot {
        QString key, icon, time, label;
    };
    static const QList<Slot> kSlots{
        {u"breakfast"_s, u"coffee"_s, u"08:00"_s, u"ארוחת בוקר"_s},
        {u"snack_morning"_s, u"sun"_s, u"10:30"_s, u"עשר"_s},
        {u"lunch"_s, u"lamp"_s, u"12:30"_s, u"ארוחת צהריים"_s},
        {u"snack_afternoon"_s, u"moon"_s, u"16:00"_s, u"ארוחת ארבע"_s},
    };
    QList<MenuRow> rows;
    if (!menus.isEmpty()) {
        const QJsonObject &menu = menus.constFirst();
        for (const Slot &slot : kSlots) {
            const QJsonValue value = menu.value(slot.key);
            if (value.isUndefined() || value.isNull())
                continue;
            const QString text = value.isString() ? value.toString() : value.toVariant().toString();
            if (!text.isEmpty())
                rows.append({slot.icon, slot.time, slot.label, text});
        }
    }
    // Also reached when a menu exists but none of its slots holds text.
    if (rows.isEmpty()) {
        rows.append({u"coffee"_s, u"08:00"_s, u"ארוחת בוקר"_s, u"לא פורסם עדיין"_s});
        rows.append({u"lamp"_s, u"12:30"_s, u"ארוחת צהריים"_s, u"לא פורסם עדיין"_s});
    }
    return rows;
}

bool isLoadStuck(qint64 elapsedMs, bool loading, bool hasChildren, bool hasError)
{
    // Integer division drops the fraction: 17,999 ms still counts as 17, and the notice becomes
    // possible at 18,000.
    if (elapsedMs / 1000 <= 17)
        return false;
    return loading && !hasChildren && !hasError;
}

} // namespace nuvela::parent_day
