/*
 * Takes batches of log entries from signed-in callers, stores them, and hands each caller their
 * own entries back, filtered and newest first. On the way in, field types are checked, texts are
 * cut to length, and credentials are removed from messages and nested objects before anything
 * reaches the store. Reading and pruning share one ownership test, applied to the documents of the
 * caller's daycare. Store ids stand in for age: pruning and listing both sort by id, not by the
 * times the client sent.
 */
#include "areas/session/client_log_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::client_log {

namespace {

const QString kClientLogs = u"client_logs"_s;
// What one entry's context, or the device details, may take as JSON.
constexpr qsizetype kMaxContextBytes = 64 * 1024;
// The device details are copied into each entry of a batch, so a full upload of 25 entries can
// store them 25 times: up to 200 KiB at this limit.
constexpr qsizetype kMaxDetailsBytes = 8 * 1024;
// Also the upper bound that list accepts. The refusal text there spells out 200, so the two change
// together.
constexpr int kDefaultLimit = 200;

// Keys whose values are secrets wherever they appear in a context; their
// values are never stored.
bool isSecretLogKey(const QString &key)
{
    static const QStringList kParts{u"token"_s,         u"password"_s, u"secret"_s, u"otp"_s,
                                    u"authorization"_s, u"cookie"_s,   u"api_key"_s};
    // The parts are lower case and match anywhere in the key, so `accessToken` and `COOKIE` both
    // count as secret.
    const QString lower = key.toLower();
    return std::any_of(kParts.begin(), kParts.end(), [&lower](const QString &part) { return lower.contains(part); });
}

// A bearer credential written into a text keeps only its scheme.
QString withoutBearer(QString text)
{
    // The scheme is put back as it was typed: `bearer abc.def` becomes `bearer [הוסר]`. One
    // character after the space is enough for a match.
    static const QRegularExpression kBearer(u"(Bearer)\\s+[A-Za-z0-9._~+/=-]+"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    return text.replace(kBearer, u"\\1 [הוסר]"_s);
}

// Walks arrays and objects to any depth. A secret key loses its whole value, even an object or
// array, while other values are searched further: `{"a":{"token":"x"},"b":"Bearer y"}` keeps both
// outer keys and loses only `x` and `y`. Numbers, booleans and null pass unchanged.
QJsonValue withoutSecrets(const QJsonValue &value)
{
    if (value.isString())
        return withoutBearer(value.toString());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(withoutSecrets(item));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject out;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), isSecretLogKey(it.key()) ? QJsonValue(u"[הוסר]"_s) : withoutSecrets(it.value()));
    return out;
}

// Does not return, so the callers go on without a return of their own. The field path also goes
// into `params`, where a client can read it without parsing the message.
[[noreturn]] void refuseLogField(const QString &field, const QString &message)
{
    throw ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{field}}});
}

// A text member of at most `size` characters; absent or null is empty.
QString logText(const QJsonObject &object, const QString &key, qsizetype size, const QString &field)
{
    // A value of another type is refused rather than converted, so the number 5 as a level is a
    // 400. A text that is too long is only cut.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        refuseLogField(field, u"שדה ביומן אינו טקסט: "_s + field);
    return value.toString().left(size);
}

// The value with every text in it cut to kMaxStoredText characters: what
// the program logs of itself is kept in part rather than lost.
QJsonValue clippedTexts(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().left(kMaxStoredText);
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(clippedTexts(item));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        // Keys are cut as well. Two keys that become equal by the cut share one place, and the
        // later one in the iteration wins.
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(it.key().left(kMaxStoredText), clippedTexts(it.value()));
        return out;
    }
    return value;
}

// An object member no larger than `maxBytes` as JSON, its texts cut; absent is empty.
QJsonObject logObject(const QJsonObject &object, const QString &key, qsizetype maxBytes, const QString &field)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        refuseLogField(field, u"שדה ביומן אינו אובייקט: "_s + field);
    // Clipping comes before the size test, so one very long text is shortened instead of costing
    // the whole upload. The size is counted in UTF-8 bytes of compact JSON, where a Hebrew letter
    // takes two.
    const QJsonObject kept = withoutSecrets(clippedTexts(value.toObject())).toObject();
    if (QJsonDocument(kept).toJson(QJsonDocument::Compact).size() > maxBytes)
        refuseLogField(field, u"שדה ביומן גדול מדי: "_s + field);
    return kept;
}

// The type counts as well as the id, so a parent with id 5 does not get the entries of an employee
// with id 5. The upload does not put these two fields into its documents itself; it relies on
// insertCallerDocument for them.
bool isCallersEntry(const QJsonObject &doc, const Caller &caller)
{
    return doc.value(u"user_type"_s).toString() == userTypeText(caller.type)
        && doc.value(u"user_id"_s).toInteger() == caller.userId;
}

} // namespace

