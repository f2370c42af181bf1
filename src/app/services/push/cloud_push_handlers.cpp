/*
 * Turns a data-only push into a local notification: onBackgroundMessage() filters,
 * showInlineActionNotification() builds the texts and the tag, and quickReplies() parses the
 * buttons. Display gets up to two tries, with replies and then without. A tapped action is only
 * logged.
 */
#include "services/push/cloud_push_handlers.h"

#include "services/platform/desktop_notifier.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::cloud_push {

QList<QPair<QString, QString>> quickReplies(const QVariantMap &data)
{
    QList<QPair<QString, QString>> out;
    // Missing or malformed JSON gives a document whose array() is empty, so the result is an empty
    // list and not an error.
    const QJsonDocument doc = QJsonDocument::fromJson(data.value(u"quick_replies"_s).toString().toUtf8());
    for (const QJsonValue &entry : doc.array()) {
        const QString key = entry.toObject().value(u"key"_s).toString();
        const QString label = entry.toObject().value(u"label"_s).toString();
        if (key.isEmpty() || label.isEmpty())
            continue;
        out.append({key, label});
        // The limit counts accepted entries: of five entries where only the first lacks a label,
        // the second to fourth are returned.
        if (out.size() == 3)
            break;
    }
    return out;
}

QCoro::Task<> showInlineActionNotification(QVariantMap data)
{
    const QString title = data.value(u"_title"_s, u"Nuvela"_s).toString();
    const QString body = data.value(u"_body"_s).toString();
    const QString tag = u"nuvela-cloud-"_s + data.value(u"outbox_id"_s).toString();
    // C++ allows no co_await inside a catch handler, so this flag carries the outcome out and the
    // second try follows the first block.
    bool shown = false;
    try {
        // Quick replies answer a message.
        shown = co_await DesktopNotifier::instance().show({tag, title, body, quickReplies(data), true});
    } catch (...) {
    }
    if (shown)
        co_return;
    try {
        co_await DesktopNotifier::instance().show(
            {tag, title, body.isEmpty() ? u"פתח את האפליקציה לצפייה"_s : body, {}, true});
    } catch (...) {
    }
}

QCoro::Task<> onBackgroundMessage(CloudPushMessage message)
{
    qCInfo(lcPush).noquote() << u"Background message: "_s + message.messageId;
    if (!message.hasNotification && message.data.value(u"_inline_actions"_s).toString() == u"1"_s)
        co_await showInlineActionNotification(message.data);
}

void onBackgroundActionTap(const QString &actionId, const QString &payload)
{
    qCInfo(lcPush).noquote() << u"BG notif action tapped: "_s + actionId + u" payload="_s + payload;
}

} // namespace nuvela::cloud_push
