#pragma once

#include "core/route_table.h"

// The parent's self-service: the parent's own details, a child's contact
// and health details and photo, the people who may pick a child up, and
// the child's medical clearance with its documents. Every route serves the
// caller's own record and the caller's own children only (403 for a child
// of someone else, 404 for one the daycare does not have).
namespace nuvela::backend::parent_services {

// GET /parent/profile: first and last name, e-mail, phone and photo.
RouteReply profile(RouteRequest &request, Backend &backend);
// PUT /parent/profile: names, e-mail and, when sent, the phone. A phone
// that differs (by its digits) from the stored one is the parent's new
// sign-in identity: the reply says `phone_changed` and the session's
// tokens end.
RouteReply updateProfile(RouteRequest &request, Backend &backend);

// PUT /parent/children/{id}: the contact and health details a parent keeps.
RouteReply updateChild(RouteRequest &request, Backend &backend);
// POST /parent/children/{id}/photo: the form's `photo` picture.
RouteReply childPhoto(RouteRequest &request, Backend &backend);

// GET, POST, PUT and DELETE /parent/children/{id}/pickup[/{authId}]. The
// list carries each record's kind label, its expiry in days and whether it
// runs out within a week.
RouteReply pickupList(RouteRequest &request, Backend &backend);
RouteReply addPickup(RouteRequest &request, Backend &backend);
RouteReply updatePickup(RouteRequest &request, Backend &backend);
RouteReply removePickup(RouteRequest &request, Backend &backend);

// GET /children/{id}/medical-clearance: whether a clearance is required,
// why and since when, and the child's documents, newest first.
RouteReply medicalClearance(RouteRequest &request, Backend &backend);
// POST /parent/children/{id}/medical-clearance/upload: the form's `file`
// picture (and `notes`) becomes a document waiting for the staff.
RouteReply uploadMedicalClearance(RouteRequest &request, Backend &backend);
// GET /illness-matrix/lookup?text=: the illnesses of
// `fixtures/illness_matrix.json` one of whose keywords the text holds.
RouteReply illnessLookup(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::parent_services
