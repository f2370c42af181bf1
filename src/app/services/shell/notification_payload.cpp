/*
 * Turns the text fields of a notification's payload into values the program can act on: whether
 * its type is a written message, the label of one quick reply, and the list of reply codes. The
 * two JSON readers parse their text afresh on each call and share no state. Text that does not
 * parse is logged to lcPushTap and gives an empty result. JSON that parses but is not an array
 * gives the same empty result without a log line.
 */
#include "services/shell/notification_payload.h"
#include "utils/json_readers.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Every payload value is read as text.
QString notificationField(const QVariantMap &payload, const QString &key)
{
    return payload.value(key).toString();
}

} // namespace

bool isMessageNotificationType(const QString &type)
{
    static const QStringList types{u"manager_message"_s, u"parent_message"_s, u"employee_message"_s,
                                   u"message_broadcast"_s, u"internal_message"_s};
    return types.contains(type);
}

std::optional<QString> labelForQuickReply(const QVariantMap &payload, const QString &key)
{
    const QString text = notificationField(payload, u"quick_replies"_s);
    // An absent field reads as empty text and ends here, before the parser could report it as an
    // error.
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCInfo(lcPushTap).noquote() << QString(
            u"[main/labelForQuickReply] jsonDecode of quick_replies failed — falling back to key as label: "_s
            + error.errorString());
        return std::nullopt;
    }
    if (!document.isArray())
        return std::nullopt;
    for (const QJsonObject &reply : safeObjectList(document.array())) {
        // Compared as text, so a reply whose key is the number 5 matches "5".
        if (reply.value(u"key"_s).toVariant().toString() != key)
            continue;
        const QString label = reply.value(u"label"_s).toVariant().toString();
        // The first entry with the key decides: an empty label ends the search, and a later entry
        // with the same key is not tried.
        if (label.isEmpty())
            return std::nullopt;
        return label;
    }
    return std::nullopt;
}

QList<int> notificationActionCodes(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCInfo(lcPushTap).noquote() << QString(u"[main/notificationTap] jsonDecode action_codes \""_s + text
                                               + u"\" failed — opening detail screen with no reply buttons: "_s
                                               + error.errorString());
        return {};
    }
    QList<int> codes;
    if (!document.isArray())
        return codes;
    for (const QJsonValue &entry : document.array()) {
        bool ok = false;
        // Numbers and numeric texts both count, entries that do not convert are skipped, and order
        // and duplicates stay. [3, " 4 ", 0, "x", 3] gives 3, 4, 3.
        const int code = entry.toVariant().toString().trimmed().toInt(&ok, 10);
        if (ok && code > 0)
            codes.append(code);
    }
    return codes;
}

} // namespace nuvela
