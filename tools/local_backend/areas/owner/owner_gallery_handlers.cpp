/*
 * Runs the owner's side of the photo gallery: upload, tagging children by hand, reports of wrong
 * tags, sharing, settings and the move to cloud storage. Photo records carry face_count and
 * matched_count, and a photo is unmatched while the second is below the first. Upload sets both,
 * match raises matched_count, and resolving a correction can lower it again. Handlers look records
 * up against the caller's daycare before they change them, and photos go out through the parent
 * gallery's photoForCaller.
 */
#include "areas/owner/owner_gallery_handlers.h"

#include "areas/parent/gallery_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_gallery {

namespace {

const QString kPhotos = u"gallery"_s;
// The picture data is stored here as base64, apart from the photo records in kPhotos, which refer
// to it by file name.
const QString kMedia = u"gallery_media"_s;
const QString kCorrections = u"gallery_corrections"_s;
const QString kSettings = u"gallery_settings"_s;
const QString kShareRequests = u"gallery_share_requests"_s;
const QString kMigrations = u"cloud_migrations"_s;
const QString kCloud = u"cloud_connections"_s;
const QString kChildren = u"children"_s;

constexpr qint64 kPageDefault = 30;
constexpr qint64 kPageMax = 100;
constexpr int kMaxTitleLength = 200;
constexpr int kMaxFaces = 100;
constexpr int kDefaultDigestHour = 18;

// The key is what gets stored as face_engine and checked on update; the other fields are only
// passed on in the settings reply.
struct Engine {
    const char16_t *key;
    const char16_t *name;
    const char16_t *desc;
    const char16_t *privacy;
    const char16_t *cost;
    const char16_t *speed;
};

// An entry added here is at once offered by settingsReply and accepted by updateSettings. The key
// "manual" must stay, because settingsReply reports it for a daycare that has chosen no engine.
const Engine kEngines[] = {
    {u"manual", u"שיוך ידני", u"המנהל/ת משייך/ת את הילדים לכל תמונה בעצמו/ה. שום פנים לא נסרקות.", u"מלאה", u"ללא עלות",
     u"ידני"},
    {u"on_device", u"זיהוי במכשיר", u"הפנים מאותרות במחשב של המעון לפני ההעלאה, והשרת משייך אותן לילדים.", u"גבוהה",
     u"ללא עלות", u"מהיר"},
    {u"server", u"זיהוי בשרת המעון", u"השרת מאתר את הפנים בכל תמונה שהועלתה ומשייך אותן לילדים.", u"בינונית",
     u"כלול במנוי", u"מהיר מאוד"},
};

bool knownEngine(const QString &key)
{
    return std::any_of(std::begin(kEngines), std::end(kEngines),
                       [&](const Engine &e) { return QStringView(e.key) == key; });
}

QJsonArray arrayOf(const QList<qint64> &ids)
{
    QJsonArray out;
    for (const qint64 id : ids)
        out.append(id);
    return out;
}

// The outer trim removes the joining space when one of the names is missing, so a child with only
// a first name gives just that name.
QString fullName(const QJsonObject &child)
{
    return QString(child.value(u"first_name"_s).toString().trimmed() + u' '
                   + child.value(u"last_name"_s).toString().trimmed())
        .trimmed();
}

// A document of the caller's daycare: 404 when there is none, 403 when it
// belongs to another daycare.
QJsonObject requireOwn(Backend &backend, const QString &collection, qint64 id, qint64 daycareId, const QString &missing)
{
    // Looked up without the daycare, so that another daycare's record can be told from a missing
    // one. The lookup in bodyChild includes the daycare and answers both cases with the same 400.
    const std::optional<QJsonObject> doc = backend.store().document(collection, id);
    if (!doc)
        throw ApiError(404, u"not_found"_s, missing);
    if (doc->value(u"daycare_id"_s).toInteger() != daycareId)
        throw ApiError(403, u"rest_forbidden"_s, u"אין הרשאה."_s);
    return *doc;
}

QJsonObject requireChild(Backend &backend, qint64 id, qint64 daycareId)
{
    return requireOwn(backend, kChildren, id, daycareId, u"הילד לא נמצא."_s);
}

// The daycare's child of a body field, refused with 400 when it is not one.
QJsonObject bodyChild(Backend &backend, const QJsonObject &body, const QString &key, qint64 daycareId)
{
    const qint64 id = requiredId(body, key);
    const std::optional<QJsonObject> child = backend.store().document(kChildren, id, daycareId);
    if (!child)
        throw ApiError(400, u"invalid_child"_s, u"הילד אינו רשום במעון."_s, {{u"params"_s, QJsonArray{key}}});
    return *child;
}

// Does not refuse anything: a missing parameter or text that is no number gives the fallback, and
// a number out of range moves to the nearest bound. For a page limit of 1 to 100 with fallback 30,
// "500" becomes 100, "0" becomes 1 and "abc" becomes 30. The caller must pass low no greater than
// high, as std::clamp requires.
qint64 queryNumber(const RouteRequest &request, const QString &key, qint64 fallback, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 value = request.query.queryItemValue(key).toLongLong(&ok);
    return ok ? std::clamp(value, low, high) : fallback;
}

// A photo with 3 faces and 2 matches is unmatched. One without faces is not, since 0 < 0 is false,
// so it is neither listed by unmatched nor accepted by match.
bool isUnmatched(const QJsonObject &photo)
{
    return photo.value(u"matched_count"_s).toInteger() < photo.value(u"face_count"_s).toInteger();
}

bool isLocalOnly(const QJsonObject &photo)
{
    return photo.value(u"cloud_url"_s).toString().isEmpty() && photo.value(u"image_file"_s).toString().isEmpty();
}

QList<QJsonObject> pendingCorrections(Backend &backend, qint64 daycareId)
{
    QList<QJsonObject> out;
    for (const QJsonObject &doc : backend.store().documents(kCorrections, daycareId)) {
        if (doc.value(u"status"_s).toString() == u"pending"_s)
            out.append(doc);
    }
    return out;
}

// Only the first document counts. updateSettings changes that one and inserts only when there is
// none, which keeps a daycare to a single settings document.
std::optional<QJsonObject> settingsDocument(Backend &backend, qint64 daycareId)
{
    const QList<QJsonObject> docs = backend.store().documents(kSettings, daycareId);
    if (docs.isEmpty())
        return std::nullopt;
    return docs.first();
}

// Works without a stored document: the engine falls back to "manual", the digest day to 0 and the
// hour to 18. The photo and correction counts are taken from the store at each call, so the reply
// after an update is current too.
QJsonObject settingsReply(Backend &backend, qint64 daycareId)
{
    const QJsonObject doc = settingsDocument(backend, daycareId).value_or(QJsonObject());
    const QList<QJsonObject> photos = backend.store().documents(kPhotos, daycareId);
    const qint64 unmatched = std::count_if(photos.cbegin(), photos.cend(), isUnmatched);
    QJsonArray engines;
    for (const Engine &e : kEngines) {
        engines.append(QJsonObject{{u"key"_s, QString::fromUtf16(e.key)},
                                   {u"name"_s, QString::fromUtf16(e.name)},
                                   {u"desc"_s, QString::fromUtf16(e.desc)},
                                   {u"privacy"_s, QString::fromUtf16(e.privacy)},
                                   {u"cost_label"_s, QString::fromUtf16(e.cost)},
                                   {u"speed"_s, QString::fromUtf16(e.speed)}});
    }
    const QString engine = doc.value(u"face_engine"_s).toString();
    return {{u"success"_s, true},
            {u"face_engine"_s, engine.isEmpty() ? u"manual"_s : engine},
            {u"engines"_s, engines},
            {u"total_photos"_s, qint64(photos.size())},
            {u"unmatched_photos"_s, unmatched},
            {u"pending_corrections"_s, qint64(pendingCorrections(backend, daycareId).size())},
            {u"digest_day"_s, doc.contains(u"digest_day"_s) ? doc.value(u"digest_day"_s).toInteger() : 0},
            {u"digest_hour"_s,
             doc.contains(u"digest_hour"_s) ? doc.value(u"digest_hour"_s).toInteger() : kDefaultDigestHour}};
}

// An integer body field within [low, high]; 400 otherwise.
qint64 boundedInteger(const QJsonObject &body, const QString &key, qint64 low, qint64 high)
{
    // isDouble() is true for any JSON number, so a whole one is recognised by coming back
    // unchanged from toInteger(): 3 passes, while 3.5 gives 0 there and is refused. A missing
    // field is not a number and is refused as well.
    const QJsonValue value = body.value(key);
    if (!value.isDouble() || value.toDouble() != double(value.toInteger()) || value.toInteger() < low
        || value.toInteger() > high)
        throw ApiError(400, u"rest_invalid_param"_s, u"ערך לא תקין: "_s + key, {{u"params"_s, QJsonArray{key}}});
    return value.toInteger();
}

// A missing part and an empty one both give an empty string, so a caller that requires the field
// has to check the text itself.
QString formText(const RouteRequest &request, const QByteArray &field)
{
    const std::optional<FormFile> part = formFile(request, field);
    return part ? QString::fromUtf8(part->data).trimmed() : QString();
}

// Twelve random bytes written as two hex digits each, 24 characters in all, then a dot and the
// kind as extension. The padding keeps the length fixed: the value 10 is written as 0a, not a.
QString randomName(const QString &kind)
{
    QString out;
    for (int i = 0; i < 12; ++i)
        out += QString::number(QRandomGenerator::system()->bounded(256), 16).rightJustified(2, u'0');
    return out + u'.' + kind;
}

// The kind serves as the image subtype as it stands, except for jpg, whose registered type is
// image/jpeg.
QString contentTypeOf(const QString &kind)
{
    if (kind == u"jpg"_s)
        return u"image/jpeg"_s;
    return u"image/"_s + kind;
}

} // namespace

