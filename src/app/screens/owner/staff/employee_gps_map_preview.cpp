/*
 * Shows a map with a circle of a given radius, where dragging the map under the circle picks the
 * location. Two points are kept apart: m_center is the last point passed in and the map's home,
 * while m_circle is where the circle is now. Camera moves change only m_circle; setValues changes
 * m_center, and m_circle too if the point differs.
 */
#include "screens/owner/staff/employee_gps_map_preview.h"

#include "theme/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

EmployeeGpsMapPreview::EmployeeGpsMapPreview(double radiusMeters, double lat, double lng, QWidget *parent)
    : QWidget(parent),
      m_radius(radiusMeters),
      m_center{lat, lng},
      m_circle{lat, lng}
{
    setObjectName(u"EmployeeGpsMapPreview"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::xs);
    auto *frame = new QFrame(this);
    frame->setObjectName(u"EmployeeGpsMapFrame"_s);
    frame->setFixedHeight(250);
    AppTheme::setStyle(frame, u"#EmployeeGpsMapFrame { border: 1px solid @border; border-radius: 12px; }"_s);
    auto *inside = new QVBoxLayout(frame);
    // The one-pixel margin keeps the map from covering the frame's border.
    inside->setContentsMargins(1, 1, 1, 1);
    const int zoom = TileMapView::zoomForRadius(radiusMeters);
    m_map = new TileMapView(m_center, zoom, frame);
    m_map->setHome(m_center, zoom);
    // The preview's circle is held between 3 and 50000 metres.
    m_map->setCircle(m_circle, TileMapView::heldRadius(m_radius));
    inside->addWidget(m_map);
    column->addWidget(frame);
    auto *hint = new QLabel(u"גרור את המפה כדי לכוון את מיקום המעון למרכז העיגול"_s, this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    AppTheme::setStyle(hint, u"color: @secondaryText; font-size: @fs(12);"_s);
    column->addWidget(hint);

    // The circle follows the camera, so it stays in the middle of the view.
    connect(m_map, &TileMapView::cameraMoved, this, [this](GeoPoint center, int) {
        // m_center stays untouched, so a later setValues with the same point keeps the dragged
        // position.
        m_circle = center;
        m_map->setCircle(m_circle, TileMapView::heldRadius(m_radius));
    });
}

void EmployeeGpsMapPreview::setValues(double radiusMeters, double lat, double lng)
{
    const GeoPoint center{lat, lng};
    const bool moved = !(center == m_center);
    const bool resized = radiusMeters != m_radius;
    m_radius = radiusMeters;
    m_center = center;
    m_map->setHome(m_center, TileMapView::zoomForRadius(m_radius));
    if (moved)
        m_circle = center;
    m_map->setCircle(m_circle, TileMapView::heldRadius(m_radius));
    if (!moved && !resized)
        return;
    const QPointer<EmployeeGpsMapPreview> self(this);
    // Runs from the event loop and reads the members then, so after several quick calls each
    // pending move uses the latest values; only moved belongs to its own call.
    QTimer::singleShot(0, this, [self, moved] {
        if (!self)
            return;
        const int zoom = TileMapView::zoomForRadius(self->m_radius);
        if (moved)
            self->m_map->moveCamera(self->m_center, zoom);
        else if (std::abs(zoom - self->m_map->zoom()) > 1)
            self->m_map->moveCamera(self->m_circle, zoom);
    });
}

} // namespace nuvela

#include "moc_employee_gps_map_preview.cpp"
