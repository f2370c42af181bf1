#pragma once

// What the emergency buttons of the owner's and the parent's homes share:
// the four emergency services of the quick-dial sheets, the ordinary
// telephone call to one of them, and how far the floating button may be
// dragged.

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>

namespace nuvela::emergency {

// The side of the button's area and the room its drag keeps free.
constexpr int kFabArea = 76;
constexpr int kFabMargin = 12;
constexpr int kDragReserveX = kFabArea + 24; // 100
constexpr int kDragReserveY = kFabArea + 120; // 196

enum class DialService { ambulance, police, fire, rescue };

struct DialCell {
    DialService service;
    QString number;
    QString label;
};

// In reading order, two rows of two: מד״א 101, משטרה 100, כיבוי אש 102, הצלה 1221.
const QList<DialCell> &dialCells();
// "חיוג ל" + label + " " + number.
QString dialA11yLabel(const DialCell &cell);

// The telephone link whose path is the number as given (only characters an
// address cannot hold are percent-encoded).
QUrl telUrl(const QString &number);
// Builds the telephone link and opens it in the dialler when the platform
// can. False when no dialler took it: the caller then shows the number, as
// an emergency call must not end in silence.
bool launchOwnerEmergencyTel(const QString &number);

// The drag offset held inside the area: x (from the left edge) within 0 and
// W − 100, y (from the bottom) within 0 and H − 196; a bound below 0 counts
// as 0.
QPointF clampDragOffset(QPointF offset, QSizeF area);

} // namespace nuvela::emergency
