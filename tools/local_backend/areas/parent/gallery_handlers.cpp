/*
 * Serves a daycare's photos from the store's collections, together with likes, favourites,
 * comments, wrong-tag reports and share links. Handlers for one photo first pass through
 * `requirePhoto`, and the feeds filter with `mayView`; both rest on the ids of the caller's own
 * children, which stay empty for a caller who is not a parent. `photoOut` then builds the JSON,
 * cutting tags and choosing picture addresses for that caller. A share link takes a separate path:
 * `shareAsParent` stores the hash of a token with a file name, and `shared` finds the file by that
 * hash and hands over to `media`, neither of them consulting the caller.
 */
#include "areas/parent/gallery_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::gallery {

namespace {

const QString kPhotos = u"gallery"_s;
const QString kMedia = u"gallery_media"_s;
const QString kLikes = u"gallery_likes"_s;
const QString kFavorites = u"gallery_favorites"_s;
const QString kComments = u"gallery_comments"_s;
const QString kCorrections = u"gallery_corrections"_s;
const QString kShares = u"gallery_shares"_s;

// Counts today as one of the days, which is why `highlights` goes back one day less than this
// number.
constexpr int kHighlightDays = 7;
constexpr int kMaxHighlights = 12;
// Added to the day of sharing to give `expires_at`. `shared` still accepts the link on that last
// day and refuses it from the day after.
constexpr int kShareDays = 30;
constexpr int kMaxCommentLength = 1000;
constexpr int kMaxReasonLength = 500;

// The caller's own children of the daycare (a parent's), else none.
QList<QJsonObject> ownChildren(Backend &backend, const Caller &who)
{
    return who.type == UserType::Parent ? parentChildren(backend, who) : QList<QJsonObject>();
}

// An empty list has two meanings: a caller who is not a parent, or a parent for whom no child was
// found. Code that uses it must therefore ask `isParent` as well, as `visibleTags` and `mayView`
// do, or staff would be treated as parents without children.
QList<qint64> ownChildIds(Backend &backend, const Caller &who)
{
    return who.type == UserType::Parent ? parentChildIds(backend, who) : QList<qint64>();
}

bool isParent(const Caller &who)
{
    return who.type == UserType::Parent;
}

// The tags of the photo the caller may see: a parent's own children only.
QList<qint64> visibleTags(const QJsonObject &photo, const Caller &who, const QList<qint64> &mine)
{
    // For a photo tagged 4, 7 and 9, a parent whose only child is 7 gets just 7, while a staff
    // member gets the three tags. The order of the tags in the photo is kept.
    const QList<qint64> tagged = positiveIds(photo.value(u"child_ids"_s));
    if (!isParent(who))
        return tagged;
    QList<qint64> out;
    for (const qint64 id : tagged) {
        if (mine.contains(id))
            out.append(id);
    }
    return out;
}

// A parent needs at least one own child among the tags, so an untagged photo stays hidden from
// parents, and a parent with no children sees no photos. Other callers pass here without a look at
// the tags; the daycare is not compared here, so the calling code has to do that.
bool mayView(const QJsonObject &photo, const Caller &who, const QList<qint64> &mine)
{
    return !isParent(who) || !visibleTags(photo, who, mine).isEmpty();
}

// An empty file name gives an empty address instead of a bare folder path. `photoOut` relies on
// this to leave out the keys of pictures that are not stored.
QString mediaAddress(Backend &backend, const QString &fileName)
{
    return fileName.isEmpty() ? QString() : backend.apiBase() + u"/gallery/media/"_s + fileName;
}

// Counts by reading through the daycare's documents of the collection on every call. No counter is
// kept on the photo, so adding or removing a mark or comment needs no second update.
qint64 countFor(Backend &backend, const QString &collection, qint64 daycareId, qint64 photoId)
{
    const QList<QJsonObject> docs = backend.store().documents(collection, daycareId);
    return std::count_if(docs.cbegin(), docs.cend(),
                         [&](const QJsonObject &doc) { return doc.value(u"gallery_id"_s).toInteger() == photoId; });
}

// Returns the whole document, not just a yes or no, because `toggleMark` needs its id to remove
// it. The daycare is compared too, so a mark the same user made in another daycare does not count
// here.
std::optional<QJsonObject> callerMark(Backend &backend, const QString &collection, const Caller &who, qint64 photoId)
{
    for (const QJsonObject &doc : callerDocuments(backend, collection, who)) {
        if (doc.value(u"gallery_id"_s).toInteger() == photoId
            && doc.value(u"daycare_id"_s).toInteger() == who.daycareId)
            return doc;
    }
    return std::nullopt;
}

// The photo as the caller may see it.
QJsonObject photoOut(Backend &backend, const QJsonObject &photo, const Caller &who, const QList<qint64> &mine)
{
    const qint64 id = photo.value(u"id"_s).toInteger();
    // The cut list is used twice: it is the `child_ids` of the reply and the number that
    // `face_count` is held against. Using the full tag list for the comparison would hide from a
    // parent's view that some faces belong to other families.
    const QList<qint64> tags = visibleTags(photo, who, mine);
    QJsonArray tagArray;
    for (const qint64 tag : tags)
        tagArray.append(tag);
    // With 3 faces and one own child tagged, 3 > 1 makes `otherFaces` true for a parent. With 2
    // faces and two own children tagged, 2 > 2 is false and the parent gets the plain picture. For
    // staff the flag is false whatever the count.
    const qint64 faces = photo.value(u"face_count"_s).toInteger();
    // Faces beyond the caller's own children belong to other families.
    const bool otherFaces = isParent(who) && faces > tags.size();
    QJsonObject out{{u"id"_s, id},
                    {u"title"_s, photo.value(u"title"_s).toString()},
                    {u"photo_date"_s, photo.value(u"photo_date"_s).toString()},
                    {u"child_ids"_s, tagArray},
                    {u"face_count"_s, faces},
                    {u"is_multi_face"_s, otherFaces},
                    {u"like_count"_s, countFor(backend, kLikes, who.daycareId, id)},
                    {u"comment_count"_s, countFor(backend, kComments, who.daycareId, id)},
                    {u"user_liked"_s, callerMark(backend, kLikes, who, id).has_value()},
                    {u"is_favorite"_s, callerMark(backend, kFavorites, who, id).has_value()}};
    const QString blurred = mediaAddress(backend, photo.value(u"blurred_file"_s).toString());
    // The covered copy goes out alone. The image, thumbnail and cloud addresses sit in the other
    // branch because any one of them would show the uncovered faces next to it.
    if (otherFaces && !blurred.isEmpty()) {
        out.insert(u"blurred_image_url"_s, blurred);
    } else {
        const QString image = mediaAddress(backend, photo.value(u"image_file"_s).toString());
        const QString thumb = mediaAddress(backend, photo.value(u"thumbnail_file"_s).toString());
        if (!image.isEmpty())
            out.insert(u"image_url"_s, image);
        if (!thumb.isEmpty())
            out.insert(u"thumbnail_url"_s, thumb);
        const QString cloud = photo.value(u"cloud_url"_s).toString();
        if (!cloud.isEmpty())
            out.insert(u"cloud_url"_s, cloud);
    }
    // The matching details, among them the names of tagged faces, are added for staff only. In a
    // parent's reply these keys are absent, not empty.
    if (!isParent(who)) {
        out.insert(u"is_processed"_s, photo.value(u"is_processed"_s).toBool());
        out.insert(u"matched_count"_s, photo.value(u"matched_count"_s).toInteger());
        out.insert(u"face_tag_names"_s, photo.value(u"face_tag_names"_s).toArray());
    }
    return out;
}

// Dates are compared as text, which gives calendar order because they are written year first.
// Photos of the same date fall back to the higher id first, so the order is fixed and pages cut by
// `offset` and `limit` do not shuffle between requests.
void sortNewestFirst(QList<QJsonObject> &photos)
{
    std::stable_sort(photos.begin(), photos.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const QString da = a.value(u"photo_date"_s).toString();
        const QString db = b.value(u"photo_date"_s).toString();
        if (da != db)
            return da > db;
        return a.value(u"id"_s).toInteger() > b.value(u"id"_s).toInteger();
    });
}