// Turns the sender's face list into clean boxes, or refuses the whole list with 400 when a single
// entry is wrong. Each box is built anew from five known keys, so anything else the sender adds is
// not stored. An empty array is fine and means no faces.
QJsonArray readFaces(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    const auto refuse = [] {
        return ApiError(400, u"invalid_faces"_s, u"רשימת הפנים אינה תקינה."_s, {{u"params"_s, QJsonArray{u"faces"_s}}});
    };
    // Text that does not parse leaves a document that is not an array, so broken JSON and a JSON
    // object are refused by the same test.
    if (!doc.isArray() || doc.array().size() > kMaxFaces)
        throw refuse();
    QJsonArray out;
    for (const QJsonValue &item : doc.array()) {
        // An entry that is not an object turns into an empty one here and then fails at its first
        // key.
        const QJsonObject box = item.toObject();
        QJsonObject clean;
        for (const QString &key : {u"x"_s, u"y"_s, u"w"_s, u"h"_s}) {
            const QJsonValue v = box.value(key);
            // All four values must be whole numbers. x and y may be negative, while w and h must
            // also be above 0, which is checked once the box is complete.
            if (!v.isDouble() || v.toDouble() != double(v.toInteger()))
                throw refuse();
            clean.insert(key, v.toInteger());
        }
        // Confidence is required, and both ends of its range, 0 and 1, are allowed.
        const QJsonValue confidence = box.value(u"confidence"_s);
        if (clean.value(u"w"_s).toInteger() <= 0 || clean.value(u"h"_s).toInteger() <= 0 || !confidence.isDouble()
            || confidence.toDouble() < 0 || confidence.toDouble() > 1)
            throw refuse();
        clean.insert(u"confidence"_s, confidence.toDouble());
        out.append(clean);
    }
    return out;
}

