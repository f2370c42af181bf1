/*
 * Turns loosely typed gallery JSON into values a screen can show or send on: ids, picture
 * addresses, captions, like states, comment texts, dates and share texts. Most readers look a key
 * up in the photo or comment object and pass the value through textOf, so a number and its string
 * form come out alike. Where several keys may hold the same thing, they are tried in a fixed
 * order. Bad input leads to a fallback such as 0, an empty string or a default text, not to an
 * error. Callers pass in the current time, so results that depend on it are repeatable.
 */
#include "screens/common/gallery/gallery_photo_fields.h"

#include <QJsonArray>
#include <QLocale>
#include <QStringList>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::gallery_photo {

namespace {

// Strict on type: 1 and "true" both count as false.
bool isTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

// A missing key reads as undefined, so it is treated like an explicit null. An empty string is
// present.
bool present(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// Fractions are cut, 12.9 giving 12, and unreadable text gives 0, which childIds then drops.
// photoId is stricter and rejects both.
qint64 lenientId(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(std::trunc(value.toDouble()));
    bool ok = false;
    const qint64 id = textOf(value).trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

QString blurred(const QJsonObject &photo)
{
    const QJsonValue value = photo.value(u"blurred_image_url"_s);
    return value.isString() ? value.toString() : QString();
}

// Stops at the first key that is neither missing nor null, even if its text is empty: an empty
// "caption" therefore keeps "title" from being tried.
QString firstPresent(const QJsonObject &photo, std::initializer_list<QString> keys)
{
    for (const QString &key : keys) {
        const QJsonValue value = photo.value(key);
        if (present(value))
            return textOf(value);
    }
    return {};
}

} // namespace

// Arrays, objects, null and undefined give an empty string.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers are printed through qint64, since QString::number on a double keeps six
        // significant digits: 1234567 would become "1.23457e+06". Below 1e15 a double holds whole
        // numbers exactly, so the cast loses nothing.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return {};
}

// Accepts 42 or " 42 "; 12.5 falls through to its text "12.5", which toLongLong refuses, giving
// nullopt.
std::optional<qint64> photoId(const QJsonObject &photo)
{
    const QJsonValue value = photo.value(u"id"_s);
    if (value.isDouble() && value.toDouble() == std::trunc(value.toDouble()))
        return qint64(value.toDouble());
    bool ok = false;
    const qint64 id = textOf(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// 0 stands for no usable id; use photoId where that must be told apart from a real 0.
qint64 galleryId(const QJsonObject &photo)
{
    return photoId(photo).value_or(0);
}

// Takes a JSON array or a comma-separated string: "3, x,0,7" reads as 3, 0, 0, 7 and yields 3, 7.
// Order and duplicates are kept.
QList<qint64> childIds(const QJsonObject &photo)
{
    const QJsonValue value = photo.value(u"child_ids"_s);
    QList<qint64> raw;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            raw.append(lenientId(item));
    } else if (value.isString() && !value.toString().isEmpty()) {
        for (const QString &part : value.toString().split(u','))
            raw.append(lenientId(QJsonValue(part.trimmed())));
    }
    QList<qint64> ids;
    for (const qint64 id : raw) {
        if (id > 0)
            ids.append(id);
    }
    return ids;
}

// A non-empty blurred copy wins over all other addresses, here and in highlightUrl and
// thumbnailUrl; keep that check first, or the unblurred picture would be shown.
QString displayUrl(const QJsonObject &photo)
{
    const QString copy = blurred(photo);
    if (!copy.isEmpty())
        return copy;
    return firstPresent(photo, {u"cloud_url"_s, u"photo_url"_s, u"image_url"_s, u"thumbnail_url"_s});
}

QString highlightUrl(const QJsonObject &photo)
{
    const QString copy = blurred(photo);
    if (!copy.isEmpty())
        return copy;
    return firstPresent(photo, {u"thumbnail_url"_s, u"image_url"_s});
}

QString thumbnailUrl(const QJsonObject &photo)
{
    const QString copy = blurred(photo);
    if (!copy.isEmpty())
        return copy;
    return firstPresent(photo, {u"thumbnail_url"_s, u"cloud_url"_s, u"photo_url"_s, u"image_url"_s});
}

QString caption(const QJsonObject &photo)
{
    return firstPresent(photo, {u"caption"_s, u"title"_s, u"description"_s}).trimmed();
}

// Only the part before the first space is parsed, so "2024-03-05 10:00" becomes "5/3". Text that
// is no ISO date is returned unchanged.
QString dateLabel(const QJsonObject &photo)
{
    const QString text = textOf(photo.value(u"photo_date"_s));
    if (text.isEmpty())
        return {};
    const QDate day = QDate::fromString(text.section(u' ', 0, 0), Qt::ISODate);
    if (!day.isValid())
        return text;
    return QLocale(QLocale::Hebrew).toString(day, u"d/M"_s);
}

// Numbers and numeric strings are cut toward zero, "12.7" giving 12; anything else, including
// null, yields the fallback.
qint64 likeCount(const QJsonValue &value, qint64 fallback)
{
    if (value.isDouble() && std::isfinite(value.toDouble()))
        return qint64(std::trunc(value.toDouble()));
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(number))
            return qint64(std::trunc(number));
    }
    return fallback;
}

