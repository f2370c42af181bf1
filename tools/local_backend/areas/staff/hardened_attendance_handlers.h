#pragma once

// The verified attendance route of a staff member: two one-time codes (a
// notification and a mail; the local stand-in prints both on its console
// as "[otp] <phone> hardened:push: <code>" and "hardened:email:"), a
// one-time consent, the check of both codes, and the stamped selfie that
// records the mark, for the member or for a child of the daycare.

#include "core/route_table.h"

namespace nuvela::backend::hardened {

// POST /attendance/hardened/request-otp: "consent_required" until the
// member consented; answers attempt_id, phone_masked, email_masked,
// push_sent, email_sent and expires_at.
RouteReply requestOtp(RouteRequest &request, Backend &backend);
// POST /attendance/hardened/consent with {consent: true}.
RouteReply consent(RouteRequest &request, Backend &backend);
// POST /attendance/hardened/verify-otp with attempt_id, otp_push, otp_email:
// both codes of the member's latest attempt, under the sign-in codes'
// expiry and limit of wrong tries.
RouteReply verifyOtp(RouteRequest &request, Backend &backend);
// POST /attendance/hardened/submit, a form of attempt_id and photo: the
// verified attempt's mark is recorded and the photo kept for the managers;
// answers pending and message.
RouteReply submit(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::hardened
