#pragma once

#include "core/route_table.h"

// Handlers of a signed-in person's own account: consent records, account
// deletion, the app rating, push registration and preferences, client
// diagnostics and invitations.
namespace nuvela::backend::account {

RouteReply recordConsent(RouteRequest &request, Backend &backend);

RouteReply deletionStatus(RouteRequest &request, Backend &backend);
RouteReply deletionInfo(RouteRequest &request, Backend &backend);
RouteReply deletionRequest(RouteRequest &request, Backend &backend);
RouteReply deletionConfirm(RouteRequest &request, Backend &backend);
RouteReply deletionCancel(RouteRequest &request, Backend &backend);

RouteReply appRating(RouteRequest &request, Backend &backend);

RouteReply pushRegister(RouteRequest &request, Backend &backend);
RouteReply pushPreferences(RouteRequest &request, Backend &backend);
RouteReply pushSoundPrefs(RouteRequest &request, Backend &backend);

RouteReply clientDiagnostic(RouteRequest &request, Backend &backend);

RouteReply pendingInvitations(RouteRequest &request, Backend &backend);
RouteReply respondToInvitation(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::account
