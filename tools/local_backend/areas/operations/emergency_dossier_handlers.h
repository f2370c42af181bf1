#pragma once

// The daycare's emergency dossier: a PDF of its children (class, birth
// date, allergies and medical notes, parents and the people allowed to
// collect them), its staff and its contacts, made on request for the
// owner (or a support administrator acting for the daycare) and served at
// a random address that needs no token and lasts a few minutes, so that
// the system's PDF viewer, which carries no session, can open it.

#include "core/route_table.h"

namespace nuvela::backend::emergency_dossier {

// How long a dossier's address serves it.
inline constexpr qint64 kLinkSeconds = 15 * 60;

// GET /owner/emergency-dossier-pdf: `pdf_url` and `expires_at`.
RouteReply create(RouteRequest &request, Backend &backend);
// GET /emergency-dossier/{token}: the PDF; 404 once expired or for an unknown address.
RouteReply serve(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::emergency_dossier
