/*
 * Serves what comes after a message has gone out: the replies to one outgoing item, the one-to-one
 * chat, and the mailing to a whole audience. Each handler takes the caller from the request, reads
 * records of the caller's daycare from the store, and answers with JSON or throws an ApiError. No
 * table of conversations is kept: the conversation id itself names the daycare and both parties,
 * so otherParty has to accept an id before its thread is shown or added to. A mailing first
 * resolves its audience into people, whose number decides between going out and waiting for
 * approval.
 */
#include "areas/messaging/message_followup_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::message_followup {

namespace {

const QString kOutbox = u"message_outbox"_s;
const QString kInbox = u"message_inbox"_s;
const QString kResponses = u"message_responses"_s;
const QString kChat = u"chat_messages"_s;
const QString kMailings = u"operational_broadcasts"_s;
const QString kMessagingSettings = u"messaging_settings"_s;
constexpr qsizetype kChatBodyLongest = 2000;
constexpr qsizetype kSubjectLongest = 120;
constexpr qsizetype kMailBodyLongest = 2000;
// Used when no settings record holds a usable number. The comparison in broadcastSend is strict,
// so 200 recipients go out at once and 201 wait.
constexpr qint64 kDefaultApprovalThreshold = 200;
constexpr int kSampleSize = 5;

// Keeps the digits and drops the rest, so "05-12 34" and "051234" compare as equal. A text without
// digits comes back empty, which concernsCaller relies on to notice a missing phone.
QString phoneDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    return digits;
}

bool isOwnerSide(const Caller &who)
{
    return who.type == UserType::Owner || who.actingForDaycare;
}

// An item the caller received (by its phone or its recipient) or sent.
bool concernsCaller(const QJsonObject &item, const Caller &who)
{
    // Without the empty check, a caller who has no phone would match the items that have no
    // recipient phone.
    const QString phone = phoneDigits(who.record.value(u"phone"_s).toString());
    if (!phone.isEmpty() && phoneDigits(item.value(u"recipient_phone"_s).toString()) == phone)
        return true;
    // Parents and staff are kept in separate collections, so an id alone does not name a person:
    // parent 3 and employee 3 may both exist, and the type has to match as well.
    const QString type = userTypeText(who.type);
    if (item.value(u"recipient_type"_s).toString() == type && item.value(u"recipient_id"_s).toInteger() == who.userId)
        return true;
    // An absent field reads as 0, so the contains() test keeps an item without a sender from being
    // compared as if its sender were 0.
    return item.value(u"sender_type"_s).toString() == type && item.contains(u"sender_id"_s)
        && item.value(u"sender_id"_s).toInteger() == who.userId;
}

QJsonObject outboxOut(const QJsonObject &item, qint64 replies)
{
    QJsonObject out{{u"id"_s, item.value(u"id"_s)},
                    {u"template_key"_s, item.value(u"template_key"_s).toString()},
                    {u"channel"_s, item.value(u"channel"_s).toString(u"in_app"_s)},
                    {u"send_status"_s, item.value(u"send_status"_s).toString(u"sent"_s)},
                    {u"sent_at"_s, item.value(u"sent_at"_s)},
                    {u"reply_count"_s, replies}};
    for (const QString &key :
         {u"recipient_name"_s, u"recipient_phone"_s, u"topic_summary"_s, u"sender_name"_s, u"send_error"_s})
        if (item.contains(key))
            out.insert(key, item.value(key));
    if (item.contains(u"body"_s))
        out.insert(u"rendered_body"_s, item.value(u"body"_s));
    return out;
}

// ---- the chat's participants ----

struct Participant {
    QString key; // "owner_3"
    UserType type = UserType::Parent;
    qint64 id = 0;
    QJsonObject record;
};

std::optional<UserType> chatType(const QString &text)
{
    if (text == u"owner"_s)
        return UserType::Owner;
    if (text == u"employee"_s)
        return UserType::Employee;
    if (text == u"parent"_s)
        return UserType::Parent;
    return std::nullopt;
}

