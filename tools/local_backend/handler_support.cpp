/*
 * Reads and checks what a request carries, and looks up the stored documents that belong to a
 * person or a caller. The readers throw ApiError on bad input, so a handler that calls them before
 * it writes leaves the store untouched on a refusal. Documents of a caller are tied to it by
 * user_type and user_id together, written by insertCallerDocument and matched by callerDocuments.
 * Uploads pass through formFile, which cuts one part out of the raw body, then imageKind, which
 * judges the bytes and not the file name.
 */
#include "handler_support.h"

#include "api_error.h"
#include "backend.h"
#include "record_fields.h"
#include "route_table.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

QString textField(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isString())
        return value.toString().trimmed();
    // The JSON number 12 and the text "12" give the same result, so a handler need not care which
    // form was sent.
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

QString requiredText(const QJsonObject &body, const QString &key)
{
    // Text of spaces alone counts as missing, because textField trims it to nothing.
    const QString value = textField(body, key);
    if (value.isEmpty()) {
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר פרמטר חובה: "_s + key,
                       {{u"params"_s, QJsonArray{key}}});
    }
    return value;
}

qint64 requiredId(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר פרמטר חובה: "_s + key,
                       {{u"params"_s, QJsonArray{key}}});
    }
    qint64 id = 0;
    // A number counts only when whole: 7.0 gives 7, while 7.5 differs from its integer reading and
    // leaves id at 0. Text must be digits throughout, so "12a" fails, and digits too long for
    // qint64 make toLongLong return 0.
    if (value.isDouble() && value.toDouble() == double(value.toInteger()))
        id = value.toInteger();
    else if (value.isString() && !value.toString().isEmpty() && digitsOnly(value.toString()) == value.toString())
        id = value.toString().toLongLong();
    // Whatever the branches above turned down is still 0, so this one check refuses it along with
    // zero and negative numbers.
    if (id <= 0)
        throw ApiError(400, u"rest_invalid_param"_s, u"ערך לא תקין: "_s + key, {{u"params"_s, QJsonArray{key}}});
    return id;
}

QString displayName(const QJsonObject &doc)
{
    const QString display = doc.value(u"display_name"_s).toString().trimmed();
    if (!display.isEmpty())
        return display;
    // The outer trim drops the joining space when a name is missing, and leaves nothing when both
    // are, which leads on to device_name.
    const QString full = QString(doc.value(u"first_name"_s).toString().trimmed() + u' '
                                 + doc.value(u"last_name"_s).toString().trimmed())
                             .trimmed();
    return full.isEmpty() ? doc.value(u"device_name"_s).toString() : full;
}

QJsonValue idOrNull(qint64 id)
{
    return id > 0 ? QJsonValue(id) : QJsonValue(QJsonValue::Null);
}

QJsonObject daycareOf(Backend &backend, qint64 daycareId)
{
    // An id of 0 or less skips the store, and an unknown id falls back to the same empty object.
    QJsonObject daycare =
        daycareId > 0 ? backend.store().document(u"daycares"_s, daycareId).value_or(QJsonObject()) : QJsonObject();
    // The key of the door codes' signatures never leaves the backend.
    daycare.remove(u"qr_secret"_s);
    return daycare;
}

// The argument must already be bare digits, since only the stored phone is reduced here: a stored
// "050-123" matches "050123", but never an argument with a dash.
QList<QJsonObject> peopleWithPhone(Backend &backend, UserType type, const QString &phoneDigits)
{
    QList<QJsonObject> found;
    // Without this, an empty search would match each person stored without a phone.
    if (phoneDigits.isEmpty())
        return found;
    for (const QJsonObject &doc : backend.store().documents(backend.settings().collectionFor(type))) {
        if (digitsOnly(doc.value(u"phone"_s).toString()) == phoneDigits)
            found.append(doc);
    }
    return found;
}

QList<QJsonObject> callerDocuments(Backend &backend, const QString &collection, const Caller &caller)
{
    QList<QJsonObject> mine;
    const QString type = userTypeText(caller.type);
    for (const QJsonObject &doc : backend.store().documents(collection)) {
        if (doc.value(u"user_type"_s).toString() == type && doc.value(u"user_id"_s).toInteger() == caller.userId)
            mine.append(doc);
    }
    return mine;
}

