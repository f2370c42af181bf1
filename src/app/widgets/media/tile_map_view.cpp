/*
 * Draws a draggable, zoomable tile map and keeps it fed from a tile source. Every change of the
 * camera goes through one method, which holds it to its limits, asks for the tiles now in sight,
 * repaints and reports the move. Tiles arrive later by signal and are painted from the held
 * images, with the circle on top. If the host proves unreachable while no tile is held, the view
 * turns to plain coordinates, and dragging and zooming stop working.
 */
#include "widgets/media/tile_map_view.h"

#include "theme/theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The latitude at which the Mercator world becomes a square; towards the poles the projection runs
// off to infinity, so latitudes are held to this range.
constexpr double kMaxLatitude = 85.05112878;
constexpr qsizetype kMaxHeldTiles = 300;
constexpr QRgb kCircleFill = 0x251976D2;

// The side of the whole world in pixels, doubling with each zoom: 256 * 8 = 2048 at zoom 3.
double worldSize(int zoom)
{
    return double(TileMapView::kTileSize) * std::pow(2.0, zoom);
}

} // namespace

// The first camera position is also the home until setHome() is called. The home zoom copies the
// clamped zoom, which relies on m_zoom being declared before it. No tile is asked for here; the
// first resize event does that.
TileMapView::TileMapView(GeoPoint center, int zoom, QWidget *parent)
    : QWidget(parent),
      m_center(center),
      m_zoom(std::clamp(zoom, kMinZoom, kMaxZoom)),
      m_home(center),
      m_homeZoom(m_zoom)
{
    setObjectName(u"TileMapView"_s);
    setMinimumHeight(120);
    setCursor(Qt::OpenHandCursor);
    setAccessibleName(u"מפה"_s);
    // Must exist before the connections and before the attribution label, which takes its text
    // from it.
    m_source = MapTileSource::create(this);
    connect(m_source, &MapTileSource::tileReady, this, [this](TileKey key, const QImage &image) {
        if (m_tiles.size() >= kMaxHeldTiles)
            m_tiles.removeIf([this](const auto &held) { return held.key().z != m_zoom; });
        m_tiles.insert(key, image);
        update();
    });
    // Taking the mark away lets the next camera move or resize ask for the tile again.
    connect(m_source, &MapTileSource::tileFailed, this, [this](TileKey key) { m_asked.remove(key); });
    connect(m_source, &MapTileSource::unreachable, this, &TileMapView::goOffline);

    m_recenter = new QToolButton(this);
    m_recenter->setObjectName(u"MapRecenter"_s);
    m_recenter->setText(u"⌖"_s);
    m_recenter->setAccessibleName(u"מרכז את המפה"_s);
    m_recenter->setToolTip(u"מרכז את המפה"_s);
    m_recenter->setFixedSize(36, 36);
    m_recenter->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_recenter,
                       u"QToolButton { background: white; border: 1px solid @border; border-radius: 6px;"
                       " color: @text; font-size: @fs(20); }"
                       " QToolButton:pressed { background: @divider; }"_s);
    connect(m_recenter, &QToolButton::clicked, this, &TileMapView::recenter);

    m_attribution = new QLabel(m_source->attribution(), this);
    m_attribution->setObjectName(u"MapAttribution"_s);
    // Lets a drag that starts on the label reach the map beneath; the coordinates label does the
    // same.
    m_attribution->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppTheme::setStyle(m_attribution,
                       u"background: rgba(255, 255, 255, 200); color: @text; font-size: @fs(10); padding: 1px 4px;"_s);

    m_coordinates = new QLabel(this);
    m_coordinates->setObjectName(u"MapCoordinates"_s);
    m_coordinates->setAlignment(Qt::AlignCenter);
    m_coordinates->setWordWrap(true);
    m_coordinates->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppTheme::setStyle(m_coordinates, u"color: @text; font-size: @fs(14);"_s);
    m_coordinates->hide();
}

// ---- Projection ----

