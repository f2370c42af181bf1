// The staff member's personal pages: profile, weekend rota, medical documents.

#include "core/routes.h"

#include "areas/staff/staff_personal_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerStaffPersonalRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const QString PUT = u"PUT"_s;
    const UserTypes staff = UserType::Employee;
    // The owner, and the staff members the handlers find entrusted with it.
    const UserTypes medical = UserType::Owner | UserType::Employee;
    t.add(PUT, u"/employee/profile"_s, staff, staff_personal::updateProfile, kOwnPersonOnly);
    t.add(GET, u"/employee/shabbat-parents/upcoming"_s, staff, staff_personal::shabbatUpcoming, kOwnPersonOnly);
    t.add(GET, u"/owner/medical-documents/pending"_s, medical, staff_personal::pendingMedicalDocuments);
    t.add(POST, u"/owner/medical-documents/{id}/verify"_s, medical, staff_personal::verifyMedicalDocument);
}

} // namespace nuvela::backend
