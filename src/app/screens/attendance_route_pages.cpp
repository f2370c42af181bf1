/*
 * Ties the staff QR, parent QR and hardened attendance routes to the pages they open. The
 * factories look up AppScope::current() as they run instead of capturing it at registration, so a
 * page gets the providers of the scope alive at that moment, or null ones when there is none.
 */
#include "screens/attendance_route_pages.h"

#include "providers/app_scope.h"
#include "screens/employee/attendance/hardened_attendance_flow.h"
#include "screens/employee/attendance/qr_attendance_screen.h"
#include "screens/parent/attendance/parent_qr_attendance_screen.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"
#include "widgets/frame/navigator.h"

namespace nuvela {

namespace {

// A page of `Screen` over the holders of the running root.
template <typename Screen>
void registerQrPage(const QString &route)
{
    Navigator::registerPage(route, [](const QVariantMap &) {
        AppScope *scope = AppScope::current();
        return new Screen(scope ? scope->auth() : nullptr, scope ? scope->attendance() : nullptr);
    });
}

} // namespace

void registerAttendanceRoutePages()
{
    registerQrPage<QrAttendanceScreen>(kStaffQrAttendanceRoute);
    registerQrPage<ParentQrAttendanceScreen>(kParentQrAttendanceRoute);
    // This factory alone reads the route's arguments, which HardenedAttendanceInput parses before
    // the page is built.
    Navigator::registerPage(kHardenedAttendanceRoute, [](const QVariantMap &arguments) {
        AppScope *scope = AppScope::current();
        return new HardenedAttendanceFlow(scope ? scope->auth() : nullptr,
                                          HardenedAttendanceInput::fromArguments(arguments));
    });
}

} // namespace nuvela
