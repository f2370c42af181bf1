#pragma once

// What the root lays over the page shown: the text scale, the top inset
// kept for the quick-search bar, and which of the floating buttons show.

#include "providers/session_view.h"

namespace nuvela {

struct OverlayPlan {
    bool searchBar = false; // the quick-search bar across the top
    bool emergencyButton = false; // the owner's emergency button
    bool aiButton = false; // the AI assistant button
    int topInset = 0; // pixels the page keeps clear at the top
};

class AppOverlayPlan {
public:
    static constexpr int kSearchBarHeight = 52;
    static constexpr double kMinTextScale = 0.75;
    static constexpr double kMaxTextScale = 2.2;

    // The device's scale (1.0 when unknown or not positive) times the
    // user's extra scale, held between 0.75 and 2.2.
    static double textScale(double deviceScale, double extraScale);
    // The current user type decides, never the primary identity kept while
    // a linked role is active.
    static OverlayPlan plan(const OverlayIdentity &identity, bool showAiFab);
};

} // namespace nuvela
