// A push notification's payload as a tap or a quick action reads it: the
// input is the payload (a JSON object whose members arrive as values of
// any kind), and, as well, the whole input as the `quick_replies` and
// `action_codes` texts. A reply code is above 0 and stands in the list; a
// label is not empty and is the label of an entry with that key.
//
// The target reads a text as JSON itself only where a check needs it:
// where the reader found reply codes or a label, and where the input may
// be a JSON object (its first character past a byte-order mark and JSON's
// spaces is a `{`).

#include "services/shell/notification_payload.h"
#include "support/fuzz_support.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using nuvela::fuzz::require;

namespace {

// The first character a JSON reader takes a value by, past a byte-order
// mark and the spaces JSON allows; none for a text of no more than those.
QChar leadOf(const QString &text)
{
    qsizetype at = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return c;
        ++at;
    }
    return {};
}

// `document()`: the text's UTF-8 bytes as JSON, asked for only when the
// reader finds codes.
template <typename Document>
void checkCodes(const QString &text, Document &&document)
{
    const QList<int> codes = notificationActionCodes(text);
    if (codes.isEmpty())
        return;
    const QJsonDocument &doc = document();
    require(doc.isArray(), "reply codes from a text that is no list", text);
    require(codes.size() <= doc.array().size(), "more reply codes than the list has", text);
    for (const int code : codes)
        require(code > 0, "a reply code that is not above 0", text);
}

void checkCodes(const QString &text)
{
    checkCodes(text, [&] { return QJsonDocument::fromJson(text.toUtf8()); });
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

// `entries()`: the payload's quick replies as a JSON list (or none), asked
// for only when the reader finds a label.
template <typename Entries>
void checkLabel(const QVariantMap &payload, const QString &key, Entries &&entries)
{
    const std::optional<QString> label = labelForQuickReply(payload, key);
    if (!label)
        return;
    require(!label->isEmpty(), "an empty quick-reply label");
    const QList<Entry> &list = entries();
    const bool found = std::any_of(list.cbegin(), list.cend(),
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
    const QByteArrayView raw(data, qsizetype(size));
    const QString text = QString::fromUtf8(raw);
    const QChar lead = leadOf(text);
    QByteArray utf8;
    QJsonParseError error{};
    std::optional<QJsonDocument> parsed;
    const auto doc = [&]() -> const QJsonDocument & {
        if (!parsed) {
            utf8 = text.toUtf8();
            parsed = QJsonDocument::fromJson(utf8, &error);
        }
        return *parsed;
    };
    checkCodes(text, doc);

    const QVariantMap asText{{u"quick_replies"_s, text}, {u"action_codes"_s, text}};
    std::optional<QList<Entry>> textEntries;
    const auto entries = [&]() -> const QList<Entry> & {
        if (!textEntries)
            textEntries = entriesOf(doc().array());
        return *textEntries;
    };
    if (lead == u'[') {
        checkLabel(asText, u"resp_1"_s, entries);
        checkLabel(asText, u"ack_seen"_s, entries);
    } else {
        // A text that is no list: the reader refuses it before it looks
        // at the key, so one of the two keys, in turn by the input's length.
        checkLabel(asText, size % 2 ? u"resp_1"_s : u"ack_seen"_s, entries);
    }

    // The input as one JSON object: the document above when the input is
    // that text's bytes (valid UTF-8) without a byte-order mark, which the
    // reader of a value in a list would not pass over.
    if (lead != u'{' || raw.startsWith("\xEF\xBB\xBF"))
        return 0;
    if (!doc().isObject() || error.error != QJsonParseError::NoError || QByteArrayView(utf8) != raw)
        return 0;
    const QVariantMap payload = parsed->object().toVariantMap();
    checkCodes(payload.value(u"action_codes"_s).toString());
    const QList<Entry> payloadEntries =
        entriesOf(QJsonDocument::fromJson(payload.value(u"quick_replies"_s).toString().toUtf8()).array());
    const auto given = [&]() -> const QList<Entry> & { return payloadEntries; };
    checkLabel(payload, payload.value(u"quick_action"_s).toString(), given);
    // Every key the quick replies name, once each.
    QStringList keys;
    for (const Entry &entry : payloadEntries) {
        if (keys.contains(entry.key))
            continue;
        keys.append(entry.key);
        checkLabel(payload, entry.key, given);
    }
    return 0;
}