QPointF TileMapView::project(GeoPoint point, int zoom)
{
    // Without the clamp a pole would divide by a cosine of nearly zero. At zoom 3 the point 0, 0
    // lands at 1024, 1024, the middle of the 2048-pixel world. Longitude is not clamped, so x may
    // fall outside the world; the tile loops wrap it.
    const double lat = std::clamp(point.lat, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
    const double size = worldSize(zoom);
    const double x = (point.lng + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

GeoPoint TileMapView::unproject(QPointF pixel, int zoom)
{
    const double size = worldSize(zoom);
    const double lng = pixel.x() / size * 360.0 - 180.0;
    // Undoes the y formula of project(): y = 0 gives pi and thus about 85.05 degrees, the middle
    // row gives 0 and the equator. Rows above or below the world give latitudes beyond the limit,
    // which moveCamera() clamps.
    const double n = std::numbers::pi * (1.0 - 2.0 * pixel.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {lat, lng};
}

double TileMapView::metersPerPixel(double lat, int zoom)
{
    // The ground covered by a pixel halves with each zoom step and shrinks with the cosine of the
    // latitude: at 60 degrees it is half of what it is at the equator.
    return 156543.03392 * std::cos(lat * std::numbers::pi / 180.0) / std::pow(2.0, zoom);
}

double TileMapView::heldRadius(double radiusMeters)
{
    return std::clamp(std::round(radiusMeters), 3.0, 50000.0);
}

int TileMapView::zoomForRadius(double radiusMeters)
{
    const double r = heldRadius(radiusMeters);
    static constexpr std::pair<double, int> kTable[]{{50, 18},   {100, 17},  {200, 16},   {500, 15},  {1000, 14},
                                                     {2000, 13}, {5000, 12}, {10000, 11}, {25000, 10}};
    // The rows must stay in rising order, since the first one large enough wins: 300 m passes 50,
    // 100 and 200 and stops at 500, giving zoom 15. Rounding comes first, so 50.4 m still counts
    // as 50 and gives 18.
    for (const auto &[upTo, zoom] : kTable)
        if (r <= upTo)
            return zoom;
    return 9;
}

// ---- Camera ----

void TileMapView::setZoomLimits(int minZoom, int maxZoom)
{
    m_minZoom = std::clamp(minZoom, kMinZoom, kMaxZoom);
    // Held against the new minimum, so the range is never reversed: limits of 16 and 12 become 16
    // and 16.
    m_maxZoom = std::clamp(maxZoom, m_minZoom, kMaxZoom);
    // The camera moves, and reports it, only when the present zoom falls outside the new range;
    // the clamping itself is left to moveCamera().
    if (m_zoom < m_minZoom || m_zoom > m_maxZoom)
        moveCamera(m_center, m_zoom);
}

void TileMapView::moveCamera(GeoPoint center, int zoom)
{
    center.lat = std::clamp(center.lat, -kMaxLatitude, kMaxLatitude);
    m_center = center;
    // Callers such as the wheel and the double click pass zooms past the limits and rely on this
    // clamp.
    m_zoom = std::clamp(zoom, m_minZoom, m_maxZoom);
    requestVisibleTiles();
    update();
    if (m_offline)
        m_coordinates->setText(coordinatesText());
    // Emitted last, when the new state is complete, and also when nothing changed; a slot that
    // calls moveCamera() again needs its own condition to stop.
    Q_EMIT cameraMoved(m_center, m_zoom);
}

void TileMapView::setHome(GeoPoint home, int zoom)
{
    m_home = home;
    // Stored as given; the zoom limits are applied when recenter() moves the camera there.
    m_homeZoom = zoom;
}

void TileMapView::recenter()
{
    moveCamera(m_home, m_homeZoom);
}

void TileMapView::setCircle(GeoPoint center, double radiusMeters)
{
    m_circle = center;
    m_radius = radiusMeters;
    if (m_offline)
        m_coordinates->setText(coordinatesText());
    update();
}

double TileMapView::circlePixels() const
{
    // A radius that rounds to zero, such as 0.4 m, draws no circle.
    if (!m_circle || std::round(m_radius) < 1)
        return 0;
    // Uses the scale at the circle's own latitude, not the camera's. At the equator and zoom 17 a
    // pixel covers about 1.19 m, so 100 m comes to about 84 pixels.
    return std::round(m_radius) / metersPerPixel(m_circle->lat, m_zoom);
}

QString TileMapView::coordinatesText() const
{
    // The circle's centre comes before the camera's, so with a circle set the text keeps its place
    // while the camera moves.
    const GeoPoint point = m_circle.value_or(m_center);
    QString out = u"%1, %2"_s.arg(point.lat, 0, 'f', 5).arg(point.lng, 0, 'f', 5);
    if (m_circle && m_radius > 0)
        out += u"\nרדיוס: %1 מ׳"_s.arg(qRound64(m_radius));
    return out;
}

void TileMapView::goOffline()
{
    // A single held tile is enough to keep the map. Nothing in this class clears m_offline again,
    // so the change lasts as long as the view.
    if (m_offline || !m_tiles.isEmpty())
        return;
    m_offline = true;
    m_tiles.clear();
    m_recenter->hide();
    m_attribution->hide();
    m_coordinates->setText(coordinatesText());
    m_coordinates->show();
    setCursor(Qt::ArrowCursor);
    update();
}

// ---- Tiles ----

void TileMapView::requestVisibleTiles()
{
    if (m_offline || width() <= 0 || height() <= 0)
        return;
    const QPointF mid = project(m_center, m_zoom);
    const double left = mid.x() - width() / 2.0;
    const double top = mid.y() - height() / 2.0;
    const int count = 1 << m_zoom;
    const int firstX = int(std::floor(left / kTileSize));
    const int lastX = int(std::floor((left + width()) / kTileSize));
    // Rows stop at the world's top and bottom edges, while columns run on past either side and are
    // wrapped in the loop.
    const int firstY = std::max(0, int(std::floor(top / kTileSize)));
    const int lastY = std::min(count - 1, int(std::floor((top + height()) / kTileSize)));
    for (int ty = firstY; ty <= lastY; ++ty)
        for (int tx = firstX; tx <= lastX; ++tx) {
            // The second addition and modulo turn a negative remainder into a valid column: at
            // zoom 3, with 8 columns, tx = -1 becomes 7, the world's last.
            const TileKey key{m_zoom, ((tx % count) + count) % count, ty};
            if (m_tiles.contains(key) || m_asked.contains(key))
                continue;
            // Marked before the request, so that a source answering at once with a failure still
            // finds a mark to remove.
            m_asked.insert(key, true);
            m_source->request(key);
        }
}

void TileMapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor::fromRgba(AppTheme::kAvatarBackground));
    if (m_offline)
        return;
    const QPointF mid = project(m_center, m_zoom);
    const QPointF origin(mid.x() - width() / 2.0, mid.y() - height() / 2.0);
    const int count = 1 << m_zoom;
    const int firstX = int(std::floor(origin.x() / kTileSize));
    const int lastX = int(std::floor((origin.x() + width()) / kTileSize));
    const int firstY = std::max(0, int(std::floor(origin.y() / kTileSize)));
    const int lastY = std::min(count - 1, int(std::floor((origin.y() + height()) / kTileSize)));
    for (int ty = firstY; ty <= lastY; ++ty)
        for (int tx = firstX; tx <= lastX; ++tx) {
            const TileKey key{m_zoom, ((tx % count) + count) % count, ty};
            const auto found = m_tiles.constFind(key);
            // A tile that has not come yet leaves the background showing; its arrival triggers
            // another paint.
            if (found == m_tiles.cend())
                continue;
            // Placed by the unwrapped column, so a tile repeated across the date line appears at
            // each of its positions. With the camera at x 1024 in a view 512 wide, the origin is
            // 768 and column 3 starts at the left edge.
            const QRectF target(tx * double(kTileSize) - origin.x(), ty * double(kTileSize) - origin.y(), kTileSize,
                                kTileSize);
            painter.drawImage(target, *found);
        }
    if (const double radius = circlePixels(); radius > 0) {
        const QPointF at = project(*m_circle, m_zoom) - origin;
        painter.setPen(QPen(QColor::fromRgba(AppTheme::kOfflineBlue), 2));
        painter.setBrush(QColor::fromRgba(kCircleFill));
        painter.drawEllipse(at, radius, radius);
    }
}

// ---- Interaction ----

void TileMapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_offline) {
        m_dragFrom = event->position();
        m_dragMoved = false;
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void TileMapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->position() - *m_dragFrom;
    // A move of no distance does not count as a drag, so a plain click ends without dragEnded.
    if (delta.isNull())
        return;
    // The start follows the pointer, because each step moves the camera by the distance since the
    // last event only.
    m_dragFrom = event->position();
    m_dragMoved = true;
    // The centre moves against the pointer: dragging 10 pixels to the right takes 10 off its x,
    // and the map follows the hand.
    const QPointF mid = project(m_center, m_zoom) - delta;
    moveCamera(unproject(mid, m_zoom), m_zoom);
}

void TileMapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragFrom) {
        m_dragFrom.reset();
        setCursor(Qt::OpenHandCursor);
        // Clears the flag before emitting, so each drag is reported once.
        if (std::exchange(m_dragMoved, false))
            Q_EMIT dragEnded(m_center);
    }
    QWidget::mouseReleaseEvent(event);
}

void TileMapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // One step closer; the centre stays where it is, as with the wheel.
    if (event->button() == Qt::LeftButton && !m_offline) {
        moveCamera(m_center, m_zoom + 1);
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TileMapView::wheelEvent(QWheelEvent *event)
{
    if (m_offline)
        return QWidget::wheelEvent(event);
    // One notch of a common wheel is 120 units, so 240 moves two levels.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        moveCamera(m_center, m_zoom + steps);
    // Accepted even without a full step, so the wheel does not scroll a parent at the same time.
    event->accept();
}

void TileMapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    requestVisibleTiles();
}

void TileMapView::placeOverlays()
{
    // The map is drawn as the world is, whatever the text direction: the
    // button at the top right and the attribution at the bottom left.
    m_recenter->move(width() - m_recenter->width() - 8, 8);
    // Sized first, since the position at the bottom edge depends on the label's height.
    m_attribution->adjustSize();
    m_attribution->move(0, height() - m_attribution->height());
    m_coordinates->setGeometry(rect().adjusted(8, 8, -8, -8));
}

} // namespace nuvela

#include "moc_tile_map_view.cpp"
