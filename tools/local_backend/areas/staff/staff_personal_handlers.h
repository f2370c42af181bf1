#pragma once

#include "core/route_table.h"

// Handlers of the staff member's personal pages: the profile's own contact
// details, the weekend rota of the staff member's class, and the medical
// clearances parents upload for a child's return, which the owner and the
// staff members entrusted with them verify.
namespace nuvela::backend::staff_personal {

// PUT /employee/profile: `email`, `phone`, `phone_secondary`, `address` and
// `city` of the caller's own record, each trimmed; every other key is
// ignored. A phone is checked as at sign-in (9 to 15 digits); `phone`
// cannot be emptied.
RouteReply updateProfile(RouteRequest &request, Backend &backend);

// GET /employee/shabbat-parents/upcoming?weeks=N (1 to 8, 4 by default):
// the rota of the caller's class (of the whole daycare for a staff member
// without a class) from the current week on, oldest first, in `schedule`.
RouteReply shabbatUpcoming(RouteRequest &request, Backend &backend);

// GET /owner/medical-documents/pending: the daycare's documents waiting for
// verification, in `documents`, oldest first.
RouteReply pendingMedicalDocuments(RouteRequest &request, Backend &backend);
// POST /owner/medical-documents/{id}/verify `{approve}`: approves the
// document (the child's clearance is no longer required) or rejects it.
// 409 `already_verified` for a document that no longer waits.
RouteReply verifyMedicalDocument(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::staff_personal
