#pragma once

// The rules behind the parent's attendance, messages and journal tabs and
// the events, weekend-rota and monthly-report pages: what each row, step,
// badge and label reads, kept apart from the widgets that show them.

#include "models/calendar_event.h"
#include "models/message.h"
#include "models/weekend_rota.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace nuvela::parent_tabs {

// ---- attendance tab ----

// A time of the gate chain: "" for none; "YYYY-MM-DD HH:MM..." gives HH:MM;
// another text of five characters or more its first five; a shorter one itself.
QString fmtTime(const QJsonValue &value);

// Whether the day's status leaves the child not yet in (the gate button may show).
bool isNotYetIn(const QString &status);
// Whether the status is one of the gate hand-over's (the chain shows).
bool isGateState(const QString &status);
// The status of a day row: its `status`, else "not_marked".
QString rowStatus(const QJsonObject &row);

// The gate button's look for the daycare's attendance model.
struct GateButtonLook {
    QString label;
    quint32 colour = 0; // 0xAARRGGBB
    QString note;
};
GateButtonLook gateButtonLook(const QString &model);
// What a successful report says under "direct" and "combined".
QString gateReportedText(const QString &model);

// The four steps of the gate hand-over and what joins them.
struct ChainStep {
    bool done = false;
    QString title;
    QString subtitle; // empty for none
};
struct GateChain {
    ChainStep steps[4];
    bool connectors[3] = {false, false, false};
    bool received = false; // the green box; else amber
    QString alertLine; // empty for none
};
GateChain gateChain(const QJsonObject &row, const QString &status);

// ---- messages ----

// One row of the incoming tab.
struct InRow {
    QDateTime time;
    QString channel;
    QString sender;
    QString text;
    std::optional<QString> subject;
    std::optional<QString> imageUrl;
};
// The in-app messages and the daycare's channel messages to the parent,
// newest first; a record without a time stands at `now`.
QList<InRow> incomingRows(const QList<Message> &messages, const QList<OutboxItem> &outgoing, const QDateTime &now);
// The rows that match the search text (trimmed, any letter case); all for a blank text.
QList<InRow> filteredRows(const QList<InRow> &rows, const QString &search);

struct ChannelLook {
    QString label;
    quint32 colour = 0; // 0xAARRGGBB
    QString icon;
};
ChannelLook channelLook(const QString &channel);

// The reply-to line of one of the parent's replies; empty when it names no template.
QString replyToLine(const InboxItem &item);

// ---- journal ----

QString journalType(const QJsonObject &entry);
QString journalLabel(const QString &type);
// "meal", "sleep", "diaper", "health", "activity" or "note".
QString journalIconKind(const QString &type);
QString journalTime(const QJsonObject &entry);
QString journalChildName(const QJsonObject &entry);

struct JournalGroup {
    QString childName;
    QList<QJsonObject> entries;
};
// By child name, in the order each name first occurs.
QList<JournalGroup> groupByChild(const QList<QJsonObject> &entries);

// ---- events ----

// By date (undated last), then time (untimed first), as texts.
QList<Event> sortedEvents(QList<Event> events);
// "date · time", the date alone, or "—".
QString eventWhenText(const Event &event);

// ---- weekend rota ----

bool isCompletedEntry(const ShabbatSchedule &entry);
struct RotaStatusLook {
    QString label;
    quint32 colour = 0; // 0xAARRGGBB
};
RotaStatusLook rotaStatusLook(const QString &status);
// The ceremony's day as "EEEE, d MMMM yyyy" in Hebrew, or the text unchanged.
QString ceremonyDateText(const QString &date);
// A certificate's address when it may be opened (http or https), else none.
std::optional<QUrl> certificateAddress(const std::optional<QString> &text);

// ---- monthly report ----

// Whether the reply says the report is ready: `available` exactly true.
bool reportAvailable(const QJsonObject &reply);

// ---- the day header of the attendance and journal tabs ----

// "היום" for today, else "EEEE, d בMMMM" in Hebrew.
QString dayTitle(const QDate &day, const QDate &today);

} // namespace nuvela::parent_tabs
