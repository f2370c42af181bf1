// The desktop's push routes: its notification poll and its registrations.

#include "core/routes.h"

#include "areas/push/push_handlers.h"
#include "areas/push/tile_settings_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerPushRoutes(RouteTable &t)
{
    // Each person's own notifications and devices; tablets have none.
    t.add(u"GET"_s, u"/push/poll-windows"_s, kPeople, push::pollWindows, kOwnPersonOnly);
    t.add(u"POST"_s, u"/push/register-wns"_s, kPeople, push::registerWns, kOwnPersonOnly);
    t.add(u"POST"_s, u"/live-activity/register"_s, kPeople, push::registerLiveActivity, kOwnPersonOnly);

    // The notification sound and the home tiles.
    t.add(u"GET"_s, u"/push/sound-prefs"_s, kPeople, tiles::soundPrefs, kOwnPersonOnly);
    // The owner home's counters, which a manager tablet's home shows too.
    t.add(u"GET"_s, u"/owner/widget/snapshot"_s, UserType::Owner | kManagerTablets, tiles::ownerSnapshot);
    t.add(u"GET"_s, u"/parent/widget/snapshot"_s, UserType::Parent, tiles::parentSnapshot);
    t.add(u"GET"_s, u"/widgets/preferences"_s, kPeople, tiles::widgetPreferences, kOwnPersonOnly);
    t.add(u"POST"_s, u"/widgets/preferences"_s, kPeople, tiles::saveWidgetPreferences, kOwnPersonOnly);
}

} // namespace nuvela::backend