// Filters by child before cutting the page, so total is the number of photos the child is tagged
// in and not the size of the page.
RouteReply childPhotos(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = requireChild(backend, request.idParam(), who.daycareId).value(u"id"_s).toInteger();
    QList<QJsonObject> photos;
    for (const QJsonObject &photo : backend.store().documents(kPhotos, who.daycareId)) {
        if (positiveIds(photo.value(u"child_ids"_s)).contains(childId))
            photos.append(photo);
    }
    // The page is cut by position, so the order has to be settled before offset and limit are
    // applied.
    gallery::sortPhotosNewestFirst(photos);
    const qint64 total = photos.size();
    // Held to at most total, so an offset past the end gives an empty page, not an error. With 45
    // photos, offset 30 and limit 30, the loop runs from 30 up to min(45, 60) and returns 15.
    const qint64 offset = queryNumber(request, u"offset"_s, 0, 0, total);
    const qint64 limit = queryNumber(request, u"limit"_s, kPageDefault, 1, kPageMax);
    QJsonArray out;
    for (qint64 i = offset; i < std::min(total, offset + limit); ++i)
        out.append(gallery::photoForCaller(backend, photos.at(i), who));
    return RouteReply::ok({{u"success"_s, true}, {u"photos"_s, out}, {u"total"_s, total}});
}

