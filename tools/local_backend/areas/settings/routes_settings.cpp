// The daycare's settings document, for the owner, a manager and an acting
// support administrator (a manager tablet reads it).

#include "core/routes.h"

#include "areas/settings/bell_sound_handlers.h"
#include "areas/settings/change_request_handlers.h"
#include "areas/settings/holiday_pay_handlers.h"
#include "areas/settings/qr_print_handlers.h"
#include "areas/settings/settings_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerSettingsRoutes(RouteTable &t)
{
    const UserTypes managers = UserType::Owner | UserType::Employee;
    // A manager tablet's owner home reads them; only people save them.
    t.add(u"GET"_s, u"/owner/settings"_s, managers | kManagerTablets, settings::get);
    t.add(u"PUT"_s, u"/owner/settings"_s, managers, settings::update);
    // The holiday-pay settings, a document of their own.
    const UserTypes payManagers = UserType::Owner | kManagers;
    t.add(u"GET"_s, u"/owner/holiday-pay-settings"_s, payManagers, holiday_pay::get);
    t.add(u"PUT"_s, u"/owner/holiday-pay-settings"_s, payManagers, holiday_pay::update);
    // The arrival bell and its sample sounds.
    t.add(u"GET"_s, u"/owner/bell-sound"_s, payManagers, bell_sound::get);
    t.add(u"PUT"_s, u"/owner/bell-sound"_s, payManagers, bell_sound::update);
    t.add(u"GET"_s, u"/bell-sounds/{file:text}"_s, kPublic, bell_sound::sample);
    // The door codes' printing page: its token comes in its address.
    t.add(u"GET"_s, u"/owner/qr-codes/print"_s, kPublic, qr_print::page);
    t.add(u"GET"_s, u"/owner/change-requests"_s, managers, change_requests::list);
    t.add(u"POST"_s, u"/owner/change-requests"_s, managers, change_requests::create);
    t.add(u"POST"_s, u"/owner/change-requests/send-otp"_s, managers, change_requests::sendOtp);
}

} // namespace nuvela::backend
