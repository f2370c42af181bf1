/*
 * Adds the pending marks screen to the owner's page table under its class name; its arguments are
 * ignored.
 */
#include "screens/owner/owner_page_table.h"
#include "screens/owner/people/pending_attendance_screen.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::owner_screens {

void registerPeoplePages(PageTable &table)
{
    table.add(u"PendingAttendanceScreen"_s, [](const QVariant &) { return new PendingAttendanceScreen; });
}

} // namespace nuvela::owner_screens