// The daycare's side of a chat: an owner by type alone, an employee if the record is a manager's.
// messagingManagers lists people by the same rule, so the two have to change together.
bool isChatManager(const Participant &p)
{
    return p.type == UserType::Owner || (p.type == UserType::Employee && isManagerRecord(p.record));
}

// A participant key of the daycare's active people, or none.
std::optional<Participant> participantOf(Backend &backend, const QString &key, qint64 daycareId)
{
    // At most 18 digits, so the number fits a qint64 and toLongLong cannot overflow. The first
    // digit may not be 0, so "parent_07" is no second spelling of "parent_7".
    static const QRegularExpression kKey(u"^(owner|employee|parent)_([1-9][0-9]{0,17})$"_s);
    const QRegularExpressionMatch match = kKey.match(key);
    if (!match.hasMatch())
        return std::nullopt;
    Participant p;
    p.key = key;
    // Dereferenced without a test because the pattern admits exactly the three words chatType
    // knows; a word added to the pattern must be added there too.
    p.type = *chatType(match.captured(1));
    p.id = match.captured(2).toLongLong();
    const std::optional<QJsonObject> record =
        backend.store().document(backend.settings().collectionFor(p.type), p.id, daycareId);
    if (!record || !isActiveRecord(*record))
        return std::nullopt;
    p.record = *record;
    return p;
}

// Builds the form that participantOf parses, for example "parent_12". It is compared with the
// parts of conversation ids and stored as sender_key, so a new form would cut stored messages off
// from their sender.
QString callerKey(const Caller &who)
{
    return userTypeText(who.type) + u'_' + QString::number(who.userId);
}

// The other party of a conversation the caller takes part in: the id is
// "<daycare>:<a>:<b>" in ascending order, one of them the caller, the other
// a manager when the caller is a parent and a parent when it is not.
Participant otherParty(Backend &backend, const Caller &who, const QString &conversationId)
{
    // For daycare 5, "5:employee_7:parent_12" splits into three parts. The parties are compared as
    // text: "employee_7" sorts before "parent_12", so the reversed id is refused and a pair has a
    // single id.
    const QStringList parts = conversationId.split(u':');
    // Every failed test below gives this same refusal, so the answer does not tell a malformed id
    // from a person who does not exist.
    const auto refuse = [] { return ApiError(403, u"rest_forbidden"_s, u"אין הרשאה לשיחה זו."_s); };
    if (conversationId.size() > 80 || parts.size() != 3 || parts.at(0) != QString::number(who.daycareId)
        || parts.at(1) >= parts.at(2))
        throw refuse();
    const QString own = callerKey(who);
    if (parts.at(1) != own && parts.at(2) != own)
        throw refuse();
    const std::optional<Participant> other =
        participantOf(backend, parts.at(1) == own ? parts.at(2) : parts.at(1), who.daycareId);
    if (!other)
        throw refuse();
    const bool callerIsParent = who.type == UserType::Parent;
    // A parent may face an owner or a manager, and a caller of another type may face a parent. Two
    // parents, or two staff members, therefore have no conversation.
    if (callerIsParent ? !isChatManager(*other) : other->type != UserType::Parent)
        throw refuse();
    return *other;
}

// Looks at the text alone, without the store, so chatConversations can sort out other people's
// messages cheaply before otherParty does the full check. Neither the daycare part nor the order
// of the parties is tested here.
bool isChatParticipant(const QString &conversationId, const QString &key)
{
    const QStringList parts = conversationId.split(u':');
    return parts.size() == 3 && (parts.at(1) == key || parts.at(2) == key);
}

