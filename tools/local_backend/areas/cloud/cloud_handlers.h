#pragma once

// Cloud storage links and the daycare's Gmail link.
//
// Cloud connections belong to whoever calls: the owner's (and an acting
// support administrator's) are the daycare's own, a staff member's or a
// parent's are that person's alone. Linking a provider goes through a local
// consent page: POST /cloud/connect answers its address; approving it there
// links the provider and shows a code and a state, which are bound to the
// session that asked and may be handed back by POST /cloud/callback. A state
// of another session is refused; after five wrong codes the link is void.
//
// Gmail is the daycare's: its status, a consent page of the same kind, and
// the exchange of a code from the Google sign-in on the device (the owner and
// an acting support administrator only).

#include "core/route_table.h"

namespace nuvela::backend::cloud {

// GET /cloud/connections: {success, connections} of the caller's scope.
RouteReply connections(RouteRequest &request, Backend &backend);
// DELETE /cloud/connections/{id}: 404 outside the caller's scope; the
// primary role moves to the oldest remaining connection.
RouteReply disconnect(RouteRequest &request, Backend &backend);
// PUT /cloud/connections/{id}/primary.
RouteReply setPrimary(RouteRequest &request, Backend &backend);
// POST /cloud/connect {provider}: {success, auth_url, state}; 409 when the
// provider is already linked in the caller's scope.
RouteReply connect(RouteRequest &request, Backend &backend);
// POST /cloud/callback {provider, code, state}: {success, connection}.
RouteReply callback(RouteRequest &request, Backend &backend);
// GET and POST /cloud/consent/{id}/{key}: the consent page (no token; the
// page's key is its only admission).
RouteReply consentPage(RouteRequest &request, Backend &backend);
RouteReply consentApprove(RouteRequest &request, Backend &backend);

// GET /gmail/status: {success, connected, email}.
RouteReply gmailStatus(RouteRequest &request, Backend &backend);
// GET /gmail/auth: {success, auth_url} of a consent page that links the
// daycare's Gmail.
RouteReply gmailAuth(RouteRequest &request, Backend &backend);
// POST /gmail/exchange-app-code {server_auth_code}: links the daycare's
// Gmail; {success, email}.
RouteReply gmailExchangeAppCode(RouteRequest &request, Backend &backend);
// GET and POST /gmail/consent/{id}/{key}.
RouteReply gmailConsentPage(RouteRequest &request, Backend &backend);
RouteReply gmailConsentApprove(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::cloud