bool likedByMe(const QJsonObject &photo)
{
    return isTrue(photo.value(u"user_liked"_s)) || isTrue(photo.value(u"liked"_s));
}

bool isFavorite(const QJsonObject &photo)
{
    return isTrue(photo.value(u"is_favorite"_s)) || isTrue(photo.value(u"favorited"_s));
}

bool isMultiFace(const QJsonObject &photo)
{
    return isTrue(photo.value(u"is_multi_face"_s));
}

// Loops itself instead of using firstPresent, whose empty result cannot tell a missing name from
// an empty one. The default applies only when both keys are missing or null.
QString commentAuthor(const QJsonObject &comment)
{
    for (const QString &key : {u"parent_name"_s, u"author"_s}) {
        const QJsonValue value = comment.value(key);
        if (present(value))
            return textOf(value);
    }
    return u"הורה"_s;
}

QString commentText(const QJsonObject &comment)
{
    return firstPresent(comment, {u"comment_text"_s, u"text"_s});
}

QString commentTime(const QJsonObject &comment)
{
    return textOf(comment.value(u"created_at"_s));
}

// Tries three formats in turn and returns the text itself if none fits. A time on the day of `now`
// shows the clock alone, others the date as well.
QString friendlyTime(const QString &text, const QDateTime &now)
{
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        at = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!at.isValid())
        return text;
    // The calendar day of the value as written, the clock in local time.
    const QDate day = at.date();
    // Text without an offset is already read as local time, so this changes only values with a
    // zone or offset.
    const QDateTime local = at.toLocalTime();
    const QLocale hebrew(QLocale::Hebrew);
    if (day == now.date())
        return hebrew.toString(local.time(), u"HH:mm"_s);
    return hebrew.toString(local, u"d/M HH:mm"_s);
}

QString monthTitle(const QDate &month)
{
    return QLocale(QLocale::Hebrew).toString(month, u"MMMM yyyy"_s);
}

QString monthText(const QDate &month)
{
    return month.toString(u"yyyy-MM"_s);
}

// The query goes first, because a dot in "?v=1.2" would otherwise be taken for the one before the
// extension.
QString extractImageExt(const QString &address)
{
    QString lower = address.toLower();
    const qsizetype query = lower.indexOf(u'?');
    if (query >= 0)
        lower.truncate(query);
    const qsizetype dot = lower.lastIndexOf(u'.');
    // Allows at most four characters after the dot, enough for "jpeg" and "webp". In an address
    // without an extension the last dot may belong to the host name, and this turns it away.
    if (dot < 0 || dot < lower.size() - 5)
        return u"jpg"_s;
    const QString ext = lower.mid(dot + 1);
    static const QStringList kKnown{u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s, u"webp"_s, u"heic"_s};
    return kKnown.contains(ext) ? ext : u"jpg"_s;
}

// The default covers jpg and jpeg, matching the "jpg" that extractImageExt falls back to.
QString mimeTypeFor(const QString &fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(u".png"))
        return u"image/png"_s;
    if (lower.endsWith(u".gif"))
        return u"image/gif"_s;
    if (lower.endsWith(u".webp"))
        return u"image/webp"_s;
    if (lower.endsWith(u".heic"))
        return u"image/heic"_s;
    return u"image/jpeg"_s;
}

// Prefers title over caption, the reverse of caption().
QString shareTitle(const QJsonObject &photo)
{
    for (const QString &key : {u"title"_s, u"caption"_s}) {
        const QJsonValue value = photo.value(key);
        if (present(value))
            return textOf(value);
    }
    return u"תמונה מהמעון"_s;
}

// The sentence on how long the link works is added only when there is a link.
QString shareText(const QString &title, const QString &link)
{
    if (link.isEmpty())
        return u"שלום! 📸\nתמונה "_s + title + u" מהמעון."_s;
    return u"שלום! 📸\nתמונה "_s + title + u" מהמעון:\n"_s + link + u"\n\nהקישור פעיל ל-30 יום."_s;
}

// Photo 42 with a .png address gives "nuvela_share_42.png"; without a usable id, nowMs takes its
// place in the name.
QString shareFileName(const QJsonObject &photo, qint64 nowMs, const QString &address)
{
    const std::optional<qint64> id = photoId(photo);
    return u"nuvela_share_"_s + QString::number(id ? *id : nowMs) + u'.' + extractImageExt(address);
}

} // namespace nuvela::gallery_photo