QList<QJsonObject> threadOf(Backend &backend, qint64 daycareId, const QString &conversationId)
{
    QList<QJsonObject> messages;
    for (const QJsonObject &doc : backend.store().documents(kChat, daycareId))
        if (doc.value(u"conversation_id"_s).toString() == conversationId)
            messages.append(doc);
    // Stored times compare correctly as text because they run from year to second at fixed width.
    // Messages of the same second fall back on the id, which keeps their order the same from call
    // to call.
    std::stable_sort(messages.begin(), messages.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const QString ta = a.value(u"created_at"_s).toString();
        const QString tb = b.value(u"created_at"_s).toString();
        return ta != tb ? ta < tb : a.value(u"id"_s).toInteger() < b.value(u"id"_s).toInteger();
    });
    return messages;
}

// "2026-03-05T09:07:00.000" and "2026-03-05 09:07:00" alike, as the store writes times.
QString storedTimeOf(QString text)
{
    // The result must match the stored form character for character, since chatMessages compares
    // the two as strings. What follows the seconds is cut, not converted: "2026-03-05T09:07:00Z"
    // becomes "2026-03-05 09:07:00". An empty text stays empty and means no lower bound.
    text.replace(u'T', u' ');
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0)
        text.truncate(dot);
    return text.left(19);
}

// ---- the mailing ----

struct Audience {
    QString collection;
    bool managersOnly = false;
};

// Managers are employees with a flag, so "employees" reaches them as well and "managers" is a part
// of it. An unknown key ends the request with 400 before any people are read.
Audience audienceOf(const QString &key)
{
    if (key == u"parents"_s)
        return {u"parents"_s, false};
    if (key == u"employees"_s)
        return {u"employees"_s, false};
    if (key == u"managers"_s)
        return {u"employees"_s, true};
    throw ApiError(400, u"rest_invalid_param"_s, u"קהל לא מוכר."_s, {{u"params"_s, QJsonArray{u"audience"_s}}});
}

// Shared by the preview and the sending, so both pick people by the same rule. A caller who
// belongs to the audience is not left out.
QList<QJsonObject> recipientsOf(Backend &backend, const Caller &who, const QString &key)
{
    const Audience audience = audienceOf(key);
    QList<QJsonObject> people;
    for (const QJsonObject &doc : backend.store().documents(audience.collection, who.daycareId)) {
        if (!isActiveRecord(doc) || (audience.managersOnly && !isManagerRecord(doc)))
            continue;
        people.append(doc);
    }
    return people;
}

qint64 reachableByEmail(const QList<QJsonObject> &people)
{
    return std::count_if(people.cbegin(), people.cend(),
                         [](const QJsonObject &doc) { return !doc.value(u"email"_s).toString().trimmed().isEmpty(); });
}

// Takes the first settings record whose threshold is a number and not negative; a text or a
// negative value is skipped. A threshold of 0 makes a mailing to even one person wait.
qint64 approvalThreshold(Backend &backend, qint64 daycareId)
{
    for (const QJsonObject &doc : backend.store().documents(kMessagingSettings, daycareId)) {
        const QJsonValue value = doc.value(u"broadcast_approval_threshold"_s);
        if (value.isDouble() && value.toInteger() >= 0)
            return value.toInteger();
    }
    return kDefaultApprovalThreshold;
}

} // namespace

