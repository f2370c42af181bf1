// The tile map: the Web Mercator projection, the zoom for a radius, tiles
// drawn from a source, dragging and "⌖", and the plain coordinates when no
// tile host can be reached. The build's tile address with its subdomains.

#include "widgets/media/tile_map_view.h"

#include "support/fake_tile_source.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// The projection, zoom and address tests call functions directly and need no window. The two
// widget tests choose a tile source first, then show a map and wait for what that source leads to:
// drawn tiles, or the coordinates as text.
class TstTileMapView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after each test function, also after one that stopped at a failed check, so
    // a tile source installed by one test does not reach the next.
    void cleanup() { FakeTileSource::uninstall(); }

    void projectsAndComesBack()
    {
        // The world is 256 × 2^z pixels; (0, 0) is its middle.
        QCOMPARE(TileMapView::project({0, 0}, 0), QPointF(128, 128));
        // At zoom 1 the world is 512 pixels wide and longitude -180 is its left edge, hence x = 0.
        QCOMPARE(TileMapView::project({0, -180}, 1).x(), 0.0);
        const GeoPoint daycare{32.0853, 34.7818};
        const GeoPoint back = TileMapView::unproject(TileMapView::project(daycare, 17), 17);
        QVERIFY(qAbs(back.lat - daycare.lat) < 1e-9);
        QVERIFY(qAbs(back.lng - daycare.lng) < 1e-9);
        // Tel Aviv at zoom 17 lies in tile (78199, 53190).
        const QPointF pixel = TileMapView::project(daycare, 17);
        // Dividing by the 256-pixel tile side and dropping the fraction gives the tile's column:
        // (34.7818 + 180) / 360 × 2^17 is about 78199.67, so 78199.
        QCOMPARE(int(pixel.x() / 256), 78199);
        QCOMPARE(int(pixel.y() / 256), 53190);
        // At zoom 0 the whole equator, 2π × 6378137 m, lies on 256 pixels, which gives about
        // 156543.034 m for each.
        QVERIFY(qAbs(TileMapView::metersPerPixel(0, 0) - 156543.03392) < 1e-6);
    }

    // Several rows sit on the two sides of a step, so a shifted limit shows up: 50 gives 18 but 51
    // gives 17, and 25000 gives 10 but 25001 gives 9. The first and last rows show that radii
    // outside the table stay at its end zooms, 18 and 9.
    void zoomForRadius_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("zoom");
        QTest::newRow("below the range") << 1.0 << 18;
        QTest::newRow("50") << 50.0 << 18;
        QTest::newRow("50.4 rounds to 50") << 50.4 << 18;
        QTest::newRow("51") << 51.0 << 17;
        QTest::newRow("100") << 100.0 << 17;
        QTest::newRow("120") << 120.0 << 16;
        QTest::newRow("500") << 500.0 << 15;
        QTest::newRow("1000") << 1000.0 << 14;
        QTest::newRow("2000") << 2000.0 << 13;
        QTest::newRow("5000") << 5000.0 << 12;
        QTest::newRow("10000") << 10000.0 << 11;
        QTest::newRow("25000") << 25000.0 << 10;
        QTest::newRow("25001") << 25001.0 << 9;
        QTest::newRow("above the range") << 900000.0 << 9;
    }
    void zoomForRadius()
    {
        QFETCH(double, radius);
        QFETCH(int, zoom);
        QCOMPARE(TileMapView::zoomForRadius(radius), zoom);
    }

    void drawsTilesDragsAndRecentres()
    {
        FakeTileSource::install();
        const GeoPoint home{32.0853, 34.7818};
        TileMapView map(home, 17);
        map.setCircle(home, 100);
        map.resize(480, 250);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        // 480 × 250 around the centre takes 3 × 2 or 3 × 3 tiles.
        QTRY_VERIFY_WITH_TIMEOUT(map.loadedTiles() >= 6, 10000);
        QVERIFY(!map.showsCoordinates());
        QCOMPARE(map.attributionLabel()->text(), u"© test tiles"_s);
        QVERIFY(map.attributionLabel()->isVisible());
        // "⌖" at the top right, 8 pixels in; the attribution at the bottom left.
        QCOMPARE(map.recenterButton()->geometry(), QRect(480 - 36 - 8, 8, 36, 36));
        QCOMPARE(map.attributionLabel()->geometry().left(), 0);
        // QRect::bottom() is top + height - 1, so the last row of a map 250 pixels high is 249.
        QCOMPARE(map.attributionLabel()->geometry().bottom(), 249);
        saveShot(&map, u"tile_map_view_tiles"_s);

        QList<GeoPoint> moves;
        connect(&map, &TileMapView::cameraMoved, this, [&moves](GeoPoint centre, int) { moves.append(centre); });
        QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(240, 125));
        // The move event is built by hand because QTest::mouseMove cannot say which buttons are
        // held. Here no button changes state (NoButton) while the left one stays down, which is
        // what a drag looks like.
        QMouseEvent move(QEvent::MouseMove, QPointF(140, 125), map.mapToGlobal(QPointF(140, 125)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&map, &move);
        QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(140, 125));
        // Dragged 100 pixels to the left: the camera is 100 pixels east.
        QCOMPARE(moves.size(), 1);
        // The comparison is made in pixels of zoom 17, the zoom the map was dragged at; in degrees
        // the same 100 pixels would be a different number at each zoom.
        const QPointF expected = TileMapView::project(home, 17) + QPointF(100, 0);
        QVERIFY(qAbs(TileMapView::project(map.center(), 17).x() - expected.x()) < 1e-6);
        QVERIFY(map.center().lng > home.lng);

        map.setHome(home, 15);
        // One click has to undo both changes: the centre goes back from the dragged place, and the
        // zoom goes from 17 to the 15 given to setHome.
        map.recenterButton()->click();
        QCOMPARE(map.center(), home);
        QCOMPARE(map.zoom(), 15);
        // Zooms outside the range are brought to its nearest end, 40 to kMaxZoom and 0 to
        // kMinZoom.
        map.moveCamera(home, 40);
        QCOMPARE(map.zoom(), TileMapView::kMaxZoom);
        map.moveCamera(home, 0);
        QCOMPARE(map.zoom(), TileMapView::kMinZoom);
    }

    void plainCoordinatesWithoutATileHost()
    {
        // A build without a tile host: the source says so at once.
        MapTileSource::setFactoryForTests(
            [](QObject *parent) -> MapTileSource * { return new NetworkTileSource(QString(), parent); });
        TileMapView map({32.0853, 34.7818}, 17);
        map.setCircle({32.0853, 34.7818}, 250);
        map.resize(480, 250);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        QTRY_VERIFY_WITH_TIMEOUT(map.showsCoordinates(), 10000);
        auto *text = map.findChild<QLabel *>(u"MapCoordinates"_s);
        QVERIFY(text && text->isVisible());
        // Both numbers are padded to five decimals, and the radius given to setCircle follows on a
        // second line.
        QCOMPARE(text->text(), u"32.08530, 34.78180\nרדיוס: 250 מ׳"_s);
        QVERIFY(!map.recenterButton()->isVisible());
        saveShot(&map, u"tile_map_view_coordinates"_s);

        // A host that answers nothing the same way; one that once answered stays a map.
        FakeTileSource::install(false);
        TileMapView unreachable({31.25, 34.79}, 12);
        unreachable.resize(300, 200);
        unreachable.show();
        QTRY_VERIFY_WITH_TIMEOUT(unreachable.showsCoordinates(), 10000);
        // No circle was set on this map, so its text is the coordinates alone, with no radius
        // line.
        QCOMPARE(unreachable.coordinatesText(), u"31.25000, 34.79000"_s);
    }

    void theBuildsTileAddress()
    {
        // The expected letters follow (x + y) mod 3 over a, b, c: tile (0, 0) gives a, (1, 0)
        // gives b and (1, 1) gives c. For the long address 78199 + 53190 = 131389, which leaves 1,
        // so b.
        const NetworkTileSource source(u"{s}.tiles.example"_s);
        QCOMPARE(source.tileUrl({17, 78199, 53190}).toString(),
                 u"https://b.tiles.example/rastertiles/voyager/17/78199/53190.png"_s);
        QCOMPARE(source.tileUrl({1, 0, 0}).host(), u"a.tiles.example"_s);
        QCOMPARE(source.tileUrl({1, 1, 0}).host(), u"b.tiles.example"_s);
        QCOMPARE(source.tileUrl({1, 1, 1}).host(), u"c.tiles.example"_s);
        // Without a host the address is empty rather than one with a gap in it.
        QVERIFY(NetworkTileSource(QString()).tileUrl({1, 0, 0}).isEmpty());
        QVERIFY(!NetworkTileSource::buildHost().isEmpty());
    }
};

NUVELA_TEST_MAIN(TstTileMapView)
#include "tst_tile_map_view.moc"
