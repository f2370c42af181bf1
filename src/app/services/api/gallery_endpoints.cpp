/*
 * Builds the gallery requests for owners and parents and returns the task from call() directly. A
 * request is paired with a shape function that turns the reply into the result type (an object, a
 * list taken from a named key, or nothing) and with parse() or rethrow() as the failure handling.
 * Owner actions use paths under /owner, while viewing, uploading, comments and reactions use
 * /gallery. No state is kept between calls.
 */
#include "services/api/gallery_endpoints.h"

#include "services/api/json_body.h"
#include "services/api/secure_reply_address.h"

#include <QJsonArray>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

namespace {

// Base path of one photo for comments, reactions and reports: id 7 gives /gallery/7, to which
// callers add a segment such as "comments". Deletion does not use it, because that path lies under
// /owner/gallery.
ApiPath photo(qint64 galleryId)
{
    return ApiPath(u"/gallery") / galleryId;
}

// Serves as the shape function for ownerless sharing by a parent. The reply is first read as an
// object, then filtered once for share_url and once for rest_url; another address key in the reply
// would need its own pass.
QJsonObject shareAddressesOf(const ApiReply &reply)
{
    return withoutInsecureAddress(withoutInsecureAddress(shape::object(reply), u"share_url"_s), u"rest_url"_s);
}

} // namespace

// The owner's gallery.

QCoro::Task<QList<QJsonObject>> GalleryEndpoints::getGalleryCorrectionsQueue(QString token)
{
    return call(token, ApiRequest::get(u"/owner/gallery/corrections"_s), shape::list(u"corrections"_s), parse());
}

QCoro::Task<QJsonObject> GalleryEndpoints::resolveGalleryCorrection(QString token, qint64 correctionId, QString action,
                                                                    std::optional<qint64> correctedChildId)
{
    QJsonObject body{{u"action"_s, action}};
    // The child id is added when the optional holds a value, so a resolution without a corrected
    // child has no such key.
    jsonbody::putIfGiven(body, u"corrected_child_id"_s, correctedChildId);
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/gallery/corrections") / correctionId / u"resolve").withBody(body),
                shape::object, parse());
}

QCoro::Task<> GalleryEndpoints::deleteGalleryPhoto(QString token, qint64 galleryId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/gallery") / galleryId), shape::nothing, rethrow());
}

QCoro::Task<QJsonObject> GalleryEndpoints::getGallerySettings(QString token)
{
    return call(token, ApiRequest::get(u"/owner/gallery/settings"_s), shape::object, parse());
}

// Shares its path and verb with updateGalleryFaceEngine, but each sends just its own keys. Day and
// hour are forwarded without a range check.
QCoro::Task<QJsonObject> GalleryEndpoints::updateGalleryDigestSchedule(QString token, int day, int hour)
{
    return call(token,
                ApiRequest::put(u"/owner/gallery/settings"_s)
                    .withBody(QJsonObject{{u"digest_day"_s, day}, {u"digest_hour"_s, hour}}),
                shape::object, parse());
}

QCoro::Task<QJsonObject> GalleryEndpoints::updateGalleryFaceEngine(QString token, QString engineKey)
{
    return call(token,
                ApiRequest::put(u"/owner/gallery/settings"_s).withBody(QJsonObject{{u"face_engine"_s, engineKey}}),
                shape::object, parse());
}

QCoro::Task<QJsonObject> GalleryEndpoints::shareGalleryWithParents(QString token, QList<qint64> childIds,
                                                                   std::optional<QString> photoDate, QString sendMethod)
{
    // QJsonArray cannot be built from a QList of qint64 directly, so the ids are copied one by
    // one. An empty list still sends "child_ids" as an empty array.
    QJsonArray ids;
    for (const qint64 id : childIds)
        ids.append(id);
    QJsonObject body{{u"child_ids"_s, ids}, {u"send_method"_s, sendMethod}};
    jsonbody::putIfGiven(body, u"photo_date"_s, photoDate);
    return call(token, ApiRequest::post(u"/owner/gallery/share"_s).withBody(body), shape::object, rethrow());
}

QCoro::Task<QJsonObject> GalleryEndpoints::getUnmatchedFaces(QString token)
{
    return call(token, ApiRequest::get(u"/owner/gallery/unmatched"_s), shape::object, rethrow());
}

