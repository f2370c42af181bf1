/*
 * Works out, from plain values and without drawing anything, how large text is and what is laid
 * over a page. The two static methods are independent and keep no state, so they can be called in
 * any order and equal inputs give equal results. A plan starts with everything off, and only a
 * signed-in identity switches parts on.
 */
#include "app_overlay_plan.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Both factors are cleaned before they are multiplied, then the product is clamped. For example,
// 1.5 times 2.0 gives 3.0 and is held at 2.2, while 0.5 times 1.0 is raised to 0.75.
double AppOverlayPlan::textScale(double deviceScale, double extraScale)
{
    // The finite test matters because a NaN would pass through std::clamp unchanged and reach the
    // caller as the scale.
    const double device = (std::isfinite(deviceScale) && deviceScale > 0) ? deviceScale : 1.0;
    const double extra = (std::isfinite(extraScale) && extraScale > 0) ? extraScale : 1.0;
    return std::clamp(device * extra, kMinTextScale, kMaxTextScale);
}

// The user type is compared as an exact string. A manager tablet, for example, gets the bar, an
// inset of 52 and the emergency button, but no AI button whatever showAiFab says.
OverlayPlan AppOverlayPlan::plan(const OverlayIdentity &identity, bool showAiFab)
{
    OverlayPlan out;
    // Signed out, the defaults stand: no bar, no buttons and an inset of 0.
    if (!identity.signedIn)
        return out;
    const QString &type = identity.userType;
    // A kiosk tablet keeps to its own screens; a manager tablet may show the
    // owner's home, which has the bar.
    out.searchBar = type != u"tablet"_s || identity.tabletType == u"manager"_s;
    // Derived from searchBar so that the page never keeps room for a bar that is not shown, or the
    // reverse.
    out.topInset = out.searchBar ? kSearchBarHeight : 0;
    // The extra flag counts only together with its own type: isManager does nothing for a parent,
    // and a support_admin needs supportAssumeActive.
    out.emergencyButton = type == u"owner"_s || (type == u"employee"_s && identity.isManager)
        || (type == u"tablet"_s && identity.tabletType == u"manager"_s)
        || (type == u"support_admin"_s && identity.supportAssumeActive);
    // showAiFab can only withhold the button; it cannot force it on for a parent or a tablet.
    out.aiButton = showAiFab && type != u"parent"_s && type != u"tablet"_s;
    return out;
}

} // namespace nuvela
