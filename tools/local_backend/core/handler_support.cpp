/*
 * Reads and checks the values a request carries, looks up records of the caller and the daycare in
 * the store, and shapes lists, CSV text and uploads for the route handlers. The readers build on
 * one another: requiredChoice goes through requiredText to textField, requireImage through
 * formFile, and the parent lookups through isParentOf. Input that fails a required check leaves as
 * a thrown ApiError with its status and code, so a handler goes on with a usable value and needs
 * no error branch. Between calls nothing is kept here but compiled patterns; records are read from
 * the store anew each time.
 */
#include "core/handler_support.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/route_table.h"
#include "core/store/record_fields.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

QString textField(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isString())
        return value.toString().trimmed();
    // A number and its text read alike: 12 and " 12 " both give "12".
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

QString requiredText(const QJsonObject &body, const QString &key)
{
    const QString value = textField(body, key);
    // textField trims, so a text of blanks counts as missing too.
    if (value.isEmpty()) {
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר פרמטר חובה: "_s + key,
                       {{u"params"_s, QJsonArray{key}}});
    }
    return value;
}

QString requiredChoice(const QJsonObject &body, const QString &key, const QStringList &choices, const QString &refusal)
{
    // A missing value is refused here with the missing-parameter code, before the choices are
    // looked at; the comparison after it is exact, letter case included.
    const QString value = requiredText(body, key);
    if (!choices.contains(value))
        throw ApiError(400, u"rest_invalid_param"_s, refusal, {{u"params"_s, QJsonArray{key}}});
    return value;
}

qint64 requiredId(const QJsonObject &body, const QString &key)
{
    // Read raw, not through textField, so that an absent or null value can be told from one that
    // is present but wrong: an empty text gets `rest_invalid_param`.
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר פרמטר חובה: "_s + key,
                       {{u"params"_s, QJsonArray{key}}});
    }
    // Stays 0 for every shape neither branch accepts, so the one check below refuses them all. A
    // text of digits too long for 64 bits ends there as well, since toLongLong gives 0 on
    // overflow.
    qint64 id = 0;
    // toInteger gives 0 for a fraction, so 2.5 is compared with 0 and fails, while 3.0 passes as
    // 3.
    if (value.isDouble() && value.toDouble() == double(value.toInteger()))
        id = value.toInteger();
    else if (value.isString() && !value.toString().isEmpty() && digitsOnly(value.toString()) == value.toString())
        id = value.toString().toLongLong();
    if (id <= 0)
        throw ApiError(400, u"rest_invalid_param"_s, u"ערך לא תקין: "_s + key, {{u"params"_s, QJsonArray{key}}});
    return id;
}

QString displayName(const QJsonObject &doc)
{
    const QString display = doc.value(u"display_name"_s).toString().trimmed();
    if (!display.isEmpty())
        return display;
    // The outer trim drops the joining blank when one name is missing: "" and "Levi" give "Levi".
    // With both missing it leaves an empty text, which lets the device name through.
    const QString full =
        QString(doc.value(u"first_name"_s).toString().trimmed() + u' ' + doc.value(u"last_name"_s).toString().trimmed())
            .trimmed();
    return full.isEmpty() ? doc.value(u"device_name"_s).toString() : full;
}

QJsonValue idOrNull(qint64 id)
{
    return id > 0 ? QJsonValue(id) : QJsonValue(QJsonValue::Null);
}

QJsonObject daycareOf(Backend &backend, qint64 daycareId)
{
    // A local object: taking the secret out below leaves the stored document as it was.
    QJsonObject daycare =
        daycareId > 0 ? backend.store().document(u"daycares"_s, daycareId).value_or(QJsonObject()) : QJsonObject();
    // The key of the door codes' signatures never leaves the backend.
    daycare.remove(u"qr_secret"_s);
    return daycare;
}

