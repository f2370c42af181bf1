/*
 * Records how a recipient answers a message: a quick reply with a short key and an optional label,
 * or an acknowledgement that it was seen or approved. Both handlers check the body first, then let
 * receivedMessage decide whether the message reached the caller, and write only after that, so a
 * refused request stores nothing. Messages are looked up by id in two collections, so an answer to
 * a message keeps the collection's name beside the id. Each quick reply is a new document, while
 * an acknowledgement is reused by later calls and also marks the message read.
 */
#include "areas/messaging/message_answers_handlers.h"

#include "areas/parent/parent_cards_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::message_answers {

namespace {

const QString kParentMessages = u"messages"_s;
const QString kStaffMessages = u"internal_messages"_s;
const QString kMissingReports = u"missing_items"_s;
const QString kQuickReplies = u"message_quick_replies"_s;
const QString kAcks = u"message_acks"_s;
// Both limits count UTF-16 units, as QString::size does, and a text of exactly the limit passes.
constexpr qsizetype kLongestKey = 64;
constexpr qsizetype kLongestLabel = 200;

// A message as its recipient received it: where it is kept and the document.
struct Received {
    // One of the two message collections. Answers store it, and markRead writes the document back
    // to it.
    QString collection;
    QJsonObject doc;
};

// Managers and the owner share what parents write: either value opens the message to every
// management caller.
bool toManagement(const QJsonObject &doc)
{
    const QString to = doc.value(u"recipient_type"_s).toString();
    return to == u"manager"_s || to == u"owner"_s;
}

// The acting flag is enough whatever the caller's type, while an employee needs a manager's
// record.
bool isManagementCaller(const Caller &who)
{
    return who.type == UserType::Owner || who.actingForDaycare
        || (who.type == UserType::Employee && isManagerRecord(who.record));
}

// A message of the caller's daycare that reached the caller: a parent's own
// or one to all the daycare's parents; a staff member's internal message;
// for the management, what parents wrote to it. 404 for anything else.
Received receivedMessage(Backend &backend, const Caller &who, qint64 id)
{
    // The internal message is tried first, so when both collections hold the id, an employee's own
    // internal message wins. An employee who is a manager goes on to the parents' messages if it
    // is not theirs.
    if (who.type == UserType::Employee) {
        const std::optional<QJsonObject> own = backend.store().document(kStaffMessages, id, who.daycareId);
        if (own && own->value(u"employee_id"_s).toInteger() == who.userId)
            return {kStaffMessages, *own};
    }
    const std::optional<QJsonObject> doc = backend.store().document(kParentMessages, id, who.daycareId);
    if (doc) {
        if (who.type == UserType::Parent) {
            static const QStringList kToAllParents{u"parents"_s, u"all_parents"_s, u"all"_s};
            const QString to = doc->value(u"recipient_type"_s).toString();
            // Compared as text so that an id stored as the number 42 or as "42" matches the same
            // parent.
            const bool mine = to == u"parent"_s
                && doc->value(u"recipient_id"_s).toVariant().toString() == QString::number(who.userId);
            if (mine || kToAllParents.contains(to))
                return {kParentMessages, *doc};
        } else if (isManagementCaller(who) && toManagement(*doc)) {
            return {kParentMessages, *doc};
        }
    }
    // A missing message and one meant for somebody else end here alike, so the caller cannot tell
    // that the id exists.
    throw ApiError(404, u"not_found"_s, u"ההודעה לא נמצאה."_s);
}

// An optional id of the body: absent or null for none, else a positive whole number.
std::optional<qint64> optionalId(const QJsonObject &body, const QString &key)
{
    // Only absence and null mean none; any other value goes to requiredId rather than being
    // quietly ignored.
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return requiredId(body, key);
}

QString replyKey(const QJsonObject &body)
{
    // Static, so the pattern is built once and not on each request.
    static const QRegularExpression kKey(u"^[A-Za-z0-9_.-]+$"_s);
    const QString key = requiredText(body, u"key"_s);
    if (key.size() > kLongestKey)
        throw ApiError(400, u"rest_invalid_param"_s, u"מפתח התשובה ארוך מדי (עד %1 תווים)."_s.arg(kLongestKey),
                       {{u"params"_s, QJsonArray{u"key"_s}}});
    if (!kKey.match(key).hasMatch())
        throw ApiError(400, u"rest_invalid_param"_s, u"מפתח התשובה אינו תקין."_s,
                       {{u"params"_s, QJsonArray{u"key"_s}}});
    return key;
}

QString replyLabel(const QJsonObject &body)
{
    const QJsonValue value = body.value(u"label"_s);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw ApiError(400, u"rest_invalid_param"_s, u"תווית התשובה חייבת להיות טקסט."_s,
                       {{u"params"_s, QJsonArray{u"label"_s}}});
    // Trimmed before it is measured, so outer spaces do not count, and a label of spaces alone
    // becomes empty.
    const QString label = value.toString().trimmed();
    if (label.size() > kLongestLabel)
        throw ApiError(400, u"rest_invalid_param"_s, u"תווית התשובה ארוכה מדי (עד %1 תווים)."_s.arg(kLongestLabel),
                       {{u"params"_s, QJsonArray{u"label"_s}}});
    return label;
}

// The message reads as read for the one who acknowledged it, the way its
// own screens mark it: a staff member's internal message, a parent's own
// message, and for the management the time it first read a parent's.
void markRead(Backend &backend, const Caller &who, Received message)
{
    // Works on its own copy of the message, so nothing changes until the update at the end. The
    // early returns keep the first reading time when a message is acknowledged again.
    const QString now = Backend::formatTime(backend.now());
    QJsonObject &doc = message.doc;
    if (message.collection == kStaffMessages || doc.value(u"recipient_type"_s).toString() == u"parent"_s) {
        if (doc.value(u"is_read"_s).toInt() == 1)
            return;
        doc.insert(u"is_read"_s, 1);
        doc.insert(u"read_at"_s, now);
    } else if (isManagementCaller(who) && toManagement(doc)) {
        // Management shares one reading time: whoever acknowledges first sets it, and `is_read` is
        // left alone.
        if (!doc.value(u"manager_read_at"_s).toString().isEmpty())
            return;
        doc.insert(u"manager_read_at"_s, now);
    } else {
        return; // one message to all parents: each parent's acknowledgement is kept apart
    }
    backend.store().update(message.collection, doc.value(u"id"_s).toInteger(), doc);
}

} // namespace

