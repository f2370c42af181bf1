#pragma once

#include "models/message.h"
#include "services/api/api_core.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

// What the broadcast composer sends. Empty texts and an empty recipient
// list are left out; the channels always go.
struct MessagingBroadcast {
    QStringList channels; // e.g. "push", "email"
    std::optional<qint64> classId;
    std::optional<QString> group;
    std::optional<QString> imagePath; // given and not empty: sent as a multipart form
    QString message;
    QList<QJsonObject> recipients;
    std::optional<QDateTime> scheduledAt; // sent as "yyyy-MM-dd HH:mm:00" of its own fields
    std::optional<QString> subject;
};

// The daycare's messages, the communication centre's inbox and outbox, the
// answers to messages, the manager's handling of parents' event requests,
// the broadcast composer and the chat.
class MessagingEndpoints : public virtual ApiCore {
public:
    QCoro::Task<QList<Message>> getMessages(QString token);
    QCoro::Task<QJsonObject> getMessagesInbox(QString token, std::optional<QString> channel = std::nullopt);
    QCoro::Task<QJsonObject> getMessagesOutbox(QString token, std::optional<QString> channel = std::nullopt);
    QCoro::Task<QJsonObject> respondToMessage(QString token, qint64 messageId, int actionCode,
                                              std::optional<QString> freeText = std::nullopt);
    QCoro::Task<> markNuvelaMessageManagerRead(QString token, qint64 messageId);
    QCoro::Task<> declineParentEventRequest(QString token, qint64 messageId,
                                            std::optional<QString> managerNote = std::nullopt);
    QCoro::Task<QJsonObject> approveParentEventRequest(QString token, qint64 messageId,
                                                       std::optional<QString> eventDate = std::nullopt,
                                                       std::optional<QString> managerNote = std::nullopt,
                                                       std::optional<QString> startTime = std::nullopt,
                                                       std::optional<QString> title = std::nullopt);

    // The broadcast composer.
    QCoro::Task<QJsonObject> getMessagingTemplates(QString token);
    QCoro::Task<QJsonObject> getMessagingComposeOptions(QString token);
    QCoro::Task<QJsonObject> messagingBroadcast(QString token, MessagingBroadcast broadcast);

    // The chat.
    QCoro::Task<QList<QJsonObject>> getChatConversations(QString token);
    QCoro::Task<QJsonObject> sendChatMessage(QString token, QString conversationId, QString body);

private:
    QCoro::Task<QJsonObject> getMessageBox(QString token, QString path, std::optional<QString> channel);
};

} // namespace nuvela
