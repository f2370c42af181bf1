/*
 * Works out what the staff self-service screens show and send: the merged message list, event
 * prefill, inbox and outbox rows, the day's attendance, journal entries and the children that can
 * be linked. Each function computes its result from its arguments, and only ChannelSet keeps
 * something between calls, its list of chosen channels. JSON values mostly pass through tolerant
 * readers that turn a missing value into an empty text or 0, and the functions then choose a
 * fallback or leave the item out. Days are matched on the date text as it came, without converting
 * time zones.
 */
#include "services/staff/staff_self_service_rules.h"

#include "utils/json_readers.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::staff_self_service {

namespace {

QString textOf(const QJsonValue &value)
{
    return safeString(value).value_or(QString());
}

// Unset and empty count alike as missing, but the text is not trimmed, so a single blank is
// present.
bool isPresent(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

QList<SheetRow> sheetRows(const QJsonArray &internal, const QList<Message> *parents)
{
    QList<SheetRow> rows;
    for (const QJsonValue &value : internal) {
        SheetRow row;
        row.kind = SheetRow::Kind::internal;
        // An entry that is not an object becomes an empty one; its row stays, with an empty sort
        // key.
        row.internal = value.toObject();
        row.sortKey = textOf(row.internal.value(u"created_at"_s));
        rows.append(row);
    }
    // A null pointer means there are no parent messages to merge, and the internal rows stand
    // alone.
    if (parents) {
        for (const Message &message : *parents) {
            // Keeps just what a parent wrote to the manager; messages in other directions are
            // skipped.
            if (message.recipientType != u"manager"_s || message.senderType != u"parent"_s)
                continue;
            SheetRow row;
            row.kind = SheetRow::Kind::parentInbox;
            row.parent = message;
            row.sortKey = message.createdAt ? message.createdAt->toString(Qt::ISODate) : QString();
            rows.append(row);
        }
    }
    // Newest first. The keys are compared as text, which relies on both sources writing times in
    // the same ISO form. Rows without a time sink to the end, and the stable sort keeps internal
    // rows before parent rows when keys are equal.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SheetRow &a, const SheetRow &b) { return a.sortKey > b.sortKey; });
    return rows;
}

std::optional<qint64> internalId(const QJsonObject &message)
{
    const QJsonValue id = message.value(u"id"_s);
    if (id.isDouble())
        return id.toInteger();
    if (id.isString()) {
        bool ok = false;
        // The whole trimmed text must be a number: " 42 " gives 42, "42a" gives none.
        const qint64 value = id.toString().trimmed().toLongLong(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

bool internalIsRead(const QJsonObject &message)
{
    const QJsonValue flag = message.value(u"is_read"_s);
    // Accepts true or the number 1; an absent flag, a text or another number counts as unread.
    return (flag.isBool() && flag.toBool()) || (flag.isDouble() && flag.toDouble() == 1.0);
}

QString internalDate(const QJsonObject &message)
{
    // Cuts the date off the front of an ISO text: "2025-03-14T08:30:00" gives "2025-03-14".
    return textOf(message.value(u"created_at"_s)).left(10);
}

EventPrefill eventPrefill(const Message &message)
{
    EventPrefill prefill;
    if (isPresent(message.parentEventRequestData)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(message.parentEventRequestData->toUtf8(), &error);
        // On broken JSON the error text is handed on and the date stays empty, while the title can
        // still come from the subject below. Valid JSON that is not an object sets no error.
        if (error.error != QJsonParseError::NoError) {
            prefill.decodeError = error.errorString();
        } else if (doc.isObject()) {
            prefill.title = textOf(doc.object().value(u"title"_s));
            prefill.date = textOf(doc.object().value(u"preferred_date"_s));
        }
    }
    if (prefill.title.isEmpty())
        prefill.title = message.subject.value_or(QString());
    return prefill;
}

QString approvalMessage(const QJsonObject &reply)
{
    const qint64 sameDay = safeInt(reply.value(u"same_day_existing"_s)).value_or(0);
    QString text = u"האירוע נוסף ליומן."_s;
    // A missing or unreadable count was read as 0, so the warning about other events that day is
    // simply left off.
    if (sameDay > 0)
        text += u" שים לב: באותו יום כבר היו "_s + QString::number(sameDay) + u" אירוע/ים."_s;
    return text;
}

QList<InboxItem> filterInbox(const QList<InboxItem> &items, const QString &search)
{
    const QString needle = search.trimmed().toLower();
    // A blank search shows the full list.
    if (needle.isEmpty())
        return items;
    QList<InboxItem> shown;
    for (const InboxItem &item : items) {
        // The fields are joined with a blank so that the end of one and the start of the next do
        // not run together into a false match. Both sides are lower-cased, so case does not
        // matter.
        const QString haystack = QStringList{item.replyText, item.senderPhone, item.matchedTemplate.value_or(QString()),
                                             item.matchedTopic.value_or(QString())}
                                     .join(u' ')
                                     .toLower();
        if (haystack.contains(needle))
            shown.append(item);
    }
    return shown;
}

QString outboxTitle(const OutboxItem &item)
{
    // Falls from name to phone to a dash; an empty text is passed over just like a missing one.
    if (isPresent(item.recipientName))
        return *item.recipientName;
    if (isPresent(item.recipientPhone))
        return *item.recipientPhone;
    return u"—"_s;
}

QString outboxSubtitle(const OutboxItem &item)
{
    return isPresent(item.topicSummary) ? *item.topicSummary : item.templateKey;
}

QString inboxReplyLine(const InboxItem &item)
{
    // The line depends on the template: a topic without a template shows nothing, and with both
    // the topic is preferred.
    if (!item.matchedTemplate)
        return {};
    return u"תגובה ל: "_s + (isPresent(item.matchedTopic) ? *item.matchedTopic : *item.matchedTemplate);
}

QString rowTime(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return {};
    return time->toLocalTime().toString(u"dd/MM HH:mm"_s);
}

StatusLook statusLook(const QString &status)
{
    if (status == u"queued"_s)
        return {u"בתור"_s, u"muted"_s};
    if (status == u"sent"_s)
        return {u"נשלח"_s, u"offlineBlue"_s};
    if (status == u"delivered"_s)
        return {u"נמסר"_s, u"successGreen"_s};
    if (status == u"read"_s)
        return {u"נקרא"_s, u"onTheWayText"_s};
    if (status == u"failed"_s)
        return {u"נכשל"_s, u"errorStrong"_s};
    // An unknown status shows its own text in the muted colour, so a new backend value remains
    // visible.
    return {status, u"muted"_s};
}

ChannelLook channelLook(const QString &channel)
{
    if (channel == u"whatsapp"_s)
        return {u"whatsApp"_s, u"message"_s};
    if (channel == u"sms"_s)
        return {u"offlineBlue"_s, u"sms"_s};
    if (channel == u"email"_s)
        return {u"parentMessage"_s, u"message_text"_s};
    if (channel == u"push"_s)
        return {u"channelPush"_s, u"notification"_s};
    // Every other key ends here, among them "inapp", which ChannelSet falls back to.
    return {u"muted"_s, u"sms"_s};
}

void ChannelSet::toggle(const QString &key)
{
    // removeOne reports whether the key was there, so a single call both tests and removes; a key
    // that was absent is added.
    if (!m_keys.removeOne(key))
        m_keys.append(key);
    // The set is never left empty: switching off a lone "sms" leaves "inapp", and switching off a
    // lone "inapp" puts it straight back.
    if (m_keys.isEmpty())
        m_keys.append(u"inapp"_s);
}

QString incidentSentMessage(const QStringList &channels)
{
    // Channels "inapp" and "sms" appear as "(inapp + sms)", by their keys and in the order given.
    return u"דיווח נשלח לכל המנהלים ("_s + channels.join(u" + "_s) + u")"_s;
}

DaySummary daySummary(const QJsonObject &report, QDate day)
{
    DaySummary summary;
    const QString dayText = day.toString(u"yyyy-MM-dd"_s);
    for (const QJsonObject &record : safeObjectList(report.value(u"records"_s))) {
        if (textOf(record.value(u"date"_s)) == dayText)
            summary.records.append(record);
    }
    const QJsonValue total = report.value(u"summary"_s).toObject().value(u"total_hours"_s);
    // The total is the report's own figure and is not added up from the records kept above.
    summary.total = total.isUndefined() || total.isNull() ? u"0:00"_s : textOf(total);
    const auto timeOf = [](const QJsonObject *record) {
        const QString time = record ? textOf(record->value(u"time"_s)) : QString();
        return time.isEmpty() ? u"—"_s : time;
    };
    // These point into summary.records, so that list must not change until both times have been
    // read.
    const QJsonObject *first = nullptr;
    const QJsonObject *last = nullptr;
    for (const QJsonObject &record : std::as_const(summary.records)) {
        const QString action = textOf(record.value(u"action"_s));
        // Takes the first "in" and the last "out" in list order, without sorting by time. In
        // 08:00, out 12:00, in 13:00, out 17:00 gives 08:00 and 17:00; a missing side shows "—".
        if (action == u"in"_s && !first)
            first = &record;
        if (action == u"out"_s)
            last = &record;
    }
    summary.firstEntry = timeOf(first);
    summary.lastExit = timeOf(last);
    return summary;
}

int sentOnDay(const QJsonObject &outboxReply, QDate day)
{
    const QString dayText = day.toString(u"yyyy-MM-dd"_s);
    int count = 0;
    for (const QJsonObject &item : safeObjectList(outboxReply.value(u"items"_s))) {
        // A prefix match on "yyyy-MM-dd" ignores the time of day; an item with no `sent_at` has an
        // empty text and is not counted.
        if (textOf(item.value(u"sent_at"_s)).startsWith(dayText))
            ++count;
    }
    return count;
}

std::optional<QJsonObject> journalBody(const JournalDraft &draft, const QDateTime &now)
{
    // Date and time both come from the one `now` passed in, so they cannot fall on different sides
    // of midnight.
    QJsonObject body{{u"entry_type"_s, draft.type},
                     {u"content"_s, draft.content.trimmed()},
                     {u"entry_date"_s, now.date().toString(u"yyyy-MM-dd"_s)},
                     {u"entry_time"_s, now.time().toString(u"HH:mm:ss"_s)}};
    // The key is left out altogether when no child is chosen, and an id of 0 or less counts as
    // none.
    if (draft.childId && *draft.childId > 0)
        body.insert(u"child_id"_s, *draft.childId);
    // For this type the free label takes the title's place and draft.title is not read; the fixed
    // title goes in when the label is blank.
    if (draft.type == u"other"_s) {
        const QString label = draft.freeLabel.trimmed();
        body.insert(u"custom_type_label"_s, label);
        if (label.isEmpty())
            body.insert(u"title"_s, u"אחר"_s);
    } else if (const QString title = draft.title.trimmed(); !title.isEmpty()) {
        body.insert(u"title"_s, title);
    }
    // An absent title reads as empty text here, and blank-only content was already trimmed to
    // empty; with neither there is nothing to send.
    if (body.value(u"title"_s).toString().isEmpty() && body.value(u"content"_s).toString().isEmpty())
        return std::nullopt;
    return body;
}

QString journalDateLine(const QJsonObject &entry)
{
    const QString date = textOf(entry.value(u"date"_s));
    // The date carries the line; a time alone shows nothing.
    if (date.isEmpty())
        return {};
    return date + u" "_s + textOf(entry.value(u"time"_s));
}

QList<LinkableChild> linkableChildren(const QList<QJsonObject> &children)
{
    QList<LinkableChild> out;
    for (const QJsonObject &child : children) {
        // A missing or unreadable id becomes 0 and the child is left out, which fits journalBody
        // sending only ids above 0. A child without a name stays, with an empty name.
        const qint64 id = safeInt(child.value(u"id"_s)).value_or(0);
        if (id >= 1)
            out.append({id, textOf(child.value(u"full_name"_s))});
    }
    return out;
}

} // namespace nuvela::staff_self_service
