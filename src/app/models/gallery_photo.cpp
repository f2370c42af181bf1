/*
 * Builds a GalleryPhoto from the backend's JSON. Child ids and tag names may each arrive as a list
 * or as one comma-separated text, and two helpers bring both forms to a plain list; a missing
 * value or one of another kind gives an empty list.
 */
#include "models/gallery_photo.h"

#include "models/reading/record_fields.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

namespace {

// An item that safeInt cannot read counts as 0 and is dropped along with zero and negative ids:
// the list [12, 0, -3, 7] gives 12 and 7. Order and duplicates are kept.
QList<qint64> readChildIds(const QJsonValue &value)
{
    QList<qint64> out;
    auto keep = [&out](const QJsonValue &item) {
        const qint64 id = safeInt(item).value_or(0);
        if (id > 0)
            out.append(id);
    };
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array)
            keep(item);
    } else if (value.isString() && !value.toString().isEmpty()) {
        const QStringList parts = value.toString().split(QLatin1Char(','));
        for (const QString &part : parts)
            keep(QJsonValue(part.trimmed()));
    }
    return out;
}

// Names from a text are trimmed, so "a, ,b" gives a and b; names from a list are kept as
// safeString returns them, minus the empty ones.
QStringList readTagNames(const QJsonValue &value)
{
    QStringList out;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array) {
            const QString name = safeString(item).value_or(QString());
            if (!name.isEmpty())
                out.append(name);
        }
    } else if (value.isString() && !value.toString().isEmpty()) {
        const QStringList parts = value.toString().split(QLatin1Char(','));
        for (const QString &part : parts) {
            const QString name = part.trimmed();
            if (!name.isEmpty())
                out.append(name);
        }
    }
    return out;
}

bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

GalleryPhoto GalleryPhoto::fromJson(const QJsonObject &json)
{
    GalleryPhoto p;
    p.id = integer(json, u"id"_s);
    p.title = optText(json, u"title"_s);
    p.photoDate = optText(json, u"photo_date"_s);
    p.cloudUrl = optText(json, u"cloud_url"_s);
    const std::optional<QString> imageUrl = optText(json, u"image_url"_s);
    // An empty cloud address is no address: the site's own copy is used.
    p.imageUrl = hasText(p.cloudUrl) ? p.cloudUrl : imageUrl;
    p.thumbnailUrl = optText(json, u"thumbnail_url"_s);
    p.childIds = readChildIds(json.value(u"child_ids"));
    p.isProcessed = flag(json, u"is_processed"_s);
    p.faceCount = integer(json, u"face_count"_s);
    p.matchedCount = integer(json, u"matched_count"_s);
    // True exactly when the imageUrl chosen above is non-empty text, whichever of the two
    // addresses it came from.
    p.hasImage = hasText(p.cloudUrl) || hasText(imageUrl);
    p.faceTagNames = readTagNames(json.value(u"face_tag_names"));
    return p;
}

} // namespace nuvela
