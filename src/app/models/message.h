#pragma once

// Messages: in-app messages (Message) and the communication centre's
// outgoing messages (OutboxItem), the replies to them (InboxItem) and the
// two together (Conversation).

#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// An in-app message between the daycare, its staff and parents; it can
// carry a parent's request about an event.
struct Message {
    qint64 id = 0;
    qint64 daycareId = 0;
    std::optional<QString> senderType;
    std::optional<QString> senderId;
    std::optional<QString> recipientType;
    std::optional<QString> recipientId;
    std::optional<QString> subject;
    std::optional<QString> body; // `body`, else `message`
    std::optional<QString> imageUrl;
    std::optional<QString> senderName;
    bool isRead = false;
    std::optional<QString> readAt;
    std::optional<QDateTime> createdAt;
    std::optional<QString> parentEventRequestStatus;
    std::optional<QString> parentEventRequestData;
    std::optional<QString> managerReadAt;

    static Message fromJson(const QJsonObject &json);

    // id, daycare_id, the sender, recipient, subject, body and sender name
    // when present, is_read as 1/0, read_at when present. The image, the
    // creation time, the event request and manager_read_at are not written.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }

    // Request data is present and the request's status is absent, empty
    // or "pending".
    bool isPendingParentEventRequest() const;

    // "Message(id: 1, subject: ..., isRead: false)"
    QString toString() const;
};

// One outgoing message of the communication centre.
struct OutboxItem {
    qint64 id = 0;
    std::optional<QString> senderName;
    QString templateKey;
    QString channel = QStringLiteral("whatsapp");
    std::optional<QString> recipientPhone;
    std::optional<QString> recipientName;
    std::optional<QString> topicSummary;
    std::optional<QString> renderedBody;
    QString sendStatus = QStringLiteral("queued");
    std::optional<QString> sendError;
    std::optional<QDateTime> sentAt;
    qint64 replyCount = 0;

    static OutboxItem fromJson(const QJsonObject &json);
};

// One incoming reply, as the backend matched it to an outgoing message.
struct InboxItem {
    qint64 id = 0;
    std::optional<QDateTime> receivedAt;
    QString channel = QStringLiteral("whatsapp");
    QString senderPhone;
    QString replyText;
    std::optional<qint64> parsedCode;
    std::optional<qint64> matchedOutboxId;
    std::optional<QString> matchedTemplate;
    std::optional<QString> matchedTopic;
    bool processed = false;
    std::optional<QString> actionTaken;

    static InboxItem fromJson(const QJsonObject &json);
};

// One outgoing message with its replies.
struct Conversation {
    OutboxItem outbox;
    QList<InboxItem> replies;

    // Throws ReplyShapeError when `outbox` is present but not an object,
    // `replies` present but not an array, or a reply is not an object.
    static Conversation fromJson(const QJsonObject &json);
};

// The backend's date-time texts: every blank read as "T", then ISO 8601.
std::optional<QDateTime> readBackendDateTime(const QJsonValue &value);

} // namespace nuvela