RouteReply conversation(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 id = request.idParam();
    const std::optional<QJsonObject> item = backend.store().document(kOutbox, id, who.daycareId);
    // A missing item and one that does not concern the caller give the same 404, so the answer
    // does not reveal that the item exists.
    if (!item || (!isOwnerSide(who) && !concernsCaller(*item, who)))
        throw ApiError(404, u"not_found"_s, u"ההודעה לא נמצאה."_s);
    QList<QJsonObject> replies;
    for (const QJsonObject &reply : backend.store().documents(kInbox, who.daycareId))
        if (reply.value(u"matched_outbox_id"_s).toInteger() == id)
            replies.append(reply);
    // The answers given with the message's own buttons are replies too.
    for (const QJsonObject &answer : backend.store().documents(kResponses, who.daycareId)) {
        if (answer.value(u"outbox_id"_s).toInteger() != id)
            continue;
        const qint64 code = answer.value(u"action_code"_s).toInteger();
        // The item's own phone is the fallback. The phone in the answering person's current record
        // replaces it if that person is found and has one.
        QString phone = item->value(u"recipient_phone"_s).toString();
        const std::optional<UserType> type = chatType(answer.value(u"user_type"_s).toString());
        if (type)
            if (const auto person = backend.store().document(backend.settings().collectionFor(*type),
                                                             answer.value(u"user_id"_s).toInteger(), who.daycareId))
                phone = person->value(u"phone"_s).toString(phone);
        // A button answer is given the fields of an inbox reply, so both kinds fit one list.
        // Without a free text the code stands in for it: code 2 gives reply_text "2" and
        // parsed_code 2.
        replies.append(QJsonObject{{u"id"_s, answer.value(u"id"_s)},
                                   {u"matched_outbox_id"_s, id},
                                   {u"channel"_s, u"in_app"_s},
                                   {u"sender_phone"_s, phone},
                                   {u"reply_text"_s, answer.value(u"free_text"_s).toString(QString::number(code))},
                                   {u"parsed_code"_s, code},
                                   {u"received_at"_s, answer.value(u"created_at"_s)},
                                   {u"processed"_s, 0}});
    }
    // The two sources were appended one after the other and are merged by time here. On equal
    // times the stable sort leaves inbox replies ahead of button answers.
    std::stable_sort(replies.begin(), replies.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"received_at"_s).toString() < b.value(u"received_at"_s).toString();
    });
    QJsonArray out;
    for (QJsonObject reply : replies) {
        reply.insert(u"matched_template"_s, item->value(u"template_key"_s));
        out.append(reply);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"outbox"_s, outboxOut(*item, out.size())}, {u"replies"_s, out}});
}

RouteReply chatConversations(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString own = callerKey(who);
    QHash<QString, QList<QJsonObject>> byConversation;
    // A QHash has no dependable order, so this list remembers in which order the conversations
    // first appeared.
    QStringList order;
    for (const QJsonObject &doc : backend.store().documents(kChat, who.daycareId)) {
        const QString id = doc.value(u"conversation_id"_s).toString();
        if (!isChatParticipant(id, own))
            continue;
        if (!byConversation.contains(id))
            order.append(id);
        byConversation[id].append(doc);
    }
    QList<QJsonObject> conversations;
    for (const QString &id : std::as_const(order)) {
        Participant other;
        try {
            other = otherParty(backend, who, id);
        } catch (const ApiError &) {
            continue; // a party who left: the conversation is no longer offered
        }
        const QList<QJsonObject> thread = threadOf(backend, who.daycareId, id);
        // constLast() needs a thread that is not empty, which holds because the id was taken from
        // a stored message of this daycare.
        const QJsonObject &last = thread.constLast();
        // Unread means written by the other party and without a read_at text. chatMessages marks
        // messages by the same test, so opening the thread brings this to 0.
        qint64 unread = 0;
        for (const QJsonObject &message : thread)
            if (message.value(u"sender_key"_s).toString() != own && !message.value(u"read_at"_s).isString())
                ++unread;
        conversations.append(QJsonObject{{u"conversation_id"_s, id},
                                         {u"other_name"_s, displayName(other.record)},
                                         {u"other_type"_s, userTypeText(other.type)},
                                         {u"last_message"_s, last.value(u"body"_s).toString()},
                                         {u"last_at"_s, last.value(u"created_at"_s).toString()},
                                         {u"unread_count"_s, unread}});
    }
    std::stable_sort(conversations.begin(), conversations.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"last_at"_s).toString() > b.value(u"last_at"_s).toString();
    });
    QJsonArray out;
    for (const QJsonObject &c : std::as_const(conversations))
        out.append(c);
    return RouteReply::ok({{u"success"_s, true}, {u"conversations"_s, out}});
}