RouteReply remove(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 id = requireOwn(backend, kPhotos, request.idParam(), who.daycareId, u"התמונה לא נמצאה."_s)
                          .value(u"id"_s)
                          .toInteger();
    backend.store().remove(kPhotos, id);
    // The photo's reports go with it, whatever their status, so the pending list and its count do
    // not keep entries for a deleted photo.
    for (const QJsonObject &doc : backend.store().documents(kCorrections, who.daycareId)) {
        if (doc.value(u"gallery_id"_s).toInteger() == id)
            backend.store().remove(kCorrections, doc.value(u"id"_s).toInteger());
    }
    return RouteReply::ok({{u"success"_s, true}, {u"deleted_id"_s, id}});
}

// Reads and checks all form fields before the first insert, so a refused upload stores nothing.
// The picture goes in first, then the photo record that names it.
RouteReply upload(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const UploadedImage image = requireImage(request, "photo");
    const QString date = formText(request, "photo_date");
    // Qt's ISO parser also takes a date with a time behind it; the length check holds the field to
    // the ten characters of yyyy-MM-dd. A missing part arrives as empty text and fails here too.
    if (!QDate::fromString(date, Qt::ISODate).isValid() || date.size() != 10)
        throw ApiError(400, u"rest_invalid_param"_s, u"תאריך הצילום אינו תקין."_s,
                       {{u"params"_s, QJsonArray{u"photo_date"_s}}});
    const QString title = textWithin(formText(request, "title"), kMaxTitleLength, u"title"_s);
    // The faces part is optional. Without it the photo is stored with face_count 0 and does not
    // ask for any tagging.
    QJsonArray faces;
    if (const std::optional<FormFile> part = formFile(request, "faces"))
        faces = readFaces(part->data);
    // The picture is kept under a name of the server's own; the sender's
    // file name is never used.
    const QString fileName = randomName(image.kind);
    backend.store().insert(kMedia, who.daycareId,
                           {{u"file_name"_s, fileName},
                            {u"content_type"_s, contentTypeOf(image.kind)},
                            {u"data"_s, QString::fromLatin1(image.data.toBase64())}});
    // A new photo has no children and matched_count 0, so with 3 faces it stays unmatched until
    // match has succeeded three times. The thumbnail names the same file as the full picture.
    QJsonObject photo{{u"title"_s, title},
                      {u"photo_date"_s, date},
                      {u"child_ids"_s, QJsonArray()},
                      {u"face_count"_s, qint64(faces.size())},
                      {u"matched_count"_s, 0},
                      {u"is_processed"_s, false},
                      {u"face_tag_names"_s, QJsonArray()},
                      {u"faces"_s, faces},
                      {u"image_file"_s, fileName},
                      {u"thumbnail_file"_s, fileName},
                      {u"uploaded_by"_s, who.userId},
                      {u"created_at"_s, Backend::formatTime(backend.now())}};
    const qint64 id = backend.store().insert(kPhotos, who.daycareId, photo);
    // The reply is built from this local object and not from a fresh read, so the id and the
    // daycare, which are not among the fields given to insert, are added by hand.
    photo.insert(u"id"_s, id);
    photo.insert(u"daycare_id"_s, who.daycareId);
    return RouteReply::ok(
        {{u"success"_s, true}, {u"gallery_id"_s, id}, {u"photo"_s, gallery::photoForCaller(backend, photo, who)}}, 201);
}