// The photo of the route's id: 404 when there is none, 403 when it is of
// another daycare or one the caller may not see.
QJsonObject requirePhoto(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 id = request.idParam();
    // Looked up by id without the daycare, so that a photo of another daycare can be told from one
    // that does not exist: the first ends in 403, the second in 404.
    const std::optional<QJsonObject> anywhere = backend.store().document(kPhotos, id);
    if (!anywhere)
        throw ApiError(404, u"not_found"_s, u"התמונה לא נמצאה."_s);
    if (anywhere->value(u"daycare_id"_s).toInteger() != who.daycareId
        || !mayView(*anywhere, who, ownChildIds(backend, who)))
        throw ApiError(403, u"rest_forbidden"_s, u"אין הרשאה לתמונה זו."_s);
    return *anywhere;
}

// A missing or non-numeric value gives `fallback` as it is, without clamping; a number is pulled
// into the range from `low` to `high`. `low` must not exceed `high`, as `std::clamp` requires.
qint64 queryNumber(const RouteRequest &request, const QString &key, qint64 fallback, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 value = request.query.queryItemValue(key).toLongLong(&ok);
    return ok ? std::clamp(value, low, high) : fallback;
}

QString randomToken(int bytes)
{
    QString out;
    // Each byte becomes exactly two hex digits, so 10 is written as "0a" and 16 bytes give 32
    // characters. The numbers come from the system's random source, since whoever holds the token
    // can open the picture.
    for (int i = 0; i < bytes; ++i)
        out += QString::number(QRandomGenerator::system()->bounded(256), 16).rightJustified(2, u'0');
    return out;
}

