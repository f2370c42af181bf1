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

// What the routes read of their bodies, refused with a Hebrew message as
// an ApiError. An agreement's edited content: a text of at most 200,000
// characters, kept as it is.
QString checkedContent(const QJsonValue &value);
// A template's schema save (`fields_json`): at most 200 fields, each an
// object with an id, their texts within the stored length; kept as given.
QJsonArray schemaFields(const QJsonObject &body);
// The fields suggested from a template's old HTML (refused when it has
// none): a header field per heading, the text under them in paragraphs,
// the child's name and a signature. No script is kept, and every field
// is taken by schemaFields() as it stands.
QJsonArray suggestedFields(const QString &html);

} // namespace nuvela::backend::owner_contracts
