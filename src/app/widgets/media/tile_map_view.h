#pragma once

// A small map: raster tiles in the Web Mercator projection around a camera
// (centre and whole zoom level), an optional circle of a radius in metres,
// the attribution line at the bottom left and a "⌖" button at the top
// right that brings the camera back to the home point. The map can be
// dragged, and zoomed with the wheel or a double click (around the
// centre); every camera move is reported, and the end of each drag once
// more with the centre it left. When
// no tile host can be reached the view shows the plain coordinates of the
// circle (or the camera) instead.

#include "widgets/media/map_tile_source.h"

#include <QHash>
#include <QPointF>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace nuvela {

struct GeoPoint {
    double lat = 0;
    double lng = 0;
    bool operator==(const GeoPoint &) const = default;
};

class TileMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinZoom = 3;
    static constexpr int kMaxZoom = 20;
    static constexpr int kTileSize = 256;

    explicit TileMapView(GeoPoint center, int zoom, QWidget *parent = nullptr);

    GeoPoint center() const { return m_center; }
    int zoom() const { return m_zoom; }
    // The zooms the camera is held to (3…20 unless set; kept within those).
    void setZoomLimits(int minZoom, int maxZoom);
    int minZoom() const { return m_minZoom; }
    int maxZoom() const { return m_maxZoom; }
    // Moves the camera (the zoom held to the limits) and reports the move.
    void moveCamera(GeoPoint center, int zoom);

    // Where "⌖" brings the camera back to, and at which zoom.
    void setHome(GeoPoint home, int zoom);
    GeoPoint home() const { return m_home; }
    void recenter();

    // The circle is drawn at the radius given, to the nearest metre (none
    // below one metre).
    void setCircle(GeoPoint center, double radiusMeters);
    std::optional<GeoPoint> circleCenter() const { return m_circle; }
    double circleRadius() const { return m_radius; }
    // The circle's radius on screen at the present zoom; 0 when none is drawn.
    double circlePixels() const;

    // True while the view shows coordinates because no tile host answers.
    bool showsCoordinates() const { return m_offline; }
    QString coordinatesText() const;
    QToolButton *recenterButton() const { return m_recenter; }
    QLabel *attributionLabel() const { return m_attribution; }
    // The tiles held now (for tests).
    int loadedTiles() const { return int(m_tiles.size()); }

    // The radius to the nearest metre, held between 3 and 50000.
    static double heldRadius(double radiusMeters);
    // The zoom that shows a circle of the radius whole: 18 up to 50 m … 9
    // above 25 km (of the held radius).
    static int zoomForRadius(double radiusMeters);
    // Web Mercator: the point in world pixels at `zoom`, and back.
    static QPointF project(GeoPoint point, int zoom);
    static GeoPoint unproject(QPointF pixel, int zoom);
    static double metersPerPixel(double lat, int zoom);

Q_SIGNALS:
    void cameraMoved(nuvela::GeoPoint center, int zoom);
    // A drag has ended (the button released after the camera moved): the
    // camera's centre, once per drag. Wheel zooms and moveCamera() do not.
    void dragEnded(nuvela::GeoPoint center);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void requestVisibleTiles();
    void goOffline();
    void placeOverlays();

    MapTileSource *m_source = nullptr;
    GeoPoint m_center;
    int m_zoom = 14;
    int m_minZoom = kMinZoom;
    int m_maxZoom = kMaxZoom;
    GeoPoint m_home;
    int m_homeZoom = 14;
    std::optional<GeoPoint> m_circle;
    double m_radius = 0;
    QHash<TileKey, QImage> m_tiles;
    QHash<TileKey, bool> m_asked;
    bool m_offline = false;
    std::optional<QPointF> m_dragFrom;
    bool m_dragMoved = false;
    QToolButton *m_recenter = nullptr;
    QLabel *m_attribution = nullptr;
    QLabel *m_coordinates = nullptr;
};

} // namespace nuvela
