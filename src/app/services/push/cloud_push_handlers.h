#pragma once

// What a cloud push client would call for messages that arrive while the
// program is not in front, and for taps on the quick replies of such a
// notification. The desktop registers no cloud push client, so nothing
// calls these; they are kept for the platforms that have one.

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

namespace nuvela {

struct CloudPushMessage {
    QString messageId;
    bool hasNotification = false; // the platform shows it itself
    QVariantMap data;
};

namespace cloud_push {

// Prints "Background message: <id>" and, for a data-only message whose
// `_inline_actions` is "1", shows it as a local notification.
QCoro::Task<> onBackgroundMessage(CloudPushMessage message);
// Title `_title` ("Nuvela" when absent), body `_body`, up to three quick
// replies from `quick_replies` (a JSON list of {key, label}, both non-empty);
// when that fails, once more without replies, with "פתח את האפליקציה לצפייה"
// for an empty body. A second failure is swallowed.
QCoro::Task<> showInlineActionNotification(QVariantMap data);
// The quick replies that `quick_replies` names, at most three.
QList<QPair<QString, QString>> quickReplies(const QVariantMap &data);
// Prints "BG notif action tapped: <action> payload=<payload>".
void onBackgroundActionTap(const QString &actionId, const QString &payload);

} // namespace cloud_push

} // namespace nuvela
