#pragma once

// What the messages that went out over outside channels, their replies, the
// one-to-one chat and the operational mailing derive from the backend's
// records without any screen: the channel and status looks of the
// communication centre, the filter chips, the quick-reply labels of a
// template, the text of a message built from a template, the chat's
// conversation ids and time labels, and the mailing's preview and result
// lines.

#include "models/message.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::message_followup {

// ---- The communication centre ----

// A channel's colour (0xAARRGGBB): WhatsApp, SMS, e-mail and push each their own, grey
// for any other.
quint32 channelColor(const QString &channel);
// An outgoing item's icon of its channel (WhatsApp, e-mail and push each
// their own; SMS and any other share one); incoming replies share one icon.
QString channelIcon(const QString &channel, bool incoming);

struct StatusLook {
    QString label;
    quint32 color = 0; // 0xAARRGGBB
};
// A send status's label and colour; an unknown status shows its own text in grey.
StatusLook statusLook(const QString &status);

// The filter chips (key, label): "הכל", "WhatsApp", "SMS" and, unless
// `incomingOnly`, "מייל" and "פוש".
QList<QPair<QString, QString>> channelChips(bool incomingOnly);
// The `channel` a chip asks for: none for "all".
std::optional<QString> channelQuery(const QString &key);

// "נשלח ע"י: " and the sender name, or "מערכת" without one.
QString senderLine(const OutboxItem &item);
// The recipient in the conversation view: the name when present (even
// empty), else the phone, else "—".
QString conversationRecipient(const OutboxItem &item);

// ---- The notification detail ----

// The quick-reply labels of a template key, by the first prefix it starts with.
QStringList actionLabelsFor(const QString &templateKey);
// The label of `code` (counted from 1), or "תגובה " and the code.
QString actionLabel(const QString &templateKey, int code);
// The rendered body when not blank, else the topic summary when not empty,
// else the fixed invitation to answer.
QString renderTemplateBody(const OutboxItem &item);

// ---- The chat ----

// "<daycare>:<a>:<b>" with the two participant keys in ascending order.
QString chatConversationId(qint64 daycareId, const QString &firstKey, const QString &secondKey);
// The list's line of the latest message: cut to 80 characters and "..."
// when longer.
QString lastMessagePreview(const QString &text);
// A time label of the list: "HH:mm" today (as `now` tells), else
// "dd/MM HH:mm"; an unreadable text is shown as it came.
QString chatListTime(const QString &text, const QDateTime &now);
// A bubble's time: empty without `created_at`, "HH:mm" of it, or of `now`
// when it cannot be read.
QString bubbleTime(const QJsonValue &createdAt, const QDateTime &now);
// `now` in ISO 8601 without a zone designator.
QString localIsoTime(const QDateTime &now);

// ---- The operational mailing ----

struct BroadcastPreview {
    qint64 count = 0;
    qint64 reachableEmail = 0;
    QStringList sample;
    static BroadcastPreview fromJson(const QJsonObject &reply);
};
// The confirmation's question: "לשלוח ל-<n> נמענים בקהל "<audience>"?".
QString broadcastConfirmText(qint64 count, const QString &audience);
// The line after a send: the approval line, or the delivery counts.
QString broadcastResultText(const QJsonObject &reply);

} // namespace nuvela::message_followup
