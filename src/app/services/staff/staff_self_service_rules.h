#pragma once

// What the staff member's messages, incident report, work journal and
// daily summary derive from the backend's replies and the staff member's
// input, without any screen: the rows of the messages sheet and their
// order, the search of incoming replies, the texts of outgoing rows, the
// incident's channel choice, the day's entries and exits, and the body of
// a new journal entry.

#include "models/message.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::staff_self_service {

// ---- The messages sheet ----

struct SheetRow {
    enum class Kind { internal, parentInbox };
    Kind kind = Kind::internal;
    QJsonObject internal; // the internal message as sent
    Message parent; // the parent's message
    QString sortKey; // internal: `created_at`; parent: the creation time in ISO 8601
};

// The internal messages and, when given, the parents' messages to the
// management (recipient "manager", sender "parent"), newest first by their
// sort text (a plain text comparison; rows without a time go last).
QList<SheetRow> sheetRows(const QJsonArray &internal, const QList<Message> *parents);

// An internal message's id: a number or a numeric text; none otherwise.
std::optional<qint64> internalId(const QJsonObject &message);
// `is_read` is true or 1.
bool internalIsRead(const QJsonObject &message);
// The first ten characters of `created_at` (all of it when shorter).
QString internalDate(const QJsonObject &message);

// The approval dialog's prefill of a parent's event request: the payload's
// `title` (else the message's subject) and `preferred_date`. `decodeError`
// is set when the payload is not JSON.
struct EventPrefill {
    QString title;
    QString date;
    QString decodeError;
};
EventPrefill eventPrefill(const Message &message);

// "האירוע נוסף ליומן." with the note on the day's other events when the
// reply's `same_day_existing` (a number or numeric text) is above 0.
QString approvalMessage(const QJsonObject &reply);

// ---- The messages screen ----

// The replies whose text, phone, matched template and topic (joined by
// spaces, lower case) contain the trimmed, lower-cased search; all of them
// for an empty search.
QList<InboxItem> filterInbox(const QList<InboxItem> &items, const QString &search);

// The recipient's name, else the phone, else "—".
QString outboxTitle(const OutboxItem &item);
// The topic summary, else the template key.
QString outboxSubtitle(const OutboxItem &item);
// The reply line under an incoming reply: "תגובה ל: " and the topic (else
// the template) when a template matched; empty otherwise.
QString inboxReplyLine(const InboxItem &item);
// A time in local time as "dd/MM HH:mm"; empty when unknown.
QString rowTime(const std::optional<QDateTime> &time);

// A delivery status's label and the name of its theme colour.
struct StatusLook {
    QString label;
    QString colorToken;
};
StatusLook statusLook(const QString &status);
// A channel's theme colour name and (outgoing) icon name.
struct ChannelLook {
    QString colorToken;
    QString icon;
};
ChannelLook channelLook(const QString &channel);

// ---- The incident report ----

// The chosen alert channels in the order they were chosen; never empty.
class ChannelSet {
public:
    const QStringList &keys() const { return m_keys; }
    bool contains(const QString &key) const { return m_keys.contains(key); }
    // Removes a chosen channel or adds another at the end; an empty set
    // gets "inapp" back.
    void toggle(const QString &key);

private:
    QStringList m_keys{QStringLiteral("push"), QStringLiteral("inapp")};
};

// "דיווח נשלח לכל המנהלים (push + inapp)".
QString incidentSentMessage(const QStringList &channels);

// ---- The daily summary ----

struct DaySummary {
    QList<QJsonObject> records; // the day's entries and exits, in the reply's order
    QString total; // `summary.total_hours`, "0:00" without one
    QString firstEntry; // the first "in" record's time, "—" without one
    QString lastExit; // the last "out" record's time, "—" without one
};
DaySummary daySummary(const QJsonObject &report, QDate day);

// The outgoing items of the reply whose `sent_at` text begins with the day.
int sentOnDay(const QJsonObject &outboxReply, QDate day);

// ---- The work journal ----

// What the add-entry sheet answers (texts untrimmed).
struct JournalDraft {
    QString type = QStringLiteral("general");
    QString freeLabel;
    QString title;
    QString content;
    std::optional<qint64> childId;
};

// The body of a new entry written `now`, or none when it has neither a
// title nor content (for "other": the free label goes as
// `custom_type_label`, and "אחר" is the title when the label is empty).
std::optional<QJsonObject> journalBody(const JournalDraft &draft, const QDateTime &now);

// An entry card's date line: `date`, a blank and `time`; empty without a date.
QString journalDateLine(const QJsonObject &entry);

// The children a new entry may be linked to: those with an id of 1 or more.
struct LinkableChild {
    qint64 id = 0;
    QString name;
};
QList<LinkableChild> linkableChildren(const QList<QJsonObject> &children);

} // namespace nuvela::staff_self_service

Q_DECLARE_METATYPE(nuvela::staff_self_service::JournalDraft)
