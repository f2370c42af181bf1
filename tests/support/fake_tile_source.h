#pragma once

// A map tile source for tests: every tile is a plain square drawn at once
// (after the request returns), tinted by its zoom, with its grid lines, so
// screenshots show a map without any network. It can also play a source
// whose host cannot be reached.

#include "widgets/media/map_tile_source.h"

#include <QMetaObject>
#include <QPainter>

namespace nuvela::test {

class FakeTileSource : public MapTileSource {
public:
    explicit FakeTileSource(bool reachable = true, QObject *parent = nullptr)
        : MapTileSource(parent),
          m_reachable(reachable)
    {
    }
    void request(TileKey key) override
    {
        ++requests;
        QMetaObject::invokeMethod(
            this,
            [this, key] {
                if (!m_reachable) {
                    Q_EMIT unreachable();
                    Q_EMIT tileFailed(key);
                    return;
                }
                QImage tile(256, 256, QImage::Format_RGB32);
                tile.fill(QColor::fromHsv((key.z * 25) % 360, 30, 245));
                QPainter painter(&tile);
                painter.setPen(QColor(200, 205, 210));
                painter.drawRect(0, 0, 255, 255);
                painter.drawLine(0, 128, 255, 128);
                painter.drawLine(128, 0, 128, 255);
                painter.end();
                Q_EMIT tileReady(key, tile);
            },
            Qt::QueuedConnection);
    }
    QString attribution() const override { return QStringLiteral("© test tiles"); }

    // Makes every map view created from now on use a fake source.
    static void install(bool reachable = true)
    {
        MapTileSource::setFactoryForTests(
            [reachable](QObject *parent) -> MapTileSource * { return new FakeTileSource(reachable, parent); });
    }
    static void uninstall() { MapTileSource::setFactoryForTests({}); }

    int requests = 0;

private:
    bool m_reachable = true;
};

} // namespace nuvela::test
