/*
 * Answers requests on three sets of messages in a daycare's store: internal notes addressed to one
 * employee, parents' messages to the management, and sent items with the replies to them.
 * Documents are looked up by the caller's daycare, narrowed to what the caller may see, and
 * changed on a copy that goes back through update(). A parent's event request leaves the pending
 * state once, because approval and refusal both load it through pendingEventRequest(). The outbox
 * and inbox lists are two views of one link, matched_outbox_id, and share isOwnOutboxItem() as
 * their rule of ownership.
 */
#include "areas/staff/staff_messages_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::staff_messages {

namespace {

const QString kInternal = u"internal_messages"_s;
const QString kMessages = u"messages"_s;
const QString kEvents = u"events"_s;
const QString kOutbox = u"message_outbox"_s;
const QString kInbox = u"message_inbox"_s;

// The stamps are compared as text, which gives time order only while they share one year-first,
// fixed-width form. A document without the key reads as an empty string and goes last; equal
// stamps keep the store's order.
void newestFirst(QList<QJsonObject> &docs, const QString &key)
{
    std::stable_sort(docs.begin(), docs.end(), [&key](const QJsonObject &a, const QJsonObject &b) {
        return a.value(key).toString() > b.value(key).toString();
    });
}

// The owner (or an administrator acting for the daycare), or a staff member
// with the manager flag; 403 for anyone else.
void requireManagement(const Caller &who)
{
    if (who.type == UserType::Owner || who.actingForDaycare
        || (who.type == UserType::Employee && isManagerRecord(who.record)))
        return;
    throw roleRefusal(u"רק הנהלת המעון רשאית לצפות בהודעות ההורים."_s, u"forbidden"_s);
}

// Here employee_id is the addressee. Another employee's message gets the same 404 as an unknown
// id, so the answer doesn't reveal that it exists.
QJsonObject ownInternalMessage(Backend &backend, const Caller &who, qint64 id)
{
    const std::optional<QJsonObject> doc = backend.store().document(kInternal, id, who.daycareId);
    if (!doc || doc->value(u"employee_id"_s).toInteger() != who.userId)
        throw ApiError(404, u"not_found"_s, u"ההודעה לא נמצאה."_s);
    return *doc;
}

// A parent's message as the client reads it: `subject` and `body` also for
// documents that store `title` and `content`.
QJsonObject messageOut(QJsonObject doc)
{
    // Only a missing key is filled; a subject stored as an empty string stays empty. The document
    // came in by value, so the stored one is not touched.
    if (!doc.contains(u"subject"_s) && doc.contains(u"title"_s))
        doc.insert(u"subject"_s, doc.value(u"title"_s));
    if (!doc.contains(u"body"_s) && doc.contains(u"content"_s))
        doc.insert(u"body"_s, doc.value(u"content"_s));
    return doc;
}

// Checks the daycare but not the caller's role, so a handler has to call requireManagement()
// first.
QJsonObject daycareMessage(Backend &backend, const Caller &who, qint64 id)
{
    const std::optional<QJsonObject> doc = backend.store().document(kMessages, id, who.daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, u"ההודעה לא נמצאה."_s);
    return *doc;
}

// A message whose event request still waits for an answer; 409 otherwise.
QJsonObject pendingEventRequest(Backend &backend, const Caller &who, qint64 id)
{
    QJsonObject doc = daycareMessage(backend, who, id);
    const QString status = doc.value(u"parent_event_request_status"_s).toString();
    // A missing status counts as pending: request data with no status passes, data with "declined"
    // gives 409, and so does a message without request data.
    if (doc.value(u"parent_event_request_data"_s).toString().isEmpty() || (!status.isEmpty() && status != u"pending"_s))
        throw ApiError(409, u"not_pending"_s, u"הבקשה כבר טופלה."_s);
    return doc;
}

bool isOwnOutboxItem(const QJsonObject &item, const Caller &who)
{
    // The owner (and an administrator acting for the daycare) sees what every sender sent.
    if (who.type == UserType::Owner || who.actingForDaycare)
        return true;
    // Items that name no sender went out from the daycare's owner.
    const QString senderType = item.value(u"sender_type"_s).toString(u"owner"_s);
    // Type and id must both match, so employee 7 does not get what a user of another type with id
    // 7 sent.
    if (senderType != userTypeText(who.type))
        return false;
    return !item.contains(u"sender_id"_s) ? who.type == UserType::Owner
                                          : item.value(u"sender_id"_s).toInteger() == who.userId;
}

// Builds a new object instead of passing the item on, so a newly stored field reaches the client
// only once it is added here. The reply count is passed in because replies live in another
// collection.
QJsonObject outboxItemOut(const QJsonObject &item, qint64 replies)
{
    QJsonObject out{{u"id"_s, item.value(u"id"_s)},
                    {u"template_key"_s, item.value(u"template_key"_s).toString()},
                    {u"channel"_s, item.value(u"channel"_s).toString(u"in_app"_s)},
                    {u"send_status"_s, item.value(u"send_status"_s).toString(u"sent"_s)},
                    {u"sent_at"_s, item.value(u"sent_at"_s)},
                    {u"reply_count"_s, replies}};
    for (const QString &key : {u"recipient_name"_s, u"recipient_phone"_s, u"topic_summary"_s, u"sender_name"_s}) {
        if (item.contains(key))
            out.insert(key, item.value(key));
    }
    out.insert(u"rendered_body"_s, item.value(u"body"_s));
    return out;
}

} // namespace

