#pragma once

// A child's records beside the child form: its parents and their photos,
// health declarations, documents, the developmental milestones that staff
// and parents follow, and the owner's development record. Always within the
// caller's daycare: a child (or parent) of another daycare is not found (404).

#include "core/route_table.h"

namespace nuvela::backend::child_records {

// GET /owner/children/{id}/parents: {success, parents}, each parent's
// account with its photo address.
RouteReply parents(RouteRequest &request, Backend &backend);
// POST /owner/parents/{id}/photo: the multipart part `image`, a JPG, PNG,
// GIF or WEBP of at most 5 MB, becomes the parent's photo. Answers
// `profile_photo_url` and `photo_id`.
RouteReply parentPhoto(RouteRequest &request, Backend &backend);

// GET /owner/children/{id}/health-declarations: {success, declarations},
// newest first. POST: `symptoms`, `notes` (texts) and `temperature` (a
// number, optional); stamped with the owner's name and the time.
RouteReply healthDeclarations(RouteRequest &request, Backend &backend);
RouteReply addHealthDeclaration(RouteRequest &request, Backend &backend);

// GET /owner/children/{id}/documents: {success, documents}, each with its
// `type`, `upload_date`, `description` and `file_url`. POST: a multipart
// form with the picture `file` and its `document_type` (one of
// birth_certificate, health_form, vaccination_card, id_copy, photo, other);
// the backend names the stored file.
RouteReply documents(RouteRequest &request, Backend &backend);
RouteReply uploadDocument(RouteRequest &request, Backend &backend);

// GET /milestones/child/{id} (`category` optional): the owner, the daycare's
// staff members and the child's own parents. {success, child, categories,
// stats}.
RouteReply milestones(RouteRequest &request, Backend &backend);
// PUT /milestones/child/{id}/{milestoneId}: `status` one of not_started,
// in_progress, achieved, needs_support; `notes` optional. The owner and
// staff members only.
RouteReply updateMilestone(RouteRequest &request, Backend &backend);

// GET /owner/development/{id}: {success, milestones}, each with `category`
// (motor, language, social, cognitive, self_care), `status` and `notes`.
// POST: `milestone_id`, `status` (not_started, in_progress, achieved,
// needs_support) and `notes`.
RouteReply development(RouteRequest &request, Backend &backend);
RouteReply updateDevelopment(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::child_records
