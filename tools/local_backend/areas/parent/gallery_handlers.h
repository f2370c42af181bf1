#pragma once

#include "core/route_table.h"

// The daycare's photo gallery as parents and the staff see it. Parents see
// only the photos in which one of their own children is tagged, with only
// their own children's tags; a photo with faces of other children reaches
// them only as its covered copy (`blurred_image_url`, `is_multi_face`).
// Staff members and the owner see every photo of the daycare. Likes and
// favourites are kept per user; wrong-tag reports wait for the owner in
// `gallery_corrections`. Pictures are served without a token at addresses
// with random names.
namespace nuvela::backend::gallery {

// GET /gallery: `month` ("YYYY-MM"), `limit`, `offset`; newest first.
RouteReply list(RouteRequest &request, Backend &backend);
// GET /gallery/highlights: the photos of the last seven days, newest first.
RouteReply highlights(RouteRequest &request, Backend &backend);
// POST /gallery/{id}/like and /favorite: toggles the caller's mark.
RouteReply toggleLike(RouteRequest &request, Backend &backend);
RouteReply toggleFavorite(RouteRequest &request, Backend &backend);
// GET and POST /gallery/{id}/comments.
RouteReply comments(RouteRequest &request, Backend &backend);
RouteReply addComment(RouteRequest &request, Backend &backend);
// POST /gallery/{id}/report-mismatch: `original_child_id` (one of the
// caller's children tagged in the photo) and an optional `reason`.
RouteReply reportMismatch(RouteRequest &request, Backend &backend);
// POST /gallery/{id}/share-as-parent: a link to the picture for 30 days.
RouteReply shareAsParent(RouteRequest &request, Backend &backend);
// GET /gallery/media/{name} and /gallery/shared/{token}: the picture itself,
// without a token.
RouteReply media(RouteRequest &request, Backend &backend);
RouteReply shared(RouteRequest &request, Backend &backend);

// Shared with the owner's gallery routes: a photo as the caller may see
// it, the feed's order and the address of a stored picture.
QJsonObject photoForCaller(Backend &backend, const QJsonObject &photo, const Caller &who);
void sortPhotosNewestFirst(QList<QJsonObject> &photos);
QString mediaAddressOf(Backend &backend, const QString &fileName);

} // namespace nuvela::backend::gallery