RouteReply settings(RouteRequest &request, Backend &backend)
{
    return RouteReply::ok(settingsReply(backend, request.who().daycareId));
}

// Changes only the fields present in the body and refuses a body that has none of them. They are
// checked and collected before the store is touched, so a bad digest hour does not leave a new
// engine saved on its own.
RouteReply updateSettings(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    QJsonObject changes;
    if (body.contains(u"face_engine"_s)) {
        const QString engine = textField(body, u"face_engine"_s);
        if (!knownEngine(engine))
            throw ApiError(400, u"invalid_engine"_s, u"מנוע זיהוי לא מוכר."_s,
                           {{u"params"_s, QJsonArray{u"face_engine"_s}}});
        changes.insert(u"face_engine"_s, engine);
    }
    // Day and hour go together: sending one makes the other required, because boundedInteger
    // refuses a missing field.
    if (body.contains(u"digest_day"_s) || body.contains(u"digest_hour"_s)) {
        changes.insert(u"digest_day"_s, boundedInteger(body, u"digest_day"_s, 0, 6));
        changes.insert(u"digest_hour"_s, boundedInteger(body, u"digest_hour"_s, 0, 23));
    }
    if (changes.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלח שינוי."_s,
                       {{u"params"_s, QJsonArray{u"face_engine"_s, u"digest_day"_s, u"digest_hour"_s}}});
    // The changes are merged into the full stored document before it is written back, so settings
    // that were not sent keep their values.
    if (std::optional<QJsonObject> doc = settingsDocument(backend, who.daycareId)) {
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
            doc->insert(it.key(), it.value());
        backend.store().update(kSettings, doc->value(u"id"_s).toInteger(), *doc);
    } else {
        backend.store().insert(kSettings, who.daycareId, changes);
    }
    return RouteReply::ok(settingsReply(backend, who.daycareId));
}

// Stores a share request for the chosen children and their parents. sent_count is the number of
// different parents collected, not of children or photos.
RouteReply share(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QJsonArray given = body.value(u"child_ids"_s).toArray();
    // A child_ids field that is missing or not an array reads as an empty array and ends here as
    // well.
    if (given.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נבחרו ילדים."_s,
                       {{u"params"_s, QJsonArray{u"child_ids"_s}}});
    QList<qint64> childIds;
    QList<qint64> parents;
    for (const QJsonValue &value : given) {
        // Each entry is wrapped as a small body of its own, so bodyChild can apply its id and
        // daycare checks. The first entry that fails refuses the whole request, before anything is
        // stored.
        const QJsonObject child = bodyChild(backend, QJsonObject{{u"child_id"_s, value}}, u"child_id"_s, who.daycareId);
        const qint64 id = child.value(u"id"_s).toInteger();
        // A child given twice is taken once, and parents are gathered without repeats: two
        // siblings with the same two parents give 2, not 4.
        if (childIds.contains(id))
            continue;
        childIds.append(id);
        for (const qint64 parent : positiveIds(child.value(u"parent_ids"_s))) {
            if (!parents.contains(parent))
                parents.append(parent);
        }
    }
    const QString method = textField(body, u"send_method"_s);
    if (method != u"email"_s)
        throw ApiError(400, u"rest_invalid_param"_s, u"שיטת שליחה לא נתמכת."_s,
                       {{u"params"_s, QJsonArray{u"send_method"_s}}});
    QJsonObject doc{
        {u"child_ids"_s, arrayOf(childIds)}, {u"parent_ids"_s, arrayOf(parents)}, {u"send_method"_s, method}};
    if (body.contains(u"photo_date"_s)) {
        // Here photo_date is a month, yyyy-MM, unlike the full day that upload takes. Adding "-01"
        // lets QDate check it, so month 13 makes an invalid date and is refused.
        const QString month = textField(body, u"photo_date"_s);
        if (month.size() != 7 || !QDate::fromString(month + u"-01"_s, Qt::ISODate).isValid())
            throw ApiError(400, u"rest_invalid_param"_s, u"חודש לא תקין."_s,
                           {{u"params"_s, QJsonArray{u"photo_date"_s}}});
        doc.insert(u"photo_date"_s, month);
    }
    insertCallerDocument(backend, kShareRequests, who, doc);
    return RouteReply::ok({{u"success"_s, true},
                           {u"sent_count"_s, qint64(parents.size())},
                           {u"message"_s, u"נשלחו קישורים ל-%1 הורים"_s.arg(parents.size())}});
}

