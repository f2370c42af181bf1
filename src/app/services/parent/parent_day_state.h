#pragma once

// What the parent's home tab decides from the children's day: who still
// waits to be brought in, which attendance action fits the moment, the
// length of an absence and its confirmation, today's menu rows and whether
// a hanging children load deserves the slow-connection notice. Pure
// functions, so the tab's widgets only render what these give.

#include "models/child.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela::parent_day {

// Children not yet brought in today: not at the gate or being received,
// and neither "arrived" nor "left".
QList<Child> waitingChildren(const QList<Child> &children);

enum class CtaKind {
    gateBell, // "הילד/ה הגיע/ה לשער"
    checkIn, // "דיווח כניסה ופעמון" or "דיווח כניסה"
    checkOut, // "דיווח יציאה"
    dayOver, // "יום ההורות הסתיים, נתראה מחר"
};

struct CallToAction {
    CtaKind kind = CtaKind::dayOver;
    QString label;
    QList<Child> waiting; // for the gate bell
};

// The one action the tab offers, by the daycare's attendance model
// ("bell", "direct"; anything else counts as "combined").
CallToAction callToAction(const QList<Child> &children, const QString &attendanceModel);

// Calendar days from `start` to `end`, both counted; 1 without an end.
int absenceDayCount(const QDate &start, const std::optional<QDate> &end);
// The days the backend recorded when its reply says so, else `computed`.
int recordedAbsenceDays(const QJsonObject &reply, int computed);
// "הדיווח נשמר בהצלחה", with "(N ימים)" from two days on.
QString absenceSavedMessage(int days);

struct MenuRow {
    QString iconKey; // "coffee", "sun", "lamp", "moon"
    QString time;
    QString label;
    QString description;
};
// The first menu's filled meals in slot order; the two "לא פורסם עדיין"
// rows when none is filled.
QList<MenuRow> menuRows(const QList<QJsonObject> &menus);

// The watchdog's check: more than 17 whole seconds since the watch start,
// and a load still running with no children and no error.
bool isLoadStuck(qint64 elapsedMs, bool loading, bool hasChildren, bool hasError);

} // namespace nuvela::parent_day
