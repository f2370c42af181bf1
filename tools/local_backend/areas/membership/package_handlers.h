#pragma once

// Message packages: the daycare's SMS and WhatsApp credits, a package
// bought on the card page (credited when it is paid) or by bank transfer
// with the transfer's confirmation uploaded for support to approve.

#include "core/route_table.h"

namespace nuvela::backend::packages {

RouteReply balance(RouteRequest &request, Backend &backend);
RouteReply buyByCard(RouteRequest &request, Backend &backend);
RouteReply buyByBank(RouteRequest &request, Backend &backend);
RouteReply uploadProof(RouteRequest &request, Backend &backend);
// GET and POST /package-pay/{id}/{key}: the card page a browser opens.
RouteReply payPage(RouteRequest &request, Backend &backend);
RouteReply payPageSubmit(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::packages
