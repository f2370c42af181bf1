#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// The daycare's photo gallery: the owner's corrections queue, deleting
// photos, gallery settings, sharing with parents, unmatched faces and
// their manual matching, the move to cloud storage; a child's photos and
// uploads; highlights, comments, favourites, likes, wrong-tag reports and
// the single-photo share.
//
// Every method takes the session token first.
class GalleryEndpoints : public virtual ApiCore {
public:
    // The owner's gallery.
    QCoro::Task<QList<QJsonObject>> getGalleryCorrectionsQueue(QString token);
    // action: "dismiss" or "reassign" (with the corrected child).
    QCoro::Task<QJsonObject> resolveGalleryCorrection(QString token, qint64 correctionId, QString action,
                                                      std::optional<qint64> correctedChildId = std::nullopt);
    QCoro::Task<> deleteGalleryPhoto(QString token, qint64 galleryId);
    QCoro::Task<QJsonObject> getGallerySettings(QString token);
    // day: 0 (Sunday) to 6; hour: 0 to 23.
    QCoro::Task<QJsonObject> updateGalleryDigestSchedule(QString token, int day, int hour);
    QCoro::Task<QJsonObject> updateGalleryFaceEngine(QString token, QString engineKey);
    QCoro::Task<QJsonObject> shareGalleryWithParents(QString token, QList<qint64> childIds,
                                                     std::optional<QString> photoDate, QString sendMethod);
    QCoro::Task<QJsonObject> getUnmatchedFaces(QString token);
    QCoro::Task<> matchFaceManually(QString token, qint64 galleryId, qint64 childId);
    QCoro::Task<QJsonObject> triggerCloudMigration(QString token);

    // Photos, comments and reactions.
    QCoro::Task<QList<QJsonObject>> getChildPhotos(QString token, qint64 childId, int offset);
    QCoro::Task<QJsonObject> uploadGalleryPhoto(QString token, QString filePath, std::optional<QString> faces,
                                                QString photoDate, std::optional<QString> title = std::nullopt);
    QCoro::Task<QList<QJsonObject>> getGalleryHighlights(QString token);
    QCoro::Task<QList<QJsonObject>> getGalleryComments(QString token, qint64 galleryId);
    QCoro::Task<QJsonObject> addGalleryComment(QString token, qint64 galleryId, QString comment);
    QCoro::Task<QJsonObject> toggleGalleryFavorite(QString token, qint64 galleryId);
    QCoro::Task<QJsonObject> toggleGalleryLike(QString token, qint64 galleryId);
    QCoro::Task<QJsonObject> reportGalleryMismatch(QString token, qint64 galleryId, qint64 originalChildId,
                                                   QString reason);
    // `share_url` and `rest_url` are kept only when they are https addresses.
    QCoro::Task<QJsonObject> shareGalleryAsParent(QString token, qint64 galleryId);
};

} // namespace nuvela
