/*
 * Describes each messaging call as one HTTP request and hands it to call() with the session token,
 * the expected reply shape and the parse() mode. None of the methods is a coroutine itself: each
 * returns the task it gets from call(), directly or through getMessageBox, and keeps nothing
 * between calls. Bodies with optional parts are built as OrderedJson, so the order of the insert
 * lines is the order of the keys sent. The broadcast alone has two encodings, a JSON body or a
 * multipart form, chosen by whether an image path is given.
 */
#include "services/api/messaging_endpoints.h"

#include "services/api/json_body.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using nuvela::jsonbody::putIfGiven;
using nuvela::jsonbody::putIfNotEmpty;

namespace nuvela {

namespace {

// "2026-03-05 09:07:00", written from the value's own date and clock fields
// (no conversion to another time zone).
QString scheduledAtText(const QDateTime &when)
{
    // Seconds are dropped, not rounded: 09:07:45 becomes "09:07:00". The text carries no offset or
    // zone name, so two values with the same clock fields in different zones give the same text.
    // Chaining arg() works here because the padded numbers put in never contain a "%" marker that
    // a later arg() could replace.
    const QDate date = when.date();
    const QTime time = when.time();
    return u"%1-%2-%3 %4:%5:00"_s.arg(date.year(), 4, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(time.hour(), 2, 10, QChar(u'0'))
        .arg(time.minute(), 2, 10, QChar(u'0'));
}

} // namespace

// Messages.

QCoro::Task<QList<Message>> MessagingEndpoints::getMessages(QString token)
{
    return call(token, ApiRequest::get(u"/messages"_s), shape::records<Message>(u"messages"_s), parse());
}

// Shared by the inbox and the outbox, which differ only in path. The limit of 100 and the offset
// of 0 are fixed here, so callers have no way to ask for a later page.
QCoro::Task<QJsonObject> MessagingEndpoints::getMessageBox(QString token, QString path, std::optional<QString> channel)
{
    return call(token,
                ApiRequest::get(path)
                    .withOptionalQuery(u"channel"_s, channel)
                    .withQuery(u"limit"_s, 100)
                    .withQuery(u"offset"_s, 0),
                shape::object, parse());
}

QCoro::Task<QJsonObject> MessagingEndpoints::getMessagesInbox(QString token, std::optional<QString> channel)
{
    return getMessageBox(token, u"/messages/inbox"_s, channel);
}

QCoro::Task<QJsonObject> MessagingEndpoints::getMessagesOutbox(QString token, std::optional<QString> channel)
{
    return getMessageBox(token, u"/messages/outbox"_s, channel);
}

QCoro::Task<QJsonObject> MessagingEndpoints::respondToMessage(QString token, qint64 messageId, int actionCode,
                                                              std::optional<QString> freeText)
{
    // An empty free text that was given still goes out as "", unlike the manager's notes below,
    // where an empty text counts as none.
    OrderedJson body = jsonbody::ordered({{u"action_code"_s, actionCode}});
    putIfGiven(body, u"free_text"_s, freeText);
    return call(token, ApiRequest::post(ApiPath(u"/messages/respond") / messageId).withBody(body), shape::object,
                parse());
}

QCoro::Task<> MessagingEndpoints::markNuvelaMessageManagerRead(QString token, qint64 messageId)
{
    return call(token, ApiRequest::post(ApiPath(u"/messages") / messageId / u"manager-read"), shape::nothing, parse());
}

QCoro::Task<> MessagingEndpoints::declineParentEventRequest(QString token, qint64 messageId,
                                                            std::optional<QString> managerNote)
{
    // Without a note the body has no keys, but it is still attached to the request.
    OrderedJson body;
    putIfNotEmpty(body, u"manager_note"_s, managerNote);
    return call(token, ApiRequest::post(ApiPath(u"/messages") / messageId / u"decline-event-request").withBody(body),
                shape::nothing, parse());
}

// The parameters are in a different order from the keys sent, which start with `title`. All four
// optional texts share one type, so the compiler won't notice two of them swapped at a call.
QCoro::Task<QJsonObject> MessagingEndpoints::approveParentEventRequest(QString token, qint64 messageId,
                                                                       std::optional<QString> eventDate,
                                                                       std::optional<QString> managerNote,
                                                                       std::optional<QString> startTime,
                                                                       std::optional<QString> title)
{
    OrderedJson body;
    putIfNotEmpty(body, u"title"_s, title);
    putIfNotEmpty(body, u"event_date"_s, eventDate);
    putIfNotEmpty(body, u"start_time"_s, startTime);
    putIfNotEmpty(body, u"manager_note"_s, managerNote);
    return call(token, ApiRequest::post(ApiPath(u"/messages") / messageId / u"approve-event-request").withBody(body),
                shape::object, parse());
}

// The broadcast composer.

QCoro::Task<QJsonObject> MessagingEndpoints::getMessagingTemplates(QString token)
{
    return call(token, ApiRequest::get(u"/messaging/templates"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> MessagingEndpoints::getMessagingComposeOptions(QString token)
{
    return call(token, ApiRequest::get(u"/messaging/compose-options"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> MessagingEndpoints::messagingBroadcast(QString token, MessagingBroadcast broadcast)
{
    // Recipients, channels and the scheduled time are converted once, before the encoding is
    // chosen, so both branches send the same values.
    QJsonArray recipients;
    for (const QJsonObject &recipient : std::as_const(broadcast.recipients))
        recipients.append(recipient);
    const QJsonArray channels = jsonbody::textArray(broadcast.channels);
    const std::optional<QString> scheduledAt =
        broadcast.scheduledAt ? std::optional<QString>(scheduledAtText(*broadcast.scheduledAt)) : std::nullopt;
    // Same test as putIfNotEmpty, needed separately because that helper fills JSON bodies and not
    // a MultipartForm.
    const auto given = [](const std::optional<QString> &text) { return text && !text->isEmpty(); };

    const QString path = u"/messaging/broadcast"_s;
    // An image path that is missing or empty falls through to the JSON body below. A field added
    // to one branch has to be added to the other too, or it would be lost depending on whether
    // there is an image.
    if (given(broadcast.imagePath)) {
        MultipartForm form;
        form.addText(u"message"_s, broadcast.message);
        if (given(broadcast.subject))
            form.addText(u"subject"_s, *broadcast.subject);
        if (!recipients.isEmpty())
            form.addJson(u"recipients"_s, recipients);
        if (given(broadcast.group))
            form.addText(u"group"_s, *broadcast.group);
        // Only presence is tested, so a class id of 0 is sent, here and in the JSON branch.
        if (broadcast.classId)
            form.addNumber(u"class_id"_s, *broadcast.classId);
        form.addJson(u"channels"_s, channels);
        if (scheduledAt)
            form.addText(u"scheduled_at"_s, *scheduledAt);
        // The full path is used to find the file; the name passed along with it is only the path's
        // last segment.
        form.addFile(u"image"_s, *broadcast.imagePath, MultipartForm::lastSegmentName(*broadcast.imagePath));
        return call(token, ApiRequest::post(path).withForm(std::move(form)), shape::object, parse());
    }
    OrderedJson body = jsonbody::ordered({{u"message"_s, broadcast.message}});
    putIfNotEmpty(body, u"subject"_s, broadcast.subject);
    if (!recipients.isEmpty())
        body.insert(u"recipients"_s, recipients);
    putIfNotEmpty(body, u"group"_s, broadcast.group);
    putIfGiven(body, u"class_id"_s, broadcast.classId);
    // Put in without a test, so an empty channel list goes out as [] while an empty recipient list
    // has no key at all.
    body.insert(u"channels"_s, channels);
    putIfGiven(body, u"scheduled_at"_s, scheduledAt);
    return call(token, ApiRequest::post(path).withBody(body), shape::object, parse());
}

// The chat.

QCoro::Task<QList<QJsonObject>> MessagingEndpoints::getChatConversations(QString token)
{
    return call(token, ApiRequest::get(u"/chat/conversations"_s), shape::list(u"conversations"_s), parse());
}

// `body` is the text of the chat message and becomes one key of the request body, next to the
// conversation id.
QCoro::Task<QJsonObject> MessagingEndpoints::sendChatMessage(QString token, QString conversationId, QString body)
{
    return call(token,
                ApiRequest::post(u"/chat/messages"_s)
                    .withBody(jsonbody::ordered({{u"conversation_id"_s, conversationId}, {u"body"_s, body}})),
                shape::object, parse());
}

} // namespace nuvela
