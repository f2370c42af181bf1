#include "screens/link_pages.h"

#include "screens/admin/debug_state_screen.h"
#include "screens/common/schedule/daily_schedule_screen.h"
#include "screens/employee/attendance/waiting_at_gate_screen.h"
#include "screens/employee/self_service/employee_work_hours_approval_screen.h"
#include "screens/owner/journal/journal_screen.h"
#include "screens/owner/messaging/messages_screen.h"
#include "screens/owner/people/pending_attendance_screen.h"
#include "screens/owner/safety/emergency_report_screen.h"
#include "widgets/frame/navigator.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

void registerLinkPages()
{
    // One Navigator::registerPage(name, factory) line per screen that a link
    // opens; the factory gets the link's arguments as a QVariantMap.
    Navigator::registerPage(u"waiting_at_gate"_s, [](const QVariantMap &) { return new WaitingAtGateScreen; });
    Navigator::registerPage(u"employee_work_hours_approval"_s, [](const QVariantMap &arguments) {
        return EmployeeWorkHoursApprovalScreen::fromArguments(arguments);
    });
    Navigator::registerPage(u"pending_attendance"_s, [](const QVariantMap &) { return new PendingAttendanceScreen; });
    // The communication centre opens on its compose tab.
    Navigator::registerPage(u"messages"_s, [](const QVariantMap &) { return new MessagesScreen; });
    Navigator::registerPage(u"daily_schedule"_s, [](const QVariantMap &) { return new DailyScheduleScreen; });
    Navigator::registerPage(u"emergency_report"_s, [](const QVariantMap &) { return new EmergencyReportScreen; });
    Navigator::registerPage(u"journal"_s, [](const QVariantMap &) { return new JournalScreen; });
    // The long press on the drawers' version line.
    Navigator::registerPage(u"/debug-state"_s, [](const QVariantMap &) { return new DebugStateScreen; });
}

} // namespace nuvela