// Shared by likes and favourites, which differ only in the collection and in the name of the
// reply's flag. An existing mark is removed and a missing one is inserted, so a second identical
// request undoes the first. The flag tells the state after the call.
RouteReply toggleMark(RouteRequest &request, Backend &backend, const QString &collection, const QString &flagKey)
{
    const QJsonObject photo = requirePhoto(request, backend);
    const Caller &who = request.who();
    const qint64 id = photo.value(u"id"_s).toInteger();
    bool on = false;
    if (const std::optional<QJsonObject> mark = callerMark(backend, collection, who, id)) {
        backend.store().remove(collection, mark->value(u"id"_s).toInteger());
    } else {
        insertCallerDocument(backend, collection, who, {{u"gallery_id"_s, id}});
        on = true;
    }
    QJsonObject reply{{u"success"_s, true}, {flagKey, on}};
    // Counted after the insert or removal, so the number already includes this call. Favourites
    // are private to the user and get no count.
    if (collection == kLikes)
        reply.insert(u"like_count"_s, countFor(backend, kLikes, who.daycareId, id));
    return RouteReply::ok(reply);
}

} // namespace

// Looks up the caller's children on every call. The feeds here fetch them once and call `photoOut`
// directly instead.
QJsonObject photoForCaller(Backend &backend, const QJsonObject &photo, const Caller &who)
{
    return photoOut(backend, photo, who, ownChildIds(backend, who));
}

void sortPhotosNewestFirst(QList<QJsonObject> &photos)
{
    sortNewestFirst(photos);
}

QString mediaAddressOf(Backend &backend, const QString &fileName)
{
    return mediaAddress(backend, fileName);
}

RouteReply list(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString month = request.query.queryItemValue(u"month"_s);
    // Adding "-01" turns the month into a full date that Qt can check: "2024-05" becomes
    // "2024-05-01" and passes, "2024-13" is refused with 400. The check matters because the month
    // is afterwards used as a plain text prefix. An empty month means no filter.
    if (!month.isEmpty() && !QDate::fromString(month + u"-01"_s, Qt::ISODate).isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"חודש לא תקין."_s, {{u"params"_s, QJsonArray{u"month"_s}}});
    const QList<qint64> mine = ownChildIds(backend, who);
    QList<QJsonObject> photos;
    for (const QJsonObject &photo : backend.store().documents(kPhotos, who.daycareId)) {
        if (!month.isEmpty() && !photo.value(u"photo_date"_s).toString().startsWith(month))
            continue;
        if (mayView(photo, who, mine))
            photos.append(photo);
    }
    sortNewestFirst(photos);
    // Taken after the visibility and month filters but before paging, so a client can tell how
    // many photos it may still ask for without learning of hidden ones.
    const qint64 total = photos.size();
    const qint64 offset = queryNumber(request, u"offset"_s, 0, 0, total);
    // Without a `limit` the whole list is returned; a limit that is given is held to 500. With 12
    // photos, offset 10 and limit 5, the loop ends at min(12, 15) and answers the photos at 10 and
    // 11.
    const qint64 limit = queryNumber(request, u"limit"_s, total, 0, 500);
    QJsonArray out;
    for (qint64 i = offset; i < std::min(total, offset + limit); ++i)
        out.append(photoOut(backend, photos.at(i), who, mine));
    return RouteReply::ok({{u"success"_s, true}, {u"photos"_s, out}, {u"total"_s, total}});
}