RouteReply chatMessages(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString id = request.query.queryItemValue(u"conversation_id"_s, QUrl::FullyDecoded);
    // Called for its refusal; the participant it returns is not needed.
    otherParty(backend, who, id);
    const QString own = callerKey(who);
    const QString since = storedTimeOf(request.query.queryItemValue(u"since"_s, QUrl::FullyDecoded));
    QJsonArray out;
    for (QJsonObject message : threadOf(backend, who.daycareId, id)) {
        const bool mine = message.value(u"sender_key"_s).toString() == own;
        // Marking comes before the `since` filter, so a message the filter holds back is marked as
        // read too. `message` is a copy, hence the explicit update, and a message already read
        // keeps its first time.
        if (!mine && !message.value(u"read_at"_s).isString()) {
            message.insert(u"read_at"_s, Backend::formatTime(backend.now()));
            backend.store().update(kChat, message.value(u"id"_s).toInteger(), message);
        }
        const QString created = message.value(u"created_at"_s).toString();
        // The bound itself is excluded, so a client that sends the created_at of its last message
        // does not get it again: with since at 09:07:00, a message of 09:07:01 passes and one of
        // 09:07:00 does not.
        if (!since.isEmpty() && created <= since)
            continue;
        out.append(QJsonObject{{u"id"_s, message.value(u"id"_s)},
                               {u"body"_s, message.value(u"body"_s).toString()},
                               {u"is_mine"_s, mine},
                               {u"created_at"_s, created},
                               {u"sender_name"_s, message.value(u"sender_name"_s).toString()}});
    }
    return RouteReply::ok({{u"success"_s, true}, {u"messages"_s, out}});
}

RouteReply sendChatMessage(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString id = textField(body, u"conversation_id"_s);
    // The right to the conversation is checked before the text, so an outsider gets 403 whatever
    // the body holds.
    otherParty(backend, who, id);
    const QString text = textField(body, u"body"_s).trimmed();
    if (text.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"ההודעה ריקה."_s,
                       {{u"params"_s, QJsonArray{u"body"_s}}});
    // size() counts UTF-16 units after trimming, so a character outside the basic plane, such as
    // an emoji, takes two of the 2000.
    if (text.size() > kChatBodyLongest)
        throw ApiError(400, u"rest_invalid_param"_s, u"ההודעה ארוכה מדי."_s, {{u"params"_s, QJsonArray{u"body"_s}}});
    const QString created = Backend::formatTime(backend.now());
    // No read_at is stored: its absence is what makes the message unread for the other party.
    const qint64 messageId = backend.store().insert(kChat, who.daycareId,
                                                    {{u"conversation_id"_s, id},
                                                     {u"sender_key"_s, callerKey(who)},
                                                     {u"sender_name"_s, displayName(who.record)},
                                                     {u"body"_s, text},
                                                     {u"created_at"_s, created}});
    return RouteReply::ok({{u"success"_s, true}, {u"message_id"_s, messageId}, {u"created_at"_s, created}}, 201);
}

// Lists the people a parent can open a chat with. `type` and `id` are the two halves of a
// participant key, such as "employee" and 7 for "employee_7".
RouteReply messagingManagers(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonArray out;
    const auto add = [&out](const QJsonObject &doc, const QString &type) {
        out.append(QJsonObject{{u"id"_s, doc.value(u"id"_s)},
                               {u"type"_s, type},
                               {u"name"_s, displayName(doc)},
                               {u"profile_photo_url"_s, doc.value(u"profile_photo_url"_s).toString()}});
    };
    for (const QJsonObject &doc :
         backend.store().documents(backend.settings().collectionFor(UserType::Owner), who.daycareId))
        if (isActiveRecord(doc))
            add(doc, u"owner"_s);
    for (const QJsonObject &doc :
         backend.store().documents(backend.settings().collectionFor(UserType::Employee), who.daycareId))
        if (isActiveRecord(doc) && isManagerRecord(doc))
            add(doc, u"employee"_s);
    return RouteReply::ok({{u"success"_s, true}, {u"managers"_s, out}});
}

