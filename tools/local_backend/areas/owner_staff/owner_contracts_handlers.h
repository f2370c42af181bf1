#pragma once

// The owner's parent agreements and their templates: one agreement, a new
// one (typed, from a template or imported from a file), sending it for
// signature, and the template's field schema with its catalogue, preview,
// logo and the fields suggested from its old HTML.

#include "core/route_table.h"

namespace nuvela::backend::owner_contracts {

RouteReply contract(RouteRequest &request, Backend &backend);
RouteReply update(RouteRequest &request, Backend &backend);
RouteReply create(RouteRequest &request, Backend &backend);
RouteReply fromTemplate(RouteRequest &request, Backend &backend);
RouteReply send(RouteRequest &request, Backend &backend);
RouteReply importFile(RouteRequest &request, Backend &backend);

RouteReply catalog(RouteRequest &request, Backend &backend);
RouteReply schema(RouteRequest &request, Backend &backend);
RouteReply saveSchema(RouteRequest &request, Backend &backend);
RouteReply preview(RouteRequest &request, Backend &backend);
RouteReply uploadLogo(RouteRequest &request, Backend &backend);
RouteReply deleteLogo(RouteRequest &request, Backend &backend);
RouteReply suggestFromLegacy(RouteRequest &request, Backend &backend);

// The library templates the caller's daycare may draft from: the global
// ones of the fixture and the daycare's own.
QJsonArray libraryTemplates(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_contracts
