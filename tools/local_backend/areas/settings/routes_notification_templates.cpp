// The wording of the daycare's automatic notifications, for the owner and a
// support administrator acting for the daycare.

#include "core/routes.h"

#include "areas/settings/notification_templates_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerNotificationTemplateRoutes(RouteTable &t)
{
    t.add(u"GET"_s, u"/owner/notifications/templates"_s, UserType::Owner, notification_templates::list);
    t.add(u"POST"_s, u"/owner/notifications/templates/{key:text}"_s, UserType::Owner, notification_templates::update);
    t.add(u"POST"_s, u"/owner/notifications/templates/{key:text}/test-send"_s, UserType::Owner,
          notification_templates::testSend);
}

} // namespace nuvela::backend
