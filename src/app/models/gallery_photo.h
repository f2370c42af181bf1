#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

// One photo of the daycare gallery, with the children recognised or
// tagged in it.
struct GalleryPhoto {
    qint64 id = 0;
    std::optional<QString> title;
    std::optional<QString> photoDate;
    // The photo's address: `cloud_url` when it is a non-empty text, else
    // `image_url`.
    std::optional<QString> imageUrl;
    std::optional<QString> thumbnailUrl;
    QList<qint64> childIds; // from a list or a comma-separated text; ids > 0
    bool isProcessed = false;
    qint64 faceCount = 0;
    qint64 matchedCount = 0;
    std::optional<QString> cloudUrl; // the cloud address alone, as sent
    bool hasImage = false;
    QStringList faceTagNames;

    static GalleryPhoto fromJson(const QJsonObject &json);
};

} // namespace nuvela