RouteReply internalMessages(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QList<QJsonObject> own;
    for (const QJsonObject &doc : backend.store().documents(kInternal, who.daycareId)) {
        if (doc.value(u"employee_id"_s).toInteger() == who.userId)
            own.append(doc);
    }
    // Filtering and sorting come before the cut: with a limit of 20 and 50 own messages, the
    // newest 20 go out.
    newestFirst(own, u"created_at"_s);
    const int limit = pageOf(request).first;
    QJsonArray messages;
    for (const QJsonObject &doc : std::as_const(own)) {
        if (messages.size() >= limit)
            break;
        messages.append(doc);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"messages"_s, messages}});
}

// Stores one copy for each active manager other than the sender, so that each has a read mark of
// their own, and then a single manager_notifications entry. Three such managers make three
// messages and one notification; with none there is only the notification, and message_id is 0.
RouteReply sendToManagers(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString content = storedText(requiredText(request.bodyObject(), u"content"_s), u"content"_s);
    const QString name = displayName(who.record);
    const QString now = Backend::formatTime(backend.now());
    qint64 firstId = 0;
    for (const QJsonObject &staff : backend.store().documents(u"employees"_s, who.daycareId)) {
        const qint64 id = staff.value(u"id"_s).toInteger();
        if (id == who.userId || !isManagerRecord(staff) || !isActiveRecord(staff))
            continue;
        // In these documents employee_id is the receiving manager, which internalMessages() and
        // ownInternalMessage() filter by; the sender is in sender_id. The notification below uses
        // employee_id for the sender instead.
        const qint64 messageId = backend.store().insert(kInternal, who.daycareId,
                                                        {{u"employee_id"_s, id},
                                                         {u"subject"_s, QString(u"הודעה מ"_s + name)},
                                                         {u"content"_s, content},
                                                         {u"sender_type"_s, u"employee"_s},
                                                         {u"sender_id"_s, who.userId},
                                                         {u"sender_name"_s, name},
                                                         {u"is_read"_s, 0},
                                                         {u"created_at"_s, now}});
        if (firstId == 0)
            firstId = messageId;
    }
    insertCallerDocument(backend, u"manager_notifications"_s, who,
                         {{u"kind"_s, u"staff_message"_s},
                          {u"employee_id"_s, who.userId},
                          {u"employee_name"_s, name},
                          {u"content"_s, content}});
    return RouteReply::ok({{u"success"_s, true}, {u"message_id"_s, firstId}}, 201);
}

