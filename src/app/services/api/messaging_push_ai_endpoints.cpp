/*
 * Builds the requests for messages, chat, broadcasts, push preferences and the assistant, and
 * sends them along one of two routes. Message, chat and push calls go straight to call() with
 * parse(). The broadcast/send, broadcast/preview and assistant calls go through
 * typedObjectOrEmpty, which fixes the typed request, the reply shape and the rethrow() mode in one
 * place. Arguments are passed on without range or content checks, apart from the recipient id that
 * picks the path in sendMessage.
 */
#include "services/api/messaging_push_ai_endpoints.h"

#include "services/api/json_body.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using nuvela::jsonbody::putIfGiven;

namespace nuvela {

// Moving a new call onto this helper changes how its failures and empty replies reach the caller,
// not just its wording. The request is taken by value and moved on, so callers can finish building
// it in the argument itself.
QCoro::Task<QJsonObject> MessagingPushAiEndpoints::typedObjectOrEmpty(QString token, ApiRequest request)
{
    return call(token, std::move(request).typed(), shape::objectOrEmpty, rethrow());
}

// Messaging, chat, broadcast and push preferences.

QCoro::Task<> MessagingPushAiEndpoints::sendMessage(QString token, qint64 recipientId, QString message)
{
    // These two keys go out on both paths, so `recipient_type` says "parent" even when no
    // recipient id follows.
    OrderedJson body = jsonbody::ordered({{u"message"_s, message}, {u"recipient_type"_s, u"parent"_s}});
    QString path = u"/messages"_s;
    // The path and the extra key change together. Id 7 posts to /owner/messages with
    // `recipient_id` 7 as the last key; id 0 or -1 posts to /messages without that key.
    if (recipientId > 0) {
        path = u"/owner/messages"_s;
        body.insert(u"recipient_id"_s, recipientId);
    }
    return call(token, ApiRequest::post(path).withBody(body), shape::nothing, parse());
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::getMessageConversation(QString token, qint64 messageId)
{
    return call(token, ApiRequest::get(ApiPath(u"/messages/conversation") / messageId), shape::object, parse());
}

// The conversation id is a text and travels as a query value, not as a path segment like the
// numeric message id above.
QCoro::Task<QList<QJsonObject>> MessagingPushAiEndpoints::getChatMessages(QString token, QString conversationId,
                                                                          std::optional<QString> since)
{
    return call(token,
                ApiRequest::get(u"/chat/messages"_s)
                    .withQuery(u"conversation_id"_s, conversationId)
                    .withOptionalQuery(u"since"_s, since),
                shape::list(u"messages"_s), parse());
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::broadcastSend(QString token, QString audience, QString subject,
                                                                 QString body, QStringList channels)
{
    // All four keys are sent even when a text is empty or the channel list has no entries;
    // channels keep the caller's order.
    const OrderedJson json = jsonbody::ordered({{u"audience"_s, audience},
                                                {u"subject"_s, subject},
                                                {u"body"_s, body},
                                                {u"channels"_s, jsonbody::textArray(channels)}});
    return typedObjectOrEmpty(token, ApiRequest::post(u"/broadcast/send"_s).withBody(json));
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::broadcastPreview(QString token, QString audience)
{
    return typedObjectOrEmpty(token, ApiRequest::get(u"/broadcast/preview"_s).withQuery(u"audience"_s, audience));
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::messagingQuickReply(QString token, QString key,
                                                                       std::optional<QString> label,
                                                                       std::optional<qint64> messageId,
                                                                       std::optional<qint64> missingItemId)
{
    // Built step by step because the required `key` sits between optional ones. With key "ok" and
    // message id 12 alone, the body is {"message_id":12,"key":"ok"}. Ids are tested only for
    // presence, so a given 0 is sent, and nothing here stops both ids from going out together.
    OrderedJson body;
    putIfGiven(body, u"message_id"_s, messageId);
    putIfGiven(body, u"missing_item_id"_s, missingItemId);
    body.insert(u"key"_s, key);
    putIfGiven(body, u"label"_s, label);
    return call(token, ApiRequest::post(u"/messaging/quick-reply"_s).withBody(body), shape::object, parse());
}

// The action text goes out as given; a value other than the two listed in the header is not caught
// here.
QCoro::Task<QJsonObject> MessagingPushAiEndpoints::messagingAck(QString token, qint64 messageId, QString action)
{
    return call(token,
                ApiRequest::post(u"/messaging/ack"_s)
                    .withBody(jsonbody::ordered({{u"message_id"_s, messageId}, {u"action"_s, action}})),
                shape::object, parse());
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::getPushPreferences(QString token)
{
    return call(token, ApiRequest::get(u"/push/preferences"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::getPushSoundPref(QString token)
{
    return call(token, ApiRequest::get(u"/push/sound-prefs"_s), shape::object, parse());
}

// The assistant.

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::aiHistory(QString token)
{
    // The limit of 8 is fixed, so a caller that needs a longer history has to have this line
    // changed.
    return typedObjectOrEmpty(token, ApiRequest::get(u"/ai/history"_s).withQuery(u"limit"_s, 8));
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::aiQuota(QString token)
{
    return typedObjectOrEmpty(token, ApiRequest::get(u"/ai/quota"_s));
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::aiTools(QString token)
{
    return typedObjectOrEmpty(token, ApiRequest::get(u"/ai/tools"_s));
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::aiActionPostPubler(QString token, QString text)
{
    // A plain QJsonObject is enough here, since a single key has no order to keep.
    return typedObjectOrEmpty(token,
                              ApiRequest::post(u"/ai/action/post-publer"_s).withBody(QJsonObject{{u"text"_s, text}}));
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::aiActionSaveToJournal(QString token, QString text,
                                                                         std::optional<qint64> classId)
{
    // `class_id` follows the text and is absent when no class is given; an id of 0 counts as
    // given.
    OrderedJson body = jsonbody::ordered({{u"text"_s, text}});
    putIfGiven(body, u"class_id"_s, classId);
    return typedObjectOrEmpty(token, ApiRequest::post(u"/ai/action/save-to-journal"_s).withBody(body));
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::aiActionAddToSchedule(QString token, QString title,
                                                                         QString startTime, QString endTime,
                                                                         QString description,
                                                                         std::optional<qint64> classId)
{
    // The four texts are always present, an empty description going out as "". The times are
    // passed through as text: their format is not checked, nor is the start compared with the end.
    OrderedJson body = jsonbody::ordered(
        {{u"title"_s, title}, {u"start_time"_s, startTime}, {u"end_time"_s, endTime}, {u"description"_s, description}});
    putIfGiven(body, u"class_id"_s, classId);
    return typedObjectOrEmpty(token, ApiRequest::post(u"/ai/action/add-to-schedule"_s).withBody(body));
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::aiActionSendParents(QString token, qint64 sessionId, QString text)
{
    return typedObjectOrEmpty(token,
                              ApiRequest::post(u"/ai/action/send-parents"_s)
                                  .withBody(jsonbody::ordered({{u"session_id"_s, sessionId}, {u"text"_s, text}})));
}

QCoro::Task<QJsonObject> MessagingPushAiEndpoints::aiTranslate(QString token, QString text, QString targetLang)
{
    return typedObjectOrEmpty(token,
                              ApiRequest::post(u"/ai/translate"_s)
                                  .withBody(jsonbody::ordered({{u"text"_s, text}, {u"target_lang"_s, targetLang}})));
}

// The rating is sent unchanged, so keeping it to 1 or -1 is up to the caller.
QCoro::Task<QJsonObject> MessagingPushAiEndpoints::aiFeedback(QString token, qint64 sessionId, int rating)
{
    return typedObjectOrEmpty(token,
                              ApiRequest::post(u"/ai/feedback"_s)
                                  .withBody(jsonbody::ordered({{u"session_id"_s, sessionId}, {u"rating"_s, rating}})));
}

// The caller's object is the whole body, with no merging into earlier settings here. QJsonObject
// keeps its keys sorted, so they don't go out in the order the caller added them.
QCoro::Task<QJsonObject> MessagingPushAiEndpoints::aiUserSettingsSet(QString token, QJsonObject settings)
{
    return typedObjectOrEmpty(token, ApiRequest::put(u"/ai/user-settings"_s).withBody(settings));
}

} // namespace nuvela