QList<QJsonObject> peopleWithPhone(Backend &backend, UserType type, const QString &phoneDigits)
{
    QList<QJsonObject> found;
    // Without this, an empty search would match the records that have no phone.
    if (phoneDigits.isEmpty())
        return found;
    // The stored phone is reduced to digits for the comparison but `phoneDigits` is not, so
    // callers must pass digits alone. No daycare is given to the store here, unlike in
    // parentChildren.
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
        // The id alone does not name a caller: an employee 5 and a tablet 5 are told apart by
        // `user_type`.
        if (doc.value(u"user_type"_s).toString() == type && doc.value(u"user_id"_s).toInteger() == caller.userId)
            mine.append(doc);
    }
    return mine;
}

qint64 insertCallerDocument(Backend &backend, const QString &collection, const Caller &caller, QJsonObject doc)
{
    // The stamps go in last and so replace members of the same names in `doc`. callerDocuments
    // finds the document again by the first two.
    doc.insert(u"user_type"_s, userTypeText(caller.type));
    doc.insert(u"user_id"_s, caller.userId);
    doc.insert(u"created_at"_s, Backend::formatTime(backend.now()));
    return backend.store().insert(collection, caller.daycareId, doc);
}

QJsonObject ownDocument(Backend &backend, const QString &collection, const Caller &caller)
{
    const QList<QJsonObject> mine = callerDocuments(backend, collection, caller);
    // Should several documents match, the first in the store's order is taken.
    if (!mine.isEmpty())
        return mine.first();
    const qint64 id = insertCallerDocument(backend, collection, caller, {});
    // Read back from the store, so the first use returns the stored form just as later uses do,
    // not the empty object passed in.
    return backend.store().document(collection, id).value_or(QJsonObject());
}

QDate dayParam(const RouteRequest &request, const QString &key)
{
    // An absent key gives an empty text, which is no valid date, so the parameter is in effect
    // required.
    const QDate day = QDate::fromString(request.query.queryItemValue(key), u"yyyy-MM-dd"_s);
    if (!day.isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"תאריך לא תקין (YYYY-MM-DD)."_s,
                       {{u"params"_s, QJsonArray{key}}});
    return day;
}

QString recentDateField(Backend &backend, const QJsonObject &body, int daysBack, const QString &refusal)
{
    const QJsonValue given = body.value(u"date"_s);
    // Today comes from the backend's clock, read in the system's time zone, and not from the
    // system clock directly.
    const QDate today = QDateTime::fromSecsSinceEpoch(backend.now()).date();
    if (given.isUndefined() || given.isNull())
        return today.toString(Qt::ISODate);
    // Qt's ISO reader also takes other punctuation between the numbers; since the text is returned
    // as sent, the pattern holds it to hyphens.
    static const QRegularExpression kShape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    const QString text = given.toString();
    const QDate day = QDate::fromString(text, Qt::ISODate);
    // Both ends of the range are allowed: with `daysBack` 7 the same weekday last week passes and
    // the day before it is refused; with 0 only today passes.
    if (!given.isString() || !kShape.match(text).hasMatch() || !day.isValid() || day > today
        || day < today.addDays(-daysBack))
        throw ApiError(400, u"rest_invalid_param"_s, refusal, {{u"params"_s, QJsonArray{u"date"_s}}});
    return text;
}

QList<qint64> positiveIds(const QJsonValue &value)
{
    QList<qint64> ids;
    // A value that is no array gives an empty one here, so it yields no ids rather than an error.
    for (const QJsonValue &item : value.toArray()) {
        // toInteger gives 0 for texts and fractions, so "5" and 2.5 are dropped. Repeated ids are
        // kept.
        if (item.toInteger() > 0)
            ids.append(item.toInteger());
    }
    return ids;
}