RouteReply quickReply(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString key = replyKey(body);
    const QString label = replyLabel(body);
    const std::optional<qint64> messageId = optionalId(body, u"message_id"_s);
    const std::optional<qint64> reportId = optionalId(body, u"missing_item_id"_s);
    // At least one is needed and both may be given; then each must pass its own check below or
    // nothing is stored.
    if (!messageId && !reportId)
        throw ApiError(400, u"rest_missing_callback_param"_s, u"יש לציין את ההודעה או את דיווח החוסר שעליהם עונים."_s,
                       {{u"params"_s, QJsonArray{u"message_id"_s, u"missing_item_id"_s}}});
    QJsonObject doc{{u"key"_s, key}, {u"label"_s, label}, {u"user_name"_s, displayName(who.record)}};
    if (messageId) {
        const Received message = receivedMessage(backend, who, *messageId);
        doc.insert(u"message_id"_s, *messageId);
        doc.insert(u"message_collection"_s, message.collection);
    }
    if (reportId) {
        // The report must belong to the caller's daycare and also reach one of the caller's
        // children; failing either gives the same 404.
        const std::optional<QJsonObject> report = backend.store().document(kMissingReports, *reportId, who.daycareId);
        // Missing-item reports go to parents only.
        if (who.type != UserType::Parent || !report
            || !parent_cards::missingItemReachesParent(*report, parentChildren(backend, who)))
            throw ApiError(404, u"not_found"_s, u"הדיווח לא נמצא."_s);
        doc.insert(u"missing_item_id"_s, *reportId);
    }
    // No earlier answer is looked for, so answering the same message twice keeps two documents.
    const qint64 id = insertCallerDocument(backend, kQuickReplies, who, doc);
    QJsonObject reply{{u"success"_s, true}, {u"id"_s, id}, {u"key"_s, key}};
    // The stored document has the label even when empty; the reply leaves an empty one out.
    if (!label.isEmpty())
        reply.insert(u"label"_s, label);
    return RouteReply::ok(reply, 201);
}

RouteReply acknowledge(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const qint64 messageId = requiredId(body, u"message_id"_s);
    const QString action =
        requiredChoice(body, u"action"_s, {u"seen"_s, u"approved"_s}, u"פעולת האישור חייבת להיות seen או approved."_s);
    const Received message = receivedMessage(backend, who, messageId);
    const QString now = Backend::formatTime(backend.now());
    std::optional<QJsonObject> kept;
    // All three must match: the same id can stand for another message in the other collection, and
    // an acknowledgement given in another daycare is not reused.
    for (const QJsonObject &ack : callerDocuments(backend, kAcks, who))
        if (ack.value(u"daycare_id"_s).toInteger() == who.daycareId
            && ack.value(u"message_id"_s).toInteger() == messageId
            && ack.value(u"message_collection"_s).toString() == message.collection)
            kept = ack;
    QJsonObject ack;
    if (kept) {
        // Only a step from seen to approved changes the kept document and its time. Seen again
        // keeps the first time, and seen after approved changes nothing.
        ack = *kept;
        // An approval stays an approval.
        if (action == u"approved"_s && ack.value(u"action"_s).toString() != u"approved"_s) {
            ack.insert(u"action"_s, action);
            ack.insert(u"acknowledged_at"_s, now);
            backend.store().update(kAcks, ack.value(u"id"_s).toInteger(), ack);
        }
    } else {
        ack = {{u"message_id"_s, messageId},
               {u"message_collection"_s, message.collection},
               {u"action"_s, action},
               {u"acknowledged_at"_s, now}};
        ack.insert(u"id"_s, insertCallerDocument(backend, kAcks, who, ack));
    }
    // Runs for repeated acknowledgements too, so a message still unread is marked even when the
    // acknowledgement was already there.
    markRead(backend, who, message);
    // The answer gives the acknowledgement as kept, not as asked: sending seen after approved
    // returns approved with the time of the approval.
    return RouteReply::ok({{u"success"_s, true},
                           {u"message_id"_s, messageId},
                           {u"action"_s, ack.value(u"action"_s)},
                           {u"acknowledged_at"_s, ack.value(u"acknowledged_at"_s)}});
}

} // namespace nuvela::backend::message_answers
