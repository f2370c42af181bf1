// The parent's self-service: own details, a child's details and photo,
// the pickup people and the medical clearance.

#include "core/routes.h"

#include "areas/parent/parent_services_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Binds the self-service paths. All of them are for parents only and carry `kOwnPersonOnly`,
// including the clearance read and the illness lookup, whose paths do not begin with `/parent`.
void registerParentServicesRoutes(RouteTable &t)
{
    namespace ps = parent_services;
    const UserTypes parent = UserType::Parent;
    t.add(u"GET"_s, u"/parent/profile"_s, parent, ps::profile, kOwnPersonOnly);
    t.add(u"PUT"_s, u"/parent/profile"_s, parent, ps::updateProfile, kOwnPersonOnly);
    t.add(u"PUT"_s, u"/parent/children/{id}"_s, parent, ps::updateChild, kOwnPersonOnly);
    t.add(u"POST"_s, u"/parent/children/{id}/photo"_s, parent, ps::childPhoto, kOwnPersonOnly);

    // Reading and adding work on the child's whole list, so they need only `{id}`. Changing and
    // removing name one record too, through `{authId}`; the child's id stays in the path beside
    // it.
    t.add(u"GET"_s, u"/parent/children/{id}/pickup"_s, parent, ps::pickupList, kOwnPersonOnly);
    t.add(u"POST"_s, u"/parent/children/{id}/pickup"_s, parent, ps::addPickup, kOwnPersonOnly);
    t.add(u"PUT"_s, u"/parent/children/{id}/pickup/{authId}"_s, parent, ps::updatePickup, kOwnPersonOnly);
    t.add(u"DELETE"_s, u"/parent/children/{id}/pickup/{authId}"_s, parent, ps::removePickup, kOwnPersonOnly);

    t.add(u"GET"_s, u"/children/{id}/medical-clearance"_s, parent, ps::medicalClearance, kOwnPersonOnly);
    t.add(u"POST"_s, u"/parent/children/{id}/medical-clearance/upload"_s, parent, ps::uploadMedicalClearance,
          kOwnPersonOnly);
    t.add(u"GET"_s, u"/illness-matrix/lookup"_s, parent, ps::illnessLookup, kOwnPersonOnly);
}

} // namespace nuvela::backend
