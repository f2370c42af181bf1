#pragma once

#include "core/route_table.h"

// Account recovery by a code mailed to the account's registered address.
// The local stand-in mails nothing: the code is printed on the console.
namespace nuvela::backend::recovery {

RouteReply request(RouteRequest &request, Backend &backend);
RouteReply verify(RouteRequest &request, Backend &backend);

// "m***@nuvela.example": the first letter of the name, the domain whole.
QString maskedEmail(const QString &email);

} // namespace nuvela::backend::recovery
