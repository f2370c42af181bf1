#pragma once

// The daycare's membership of the association, as its billing through the
// card-clearing provider shows it: the billing documents of a period with
// their files and addresses, mailing them, the standing order's status,
// changing the bank debit and the account details, the card page and the
// cancellation request. Every call names the daycare as `store_id`, which
// must be the caller's own.

#include "core/route_table.h"

namespace nuvela::backend::association {

RouteReply documents(RouteRequest &request, Backend &backend);
RouteReply documentFile(RouteRequest &request, Backend &backend);
RouteReply documentUrl(RouteRequest &request, Backend &backend);
RouteReply sendDocumentsEmail(RouteRequest &request, Backend &backend);
RouteReply recurringInfo(RouteRequest &request, Backend &backend);
RouteReply cancelSubscription(RouteRequest &request, Backend &backend);
RouteReply updateBankInfo(RouteRequest &request, Backend &backend);
RouteReply updateAccountDetails(RouteRequest &request, Backend &backend);
RouteReply startCardUpdate(RouteRequest &request, Backend &backend);
// The card-clearing account's details, its card page and the change
// requests an administrator approves.
RouteReply membershipDetails(RouteRequest &request, Backend &backend);
RouteReply membershipCardUpdateUrl(RouteRequest &request, Backend &backend);
RouteReply createChangeRequest(RouteRequest &request, Backend &backend);
// Whether a change request's `changes` name the membership's personal
// details (a name, mobile or address) rather than the daycare's.
bool isPersonalChange(const QJsonObject &body);
// GET /quorvel-files/{id}/{key}/{name}: a document view or the card page.
RouteReply servedFile(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::association
