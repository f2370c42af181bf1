#pragma once

// What the cards of the parent's home tab make of the backend's replies:
// the short ages of reports and messages, the five newest messages, the
// caregiver log's rows, the routine's items, each child's arrival and
// departure, the payment texts, the reminders' date labels and the
// missing-item reports of the card and of the full list screen. Pure
// functions, so the cards only render what these give.

#include "models/message.h"
#include "models/missing_item.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::parent_cards {

// ---- Ages ----

// A backend time text (ISO 8601, a blank may stand for the "T", local time
// without a zone); nothing when it does not parse.
std::optional<QDateTime> parseTime(const QString &text);
// "עכשיו", "לפני N דק׳", "… שע׳", "… ימים", "… שב׳", "… חוד׳" in whole units;
// a time in the future reads "עכשיו".
QString relativeAge(const QDateTime &then, const QDateTime &now);
// The age of a time text; empty when it does not parse.
QString relativeAge(const QString &text, const QDateTime &now);

// ---- Recent messages ----

// The five newest dated messages first, the undated after them.
QList<Message> newestMessages(QList<Message> messages, qsizetype count = 5);
// The trimmed sender name, else "מערכת" for the system, else "מעון".
QString senderLabel(const Message &message);
// The first character (a whole grapheme) of `text`.
QString firstGrapheme(const QString &text);
// The body with its white space folded, else the subject, else "הודעה חדשה".
QString messageLine(const Message &message);

// ---- The daily report ----

// The reply's "report" map (an empty map for anything else).
QJsonObject reportOf(const QJsonObject &reply);
// The report's "data" map (an empty map for anything else).
QJsonObject reportData(const QJsonObject &reply);
// Whether the report's "caregiver_log_on" is exactly true.
bool caregiverLogOn(const QJsonObject &reply);
// The map elements of the report's "mirrored_entries".
QList<QJsonObject> mirroredEntries(const QJsonObject &reply);

struct TypeDetails {
    QString title;
    QString icon;
    quint32 colour; // ARGB
    QString details; // the parts joined by " • "
};
// What a log entry shows; nothing for a type the card does not list.
std::optional<TypeDetails> typeDetails(const QString &type, const QString &text, const QJsonObject &metadata);
// The same from an entry map ("type", "text", "metadata").
std::optional<TypeDetails> entryDetails(const QJsonObject &entry);
// An entry's value in its text form, empty when absent.
QString entryText(const QJsonObject &entry, const QString &key);

// The routine's items of one "meals" or "activities" value: trimmed texts,
// and maps as their "content" (else "text"), after "time · " when there is one.
QStringList routineItems(const QJsonValue &list);

// ---- Today's attendance ----

struct DayTimes {
    QString firstName;
    QString arrival; // empty when not recorded
    QString departure;
};
DayTimes dayTimes(const QString &firstName, const QJsonObject &reply);

struct AttendanceLook {
    QString label; // "במעון", "יצא/ה", "טרם הגיע/ה"
    quint32 colour; // ARGB
    QString icon;
};
AttendanceLook attendanceLook(const DayTimes &times);
// "כניסה 07:45 · יציאה 16:00" with whichever times are present.
QString attendanceDetails(const DayTimes &times);

// ---- Payment ----

// "₪" and the amount, with two decimals unless it is whole.
QString moneyText(double amount);
// A due date as day/month/year; free text unchanged; empty for none.
QString dueDateText(const QString &text);
// "ועוד N תשלומים פתוחים — סך הכל ₪…" from two open payments on.
std::optional<QString> moreOpenLine(qint64 openCount, double openTotal);

// ---- Reminders ----

// "היום", "מחר", else "dd/MM"; free text unchanged; empty for none.
QString reminderDateLabel(const QString &text, const QDate &today);
quint32 reminderColour(const QString &type); // ARGB
QString reminderIcon(const QString &icon);

// ---- Missing items ----

// The summary, or the items' display labels joined by ", ".
QString itemsText(const MissingItemReport &report);
// The reply's "reports" built in reply order (map elements only).
QList<MissingItemReport> reportsOf(const QJsonObject &reply);
// The card's link under its rows: none for up to two reports, "ראה הכל"
// for three to five, "ראה את כל (N נוספים)" beyond five.
std::optional<QString> seeAllText(qsizetype count);

// An acknowledge that failed puts back only its own report, as it was
// before: in place of a report with the same id in the current list, else
// (when `reinsert` is on) at its old position.
QList<MissingItemReport> restoreReport(QList<MissingItemReport> current, const MissingItemReport &before,
                                       qsizetype oldIndex, bool reinsert);
// A copy marked as brought at `now` (local time, no zone).
MissingItemReport acknowledgedCopy(const MissingItemReport &report, const QDateTime &now);

enum class MissingFilter { open, acknowledged, all };
QList<MissingItemReport> filtered(const QList<MissingItemReport> &reports, MissingFilter filter);
// The empty list's text of a filter.
QString emptyText(MissingFilter filter);

struct StatusChip {
    QString text;
    quint32 background; // ARGB
    quint32 foreground;
};
StatusChip statusChip(const QString &status);
// "dd/MM/yyyy HH:mm" in local time; text that does not parse unchanged.
QString formatDate(const QString &text);

} // namespace nuvela::parent_cards
