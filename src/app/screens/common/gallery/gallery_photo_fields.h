#pragma once

// How the parent's gallery reads a photo map and a comment map as the
// backend sends them: each reader tries its keys in a fixed order, counts
// only the JSON value true as true and turns other values into text. Also
// the texts and file details of sharing a photo.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela::gallery_photo {

// A value as text: a text as it is, a number in decimal, true/false; empty
// for anything else.
QString textOf(const QJsonValue &value);

// "id" as an integer, or parsed from its text; none when unreadable.
std::optional<qint64> photoId(const QJsonObject &photo);
// The same, 0 when unreadable (the id every lightbox call goes to).
qint64 galleryId(const QJsonObject &photo);
// "child_ids" as a list or a comma-separated text; only ids above 0.
QList<qint64> childIds(const QJsonObject &photo);

// The address the feed and the lightbox show: a non-empty
// "blurred_image_url" first, else the first present of "cloud_url",
// "photo_url", "image_url", "thumbnail_url".
QString displayUrl(const QJsonObject &photo);
// A highlight tile's: the blurred copy, else "thumbnail_url", else "image_url".
QString highlightUrl(const QJsonObject &photo);
// The home card's thumbnail: the blurred copy, else the first present of
// "thumbnail_url", "cloud_url", "photo_url", "image_url".
QString thumbnailUrl(const QJsonObject &photo);

QString caption(const QJsonObject &photo);
// "photo_date" as "d/M" (its part before the first space read as a date);
// the text as it came when that is no date; empty when there is none.
QString dateLabel(const QJsonObject &photo);
// "like_count" truncated; a text of a number reads as that number; else `fallback`.
qint64 likeCount(const QJsonValue &value, qint64 fallback = 0);
bool likedByMe(const QJsonObject &photo);
bool isFavorite(const QJsonObject &photo);
bool isMultiFace(const QJsonObject &photo);

// The comment's author ("parent_name", "author", else "הורה"), text and time.
QString commentAuthor(const QJsonObject &comment);
QString commentText(const QJsonObject &comment);
QString commentTime(const QJsonObject &comment);
// A comment's time: "HH:mm" today, else "d/M HH:mm"; as it came when unreadable.
QString friendlyTime(const QString &text, const QDateTime &now);

// "MMMM yyyy" in Hebrew.
QString monthTitle(const QDate &month);
// "yyyy-MM".
QString monthText(const QDate &month);

// The picture's extension by the address ("jpg" unless a known one).
QString extractImageExt(const QString &address);
QString mimeTypeFor(const QString &fileName);
// The photo's title for the share text: "title", "caption", else "תמונה מהמעון".
QString shareTitle(const QJsonObject &photo);
// The share text, with the link line and its note only when there is a link.
QString shareText(const QString &title, const QString &link);
// The temporary file's name: the integer photo id (the moment in
// milliseconds when there is none) and the extension; never a path.
QString shareFileName(const QJsonObject &photo, qint64 nowMs, const QString &address);

} // namespace nuvela::gallery_photo
