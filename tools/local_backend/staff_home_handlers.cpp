/*
 * Serves a staff member's own layout, push preferences, profile photo and personal data, with the
 * caller taken from the request and records read through the backend's store. The photo upload
 * runs in stages: the multipart body is split, the image is checked by size and leading bytes,
 * then the photo is stored and its address written into the employee record. The personal data
 * reply later reads that address back from the same record. Failed checks leave by throwing
 * ApiError, and normal replies go through one helper that adds the success flag.
 */
#include "staff_home_handlers.h"

#include "api_error.h"
#include "backend.h"
#include "handler_support.h"
#include "store.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::staff_home {

namespace {

const QString kLayouts = u"employee_ui_layouts"_s;
const QString kPushPreferences = u"push_preferences"_s;
const QString kPhotos = u"employee_photos"_s;
// This is 5,242,880 bytes; a photo of exactly this size still passes, since only larger ones are
// refused.
constexpr qsizetype kMaxPhotoBytes = 5 * 1024 * 1024;

RouteReply success(QJsonObject body = {})
{
    body.insert(u"success"_s, true);
    return RouteReply::ok(body);
}

// The caller's preferences document (made on first use).
bool flagOr(const QJsonObject &preferences, const QString &key, bool fallback)
{
    // Only a real JSON boolean counts. A stored 1 or "true" gives the fallback, just as a missing
    // key does.
    const QJsonValue value = preferences.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

struct FormFile {
    QString fileName;
    QByteArray data;
};

// The file part named `field` of a multipart form, or none.
std::optional<FormFile> formFile(const RouteRequest &request, const QByteArray &field)
{
    const QString type = QString::fromLatin1(request.contentType);
    // The boundary may be quoted or bare; the capture ends at a quote or semicolon, so later
    // parameters stay out of it.
    static const QRegularExpression kBoundary(u"boundary=\"?([^\";]+)\"?"_s);
    const QRegularExpressionMatch match = kBoundary.match(type);
    if (!type.startsWith(u"multipart/form-data"_s, Qt::CaseInsensitive) || !match.hasMatch())
        return std::nullopt;
    const QByteArray delimiter = QByteArray("--" + match.captured(1).toLatin1());
    const QByteArray &body = request.rawBody;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        // The 2 skips the line break after the delimiter. After the closing delimiter it skips the
        // two dashes instead, and the search for a header end then normally finds nothing, which
        // ends the scan without a match.
        const qsizetype headersStart = at + delimiter.size() + 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", headersStart);
        if (headersEnd < 0)
            return std::nullopt;
        // The line break before a delimiter belongs to the delimiter, so it is searched for as one
        // piece and kept out of the file's bytes. A part with no delimiter after it is treated as
        // cut off and rejected.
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
            // The 4 is the length of the blank line that ends the headers. With headersEnd at 100
            // and next at 150, the data starts at 104 and is 46 bytes long.
            file.data = body.mid(headersEnd + 4, next - headersEnd - 4);
            return file;
        }
        // Steps over the line break so that at points to the delimiter itself, as it did on the
        // first pass.
        at = next + 2;
    }
    return std::nullopt;
}

// The image kind by its first bytes: "jpg", "png", "gif", "webp", or empty.
QString imageKind(const QByteArray &data)
{
    if (data.startsWith("\xFF\xD8\xFF"))
        return u"jpg"_s;
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        return u"png"_s;
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return u"gif"_s;
    // Bytes 4 to 7 hold the RIFF length and vary by file, so they are skipped; the WEBP mark at
    // byte 8 tells this format from other RIFF files.
    if (data.size() > 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return u"webp"_s;
    return QString();
}

} // namespace

RouteReply uiLayout(RouteRequest &request, Backend &backend)
{
    const QJsonObject fallback = backend.fixture(u"employee_ui_layout"_s).toObject();
    const QList<QJsonObject> stored = backend.store().documents(kLayouts, request.who().daycareId);
    // Only the first stored layout is used, and it replaces the fixture's layout whole, without
    // merging. The catalog comes from the fixture in both cases.
    const QJsonObject effective = stored.isEmpty() ? fallback.value(u"effective"_s).toObject()
                                                   : stored.constFirst().value(u"layout"_s).toObject();
    return success({{u"effective"_s, effective}, {u"catalog"_s, fallback.value(u"catalog"_s)}});
}

RouteReply pushPreferences(RouteRequest &request, Backend &backend)
{
    const QJsonObject preferences = ownDocument(backend, kPushPreferences, request.who()).value(u"preferences"_s).toObject();
    // Push and SMS count as on until stored as false, while location consent counts as off until
    // stored as true.
    return success({{u"push_enabled"_s, flagOr(preferences, u"push_enabled"_s, true)},
                    {u"sms_enabled"_s, flagOr(preferences, u"sms_enabled"_s, true)},
                    {u"gps_consent"_s, flagOr(preferences, u"gps_consent"_s, false)}});
}

