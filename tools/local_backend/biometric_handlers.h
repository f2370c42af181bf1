#pragma once

#include "route_table.h"

// Handlers of the daycare's biometric administration: the five flags the
// owner switches, the failed verification attempts, the staff member's own
// device registration for the fingerprint prompt, and the sign-in lockouts
// the owner releases. The local backend keeps one registered device per
// staff member: "this device" is whichever device the member signs in on.
namespace nuvela::backend::biometric {

// GET /app/employees/{id}/biometric/status: the daycare's two mobile flags
// and the member's enrolments (`face_on_mobile`, `fingerprint_on_mobile`,
// `face_enrolled`, `fingerprint_enrolled_on_this_device`). A staff member
// may ask for herself only (403 otherwise); the owner for the daycare's
// staff (404 for anyone else).
RouteReply status(RouteRequest &request, Backend &backend);
// POST /app/employees/{id}/fingerprint/enroll `{device_kind, display_name?}`:
// registers the device; 403 `biometric_disabled` while the daycare has
// device biometrics off. Same callers as the status.
RouteReply enrollFingerprint(RouteRequest &request, Backend &backend);
// POST /app/employees/{id}/fingerprint/unenroll: removes the registration.
RouteReply unenrollFingerprint(RouteRequest &request, Backend &backend);

// GET /owner/biometric/attempts?limit=N (1 to 200, 100 by default): the
// daycare's failed attempts, newest first, in `attempts`.
RouteReply attempts(RouteRequest &request, Backend &backend);
// GET /owner/biometric/settings: the five flags in `settings` (the
// defaults until the owner saves).
RouteReply settings(RouteRequest &request, Backend &backend);
// POST /owner/biometric/settings: the five flags, each a boolean (400
// `rest_invalid_param` otherwise); a missing flag keeps its stored value.
RouteReply saveSettings(RouteRequest &request, Backend &backend);

// GET /owner/lockouts: the daycare's lockouts (ended ones too), in `lockouts`.
RouteReply lockouts(RouteRequest &request, Backend &backend);
// POST /owner/lockouts/unlock `{lockout_id}`: releases the lock at once;
// 404 `lockout_not_found` for one that is not the daycare's.
RouteReply unlock(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::biometric
