/*
 * Holds the quick-dial table, turns a number into a tel: link for the platform's launcher and
 * keeps the floating button's drag offset inside its area.
 */
#include "services/owner/emergency_dial.h"

#include "services/platform/url_launcher.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::emergency {

const QList<DialCell> &dialCells()
{
    // Built once on first use, so the returned reference stays valid for later callers.
    static const QList<DialCell> kCells{
        {DialService::ambulance, u"101"_s, u"מד״א"_s},
        {DialService::police, u"100"_s, u"משטרה"_s},
        {DialService::fire, u"102"_s, u"כיבוי אש"_s},
        {DialService::rescue, u"1221"_s, u"הצלה"_s},
    };
    return kCells;
}

QString dialA11yLabel(const DialCell &cell)
{
    return u"חיוג ל"_s + cell.label + u' ' + cell.number;
}

QUrl telUrl(const QString &number)
{
    QUrl url;
    url.setScheme(u"tel"_s);
    // The number is set as a path and not parsed as an address, so a "#" in it is encoded and does
    // not start a fragment.
    url.setPath(number);
    return url;
}

bool launchOwnerEmergencyTel(const QString &number)
{
    const QUrl url = telUrl(number);
    UrlLauncher &launcher = UrlLauncher::instance();
    return launcher.canOpen(url) && launcher.open(url);
}

QPointF clampDragOffset(QPointF offset, QSizeF area)
{
    // The floor of 0 keeps std::clamp's bounds in order when the area is smaller than the reserve.
    // An area of 360 × 640 allows x up to 260 and y up to 444.
    const double maxX = std::max(0.0, area.width() - kDragReserveX);
    const double maxY = std::max(0.0, area.height() - kDragReserveY);
    return QPointF(std::clamp(offset.x(), 0.0, maxX), std::clamp(offset.y(), 0.0, maxY));
}

} // namespace nuvela::emergency
