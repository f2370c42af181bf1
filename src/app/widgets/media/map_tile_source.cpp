/*
 * Turns tile keys into HTTPS downloads and hands each decoded image, or its failure, back by
 * signal. A request builds the address, skips keys already in flight and starts a download whose
 * end runs the handler that clears the key and emits the answer. The first reply without an error
 * also settles that the host can be reached, and from then on failures count against single tiles
 * only. A factory installed before a source is created replaces the network source altogether.
 */
#include "widgets/media/map_tile_source.h"

#include "utils/log_categories.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::Literals::StringLiterals;

#ifndef NUVELA_MAP_TILE_HOST
#define NUVELA_MAP_TILE_HOST ""
#endif

namespace nuvela {

namespace {

// Returned by reference so that the setter and create() work on the same object; while it holds no
// function, create() builds the network source.
std::function<MapTileSource *(QObject *)> &tileSourceFactory()
{
    static std::function<MapTileSource *(QObject *)> made;
    return made;
}

constexpr int kTransferTimeoutMs = 10000;
constexpr qint64 kMaxTileBytes = 512 * 1024;

// Failures that say the host itself cannot be reached, as against one tile missing.
bool hostUnreachable(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    // An error such as ContentNotFoundError ends here: the host did answer, so only that tile
    // fails and the map goes on.
    default:
        return false;
    }
}

} // namespace

MapTileSource *MapTileSource::create(QObject *parent)
{
    if (tileSourceFactory())
        return tileSourceFactory()(parent);
    return new NetworkTileSource(NetworkTileSource::buildHost(), parent);
}

void MapTileSource::setFactoryForTests(std::function<MapTileSource *(QObject *)> made)
{
    tileSourceFactory() = std::move(made);
}

NetworkTileSource::NetworkTileSource(QString host, QObject *parent) : MapTileSource(parent), m_host(std::move(host)) { }

QString NetworkTileSource::buildHost()
{
    return QString::fromUtf8(NUVELA_MAP_TILE_HOST).trimmed();
}

QString NetworkTileSource::attribution() const
{
    return u"© OpenStreetMap contributors © CARTO"_s;
}

QUrl NetworkTileSource::tileUrl(TileKey key) const
{
    if (m_host.isEmpty())
        return {};
    static const QStringList subdomains{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QString host = m_host;
    // Spreads neighbouring tiles over the four subdomains, the same tile always going to the same
    // one: x 5 and y 6 give 11 % 4 = 3, so "d". The index needs x + y to be zero or more. A host
    // without "{s}" stays as it is.
    host.replace(u"{s}"_s, subdomains.at((key.x + key.y) % 4));
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(host);
    url.setPath(u"/rastertiles/voyager/%1/%2/%3.png"_s.arg(key.z).arg(key.x).arg(key.y));
    return url;
}

void NetworkTileSource::request(TileKey key)
{
    const QUrl url = tileUrl(key);
    if (!url.isValid() || url.host().isEmpty()) {
        // No tile service in this build: report it after the caller has returned.
        QMetaObject::invokeMethod(this, &MapTileSource::unreachable, Qt::QueuedConnection);
        return;
    }
    // The download already running will answer for this key.
    if (m_pending.contains(key))
        return;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, u"Nuvela"_s);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply *reply = m_network->get(request);
    m_pending.insert(key, reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
}

void NetworkTileSource::finished(QNetworkReply *reply, TileKey key)
{
    // Deferred, because the reply is still emitting its signal and is read further down.
    reply->deleteLater();
    m_pending.remove(key);
    if (reply->error() != QNetworkReply::NoError) {
        const bool unreachableHost = hostUnreachable(reply->error());
        // Once a tile has come through, a lost connection fails single tiles and no longer reports
        // the host as unreachable.
        if (unreachableHost && !m_reachedOnce) {
            qCInfo(lcPlatform).noquote() << "[map] tile host not reachable:" << reply->errorString();
            Q_EMIT unreachable();
        }
        Q_EMIT tileFailed(key);
        return;
    }
    // Set before decoding: a reply without an error proves the host reachable even when its bytes
    // are no image.
    m_reachedOnce = true;
    QImage image;
    const QByteArray data = reply->read(kMaxTileBytes);
    if (!image.loadFromData(data)) {
        Q_EMIT tileFailed(key);
        return;
    }
    Q_EMIT tileReady(key, image);
}

} // namespace nuvela

#include "moc_map_tile_source.cpp"