// Gives the two lists needed for tagging by hand: the photos with faces still open, newest first,
// and the children to choose from.
RouteReply unmatched(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QList<QJsonObject> photos;
    for (const QJsonObject &photo : backend.store().documents(kPhotos, who.daycareId)) {
        if (isUnmatched(photo))
            photos.append(photo);
    }
    gallery::sortPhotosNewestFirst(photos);
    QJsonArray out;
    for (const QJsonObject &photo : std::as_const(photos))
        out.append(gallery::photoForCaller(backend, photo, who));
    QJsonArray children;
    for (const QJsonObject &child : backend.store().documents(kChildren, who.daycareId)) {
        const QString status = child.value(u"status"_s).toString();
        // A child without a status is taken as active; one with any status other than "active" is
        // not offered.
        if (!status.isEmpty() && status != u"active"_s)
            continue;
        children.append(QJsonObject{{u"id"_s, child.value(u"id"_s).toInteger()},
                                    {u"first_name"_s, child.value(u"first_name"_s).toString()},
                                    {u"last_name"_s, child.value(u"last_name"_s).toString()}});
    }
    return RouteReply::ok({{u"success"_s, true}, {u"photos"_s, out}, {u"children"_s, children}});
}

// Gives one face to one child per call: child_ids and face_tag_names gain an entry each and
// matched_count goes up by 1. Only the number of matched faces is kept, not which box belongs to
// which child.
RouteReply match(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    QJsonObject photo =
        requireOwn(backend, kPhotos, requiredId(body, u"gallery_id"_s), who.daycareId, u"התמונה לא נמצאה."_s);
    const QJsonObject child = bodyChild(backend, body, u"child_id"_s, who.daycareId);
    const qint64 childId = child.value(u"id"_s).toInteger();
    // Keeps matched_count from passing face_count: a photo with 2 faces and 2 matches is refused,
    // and so is a photo without faces.
    if (!isUnmatched(photo))
        throw ApiError(409, u"nothing_to_match"_s, u"כל הפנים בתמונה כבר שויכו."_s);
    QList<qint64> tags = positiveIds(photo.value(u"child_ids"_s));
    // Without this check a repeated call would use up another face while the photo gained no
    // further child.
    if (tags.contains(childId))
        throw ApiError(409, u"already_tagged"_s, u"הילד כבר משויך לתמונה זו."_s);
    tags.append(childId);
    QJsonArray names = photo.value(u"face_tag_names"_s).toArray();
    names.append(fullName(child));
    photo.insert(u"child_ids"_s, arrayOf(tags));
    photo.insert(u"face_tag_names"_s, names);
    photo.insert(u"matched_count"_s, photo.value(u"matched_count"_s).toInteger() + 1);
    // Set at the first match, even while other faces are open; whether work remains is decided by
    // the counts in isUnmatched.
    photo.insert(u"is_processed"_s, true);
    backend.store().update(kPhotos, photo.value(u"id"_s).toInteger(), photo);
    return RouteReply::ok({{u"success"_s, true}, {u"photo"_s, gallery::photoForCaller(backend, photo, who)}});
}

