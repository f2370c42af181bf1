// The parent's home: layout and profile photo; the day's gate bell,
// absence and health reports, and the daycare's menus; what the home's
// cards read (daily reports, upcoming dates, payments, missing items).

#include "core/routes.h"

#include "areas/parent/parent_cards_handlers.h"
#include "areas/parent/parent_day_handlers.h"
#include "areas/parent/parent_home_handlers.h"
#include "areas/parent/parent_tabs_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Binds the home's paths to handlers in four namespaces. Apart from the menus, each route is for
// parents and carries `kOwnPersonOnly`. A path's parameter names are part of the contract with its
// handler, which looks the value up by that name.
void registerParentHomeRoutes(RouteTable &t)
{
    t.add(u"GET"_s, u"/parent/ui-layout"_s, UserType::Parent, parent_home::uiLayout, kOwnPersonOnly);
    t.add(u"POST"_s, u"/parent/profile/photo"_s, UserType::Parent, parent_home::profilePhoto, kOwnPersonOnly);

    t.add(u"POST"_s, u"/parent/children/{id}/arrive-at-gate"_s, UserType::Parent, parent_day::arriveAtGate,
          kOwnPersonOnly);
    t.add(u"POST"_s, u"/parent/report-absence"_s, UserType::Parent, parent_day::reportAbsence, kOwnPersonOnly);
    t.add(u"POST"_s, u"/health-declaration"_s, UserType::Parent, parent_day::healthDeclaration, kOwnPersonOnly);
    // The one route here shared with owners, employees and tablets, and the one registered without
    // `kOwnPersonOnly`.
    t.add(u"GET"_s, u"/menus"_s, UserType::Owner | UserType::Employee | UserType::Tablet | UserType::Parent,
          parent_day::menus);

    t.add(u"GET"_s, u"/parent/children/{id}/daily-report"_s, UserType::Parent, parent_cards::dailyReport,
          kOwnPersonOnly);
    t.add(u"GET"_s, u"/parent/upcoming"_s, UserType::Parent, parent_cards::upcoming, kOwnPersonOnly);
    t.add(u"GET"_s, u"/parent/payments/summary"_s, UserType::Parent, parent_cards::paymentsSummary, kOwnPersonOnly);
    t.add(u"GET"_s, u"/parent/missing-items"_s, UserType::Parent, parent_cards::missingItems, kOwnPersonOnly);
    t.add(u"POST"_s, u"/parent/missing-items/{id}/acknowledge"_s, UserType::Parent,
          parent_cards::acknowledgeMissingItem, kOwnPersonOnly);

    // Handlers of the parent's tabs. `outbox` and `inbox` from the same namespace are not bound
    // here.
    t.add(u"GET"_s, u"/journal"_s, UserType::Parent, parent_tabs::journal, kOwnPersonOnly);
    t.add(u"GET"_s, u"/events"_s, UserType::Parent, parent_tabs::events, kOwnPersonOnly);
    t.add(u"GET"_s, u"/parent/shabbat-parents/my-schedule"_s, UserType::Parent, parent_tabs::shabbatSchedule,
          kOwnPersonOnly);
    // `monthlyReport` and `monthlyReportPdf` read the parameter as `childId`, not `id`, so
    // renaming it here alone breaks both. `monthlyReport` also builds the address of the PDF route
    // below as text, so a changed path must be changed there as well.
    t.add(u"GET"_s, u"/parent/reports/monthly/{childId}"_s, UserType::Parent, parent_tabs::monthlyReport,
          kOwnPersonOnly);
    t.add(u"GET"_s, u"/parent/reports/monthly/{childId}/pdf"_s, UserType::Parent, parent_tabs::monthlyReportPdf,
          kOwnPersonOnly);
}

} // namespace nuvela::backend
