/*
 * Reads in-app messages, outgoing messages and their replies from the backend's JSON, and writes
 * an in-app message back. The single records are read field by field, with unset optionals or
 * defaults for what is missing. Conversation::fromJson is stricter about structure: it checks the
 * kind of outbox, replies and each reply before handing them to OutboxItem and InboxItem, and
 * throws ReplyShapeError on a wrong kind. Those two read their times through readBackendDateTime.
 */
#include "models/message.h"

#include "models/reading/record_fields.h"
#include "utils/errors.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

// Turns "2024-05-01 08:30:00" into "2024-05-01T08:30:00" before parsing, since the ISO form has a
// "T" between date and time. A value without text gives no time and is not an error.
std::optional<QDateTime> readBackendDateTime(const QJsonValue &value)
{
    std::optional<QString> text = safeString(value);
    if (!text)
        return std::nullopt;
    text->replace(QLatin1Char(' '), QLatin1Char('T'));
    return parseIsoDateTime(*text);
}

Message Message::fromJson(const QJsonObject &json)
{
    Message m;
    m.id = integer(json, u"id"_s);
    m.daycareId = integer(json, u"daycare_id"_s);
    m.senderType = optText(json, u"sender_type"_s);
    m.senderId = optText(json, u"sender_id"_s);
    m.recipientType = optText(json, u"recipient_type"_s);
    m.recipientId = optText(json, u"recipient_id"_s);
    m.subject = optText(json, u"subject"_s);
    // Both names end up in one field, and toOrderedJson writes it as body, so a record that came
    // with message does not go out under that name again.
    m.body = optTextEither(json, u"body"_s, u"message"_s);
    m.imageUrl = optText(json, u"image_url"_s);
    m.senderName = optText(json, u"sender_name"_s);
    m.isRead = flag(json, u"is_read"_s);
    m.readAt = optText(json, u"read_at"_s);
    m.createdAt = optDateTime(json, u"created_at"_s);
    m.parentEventRequestStatus = optText(json, u"parent_event_request_status"_s);
    m.parentEventRequestData = optText(json, u"parent_event_request_data"_s);
    m.managerReadAt = optText(json, u"manager_read_at"_s);
    return m;
}

OrderedJson Message::toOrderedJson() const
{
    // The order of the inserts is the order of the members in the output. Unset optionals are left
    // out, not written as null.
    OrderedJson out;
    out.insert(u"id"_s, id);
    out.insert(u"daycare_id"_s, daycareId);
    out.insertIfPresent(u"sender_type"_s, senderType);
    out.insertIfPresent(u"sender_id"_s, senderId);
    out.insertIfPresent(u"recipient_type"_s, recipientType);
    out.insertIfPresent(u"recipient_id"_s, recipientId);
    out.insertIfPresent(u"subject"_s, subject);
    out.insertIfPresent(u"body"_s, body);
    out.insertIfPresent(u"sender_name"_s, senderName);
    out.insert(u"is_read"_s, isRead ? 1 : 0);
    out.insertIfPresent(u"read_at"_s, readAt);
    return out;
}

bool Message::isPendingParentEventRequest() const
{
    // Without request data there is nothing to answer, so the status is not looked at, even when
    // it says "pending".
    if (!parentEventRequestData || parentEventRequestData->isEmpty())
        return false;
    // The tests run left to right: the unset check has to come first because the later two
    // dereference the optional. Data with no status counts as pending; data with the status
    // "approved" does not.
    return !parentEventRequestStatus || parentEventRequestStatus->isEmpty() || *parentEventRequestStatus == u"pending";
}

QString Message::toString() const
{
    // An unset subject prints as null, so it looks the same as a subject whose text is "null".
    return u"Message(id: "_s + QString::number(id) + u", subject: "_s + subject.value_or(u"null"_s) + u", isRead: "_s
        + (isRead ? u"true"_s : u"false"_s) + u")"_s;
}

OutboxItem OutboxItem::fromJson(const QJsonObject &json)
{
    OutboxItem o;
    o.id = integer(json, u"id"_s);
    o.senderName = optText(json, u"sender_name"_s);
    o.templateKey = text(json, u"template_key"_s);
    // These fallbacks overwrite the defaults given in the struct, so "whatsapp" here and "queued"
    // below have to be changed together with those in the header.
    o.channel = text(json, u"channel"_s, u"whatsapp"_s);
    o.recipientPhone = optText(json, u"recipient_phone"_s);
    o.recipientName = optText(json, u"recipient_name"_s);
    o.topicSummary = optText(json, u"topic_summary"_s);
    o.renderedBody = optText(json, u"rendered_body"_s);
    o.sendStatus = text(json, u"send_status"_s, u"queued"_s);
    o.sendError = optText(json, u"send_error"_s);
    o.sentAt = readBackendDateTime(json.value(u"sent_at"));
    o.replyCount = integer(json, u"reply_count"_s);
    return o;
}

InboxItem InboxItem::fromJson(const QJsonObject &json)
{
    InboxItem i;
    i.id = integer(json, u"id"_s);
    i.receivedAt = readBackendDateTime(json.value(u"received_at"));
    // The same fallback channel as in OutboxItem, and likewise repeated from the struct's default.
    i.channel = text(json, u"channel"_s, u"whatsapp"_s);
    i.senderPhone = text(json, u"sender_phone"_s);
    i.replyText = text(json, u"reply_text"_s);
    i.parsedCode = optInt(json, u"parsed_code"_s);
    i.matchedOutboxId = optInt(json, u"matched_outbox_id"_s);
    i.matchedTemplate = optText(json, u"matched_template"_s);
    i.matchedTopic = optText(json, u"matched_topic"_s);
    i.processed = flag(json, u"processed"_s);
    i.actionTaken = optText(json, u"action_taken"_s);
    return i;
}

Conversation Conversation::fromJson(const QJsonObject &json)
{
    Conversation c;
    // Three cases: an object is read, any other present kind throws, and absent or null is read as
    // an empty object. The last gives id 0, channel "whatsapp" and status "queued".
    const QJsonValue outbox = json.value(u"outbox");
    if (outbox.isObject())
        c.outbox = OutboxItem::fromJson(outbox.toObject());
    else if (!outbox.isUndefined() && !outbox.isNull())
        throw ReplyShapeError(u"conversation: outbox is not an object"_s);
    else
        c.outbox = OutboxItem::fromJson({});

    const QJsonValue replies = json.value(u"replies");
    if (replies.isArray()) {
        const QJsonArray array = replies.toArray();
        for (const QJsonValue &reply : array) {
            // One bad element rejects the conversation, including replies already read, because c
            // is never returned.
            if (!reply.isObject())
                throw ReplyShapeError(u"conversation: a reply is not an object"_s);
            c.replies.append(InboxItem::fromJson(reply.toObject()));
        }
    } else if (!replies.isUndefined() && !replies.isNull()) {
        throw ReplyShapeError(u"conversation: replies is not a list"_s);
    }
    return c;
}

} // namespace nuvela
