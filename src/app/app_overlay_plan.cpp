#include "app_overlay_plan.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

double AppOverlayPlan::textScale(double deviceScale, double extraScale)
{
    const double device = (std::isfinite(deviceScale) && deviceScale > 0) ? deviceScale : 1.0;
    const double extra = (std::isfinite(extraScale) && extraScale > 0) ? extraScale : 1.0;
    return std::clamp(device * extra, kMinTextScale, kMaxTextScale);
}

OverlayPlan AppOverlayPlan::plan(const OverlayIdentity &identity, bool showAiFab)
{
    OverlayPlan out;
    if (!identity.signedIn)
        return out;
    out.searchBar = true;
    out.topInset = kSearchBarHeight;
    const QString &type = identity.userType;
    out.emergencyButton = type == u"owner"_s || (type == u"employee"_s && identity.isManager)
        || (type == u"tablet"_s && identity.tabletType == u"manager"_s)
        || (type == u"support_admin"_s && identity.supportAssumeActive);
    out.aiButton = showAiFab && type != u"parent"_s && type != u"tablet"_s;
    return out;
}

} // namespace nuvela
