#pragma once

// The printing page of a daycare's two door QR codes, as the site serves it
// to a browser: the session token travels in the address (`token`), with
// the daycare (`daycare_id`) and a cache breaker (`t`). Only a valid session
// of that daycare's owner or manager (or an administrator acting for it)
// gets the page.

#include "core/route_table.h"

namespace nuvela::backend::qr_print {

// The page as HTML, the entry and the exit code each drawn as a picture with
// its signed text. The token is the address's, else the bearer's; 401 without
// one or for one that is no session, 403 for a session of another role or
// another daycare, 404 while the daycare has no codes.
RouteReply page(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::qr_print