RouteReply markInternalRead(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonObject doc = ownInternalMessage(backend, who, request.idParam());
    doc.insert(u"is_read"_s, 1);
    doc.insert(u"read_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kInternal, doc.value(u"id"_s).toInteger(), doc);
    return RouteReply::ok({{u"success"_s, true}});
}

RouteReply daycareMessages(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    requireManagement(who);
    QList<QJsonObject> docs = backend.store().documents(kMessages, who.daycareId);
    newestFirst(docs, u"created_at"_s);
    QJsonArray messages;
    for (const QJsonObject &doc : std::as_const(docs))
        messages.append(messageOut(doc));
    return RouteReply::ok({{u"success"_s, true}, {u"messages"_s, messages}});
}

RouteReply managerRead(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    requireManagement(who);
    QJsonObject doc = daycareMessage(backend, who, request.idParam());
    // Only the first reading is stamped. The mark belongs to the message and not to one manager,
    // so it tells when anyone in the management first read it.
    if (doc.value(u"manager_read_at"_s).toString().isEmpty()) {
        doc.insert(u"manager_read_at"_s, Backend::formatTime(backend.now()));
        backend.store().update(kMessages, doc.value(u"id"_s).toInteger(), doc);
    }
    return RouteReply::ok({{u"success"_s, true}});
}

// Turns a parent's request into an event. The date and time are checked before anything is
// written, so a refusal leaves the request pending. The event goes in before the message is
// updated, because the message records the new event's id.
RouteReply approveEventRequest(RouteRequest &request, Backend &backend)
{
    // Hours need two digits: 09:30 passes, 9:30 does not. Being static, the pattern is built once
    // and not per request.
    static const QRegularExpression kTime(u"^([01][0-9]|2[0-3]):[0-5][0-9]$"_s);
    const Caller &who = request.who();
    requireManagement(who);
    QJsonObject doc = pendingEventRequest(backend, who, request.idParam());
    const QJsonObject body = request.bodyObject();
    // The request is kept as JSON text inside a string field. Text that doesn't parse gives an
    // empty object, not an error: the title can then fall back to the message's subject, but the
    // date must come from the body.
    const QJsonObject data =
        QJsonDocument::fromJson(doc.value(u"parent_event_request_data"_s).toString().toUtf8()).object();
    // The manager's wording wins over the parent's, and the message's subject is the last resort.
    // It is read through messageOut() so that a document storing only title still yields one.
    QString title = textField(body, u"title"_s);
    if (title.isEmpty())
        title = data.value(u"title"_s).toString().trimmed();
    if (title.isEmpty())
        title = messageOut(doc).value(u"subject"_s).toString();
    QString date = textField(body, u"event_date"_s);
    if (date.isEmpty())
        date = data.value(u"preferred_date"_s).toString().trimmed();
    // Also catches an empty date, when neither the manager nor the request gave one, and
    // impossible days such as 30 February.
    if (!QDate::fromString(date, u"yyyy-MM-dd"_s).isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"תאריך האירוע אינו תקין (YYYY-MM-DD)."_s,
                       {{u"params"_s, QJsonArray{u"event_date"_s}}});
    const QString start = textField(body, u"start_time"_s);
    if (!start.isEmpty() && !kTime.match(start).hasMatch())
        throw ApiError(400, u"rest_invalid_param"_s, u"שעת האירוע אינה תקינה (HH:MM)."_s,
                       {{u"params"_s, QJsonArray{u"start_time"_s}}});
    // Counted before the insert, so the new event is not in the number: with two events already on
    // that day the reply says 2. It does not stop the approval.
    qint64 sameDay = 0;
    for (const QJsonObject &event : backend.store().documents(kEvents, who.daycareId)) {
        if (event.value(u"event_date"_s).toString() == date)
            ++sameDay;
    }
    const QString note = storedText(textField(body, u"manager_note"_s), u"manager_note"_s);
    const qint64 eventId = backend.store().insert(kEvents, who.daycareId,
                                                  {{u"title"_s, storedText(title)},
                                                   {u"description"_s, note},
                                                   {u"event_date"_s, date},
                                                   {u"start_time"_s, start.isEmpty() ? QJsonValue() : start},
                                                   {u"end_time"_s, QJsonValue()},
                                                   {u"event_type"_s, u"parent_request"_s},
                                                   {u"class_id"_s, QJsonValue()},
                                                   {u"source_message_id"_s, doc.value(u"id"_s)}});
    // From this status on pendingEventRequest() refuses the message, which keeps a later approval
    // from adding the event again.
    doc.insert(u"parent_event_request_status"_s, u"approved"_s);
    doc.insert(u"manager_note"_s, note);
    doc.insert(u"approved_event_id"_s, eventId);
    if (doc.value(u"manager_read_at"_s).toString().isEmpty())
        doc.insert(u"manager_read_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kMessages, doc.value(u"id"_s).toInteger(), doc);
    return RouteReply::ok({{u"success"_s, true}, {u"event_id"_s, eventId}, {u"same_day_existing"_s, sameDay}});
}

// Closes the request without creating an event; the note stays on the message. A declined request
// is as final as an approved one.
RouteReply declineEventRequest(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    requireManagement(who);
    QJsonObject doc = pendingEventRequest(backend, who, request.idParam());
    doc.insert(u"parent_event_request_status"_s, u"declined"_s);
    doc.insert(u"manager_note"_s, storedText(textField(request.bodyObject(), u"manager_note"_s), u"manager_note"_s));
    if (doc.value(u"manager_read_at"_s).toString().isEmpty())
        doc.insert(u"manager_read_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kMessages, doc.value(u"id"_s).toInteger(), doc);
    return RouteReply::ok({{u"success"_s, true}});
}

RouteReply inbox(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QHash<qint64, QJsonObject> own;
    for (const QJsonObject &item : backend.store().documents(kOutbox, who.daycareId)) {
        if (isOwnOutboxItem(item, who))
            own.insert(item.value(u"id"_s).toInteger(), item);
    }
    QList<QJsonObject> replies;
    for (QJsonObject reply : backend.store().documents(kInbox, who.daycareId)) {
        const auto sent = own.constFind(reply.value(u"matched_outbox_id"_s).toInteger());
        // For a staff member this branch also covers replies to someone else's message, which are
        // dropped. For the owner the hash holds every sent item of the daycare, so only replies
        // without a known message end up here.
        if (sent == own.constEnd()) {
            // The owner also sees the replies that answer no known message.
            if (who.type == UserType::Owner || who.actingForDaycare)
                replies.append(reply);
            continue;
        }
        reply.insert(u"matched_template"_s, sent->value(u"template_key"_s));
        if (sent->contains(u"topic_summary"_s))
            reply.insert(u"matched_topic"_s, sent->value(u"topic_summary"_s));
        replies.append(reply);
    }
    newestFirst(replies, u"received_at"_s);
    return channelPage(request, replies);
}

RouteReply outbox(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    // Replies to other senders' items are counted too, but a count is looked up only for the
    // caller's own items. An item without replies reads 0 from value().
    QHash<qint64, qint64> replyCounts;
    for (const QJsonObject &reply : backend.store().documents(kInbox, who.daycareId))
        ++replyCounts[reply.value(u"matched_outbox_id"_s).toInteger()];
    QList<QJsonObject> items;
    for (const QJsonObject &item : backend.store().documents(kOutbox, who.daycareId)) {
        if (isOwnOutboxItem(item, who))
            items.append(outboxItemOut(item, replyCounts.value(item.value(u"id"_s).toInteger())));
    }
    // Sorting after the conversion works because outboxItemOut() keeps sent_at under its own name.
    newestFirst(items, u"sent_at"_s);
    return channelPage(request, items);
}

} // namespace nuvela::backend::staff_messages
