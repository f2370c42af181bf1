#include "screens/attendance_route_pages.h"

#include "screens/employee/qr_attendance_screen.h"
#include "screens/parent/parent_qr_attendance_screen.h"
#include "widgets/gps_failure_recovery_sheet.h"
#include "widgets/navigator.h"

namespace nuvela {

void registerAttendanceRoutePages()
{
    Navigator::registerPage(kStaffQrAttendanceRoute, [](const QVariantMap &) { return new QrAttendanceScreen; });
    Navigator::registerPage(kParentQrAttendanceRoute, [](const QVariantMap &) { return new ParentQrAttendanceScreen; });
}

} // namespace nuvela