// Lists the reports still pending, highest id first, each with an address for its picture where
// there is one.
RouteReply corrections(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QList<QJsonObject> pending = pendingCorrections(backend, who.daycareId);
    std::stable_sort(pending.begin(), pending.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"id"_s).toInteger() > b.value(u"id"_s).toInteger();
    });
    QJsonArray out;
    for (const QJsonObject &doc : std::as_const(pending)) {
        const qint64 photoId = doc.value(u"gallery_id"_s).toInteger();
        // A report whose photo cannot be found is still listed: the lookup falls back to an empty
        // object, whose fields read as empty strings.
        const QJsonObject photo = backend.store().document(kPhotos, photoId, who.daycareId).value_or(QJsonObject());
        QString address = photo.value(u"cloud_url"_s).toString();
        // The cloud copy comes first, then the thumbnail, and the full picture only when no
        // thumbnail is named.
        if (address.isEmpty()) {
            const QString file = photo.value(u"thumbnail_file"_s).toString();
            address = gallery::mediaAddressOf(backend, file.isEmpty() ? photo.value(u"image_file"_s).toString() : file);
        }
        QJsonObject item{{u"id"_s, doc.value(u"id"_s).toInteger()},
                         {u"gallery_id"_s, photoId},
                         {u"original_child_id"_s, doc.value(u"original_child_id"_s).toInteger()},
                         {u"status"_s, doc.value(u"status"_s).toString()},
                         {u"created_at"_s, doc.value(u"created_at"_s).toString()}};
        if (!address.isEmpty())
            item.insert(u"photo_url"_s, address);
        // Pairs of stored key and reply key; only child_name changes its name, to
        // original_child_name. An empty text is left out of the item, so the receiver must treat
        // these three as optional.
        for (const auto &[from, to] :
             {std::pair{u"reporter_name"_s, u"reporter_name"_s}, std::pair{u"child_name"_s, u"original_child_name"_s},
              std::pair{u"reason"_s, u"reason"_s}}) {
            const QString text = doc.value(from).toString();
            if (!text.isEmpty())
                item.insert(to, text);
        }
        out.append(item);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"corrections"_s, out}});
}

