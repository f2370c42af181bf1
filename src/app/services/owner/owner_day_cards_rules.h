#pragma once

// What the dashboard's two cards of the day read from their replies without
// any widget: the figures and texts of the morning board ("היום במעון") and
// the smart alerts with the colour and icon of each alert type.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace nuvela {

namespace morning_board {

// A count as the board writes it: a whole number in digits, any other number
// as it is, a text unchanged; absent, null or anything else "0".
QString valueText(const QJsonValue &value);
// "present" of "total" as a percentage, rounded half away from zero, followed
// by "% נוכחות" ("78% נוכחות" for 7 of 9); "---" when the total is 0. Counts
// that are not numbers read as 0.
QString attendancePercent(const QJsonObject &counts);
// "אין חובות" for no amount or 0; a number rounded to whole shekels without
// separators and " ₪" ("988 ₪"); an amount that is not a number "0 ₪".
QString formatAmount(const QJsonValue &amount);
// Whether the backend marked the class short of staff (no status is "ok").
bool isShortage(const QJsonObject &cls);
// "כולן תקינות", or the number of short classes and " עם חוסר צוות".
QString classesStatusSummary(const QJsonArray &classes);
// "A — 12 ילדים, 2 מטפלות (צריך 3)": the class's row in the class list.
QString classLine(const QJsonObject &cls);

// The board's six figure cards, in order.
struct Figure {
    QString label;
    QString value;
    QString subtitle;
    QString iconKey;
    QString colorToken;
};
QList<Figure> figures(const QJsonObject &cards);
// The class list of the reply's cards; anything but a list reads as none.
QJsonArray classesOf(const QJsonObject &cards);

} // namespace morning_board

namespace smart_alerts {

struct Alert {
    QString id;
    QString type;
    QString title;
    QString message;
};

// The alerts of the reply's "alerts" list in order; anything but a list
// gives none, and entries that are not objects are skipped. Fields that are
// absent read as empty; a numeric id is taken in digits.
QList<Alert> alertsFromReply(const QJsonObject &reply);
// The list without every alert of that id.
QList<Alert> withoutId(QList<Alert> alerts, const QString &id);

struct Look {
    QString colorToken;
    QString iconKey;
};
// Colour token and icon of an alert type; any other type, or none, is blue
// with the warning sign.
Look lookForType(const QString &type);

} // namespace smart_alerts

} // namespace nuvela
