#pragma once

// The map preview of a staff member's personal clock-in radius: the
// daycare's GPS centre with the radius drawn as a circle that stays in the
// middle of the view while the owner drags the map, and "⌖" to return to
// the centre. Nothing done on the map is saved.

#include "widgets/media/tile_map_view.h"

#include <QWidget>

namespace nuvela {

class EmployeeGpsMapPreview : public QWidget {
    Q_OBJECT
public:
    EmployeeGpsMapPreview(double radiusMeters, double lat, double lng, QWidget *parent = nullptr);

    // New values from the form: a new centre moves the circle there at
    // once and the camera after this frame; a new radius moves the camera
    // only when its zoom is more than one level away.
    void setValues(double radiusMeters, double lat, double lng);

    TileMapView *map() const { return m_map; }
    double radius() const { return m_radius; }

private:
    TileMapView *m_map = nullptr;
    double m_radius = 0;
    GeoPoint m_center;
    GeoPoint m_circle;
};

} // namespace nuvela
