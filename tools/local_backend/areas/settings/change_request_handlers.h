#pragma once

// Requests to change the daycare's identifying details (its name, address,
// telephone, mail) and the PayCall real number, which the support
// administrator approves; for the owner, a staff member with the manager
// flag and a support administrator acting for the daycare (other staff
// members 403), always in the caller's own daycare. Nothing here changes
// the settings: a request waits as `pending` until it is approved.

#include "core/route_table.h"

#include <QJsonObject>

namespace nuvela::backend::change_requests {

// GET /owner/change-requests?status: the daycare's requests, newest first,
// of the status asked for (all without one), as `requests`.
RouteReply list(RouteRequest &request, Backend &backend);
// POST /owner/change-requests: `changes` (detail → new text) and, for the
// real number, the `otp` sent for exactly that change. Details equal to the
// stored ones are passed over (400 `no_changes` when none is left).
// Answers `success`, `identity_change_pending`, `request_id`, `message`.
RouteReply create(RouteRequest &request, Backend &backend);
// POST /owner/change-requests/send-otp: a code for a real-number change,
// printed on this console as sign-in codes are; kept for the caller's
// phone and for that one new number.
RouteReply sendOtp(RouteRequest &request, Backend &backend);

// Files the identity details of a plain settings save that differ from the
// stored ones as a pending request (the save itself leaves them out);
// answers the keys filed, empty when none differed.
QStringList fileFromSettingsSave(Backend &backend, const Caller &caller, const QJsonObject &stored,
                                 const QJsonObject &body);

} // namespace nuvela::backend::change_requests