QString csvField(QString text)
{
    // A formula sign would run in a spreadsheet: first in the cell, after
    // blanks, tabs or line breaks a spreadsheet may strip, or in its
    // full-width form; so would a cell that starts with a tab or a carriage
    // return. Such a cell is made plain text by a leading quote.
    qsizetype first = 0;
    // Only finds the first visible character; the blanks themselves stay in the field.
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    // The size check covers an empty or all-blank text, where `first` has run to the end. Plain
    // values are caught as well: -5 becomes '-5.
    const bool formula = first < text.size() && QStringView(u"=+-@\uFF1D\uFF0B\uFF0D\uFF20").contains(text.at(first));
    if (formula || text.startsWith(u'\t') || text.startsWith(u'\r'))
        text.prepend(u'\'');
    // Comes after the leading quote is added, so that it ends up inside the quoted field: =A1,B1
    // becomes "'=A1,B1". Quotes within are doubled: a"b becomes "a""b".
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        return u'"' + text.replace(u"\""_s, u"\"\""_s) + u'"';
    return text;
}

QString csvText(const QList<QStringList> &rows)
{
    // One character here; it becomes the UTF-8 mark when the text is encoded. With no rows the
    // result is this mark alone.
    QString out(QChar(0xFEFF));
    for (const QStringList &row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString &field : row)
            fields.append(csvField(field));
        out += fields.join(u',') + u"\r\n"_s;
    }
    return out;
}

QJsonArray ascendingBy(QList<QJsonObject> docs, const QString &key)
{
    // A missing or non-text `key` reads as empty and sorts first. Texts are compared character by
    // character, which suits dates written year first at fixed width but puts "10" before "9".
    std::stable_sort(docs.begin(), docs.end(), [&key](const QJsonObject &a, const QJsonObject &b) {
        return a.value(key).toString() < b.value(key).toString();
    });
    QJsonArray out;
    for (const QJsonObject &doc : std::as_const(docs))
        out.append(doc);
    return out;
}

QJsonObject daycareRecord(Backend &backend, const RouteRequest &request, const QString &collection,
                          const QString &notFound)
{
    // The lookup is bound to the caller's daycare, so a record of another daycare gets the same
    // 404 as one that does not exist.
    const std::optional<QJsonObject> doc =
        backend.store().document(collection, request.idParam(), request.who().daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, notFound);
    return *doc;
}

qint64 daycareClassId(Backend &backend, const RouteRequest &request, const QJsonValue &value)
{
    // Both conversions give 0 for what they cannot read, such as "12a", null or 2.5, so the check
    // below covers these along with ids of 0 or less.
    const qint64 id = value.isString() ? value.toString().trimmed().toLongLong() : value.toInteger();
    if (id <= 0 || !backend.store().document(u"classes"_s, id, request.who().daycareId))
        throw ApiError(400, u"invalid_class"_s, u"הכיתה לא נמצאה במעון."_s, {{u"params"_s, QJsonArray{u"class_id"_s}}});
    return id;
}

bool applyNameOrClass(Backend &backend, const RouteRequest &request, const QString &key, const QJsonValue &value,
                      QJsonObject &doc, const QString &missingName)
{
    // The checks run before the insert, so a refused value leaves `doc` unchanged.
    if (key == u"first_name" || key == u"last_name") {
        const QString name = value.toString().trimmed();
        if (name.isEmpty())
            throw ApiError(400, u"rest_missing_callback_param"_s, missingName, {{u"params"_s, QJsonArray{key}}});
        doc.insert(key, storedText(name, key));
        return true;
    }
    if (key == u"class_id") {
        // Going through the variant's text catches both the number 0 and the text "0". Other
        // unusable values, false for one, go on to daycareClassId and are refused there.
        if (value.isNull() || value.toVariant().toString() == u"0")
            doc.insert(key, QJsonValue::Null);
        else
            doc.insert(key, daycareClassId(backend, request, value));
        return true;
    }
    // Tells the caller that the key is still its own to handle.
    return false;
}

QString classNameOf(Backend &backend, qint64 classId, qint64 daycareId)
{
    const std::optional<QJsonObject> cls =
        classId > 0 ? backend.store().document(u"classes"_s, classId, daycareId) : std::nullopt;
    return cls ? cls->value(u"name"_s).toString() : QString();
}