// Changes nothing in the store. The counts cover the whole audience, while the sample stops after
// the first five people in store order.
RouteReply broadcastPreview(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QList<QJsonObject> people =
        recipientsOf(backend, who, request.query.queryItemValue(u"audience"_s, QUrl::FullyDecoded));
    QJsonArray sample;
    for (const QJsonObject &doc : people) {
        if (sample.size() >= kSampleSize)
            break;
        const QString email = doc.value(u"email"_s).toString().trimmed();
        sample.append(email.isEmpty() ? displayName(doc) : displayName(doc) + u" — "_s + email);
    }
    return RouteReply::ok({{u"success"_s, true},
                           {u"count"_s, qint64(people.size())},
                           {u"reachable_email"_s, reachableByEmail(people)},
                           {u"sample"_s, sample}});
}

// The checks come before the single insert, so a refused request leaves no row behind. That row
// records the mailing as a whole, with the number of recipients and not their list.
RouteReply broadcastSend(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString audience = textField(body, u"audience"_s);
    const QList<QJsonObject> people = recipientsOf(backend, who, audience);
    const QString subject = textField(body, u"subject"_s).trimmed();
    const QString text = textField(body, u"body"_s).trimmed();
    if (subject.isEmpty() || text.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר נושא או תוכן."_s,
                       {{u"params"_s, QJsonArray{u"subject"_s, u"body"_s}}});
    if (subject.size() > kSubjectLongest || text.size() > kMailBodyLongest)
        throw ApiError(400, u"rest_invalid_param"_s, u"הנושא או התוכן ארוכים מדי."_s);
    QStringList channels;
    // A value that is not text reads as an empty string and is refused as an unknown channel.
    // Repeats collapse to one, and a missing list ends in the refusal below the loop.
    for (const QJsonValue &value : body.value(u"channels"_s).toArray()) {
        const QString channel = value.toString();
        if (channel != u"email"_s && channel != u"push"_s)
            throw ApiError(400, u"rest_invalid_param"_s, u"ערוץ לא מוכר."_s,
                           {{u"params"_s, QJsonArray{u"channels"_s}}});
        if (!channels.contains(channel))
            channels.append(channel);
    }
    if (channels.isEmpty())
        throw ApiError(400, u"rest_invalid_param"_s, u"בחר/י לפחות ערוץ אחד."_s,
                       {{u"params"_s, QJsonArray{u"channels"_s}}});
    const qint64 count = people.size();
    // An empty audience is not above a threshold of 0 either, so it is recorded as sent with 0
    // recipients.
    const bool queued = count > approvalThreshold(backend, who.daycareId);
    // A channel that was not chosen counts 0. For 10 people, 7 of them with an address, and both
    // channels, this gives 7 e-mails and 10 pushes.
    const qint64 emails = channels.contains(u"email"_s) ? reachableByEmail(people) : 0;
    const qint64 pushes = channels.contains(u"push"_s) ? count : 0;
    backend.store().insert(kMailings, who.daycareId,
                           {{u"audience"_s, audience},
                            {u"subject"_s, subject},
                            {u"body"_s, text},
                            {u"channels"_s, QJsonArray::fromStringList(channels)},
                            {u"recipients"_s, count},
                            {u"status"_s, queued ? u"pending_approval"_s : u"sent"_s},
                            {u"sender_type"_s, userTypeText(who.type)},
                            {u"sender_id"_s, who.userId},
                            {u"created_at"_s, Backend::formatTime(backend.now())}});
    if (queued)
        return RouteReply::ok({{u"success"_s, true}, {u"queued_for_approval"_s, true}, {u"recipients"_s, count}});
    return RouteReply::ok({{u"success"_s, true},
                           {u"queued_for_approval"_s, false},
                           {u"email"_s, QJsonObject{{u"accepted"_s, emails}, {u"attempted"_s, emails}}},
                           {u"push"_s, QJsonObject{{u"attempted"_s, pushes}}}});
}

} // namespace nuvela::backend::message_followup
