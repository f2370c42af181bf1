#pragma once

// Where the map view gets its square 256-pixel raster tiles: the tile
// service of the build (its host is a build setting, spread over the
// subdomains a–d), or whatever a test installs. A source answers each
// request with `tileReady` or `tileFailed`; `unreachable` says that no
// tile host can be reached at all, after which the map shows plain
// coordinates instead.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace nuvela {

struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey &) const = default;
};

inline size_t qHash(const TileKey &key, size_t seed = 0)
{
    return ::qHash(quint64(key.z) << 48 ^ quint64(key.x) << 24 ^ quint64(key.y), seed);
}

class MapTileSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Asks for one tile; the answer comes later, by signal.
    virtual void request(TileKey key) = 0;
    // The line naming the map data and the tile provider.
    virtual QString attribution() const = 0;

    // The source a new map view uses: the build's tile service unless a
    // test installed a factory.
    static MapTileSource *create(QObject *parent);
    static void setFactoryForTests(std::function<MapTileSource *(QObject *)> factory);

Q_SIGNALS:
    void tileReady(nuvela::TileKey key, QImage image);
    void tileFailed(nuvela::TileKey key);
    void unreachable();
};

// The build's tile service over HTTPS: https://<host>/rastertiles/voyager/{z}/{x}/{y}.png,
// where "{s}" in the host becomes one of a, b, c, d. An empty host means no tile service.
class NetworkTileSource : public MapTileSource {
    Q_OBJECT
public:
    explicit NetworkTileSource(QString host, QObject *parent = nullptr);
    void request(TileKey key) override;
    QString attribution() const override;
    // The address of a tile, or an empty URL without a host.
    QUrl tileUrl(TileKey key) const;
    // The host the build was made with (NUVELA_MAP_TILE_HOST).
    static QString buildHost();

private:
    void finished(QNetworkReply *reply, TileKey key);

    QString m_host;
    QNetworkAccessManager *m_network = nullptr;
    QHash<TileKey, QPointer<QNetworkReply>> m_pending;
    bool m_reachedOnce = false;
};

} // namespace nuvela