RouteReply upload(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const QJsonObject body = request.bodyObject();
    const QJsonValue entries = body.value(u"entries"_s);
    if (!entries.isArray() || entries.toArray().isEmpty())
        refuseLogField(u"entries"_s, u"לא נשלחו רשומות יומן."_s);
    const QJsonArray batch = entries.toArray();
    if (batch.size() > kMaxBatch)
        refuseLogField(u"entries"_s, u"אפשר לשלוח עד %1 רשומות יומן בבת אחת."_s.arg(kMaxBatch));

    // Read once from the body and used as the base of each entry's document. A wrong type here
    // therefore refuses the whole batch.
    const QJsonObject device{
        {u"app_version"_s, logText(body, u"app_version"_s, 64, u"app_version"_s)},
        {u"device_type"_s, logText(body, u"device_type"_s, 64, u"device_type"_s)},
        {u"device_model"_s, logText(body, u"device_model"_s, 200, u"device_model"_s)},
        {u"os_version"_s, logText(body, u"os_version"_s, 200, u"os_version"_s)},
        {u"device_details"_s, logObject(body, u"device_details"_s, kMaxDetailsBytes, u"device_details"_s)},
    };
    // Every entry is checked before any is kept: a batch is stored whole or not at all.
    QList<QJsonObject> docs;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        // The index counts from 0: a bad level in the third entry is reported as
        // `entries[2].level`.
        const QString field = u"entries[%1]"_s.arg(i);
        if (!batch.at(i).isObject())
            refuseLogField(field, u"רשומת יומן אינה אובייקט: "_s + field);
        const QJsonObject entry = batch.at(i).toObject();
        QJsonObject doc = device;
        doc.insert(u"level"_s, logText(entry, u"level"_s, 20, field + u".level"_s));
        doc.insert(u"source"_s, logText(entry, u"source"_s, 80, field + u".source"_s));
        // The message is cut first, and a credential that loses its end in the cut is still
        // recognised and replaced.
        doc.insert(u"message"_s, withoutBearer(logText(entry, u"message"_s, kMaxStoredText, field + u".message"_s)));
        // The client's time is stored under another name, because `created_at` of the stored
        // document is the time of receipt; list swaps the names back.
        doc.insert(u"logged_at"_s, logText(entry, u"created_at"_s, 40, field + u".created_at"_s));
        doc.insert(u"context"_s, logObject(entry, u"context"_s, kMaxContextBytes, field + u".context"_s));
        docs.append(doc);
    }
    for (const QJsonObject &doc : std::as_const(docs))
        insertCallerDocument(backend, kClientLogs, caller, doc);

    // The caller's oldest entries beyond what is kept go.
    QList<QJsonObject> mine;
    for (const QJsonObject &doc : backend.store().documents(kClientLogs, caller.daycareId)) {
        if (isCallersEntry(doc, caller))
            mine.append(doc);
    }
    // The new batch is already in the store and counts too: 1990 earlier entries plus 25 new ones
    // make 2015, so the 15 with the lowest ids go.
    if (mine.size() > kKeptPerCaller) {
        std::sort(mine.begin(), mine.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(u"id"_s).toInteger() < b.value(u"id"_s).toInteger();
        });
        for (qsizetype i = 0; i < mine.size() - kKeptPerCaller; ++i)
            backend.store().remove(kClientLogs, mine.at(i).value(u"id"_s).toInteger());
    }
    return RouteReply::ok({{u"success"_s, true}, {u"stored"_s, docs.size()}});
}

// The filters run before the limit, so the limit counts matching entries. `count` is the number
// returned, not the number that matched.
RouteReply list(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    int limit = kDefaultLimit;
    const QString limitText = request.query.queryItemValue(u"limit"_s);
    if (!limitText.isEmpty()) {
        bool ok = false;
        limit = limitText.toInt(&ok);
        if (!ok || limit < 1 || limit > kDefaultLimit)
            throw ApiError(400, u"rest_invalid_param"_s, u"מספר הרשומות חייב להיות בין 1 ל-200."_s,
                           {{u"params"_s, QJsonArray{u"limit"_s}}});
    }
    // Full decoding turns escapes such as `%25` into plain characters, so the filters compare with
    // the text as it was stored.
    const QString level = request.query.queryItemValue(u"level"_s, QUrl::FullyDecoded).trimmed();
    const QString text = request.query.queryItemValue(u"q"_s, QUrl::FullyDecoded).trimmed();
    QList<QJsonObject> mine;
    for (const QJsonObject &doc : backend.store().documents(kClientLogs, caller.daycareId)) {
        if (!isCallersEntry(doc, caller))
            continue;
        // The level must match exactly, including case, while `q` may appear anywhere in the
        // message or the source in either case. An empty filter lets entries through.
        if (!level.isEmpty() && doc.value(u"level"_s).toString() != level)
            continue;
        if (!text.isEmpty() && !doc.value(u"message"_s).toString().contains(text, Qt::CaseInsensitive)
            && !doc.value(u"source"_s).toString().contains(text, Qt::CaseInsensitive))
            continue;
        mine.append(doc);
    }
    // Newest first.
    std::sort(mine.begin(), mine.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"id"_s).toInteger() > b.value(u"id"_s).toInteger();
    });
    QJsonArray logs;
    for (qsizetype i = 0; i < mine.size() && i < limit; ++i) {
        QJsonObject entry = mine.at(i);
        entry.insert(u"created_at"_s, entry.value(u"logged_at"_s));
        // Read from the stored document, because `created_at` in the copy was overwritten with the
        // client's time one step earlier.
        entry.insert(u"received_at"_s, mine.at(i).value(u"created_at"_s));
        entry.remove(u"logged_at"_s);
        logs.append(entry);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"logs"_s, logs}, {u"count"_s, logs.size()}});
}

} // namespace nuvela::backend::client_log
