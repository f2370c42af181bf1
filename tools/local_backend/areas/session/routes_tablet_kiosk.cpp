// The kiosk tablets' staff list, the notifications sent from the owner's
// side and the children's attendance codes.

#include "core/routes.h"

#include "areas/session/tablet_kiosk_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerTabletKioskRoutes(RouteTable &t)
{
    t.add(u"GET"_s, u"/tablet/employees"_s, UserType::Tablet, tablet_kiosk::employees);
    // The tablet sends its emergency alert to the daycare's managers here.
    t.add(u"POST"_s, u"/owner/notifications/send"_s, UserType::Owner | UserType::Tablet,
          tablet_kiosk::sendNotification);
    t.add(u"GET"_s, u"/owner/children/{id}/qr"_s, UserType::Owner, tablet_kiosk::childQr);
}

} // namespace nuvela::backend
