#pragma once

// Pictures from web addresses (photos, logos): fetched through one client
// with a disk cache, and kept decoded for the rest of the run.

#include <QPixmap>
#include <QString>

#include <functional>

class QNetworkReply;
class QObject;
class QPainter;
class QRectF;

namespace nuvela {

class NetworkImageCache {
public:
    static constexpr int kTransferTimeoutMs = 20000;

    // The decoded picture already held for `url`, or a null pixmap.
    static QPixmap cached(const QString &url);
    // Fetches `url` (http and https only; an address of the backend's own
    // goes with the session's token) and calls `done` with the
    // picture, a null pixmap when it cannot be fetched or read, unless
    // `context` is gone by then. Returns the reply, which the caller may
    // abort; null when nothing was sent (an address of another kind).
    static QNetworkReply *fetch(const QString &url, QObject *context, std::function<void(const QPixmap &)> done);
    // Draws `picture` cropped to the circle inside `circle`, filling it.
    static void paintRound(QPainter &painter, const QRectF &circle, const QPixmap &picture);
};

} // namespace nuvela