RouteReply highlights(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QList<qint64> mine = ownChildIds(backend, who);
    // With today as 2024-05-10 the bounds are "2024-05-04" inclusive and "2024-05-11" exclusive,
    // which makes seven days. The upper bound is tomorrow, so a stored date that also carries a
    // time of day still counts as today in the text comparison.
    const QString since = backend.today().addDays(-(kHighlightDays - 1)).toString(Qt::ISODate);
    const QString until = backend.today().addDays(1).toString(Qt::ISODate);
    QList<QJsonObject> photos;
    for (const QJsonObject &photo : backend.store().documents(kPhotos, who.daycareId)) {
        const QString date = photo.value(u"photo_date"_s).toString();
        if (date >= since && date < until && mayView(photo, who, mine))
            photos.append(photo);
    }
    sortNewestFirst(photos);
    QJsonArray out;
    for (const QJsonObject &photo : photos.mid(0, kMaxHighlights))
        out.append(photoOut(backend, photo, who, mine));
    return RouteReply::ok({{u"success"_s, true}, {u"photos"_s, out}});
}

RouteReply toggleLike(RouteRequest &request, Backend &backend)
{
    return toggleMark(request, backend, kLikes, u"liked"_s);
}

RouteReply toggleFavorite(RouteRequest &request, Backend &backend)
{
    return toggleMark(request, backend, kFavorites, u"favorited"_s);
}

RouteReply comments(RouteRequest &request, Backend &backend)
{
    const QJsonObject photo = requirePhoto(request, backend);
    const qint64 id = photo.value(u"id"_s).toInteger();
    QList<QJsonObject> found;
    for (const QJsonObject &doc : backend.store().documents(kComments, request.who().daycareId)) {
        if (doc.value(u"gallery_id"_s).toInteger() == id)
            found.append(doc);
    }
    // Sorted by id, the opposite direction to the photo feed, so a conversation reads from the
    // lowest id down.
    std::stable_sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"id"_s).toInteger() < b.value(u"id"_s).toInteger();
    });
    QJsonArray out;
    for (const QJsonObject &doc : std::as_const(found)) {
        // The stored form has a space between date and time and is turned into ISO form for the
        // reply. A stamp that does not parse becomes an empty string, and the comment is still
        // listed.
        const QDateTime at = QDateTime::fromString(doc.value(u"created_at"_s).toString(), u"yyyy-MM-dd HH:mm:ss"_s);
        out.append(QJsonObject{{u"id"_s, doc.value(u"id"_s)},
                               {u"comment_text"_s, doc.value(u"comment_text"_s)},
                               {u"parent_name"_s, doc.value(u"parent_name"_s)},
                               {u"created_at"_s, at.isValid() ? at.toString(Qt::ISODate) : QString()}});
    }
    return RouteReply::ok({{u"success"_s, true}, {u"comments"_s, out}});
}

RouteReply addComment(RouteRequest &request, Backend &backend)
{
    const QJsonObject photo = requirePhoto(request, backend);
    const QJsonObject body = request.bodyObject();
    QString text;
    // The text is accepted under three names and the first that is not empty wins. Errors name
    // `comment_text` whichever key was sent.
    for (const QString &key : {u"comment_text"_s, u"text"_s, u"comment"_s}) {
        text = textField(body, key);
        if (!text.isEmpty())
            break;
    }
    if (text.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר תוכן תגובה."_s,
                       {{u"params"_s, QJsonArray{u"comment_text"_s}}});
    if (text.size() > kMaxCommentLength)
        throw ApiError(400, u"rest_invalid_param"_s, u"התגובה ארוכה מדי."_s,
                       {{u"params"_s, QJsonArray{u"comment_text"_s}}});
    const Caller &who = request.who();
    // The name is copied into the comment, so `comments` needs no user lookup and old comments
    // keep the name they were written under. A caller without a name appears under the Hebrew word
    // for parent.
    QString name = displayName(who.record);
    if (name.isEmpty())
        name = u"הורה"_s;
    const qint64 id = insertCallerDocument(
        backend, kComments, who,
        {{u"gallery_id"_s, photo.value(u"id"_s).toInteger()}, {u"comment_text"_s, text}, {u"parent_name"_s, name}});
    return RouteReply::ok({{u"success"_s, true}, {u"comment_id"_s, id}}, 201);
}