// Closes one pending report. Either action takes the reported child off the photo: "reassign" tags
// another child instead, "dismiss" leaves the face without one.
RouteReply resolveCorrection(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonObject report = requireOwn(backend, kCorrections, request.idParam(), who.daycareId, u"הדיווח לא נמצא."_s);
    // A second run would change the photo's tags and count again, so a report that is already
    // closed is refused.
    if (report.value(u"status"_s).toString() != u"pending"_s)
        throw ApiError(409, u"already_resolved"_s, u"הדיווח כבר טופל."_s);
    const QJsonObject body = request.bodyObject();
    const QString action = textField(body, u"action"_s);
    if (action != u"dismiss"_s && action != u"reassign"_s)
        throw ApiError(400, u"rest_invalid_param"_s, u"פעולה לא מוכרת."_s, {{u"params"_s, QJsonArray{u"action"_s}}});
    // The replacement child is looked up before any write, so an invalid id leaves both the photo
    // and the report as they were.
    std::optional<QJsonObject> corrected;
    if (action == u"reassign"_s)
        corrected = bodyChild(backend, body, u"corrected_child_id"_s, who.daycareId);

    const qint64 original = report.value(u"original_child_id"_s).toInteger();
    // The photo may no longer be there; the report is then closed all the same, with no tags to
    // change.
    if (std::optional<QJsonObject> photo =
            backend.store().document(kPhotos, report.value(u"gallery_id"_s).toInteger(), who.daycareId)) {
        QList<qint64> tags = positiveIds(photo->value(u"child_ids"_s));
        const QString originalName = report.value(u"child_name"_s).toString();
        QJsonArray names;
        // face_tag_names holds plain text without ids, so the reported child's entry is found by
        // the name stored in the report.
        for (const QJsonValue &name : photo->value(u"face_tag_names"_s).toArray()) {
            if (name.toString() != originalName)
                names.append(name);
        }
        // Tells whether the removal really freed a face. If the child was no longer on the photo,
        // there is nothing to take off matched_count.
        const bool wasTagged = tags.removeAll(original) > 0;
        qint64 matched = photo->value(u"matched_count"_s).toInteger();
        // Swapping one child for another leaves matched_count alone, since the same face stays
        // matched. With children 5 and 7 and a count of 2, moving 5 to 9 gives 7 and 9 and still
        // 2. Moving 5 to 7, who is already there, leaves only 7, and the count drops to 1.
        // Choosing 5 again simply puts the tag back.
        if (corrected) {
            const qint64 id = corrected->value(u"id"_s).toInteger();
            if (!tags.contains(id)) {
                tags.append(id);
                names.append(fullName(*corrected));
            } else if (wasTagged) {
                matched = std::max<qint64>(0, matched - 1);
            }
        } else if (wasTagged) {
            // The face stays in the photo, now without a child.
            matched = std::max<qint64>(0, matched - 1);
        }
        photo->insert(u"child_ids"_s, arrayOf(tags));
        photo->insert(u"face_tag_names"_s, names);
        photo->insert(u"matched_count"_s, matched);
        backend.store().update(kPhotos, photo->value(u"id"_s).toInteger(), *photo);
    }
    // Either status takes the report out of pendingCorrections, and so out of the list and the
    // settings count.
    report.insert(u"status"_s, action == u"dismiss"_s ? u"dismissed"_s : u"reassigned"_s);
    report.insert(u"resolved_at"_s, Backend::formatTime(backend.now()));
    if (corrected)
        report.insert(u"corrected_child_id"_s, corrected->value(u"id"_s).toInteger());
    backend.store().update(kCorrections, report.value(u"id"_s).toInteger(), report);
    return RouteReply::ok({{u"success"_s, true}, {u"status"_s, report.value(u"status"_s)}});
}

// Needs a working cloud connection of the daycare itself, then records a migration with status
// "queued" and the photo ids. The photo records are not changed here.
RouteReply migrate(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QList<QJsonObject> connections = backend.store().documents(kCloud, who.daycareId);
    // The daycare's own storage; a staff member's or a parent's does not count.
    const bool connected = std::any_of(connections.cbegin(), connections.cend(), [](const QJsonObject &c) {
        // A connection without a scope counts as the daycare's own. The validity flag may be
        // stored as the number 1 or as true; both reads are needed, because toInteger() gives 0
        // for a boolean and toBool() gives false for a number.
        const QString scope = c.value(u"scope"_s).toString();
        return (scope.isEmpty() || scope == u"daycare"_s)
            && (c.value(u"is_token_valid"_s).toInteger() == 1 || c.value(u"is_token_valid"_s).toBool());
    });
    if (!connected)
        throw ApiError(409, u"no_cloud_storage"_s, u"לא מחובר אחסון ענן למעון. יש לחבר אחסון ענן בהגדרות."_s);
    // With no photo to move, the migration is still recorded, with an empty list, and the reply
    // says 0.
    QJsonArray queued;
    for (const QJsonObject &photo : backend.store().documents(kPhotos, who.daycareId)) {
        if (isLocalOnly(photo))
            queued.append(photo.value(u"id"_s).toInteger());
    }
    insertCallerDocument(backend, kMigrations, who, {{u"photo_ids"_s, queued}, {u"status"_s, u"queued"_s}});
    return RouteReply::ok({{u"success"_s, true},
                           {u"queued"_s, qint64(queued.size())},
                           {u"message"_s, u"המיגרציה הופעלה: %1 תמונות בתור להעברה לענן"_s.arg(queued.size())}});
}

} // namespace nuvela::backend::owner_gallery