QDate weekStart(const QDate &day)
{
    // Qt counts Monday as 1 and Sunday as 7, and the remainder turns Sunday into 0: a Wednesday
    // (3) goes back three days, a Saturday (6) six, and a Sunday stays.
    return day.addDays(-(day.dayOfWeek() % 7));
}

bool isMedicalVerifier(const Caller &who)
{
    if (who.type == UserType::Owner || who.actingForDaycare)
        return true;
    // A missing level reads as an empty object, so an incomplete record ends in an undefined flag,
    // which grants nothing.
    const QJsonValue flag = who.record.value(u"permissions"_s)
                                .toObject()
                                .value(u"features"_s)
                                .toObject()
                                .value(u"can_verify_medical_documents"_s);
    // The grant may be stored as true or as the number 1; the text "1" or another number does not
    // count.
    return who.type == UserType::Employee && (flag.toBool(false) || (flag.isDouble() && flag.toInteger() == 1));
}

std::optional<qint64> tabletClassOf(const Caller &who)
{
    const QJsonValue classId = who.record.value(u"class_id"_s);
    // A tablet with no class holds null here, which isDouble turns away, as it does an id stored
    // as text.
    if (who.type != UserType::Tablet || !classId.isDouble() || classId.toInteger() <= 0)
        return std::nullopt;
    return classId.toInteger();
}

bool isParentOf(const QJsonObject &child, const Caller &who)
{
    // The match is by JSON type as well: an id stored as the text "5" does not equal the number 5.
    // The caller's type is not looked at, so call this for callers known to be parents.
    return child.value(u"parent_ids"_s).toArray().contains(QJsonValue(who.userId));
}

QList<QJsonObject> parentChildren(Backend &backend, const Caller &who)
{
    QList<QJsonObject> own;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, who.daycareId)) {
        if (isParentOf(child, who))
            own.append(child);
    }
    return own;
}

QList<qint64> parentChildIds(Backend &backend, const Caller &who)
{
    QList<qint64> ids;
    for (const QJsonObject &child : parentChildren(backend, who))
        ids.append(child.value(u"id"_s).toInteger());
    return ids;
}

QJsonObject parentChild(Backend &backend, const Caller &who, qint64 childId, const QString &notFound,
                        const QString &forbidden)
{
    const std::optional<QJsonObject> child =
        childId > 0 ? backend.store().document(u"children"_s, childId, who.daycareId) : std::nullopt;
    // Existence is settled before parenthood, so 403 is given only for a child that is in the
    // caller's daycare.
    if (!child)
        throw ApiError(404, u"not_found"_s, notFound);
    if (!isParentOf(*child, who))
        throw ApiError(403, u"rest_forbidden"_s, forbidden);
    return *child;
}

QJsonObject parentChild(Backend &backend, const Caller &who, qint64 childId)
{
    return parentChild(backend, who, childId, u"הילד לא נמצא במעון."_s, u"אין הרשאה לילד זה."_s);
}

std::pair<int, int> pageOf(const RouteRequest &request)
{
    bool ok = false;
    int limit = request.query.queryItemValue(u"limit"_s).toInt(&ok);
    // Out-of-range numbers are moved to the nearest bound: 500 gives 100 and 0 gives 1. One too
    // large for an int counts as unreadable and gives 50.
    limit = ok ? std::clamp(limit, 1, 100) : 50;
    const int offset = std::max(0, request.query.queryItemValue(u"offset"_s).toInt());
    return {limit, offset};
}

RouteReply channelPage(const RouteRequest &request, QList<QJsonObject> items)
{
    const QString channel = request.query.queryItemValue(u"channel"_s);
    if (!channel.isEmpty()) {
        // Filtered before the page is cut, so `total` counts the channel's items over all pages.
        items.erase(std::remove_if(
                        items.begin(), items.end(),
                        [&channel](const QJsonObject &item) { return item.value(u"channel"_s).toString() != channel; }),
                    items.end());
    }
    const auto [limit, offset] = pageOf(request);
    QJsonArray out;
    // With 120 items, limit 50 and offset 100 this gives the last 20; an offset past the end gives
    // an empty page with `total` unchanged.
    for (qsizetype i = offset; i < items.size() && out.size() < limit; ++i)
        out.append(items.at(i));
    return RouteReply::ok({{u"success"_s, true}, {u"items"_s, out}, {u"total"_s, qint64(items.size())}});
}

