// The owner's home: layout, module catalogue, notification history, the
// drawer header's photo and logo.

#include "core/routes.h"

#include "areas/owner/owner_dashboard_handlers.h"
#include "areas/owner/owner_day_cards_handlers.h"
#include "areas/owner/owner_home_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerOwnerHomeRoutes(RouteTable &t)
{
    // The layout and its module catalogue are served with the owner's data
    // (GET/PUT /owner/ui-layout).
    // What the home shows, which a manager tablet's owner home reads as well.
    const UserTypes ownerHome = UserType::Owner | kManagerTablets;
    t.add(u"GET"_s, u"/owner/notifications/history"_s, ownerHome, owner_home::notificationHistory);
    t.add(u"GET"_s, u"/owner/kpis"_s, ownerHome, owner_dashboard::kpis);
    // The attendance report's export: marks and times, no pay.
    t.add(u"GET"_s, u"/owner/reports/attendance/export"_s, ownerHome, owner_dashboard::attendanceExport);
    t.add(u"GET"_s, u"/owner/reports/employees/export"_s, UserType::Owner, owner_dashboard::employeesExport);
    t.add(u"GET"_s, u"/owner/reports/children/export"_s, UserType::Owner, owner_dashboard::childrenExport);
    // The dashboard's morning board and smart alerts.
    t.add(u"GET"_s, u"/owner/morning-board"_s, ownerHome, owner_day_cards::morningBoard);
    t.add(u"GET"_s, u"/owner/smart-alerts"_s, ownerHome, owner_day_cards::smartAlerts);
    t.add(u"POST"_s, u"/owner/smart-alerts/{id:text}/dismiss"_s, UserType::Owner, owner_day_cards::dismissSmartAlert);
    // The drawer header's pictures: an administrator acting for the daycare
    // replaces its logo, and the photo of the administrator's own record.
    t.add(u"POST"_s, u"/owner/profile/photo"_s, UserType::Owner, owner_home::profilePhoto);
    t.add(u"POST"_s, u"/owner/daycare/logo"_s, UserType::Owner, owner_home::daycareLogo);
}

} // namespace nuvela::backend