RouteReply gpsConsent(RouteRequest &request, Backend &backend)
{
    const QJsonValue consent = request.bodyObject().value(u"consent"_s);
    // A missing field, 1 or "true" is refused rather than converted, so consent is recorded only
    // from an explicit boolean.
    if (!consent.isBool()) {
        throw ApiError(400, u"rest_invalid_param"_s, u"ההסכמה חייבת להיות כן או לא."_s,
                       {{u"params"_s, QJsonArray{u"consent"_s}}});
    }
    QJsonObject doc = ownDocument(backend, kPushPreferences, request.who());
    QJsonObject preferences = doc.value(u"preferences"_s).toObject();
    preferences.insert(u"gps_consent"_s, consent.toBool());
    // The nested object is a copy, so the change reaches the document only when it is put back.
    // Starting from the stored preferences keeps the other flags.
    doc.insert(u"preferences"_s, preferences);
    backend.store().update(kPushPreferences, doc.value(u"id"_s).toInteger(), doc);
    return success({{u"gps_consent"_s, consent.toBool()}});
}

RouteReply profilePhoto(RouteRequest &request, Backend &backend)
{
    const std::optional<FormFile> file = formFile(request, "photo");
    if (!file || file->data.isEmpty()) {
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלחה תמונה."_s,
                       {{u"params"_s, QJsonArray{u"photo"_s}}});
    }
    if (file->data.size() > kMaxPhotoBytes)
        throw ApiError(413, u"file_too_large"_s, u"התמונה גדולה מדי (עד 5MB)."_s);
    // The kind comes from the content, not from the sent file name or type, and later becomes the
    // extension in the address.
    const QString kind = imageKind(file->data);
    if (kind.isEmpty())
        throw ApiError(400, u"invalid_image"_s, u"הקובץ אינו תמונה נתמכת (JPG, PNG, GIF, WEBP)."_s);

    const Caller &caller = request.who();
    const QString collection = backend.settings().collectionFor(caller.type);
    // The employee is looked up before the photo is inserted, so an unknown caller leaves no photo
    // without an owner.
    std::optional<QJsonObject> employee = backend.store().document(collection, caller.userId);
    if (!employee)
        throw ApiError(404, u"employee_not_found"_s, u"העובד/ת לא נמצא/ה."_s);
    // The address is made here, never from the sent file name.
    const qint64 photoId = backend.store().insert(
        kPhotos, caller.daycareId,
        {{u"employee_id"_s, caller.userId},
         {u"kind"_s, kind},
         {u"size"_s, file->data.size()},
         {u"data"_s, QString::fromLatin1(file->data.toBase64())},
         {u"uploaded_at"_s, Backend::formatTime(backend.now())}});
    // The photo's id is part of the address, so the insert has to come first. User 7 with photo 12
    // of kind png gets a name ending in 7_12.png.
    const QString url = u"/wp-content/uploads/nuvela/staff/%1_%2.%3"_s.arg(caller.userId).arg(photoId).arg(kind);
    // Both keys get the same address because the personal data reply returns each of them
    // separately.
    employee->insert(u"profile_photo_url"_s, url);
    employee->insert(u"photo"_s, url);
    backend.store().update(collection, caller.userId, *employee);
    return success({{u"profile_photo_url"_s, url}});
}

RouteReply myData(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const std::optional<QJsonObject> employee =
        backend.store().document(backend.settings().collectionFor(caller.type), caller.userId);
    if (!employee)
        throw ApiError(404, u"employee_not_found"_s, u"העובד/ת לא נמצא/ה."_s);
    QJsonObject personal;
    // This list decides which fields go into personal_info; a new field in the record stays out
    // until it is added here. Keys the record lacks are left out rather than sent as null.
    for (const QString &key : {u"first_name"_s, u"last_name"_s, u"email"_s, u"phone"_s, u"phone_secondary"_s,
                               u"address"_s, u"city"_s, u"profile_photo_url"_s, u"photo"_s, u"personal_id"_s,
                               u"position"_s, u"start_date"_s, u"employment_type"_s, u"salary_type"_s,
                               u"salary_amount"_s}) {
        if (employee->contains(key))
            personal.insert(key, employee->value(key));
    }
    // The job title stands in only when the position key is absent; an empty position is kept. If
    // both are absent, inserting the undefined value adds no key.
    if (!personal.contains(u"position"_s))
        personal.insert(u"position"_s, employee->value(u"job_title"_s));
    return success({{u"personal_info"_s, personal},
                    {u"employee_id"_s, caller.userId},
                    {u"class_id"_s, employee->value(u"class_id"_s)}});
}

} // namespace nuvela::backend::staff_home
