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
#include <QJsonParseError>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::require;

namespace {

// `parsed`: the text's UTF-8 bytes as JSON when the caller has read them.
void checkCodes(const QString &text, const QJsonDocument *parsed = nullptr)
{
    const QList<int> codes = notificationActionCodes(text);
    if (codes.isEmpty())
        return;
    const QJsonDocument doc = parsed ? *parsed : QJsonDocument::fromJson(text.toUtf8());
    require(doc.isArray(), "reply codes from a text that is no list", text);
    require(codes.size() <= doc.array().size(), "more reply codes than the list has", text);
    for (const int code : codes)
        require(code > 0, "a reply code that is not above 0", text);
}

// A quick-replies entry's key and label as texts, as a tap reads them.
struct Entry {
    QString key;
    QString label;
};

QList<Entry> entriesOf(const QJsonArray &replies)
{
    QList<Entry> entries;
    entries.reserve(replies.size());
    for (const QJsonValue &entry : replies) {
        const QJsonObject object = entry.toObject();
        entries.append(
            {object.value(u"key"_s).toVariant().toString(), object.value(u"label"_s).toVariant().toString()});
    }
    return entries;
}

// `entries`: the payload's quick replies as a JSON list (or none).
void checkLabel(const QVariantMap &payload, const QString &key, const QList<Entry> &entries)
{
    const std::optional<QString> label = labelForQuickReply(payload, key);
    if (!label)
        return;
    require(!label->isEmpty(), "an empty quick-reply label");
    const bool found = std::any_of(entries.cbegin(), entries.cend(),
                                   [&](const Entry &entry) { return entry.key == key && entry.label == *label; });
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
    const QByteArray utf8 = text.toUtf8();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    checkCodes(text, &doc);
    const QVariantMap asText{{u"quick_replies"_s, text}, {u"action_codes"_s, text}};
    const QList<Entry> textEntries = entriesOf(doc.array());
    checkLabel(asText, u"resp_1"_s, textEntries);
    checkLabel(asText, u"ack_seen"_s, textEntries);

    // The input as one JSON object: the document above when the input is
    // that text's bytes (valid UTF-8) without a byte-order mark, which the
    // reader of a value in a list would not pass over.
    if (error.error != QJsonParseError::NoError || !doc.isObject() || utf8 != raw || raw.startsWith("\xEF\xBB\xBF"))
        return 0;
    const QVariantMap payload = doc.object().toVariantMap();
    checkCodes(payload.value(u"action_codes"_s).toString());
    const QList<Entry> entries =
        entriesOf(QJsonDocument::fromJson(payload.value(u"quick_replies"_s).toString().toUtf8()).array());
    checkLabel(payload, payload.value(u"quick_action"_s).toString(), entries);
    // Every key the quick replies name, once each.
    QStringList keys;
    for (const Entry &entry : entries) {
        if (keys.contains(entry.key))
            continue;
        keys.append(entry.key);
        checkLabel(payload, entry.key, entries);
    }
    return 0;
}
