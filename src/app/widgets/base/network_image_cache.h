#pragma once

// Pictures from web addresses (photos, logos): fetched through one client
// with a disk cache, decoded at most kMaxSide pixels on their longer side
// (a camera's photo is not held at its full size to be shown as a round
// picture or a tile), and the ones used lately kept decoded.

#include <QByteArray>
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
    // The longer side of a decoded picture: enough for the widest view.
    static constexpr int kMaxSide = 2048;
    // What the decoded pictures held may take together, in KiB.
    static constexpr int kHeldKiB = 64 * 1024;

    // The decoded picture already held for `url`, or a null pixmap.
    static QPixmap cached(const QString &url);
    // Fetches `url` (http and https only; an address of the backend's own
    // goes with the session's token) and calls `done` with the
    // picture, a null pixmap when it cannot be fetched or read, unless
    // `context` is gone by then. Returns the reply, which the caller may
    // abort; null when nothing was sent (an address of another kind).
    static QNetworkReply *fetch(const QString &url, QObject *context, std::function<void(const QPixmap &)> done);
    // The picture in `data`, made smaller to kMaxSide when it is larger; a
    // null pixmap when the data are no picture.
    static QPixmap decode(const QByteArray &data);
    // Draws `picture` cropped to the circle inside `circle`, filling it.
    static void paintRound(QPainter &painter, const QRectF &circle, const QPixmap &picture);
};

} // namespace nuvela
