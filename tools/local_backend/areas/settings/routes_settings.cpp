// The daycare's settings document, for the owner, a manager and an acting
// support administrator.

#include "core/routes.h"

#include "areas/settings/change_request_handlers.h"
#include "areas/settings/settings_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerSettingsRoutes(RouteTable &t)
{
    const UserTypes managers = UserType::Owner | UserType::Employee;
    t.add(u"GET"_s, u"/owner/settings"_s, managers, settings::get);
    t.add(u"PUT"_s, u"/owner/settings"_s, managers, settings::update);
    t.add(u"GET"_s, u"/owner/change-requests"_s, managers, change_requests::list);
    t.add(u"POST"_s, u"/owner/change-requests"_s, managers, change_requests::create);
    t.add(u"POST"_s, u"/owner/change-requests/send-otp"_s, managers, change_requests::sendOtp);
}

} // namespace nuvela::backend