qint64 insertCallerDocument(Backend &backend, const QString &collection, const Caller &caller, QJsonObject doc)
{
    // These inserts replace the same keys in doc, so a handler that passes on fields from a
    // request cannot file the document under another user or time.
    doc.insert(u"user_type"_s, userTypeText(caller.type));
    doc.insert(u"user_id"_s, caller.userId);
    doc.insert(u"created_at"_s, Backend::formatTime(backend.now()));
    return backend.store().insert(collection, caller.daycareId, doc);
}

QJsonObject ownDocument(Backend &backend, const QString &collection, const Caller &caller)
{
    // If the caller has several documents here, the first one the store lists is used and none is
    // added.
    const QList<QJsonObject> mine = callerDocuments(backend, collection, caller);
    if (!mine.isEmpty())
        return mine.first();
    const qint64 id = insertCallerDocument(backend, collection, caller, {});
    return backend.store().document(collection, id).value_or(QJsonObject());
}

std::optional<FormFile> formFile(const RouteRequest &request, const QByteArray &field)
{
    const QString type = QString::fromLatin1(request.contentType);
    static const QRegularExpression kBoundary(u"boundary=\"?([^\";]+)\"?"_s);
    const QRegularExpressionMatch match = kBoundary.match(type);
    if (!type.startsWith(u"multipart/form-data"_s, Qt::CaseInsensitive) || !match.hasMatch())
        return std::nullopt;
    // In the body each boundary has two dashes in front: boundary=abc is searched for as --abc.
    const QByteArray delimiter = QByteArray("--" + match.captured(1).toLatin1());
    const QByteArray &body = request.rawBody;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        // The 2 skips the line break after the delimiter. After the closing delimiter come two
        // dashes instead, normally with no blank line behind them, so the search below fails and
        // the answer is none.
        const qsizetype headersStart = at + delimiter.size() + 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", headersStart);
        if (headersEnd < 0)
            return std::nullopt;
        // The line break before a delimiter belongs to the delimiter, not to the file, so the data
        // ends ahead of it. A part with no delimiter after it was cut short and is not returned.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), headersEnd);
        if (next < 0)
            return std::nullopt;
        const QByteArray headers = body.mid(headersStart, headersEnd - headersStart);
        // The part's own name parameter; `filename="…"` is no name.
        static const QRegularExpression kName(u"(?:^|[;\\s])name=\"([^\"]*)\""_s);
        if (kName.match(QString::fromUtf8(headers)).captured(1) == QString::fromUtf8(field)) {
            static const QRegularExpression kFileName(u"filename=\"([^\"]*)\""_s);
            FormFile file;
            file.fileName = kFileName.match(QString::fromUtf8(headers)).captured(1);
            // The 4 is the blank line's length: with headersEnd at 100 and next at 150, the data
            // starts at 104 and is 46 bytes long.
            file.data = body.mid(headersEnd + 4, next - headersEnd - 4);
            return file;
        }
        // Stepping over the line break puts at on the delimiter itself, where the first search
        // also left it.
        at = next + 2;
    }
    return std::nullopt;
}

QString imageKind(const QByteArray &data)
{
    if (data.startsWith("\xFF\xD8\xFF"))
        return u"jpg"_s;
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        return u"png"_s;
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return u"gif"_s;
    // RIFF alone is not enough, as WAV and AVI files start with it too; the format name stands at
    // bytes 8 to 11, after a four-byte size.
    if (data.size() > 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return u"webp"_s;
    return QString();
}

UploadedImage requireImage(const RouteRequest &request, const QByteArray &field, qsizetype maxBytes)
{
    const std::optional<FormFile> file = formFile(request, field);
    // A form sent with no file chosen can still carry the field with no data, so an empty part
    // counts as not sent.
    if (!file || file->data.isEmpty()) {
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלחה תמונה."_s,
                       {{u"params"_s, QJsonArray{QString::fromLatin1(field)}}});
    }
    if (file->data.size() > maxBytes) {
        throw ApiError(413, u"file_too_large"_s, u"התמונה גדולה מדי (עד %1MB)."_s.arg(maxBytes / (1024 * 1024)));
    }
    const QString kind = imageKind(file->data);
    if (kind.isEmpty())
        throw ApiError(400, u"invalid_image"_s, u"הקובץ אינו תמונה נתמכת (JPG, PNG, GIF, WEBP)."_s);
    return {file->data, kind};
}

} // namespace nuvela::backend
