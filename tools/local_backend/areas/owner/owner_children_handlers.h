#pragma once

// The owner's child records as the child form reads and writes them: one
// child with every field of the form (both parents, the additional
// contacts, the registration checklist, the allergy codes and the
// notification choices), a new child, a partial update and the profile
// photo. Always within the caller's daycare: a child of another daycare is
// not found (404).

#include "core/route_table.h"

namespace nuvela::backend::owner_children {

// GET /owner/children/{id}: {success, child}, the child with `parents` (the
// accounts of its parents) and every form field, defaults filled in.
RouteReply child(RouteRequest &request, Backend &backend);
// POST /owner/children: `first_name` and `last_name` required; a given
// `class_id` must be a class of the daycare. Answers `child_id`.
RouteReply create(RouteRequest &request, Backend &backend);
// PUT /owner/children/{id}: only the keys sent change.
RouteReply update(RouteRequest &request, Backend &backend);
// POST /owner/children/{id}/photo: the multipart part `photo`, a JPG, PNG,
// GIF or WEBP of at most 5 MB, becomes the child's `profile_photo_url`.
RouteReply uploadPhoto(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_children