std::optional<FormFile> formFile(const RouteRequest &request, const QByteArray &field)
{
    const QString type = QString::fromLatin1(request.contentType);
    static const QRegularExpression kBoundary(u"boundary=\"?([^\";]+)\"?"_s);
    const QRegularExpressionMatch match = kBoundary.match(type);
    if (!type.startsWith(u"multipart/form-data"_s, Qt::CaseInsensitive) || !match.hasMatch())
        return std::nullopt;
    const QByteArray delimiter = QByteArray("--" + match.captured(1).toLatin1());
    const QByteArray &body = request.rawBody;
    // Within the body a delimiter follows a line break that belongs to it, not to the part's data.
    // Searching for both together keeps that break out of the file.
    const QByteArray nextDelimiter = "\r\n" + delimiter;
    // A part is the field's only when its headers, read as UTF-8, hold
    // name="<field>"; the field's letters, when they are ASCII, stand there
    // only for the same bytes. So a part whose headers lack those bytes is
    // passed over without its headers being read as text.
    const bool asciiField = !field.isEmpty()
        && std::all_of(field.cbegin(), field.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const QByteArray namedAs = "name=\"" + field + '"';
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        // Skips the line break after the delimiter. After the closing delimiter the two bytes are
        // its "--"; with no header block following, the search below fails and the result is none.
        const qsizetype headersStart = at + delimiter.size() + 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", headersStart);
        if (headersEnd < 0)
            return std::nullopt;
        const qsizetype next = body.indexOf(nextDelimiter, headersEnd);
        // A part with no delimiter after it was cut short, so nothing is returned rather than half
        // a file.
        if (next < 0)
            return std::nullopt;
        const QByteArrayView headers(body.constData() + headersStart, headersEnd - headersStart);
        // The part's own name parameter; `filename="…"` is no name.
        static const QRegularExpression kName(u"(?:^|[;\\s])name=\"([^\"]*)\""_s);
        if ((!asciiField || headers.contains(namedAs))
            && kName.match(QString::fromUtf8(headers)).captured(1) == QString::fromUtf8(field)) {
            static const QRegularExpression kFileName(u"filename=\"([^\"]*)\""_s);
            FormFile file;
            file.fileName = kFileName.match(QString::fromUtf8(headers)).captured(1);
            // The 4 is the blank line that ends the headers: with headersEnd 100 and next 150 the
            // data starts at 104 and is 46 bytes long.
            file.data = body.mid(headersEnd + 4, next - headersEnd - 4);
            return file;
        }
        // `next` stands on the line break, so two further is the delimiter itself, where the loop
        // expects `at` to be.
        at = next + 2;
    }
    return std::nullopt;
}

UploadedImage requireImage(const RouteRequest &request, const QByteArray &field, qsizetype maxBytes)
{
    const std::optional<FormFile> file = formFile(request, field);
    // An empty file part is treated like none at all.
    if (!file || file->data.isEmpty()) {
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלחה תמונה."_s,
                       {{u"params"_s, QJsonArray{QString::fromLatin1(field)}}});
    }
    // A picture of exactly `maxBytes` passes. The size is checked before imageKind, so an
    // oversized one is refused without its content being examined.
    if (file->data.size() > maxBytes) {
        throw ApiError(413, u"file_too_large"_s, u"התמונה גדולה מדי (עד %1MB)."_s.arg(maxBytes / (1024 * 1024)));
    }
    // Judged from the data; the sender's file name plays no part.
    const QString kind = imageKind(file->data);
    if (kind.isEmpty())
        throw ApiError(400, u"invalid_image"_s, u"הקובץ אינו תמונה נתמכת (JPG, PNG, GIF, WEBP)."_s);
    return {file->data, kind};
}

} // namespace nuvela::backend