RouteReply reportMismatch(RouteRequest &request, Backend &backend)
{
    const QJsonObject photo = requirePhoto(request, backend);
    const QJsonObject body = request.bodyObject();
    const qint64 childId = requiredId(body, u"original_child_id"_s);
    const Caller &who = request.who();
    const QList<QJsonObject> children = ownChildren(backend, who);
    const auto child = std::find_if(children.cbegin(), children.cend(),
                                    [&](const QJsonObject &c) { return c.value(u"id"_s).toInteger() == childId; });
    // The child must be the caller's own and also tagged in this photo; either failure gives the
    // same 400. For a caller who is not a parent `ownChildren` is empty, so the request ends here.
    if (child == children.cend() || !positiveIds(photo.value(u"child_ids"_s)).contains(childId))
        throw ApiError(400, u"invalid_child"_s, u"הילד אינו מתויג בתמונה זו."_s,
                       {{u"params"_s, QJsonArray{u"original_child_id"_s}}});
    const QString reason = textWithin(textField(body, u"reason"_s), kMaxReasonLength, u"reason"_s);
    QString reporter = displayName(who.record);
    QJsonObject doc{
        {u"gallery_id"_s, photo.value(u"id"_s).toInteger()},
        {u"original_child_id"_s, childId},
        {u"child_name"_s,
         QString(child->value(u"first_name"_s).toString() + u' ' + child->value(u"last_name"_s).toString()).trimmed()},
        {u"reporter_id"_s, who.userId},
        {u"status"_s, u"pending"_s}};
    // An empty reporter name or reason is left out of the document, so the presence of the key
    // means there is something to show.
    if (!reporter.isEmpty())
        doc.insert(u"reporter_name"_s, reporter);
    if (!reason.isEmpty())
        doc.insert(u"reason"_s, reason);
    const qint64 id = insertCallerDocument(backend, kCorrections, who, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"correction_id"_s, id}}, 201);
}

RouteReply shareAsParent(RouteRequest &request, Backend &backend)
{
    const QJsonObject photo = requirePhoto(request, backend);
    const Caller &who = request.who();
    const QList<qint64> tags = visibleTags(photo, who, ownChildIds(backend, who));
    // What goes out is what the caller sees: the covered copy when other
    // children are in the photo.
    const bool otherFaces = isParent(who) && photo.value(u"face_count"_s).toInteger() > tags.size();
    const QString file = otherFaces && !photo.value(u"blurred_file"_s).toString().isEmpty()
        ? photo.value(u"blurred_file"_s).toString()
        : photo.value(u"image_file"_s).toString();
    if (file.isEmpty())
        throw ApiError(409, u"no_image"_s, u"אין קובץ תמונה לשיתוף."_s);
    const QString token = randomToken(16);
    const QString expires = backend.today().addDays(kShareDays).toString(Qt::ISODate);
    // Only the hash of the token is stored, and the token itself appears just in the link of this
    // reply, so an existing link cannot be rebuilt from the share document. The file name is fixed
    // now: later changes to the photo's tags or faces do not change what the link shows.
    insertCallerDocument(backend, kShares, who,
                         {{u"gallery_id"_s, photo.value(u"id"_s).toInteger()},
                          {u"token_hash"_s, SessionTokens::hashOf(token)},
                          {u"file_name"_s, file},
                          {u"expires_at"_s, expires}});
    const QString link = backend.apiBase() + u"/gallery/shared/"_s + token;
    return RouteReply::ok({{u"success"_s, true}, {u"share_url"_s, link}, {u"expires_at"_s, expires}});
}

RouteReply media(RouteRequest &request, Backend &backend)
{
    const QString name = request.params.value(u"name"_s);
    // Searches the media of every daycare, because the address carries only a file name and no
    // caller is consulted. The empty name is ruled out so that it cannot match a document without
    // a `file_name`.
    for (const QJsonObject &doc : backend.store().documents(kMedia)) {
        if (!name.isEmpty() && doc.value(u"file_name"_s).toString() == name)
            return RouteReply::file(QByteArray::fromBase64(doc.value(u"data"_s).toString().toLatin1()),
                                    doc.value(u"content_type"_s).toString().toLatin1());
    }
    throw ApiError(404, u"not_found"_s, u"הקובץ לא נמצא."_s);
}

RouteReply shared(RouteRequest &request, Backend &backend)
{
    const QString token = request.params.value(u"token"_s);
    const QString hash = SessionTokens::hashOf(token);
    const QString today = backend.today().toString(Qt::ISODate);
    for (const QJsonObject &share : backend.store().documents(kShares)) {
        if (token.isEmpty() || share.value(u"token_hash"_s).toString() != hash)
            continue;
        // Compared as ISO text: a link expiring on "2024-06-09" still works that day and fails on
        // "2024-06-10". An expired link leaves the loop and gets the same 404 as an unknown one.
        if (share.value(u"expires_at"_s).toString() < today)
            break;
        // `media` reads its file name from the route parameters, so the shared file is put there
        // before the call.
        request.params.insert(u"name"_s, share.value(u"file_name"_s).toString());
        return media(request, backend);
    }
    throw ApiError(404, u"not_found"_s, u"הקישור לא נמצא או שפג תוקפו."_s);
}

} // namespace nuvela::backend::gallery
