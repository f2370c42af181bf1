#pragma once

#include "core/route_table.h"

#include <QByteArray>
#include <QJsonArray>

// The owner's side of the daycare gallery: one child's photos, deleting a
// photo, uploads with the face boxes found on the owner's device, the
// gallery settings (face engine, weekly digest), sharing a month with the
// parents, the photos whose faces are not all matched and their manual
// matching, the parents' wrong-tag reports and the move of locally stored
// photos to the daycare's cloud storage. Always within the caller's
// daycare.
namespace nuvela::backend::owner_gallery {

// GET /gallery/child/{id}: `limit`, `offset`; the child's photos of every
// month, newest first.
RouteReply childPhotos(RouteRequest &request, Backend &backend);
// DELETE /owner/gallery/{id}.
RouteReply remove(RouteRequest &request, Backend &backend);
// The `faces` part of an upload: a JSON array of at most 100 boxes, each
// kept as its whole-number edges `x`, `y`, `w`, `h` (a positive width and
// height) and a `confidence` from 0 to 1, and nothing else of it. Anything
// else refuses the whole part: 400 `invalid_faces`.
QJsonArray readFaces(const QByteArray &text);
// POST /gallery/upload: the multipart parts `photo`, `title`, `photo_date`
// and `faces` (a JSON array of boxes).
RouteReply upload(RouteRequest &request, Backend &backend);
// GET and PUT /owner/gallery/settings: `face_engine`, `digest_day`, `digest_hour`.
RouteReply settings(RouteRequest &request, Backend &backend);
RouteReply updateSettings(RouteRequest &request, Backend &backend);
// POST /owner/gallery/share: `child_ids`, `send_method`, `photo_date` ("YYYY-MM").
RouteReply share(RouteRequest &request, Backend &backend);
// GET /owner/gallery/unmatched and POST /owner/gallery/match {gallery_id, child_id}.
RouteReply unmatched(RouteRequest &request, Backend &backend);
RouteReply match(RouteRequest &request, Backend &backend);
// GET /owner/gallery/corrections and POST /owner/gallery/corrections/{id}/resolve
// {action: "dismiss" | "reassign", corrected_child_id}.
RouteReply corrections(RouteRequest &request, Backend &backend);
RouteReply resolveCorrection(RouteRequest &request, Backend &backend);
// POST /owner/cloud/migrate: queues the photos kept only on the server.
RouteReply migrate(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_gallery