// Both ids are qint64, so swapping photo and child would compile. The reply's content is discarded
// through shape::nothing.
QCoro::Task<> GalleryEndpoints::matchFaceManually(QString token, qint64 galleryId, qint64 childId)
{
    return call(token,
                ApiRequest::post(u"/owner/gallery/match"_s)
                    .withBody(QJsonObject{{u"gallery_id"_s, galleryId}, {u"child_id"_s, childId}}),
                shape::nothing, rethrow());
}

QCoro::Task<QJsonObject> GalleryEndpoints::triggerCloudMigration(QString token)
{
    return call(token, ApiRequest::post(u"/owner/cloud/migrate"_s), shape::object, rethrow());
}

// Photos, comments and reactions.

QCoro::Task<QList<QJsonObject>> GalleryEndpoints::getChildPhotos(QString token, qint64 childId, int offset)
{
    // The page size is fixed at 30, so a caller paging through photos should step the offset 0,
    // 30, 60; another step would repeat or skip some.
    return call(
        token,
        ApiRequest::get(ApiPath(u"/gallery/child") / childId).withQuery(u"limit"_s, 30).withQuery(u"offset"_s, offset),
        shape::list(u"photos"_s), parse());
}

QCoro::Task<QJsonObject> GalleryEndpoints::uploadGalleryPhoto(QString token, QString filePath,
                                                              std::optional<QString> faces, QString photoDate,
                                                              std::optional<QString> title)
{
    MultipartForm form;
    form.addFile(u"photo"_s, filePath, MultipartForm::lastSegmentName(filePath));
    // Tests presence, not content: a title that is given but empty is still added. The same holds
    // for faces below, while photo_date is added unconditionally.
    if (title)
        form.addText(u"title"_s, *title);
    form.addText(u"photo_date"_s, photoDate);
    if (faces)
        form.addText(u"faces"_s, *faces);
    // The form is handed over by move, so all parts must be added before this line.
    return call(token, ApiRequest::post(u"/gallery/upload"_s).withForm(std::move(form)), shape::object, parse());
}

QCoro::Task<QList<QJsonObject>> GalleryEndpoints::getGalleryHighlights(QString token)
{
    return call(token, ApiRequest::get(u"/gallery/highlights"_s), shape::list(u"photos"_s), parse());
}

QCoro::Task<QList<QJsonObject>> GalleryEndpoints::getGalleryComments(QString token, qint64 galleryId)
{
    return call(token, ApiRequest::get(photo(galleryId) / u"comments"), shape::list(u"comments"_s), parse());
}

// Sends the same text under three keys, so it is found whichever of them is read. Removing one
// could lose the comment for a reader that relies on that key.
QCoro::Task<QJsonObject> GalleryEndpoints::addGalleryComment(QString token, qint64 galleryId, QString comment)
{
    return call(
        token,
        ApiRequest::post(photo(galleryId) / u"comments")
            .withBody(jsonbody::ordered({{u"comment_text"_s, comment}, {u"text"_s, comment}, {u"comment"_s, comment}})),
        shape::object, parse());
}

QCoro::Task<QJsonObject> GalleryEndpoints::toggleGalleryFavorite(QString token, qint64 galleryId)
{
    return call(token, ApiRequest::post(photo(galleryId) / u"favorite"), shape::object, parse());
}

QCoro::Task<QJsonObject> GalleryEndpoints::toggleGalleryLike(QString token, qint64 galleryId)
{
    return call(token, ApiRequest::post(photo(galleryId) / u"like"), shape::object, parse());
}

QCoro::Task<QJsonObject> GalleryEndpoints::reportGalleryMismatch(QString token, qint64 galleryId,
                                                                 qint64 originalChildId, QString reason)
{
    QJsonObject body{{u"original_child_id"_s, originalChildId}};
    // An empty reason is left out of the body, while the original child id is sent in any case.
    jsonbody::putIfNotEmpty(body, u"reason"_s, reason);
    return call(token, ApiRequest::post(photo(galleryId) / u"report-mismatch").withBody(body), shape::object, parse());
}

// Uses shareAddressesOf in place of shape::object, so both address fields are filtered before the
// caller sees the reply.
QCoro::Task<QJsonObject> GalleryEndpoints::shareGalleryAsParent(QString token, qint64 galleryId)
{
    return call(token, ApiRequest::post(photo(galleryId) / u"share-as-parent"), shareAddressesOf, parse());
}

} // namespace nuvela
