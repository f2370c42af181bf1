#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

// Messaging beyond the inbox and outbox (a message to a child's parents, a
// sent message with its replies, chat messages, the operational broadcast,
// notification quick replies and acknowledgements, push preferences) and
// the AI assistant's calls.
//
// The methods that answer {} for a reply without a body ask the client for
// a JSON object: any other kind of reply fails as a communication error.
class MessagingPushAiEndpoints : public virtual ApiCore {
public:
    // To the parents of child `recipientId` (owner path) when it is above
    // 0, else to the general message address.
    QCoro::Task<> sendMessage(QString token, qint64 recipientId, QString message);
    QCoro::Task<QJsonObject> getMessageConversation(QString token, qint64 messageId);
    QCoro::Task<QList<QJsonObject>> getChatMessages(QString token, QString conversationId,
                                                    std::optional<QString> since = std::nullopt);
    // `channels` holds "email" and/or "push".
    QCoro::Task<QJsonObject> broadcastSend(QString token, QString audience, QString subject, QString body,
                                           QStringList channels);
    QCoro::Task<QJsonObject> broadcastPreview(QString token, QString audience);
    QCoro::Task<QJsonObject> messagingQuickReply(QString token, QString key,
                                                 std::optional<QString> label = std::nullopt,
                                                 std::optional<qint64> messageId = std::nullopt,
                                                 std::optional<qint64> missingItemId = std::nullopt);
    // `action` is "seen" or "approved".
    QCoro::Task<QJsonObject> messagingAck(QString token, qint64 messageId, QString action);
    QCoro::Task<QJsonObject> getPushPreferences(QString token);
    QCoro::Task<QJsonObject> getPushSoundPref(QString token);

    // The assistant.
    QCoro::Task<QJsonObject> aiHistory(QString token);
    QCoro::Task<QJsonObject> aiQuota(QString token);
    QCoro::Task<QJsonObject> aiTools(QString token);
    QCoro::Task<QJsonObject> aiActionPostPubler(QString token, QString text);
    QCoro::Task<QJsonObject> aiActionSaveToJournal(QString token, QString text,
                                                   std::optional<qint64> classId = std::nullopt);
    QCoro::Task<QJsonObject> aiActionAddToSchedule(QString token, QString title, QString startTime, QString endTime,
                                                   QString description, std::optional<qint64> classId = std::nullopt);
    QCoro::Task<QJsonObject> aiActionSendParents(QString token, qint64 sessionId, QString text);
    QCoro::Task<QJsonObject> aiTranslate(QString token, QString text, QString targetLang);
    // `rating` is 1 or -1.
    QCoro::Task<QJsonObject> aiFeedback(QString token, qint64 sessionId, int rating);
    QCoro::Task<QJsonObject> aiUserSettingsSet(QString token, QJsonObject settings);

private:
    QCoro::Task<QJsonObject> typedObjectOrEmpty(QString token, ApiRequest request);
};

} // namespace nuvela
