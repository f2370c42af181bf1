// The daycare's biometric administration: flags, failed attempts, the
// staff member's device registration, and sign-in lockouts.

#include "core/routes.h"

#include "areas/session/biometric_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Ties the biometric addresses to their handlers, each with its method and the user types it
// admits. The prefix and the type list go together: addresses under /app admit an owner or a staff
// member, those under /owner the owner alone, so a route moved between the two needs its list
// changed as well.
void registerBiometricRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const UserTypes owner = UserType::Owner;
    // A staff member for herself, the owner for the daycare's staff.
    const UserTypes member = UserType::Owner | UserType::Employee;
    // The list names types and not ids, so these three entries do not settle which {id} a given
    // staff member may use.
    t.add(GET, u"/app/employees/{id}/biometric/status"_s, member, biometric::status);
    t.add(POST, u"/app/employees/{id}/fingerprint/enroll"_s, member, biometric::enrollFingerprint);
    t.add(POST, u"/app/employees/{id}/fingerprint/unenroll"_s, member, biometric::unenrollFingerprint);
    t.add(GET, u"/owner/biometric/attempts"_s, owner, biometric::attempts);
    // The same address is entered twice, and the method tells reading from saving.
    t.add(GET, u"/owner/biometric/settings"_s, owner, biometric::settings);
    t.add(POST, u"/owner/biometric/settings"_s, owner, biometric::saveSettings);
    t.add(POST, u"/owner/employees/{id}/biometric/face/enroll-request"_s, owner, biometric::faceEnrollRequest);
    t.add(POST, u"/owner/employees/{id}/biometric/change-request"_s, owner, biometric::changeRequest);
    t.add(POST, u"/owner/employees/{id}/biometric/change-verify"_s, owner, biometric::changeVerify);
    t.add(POST, u"/owner/employees/{id}/biometric/face/enroll"_s, owner, biometric::faceEnroll);
    t.add(GET, u"/owner/lockouts"_s, owner, biometric::lockouts);
    t.add(POST, u"/owner/lockouts/unlock"_s, owner, biometric::unlock);
}

} // namespace nuvela::backend
