#pragma once

#include "core/route_table.h"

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

// The face routes of the enrolment flow, owner only, for a staff member of
// the caller's daycare (404 `employee_not_found` otherwise). An enrolment
// token is single-use, bound to the member and holds for 15 minutes; only
// its hash is kept.
//
// POST /owner/employees/{id}/biometric/face/enroll-request `{manager_pin}`:
// the manager's PIN (the `manager_pin` setting) gives `enroll_token`; a
// wrong one 403 `invalid_manager_pin`.
RouteReply faceEnrollRequest(RouteRequest &request, Backend &backend);
// POST …/biometric/change-request: sends the manager a six-digit code (here:
// prints `[otp] <phone> biometric_change: <code>`) for 900 seconds and
// answers `change_token`.
RouteReply changeRequest(RouteRequest &request, Backend &backend);
// POST …/biometric/change-verify `{change_token, otp}`: the code of that
// token gives `enroll_token` and uses the code up; 400 `invalid_otp` or
// `otp_expired`, 429 `too_many_attempts` once the tries are used up.
RouteReply changeVerify(RouteRequest &request, Backend &backend);
// POST …/biometric/face/enroll `{enroll_token, embedding_base64,
// consent_signature_base64, device_id}`: the descriptor must be 128 finite
// little-endian floats (400 `invalid_embedding`); a token that is not a live
// one of this member's gives 403 `invalid_enroll_token`. Stores the template
// and the signature, and marks the face enrolled.
RouteReply faceEnroll(RouteRequest &request, Backend &backend);

// GET /owner/lockouts: the daycare's lockouts (ended ones too), in `lockouts`.
RouteReply lockouts(RouteRequest &request, Backend &backend);
// POST /owner/lockouts/unlock `{lockout_id}`: releases the lock at once;
// 404 `lockout_not_found` for one that is not the daycare's.
RouteReply unlock(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::biometric
