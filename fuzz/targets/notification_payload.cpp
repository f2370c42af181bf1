// A push notification's payload as a tap or a quick action reads it: the
// input is the payload (a JSON object whose members arrive as values of
// any kind), and, as well, the whole input as the `quick_replies` and
// `action_codes` texts. A reply code is above 0 and stands in the list; a
// label is not empty and is the label of an entry with that key.

#include "services/shell/notification_payload.h"
#include "support/fuzz_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::require;

namespace {

void checkCodes(const QString &text)
{
    const QList<int> codes = notificationActionCodes(text);
    if (codes.isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    require(doc.isArray(), "reply codes from a text that is no list", text);
    require(codes.size() <= doc.array().size(), "more reply codes than the list has", text);
    for (const int code : codes)
        require(code > 0, "a reply code that is not above 0", text);
}

// `replies`: the payload's quick replies as a JSON list (or none).
void checkLabel(const QVariantMap &payload, const QString &key, const QJsonArray &replies)
{
    const std::optional<QString> label = labelForQuickReply(payload, key);
    if (!label)
        return;
    require(!label->isEmpty(), "an empty quick-reply label");
    bool found = false;
    for (const QJsonValue &entry : replies)
        found = found
            || (entry.toObject().value(u"key"_s).toVariant().toString() == key
                && entry.toObject().value(u"label"_s).toVariant().toString() == *label);
    require(found, "a quick-reply label that is no entry's of that key", *label);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw = fuzz::bytesOf(data, size);
    const QString text = QString::fromUtf8(raw);
    checkCodes(text);
    const QVariantMap asText{{u"quick_replies"_s, text}, {u"action_codes"_s, text}};
    const QJsonArray textReplies = QJsonDocument::fromJson(text.toUtf8()).array();
    checkLabel(asText, u"resp_1"_s, textReplies);
    checkLabel(asText, u"ack_seen"_s, textReplies);

    const std::optional<QJsonValue> value = fuzz::jsonValueOf(raw);
    if (!value || !value->isObject())
        return 0;
    const QVariantMap payload = value->toObject().toVariantMap();
    checkCodes(payload.value(u"action_codes"_s).toString());
    const QJsonArray replies = QJsonDocument::fromJson(payload.value(u"quick_replies"_s).toString().toUtf8()).array();
    checkLabel(payload, payload.value(u"quick_action"_s).toString(), replies);
    // Every key the quick replies name, once each.
    QStringList keys;
    for (const QJsonValue &entry : replies) {
        const QString key = entry.toObject().value(u"key"_s).toVariant().toString();
        if (keys.contains(key))
            continue;
        keys.append(key);
        checkLabel(payload, key, replies);
    }
    return 0;
}
