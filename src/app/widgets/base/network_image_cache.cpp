/*
 * Downloads pictures over HTTP, decodes them within a size limit and keeps them in memory under
 * their URL. cached answers from memory at once; fetch goes through one shared network manager
 * with a disk cache and stores a decoded picture before handing it on. fetch does not look in
 * memory itself, so callers ask cached first. The pictures are QPixmaps in one unlocked store,
 * which ties this code to the GUI thread.
 */
#include "widgets/base/network_image_cache.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api/secure_reply_address.h"
#include "services/shell/safe_html_resources.h"
#include "utils/application_end.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QNetworkAccessManager &imageClient()
{
    // A QPointer turns null when the manager is deleted, so the reference returned below is never
    // to a dead one.
    static QPointer<QNetworkAccessManager> client;
    if (!client) {
        client = new QNetworkAccessManager;
        auto *cache = new QNetworkDiskCache(client);
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/avatars"_s);
        client->setCache(cache);
        deleteAsTheApplicationEnds(client);
    }
    return *client;
}

// The decoded pictures held, up to a budget in KiB: the ones used least
// recently go first.
QCache<QString, QPixmap> &pictures()
{
    static QCache<QString, QPixmap> held(NetworkImageCache::kHeldKiB);
    return held;
}

// Counts four bytes a pixel: 256 by 256 costs 256 KiB. A 10 by 10 picture would round down to 0,
// so the minimum of 1 makes it count towards the budget.
qsizetype costKiB(const QPixmap &picture)
{
    return std::max<qsizetype>(1, qsizetype(picture.width()) * picture.height() * 4 / 1024);
}

} // namespace

QPixmap NetworkImageCache::decode(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return QPixmap();
    QImageReader reader(&buffer);
    if (!safe_html::holdsItsOwnPicture(reader))
        return QPixmap();
    const QSize size = reader.size();
    // Set before read(), so a format that can scale while decoding need not build the full
    // picture. An oversized one twice as wide as high comes out kMaxSide wide and half that high;
    // smaller ones keep their size.
    if (size.isValid() && std::max(size.width(), size.height()) > kMaxSide)
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

// The lookup also marks the picture as recently used. The copy returned stays valid if the cache
// drops its own.
QPixmap NetworkImageCache::cached(const QString &url)
{
    const QPixmap *held = pictures().object(url);
    return held ? *held : QPixmap();
}

// For an address that is not http or https this returns null and done is never called. Otherwise
// done gets the picture, or a null one on failure, unless context is destroyed first.
QNetworkReply *NetworkImageCache::fetch(const QString &url, QObject *context, std::function<void(const QPixmap &)> done)
{
    const QUrl address(url);
    if (!address.isValid() || (address.scheme() != u"https"_s && address.scheme() != u"http"_s))
        return nullptr;
    QNetworkRequest request(address);
    request.setTransferTimeout(kTransferTimeoutMs);
    // Takes a disk copy even when it has expired, and uses the network only if there is none.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // Files the backend keeps are served to the signed-in session only; the
    // token goes to the backend's own addresses and nowhere else.
    if (isBackendAddress(address)) {
        const AppScope *scope = AppScope::current();
        if (const std::optional<QString> token = scope && scope->auth() ? scope->auth()->token() : std::nullopt)
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    QNetworkReply *reply = imageClient().get(request);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, url, done = std::move(done)] {
        const QPixmap picture = reply->error() == QNetworkReply::NoError ? decode(reply->readAll()) : QPixmap();
        // The cache owns the new pixmap and may delete it at once if it exceeds the budget, so
        // done gets the local copy. The key is the URL as passed in, which is what cached looks
        // up.
        if (!picture.isNull())
            pictures().insert(url, new QPixmap(picture), costKiB(picture));
        done(picture);
    });
    // A reply whose context went first still frees itself.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return reply;
}

void NetworkImageCache::paintRound(QPainter &painter, const QRectF &circle, const QPixmap &picture)
{
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(clip);
    // Scaled to cover the circle, then centred so that the overhang is clipped equally on both
    // sides: a 200 by 100 picture in a 50 pixel circle becomes 100 by 50 and starts 25 pixels to
    // its left.
    const QPixmap scaled =
        picture.scaled(circle.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap(QPointF(circle.x() + (circle.width() - scaled.width()) / 2,
                               circle.y() + (circle.height() - scaled.height()) / 2),
                       scaled);
    painter.restore();
}

} // namespace nuvela
