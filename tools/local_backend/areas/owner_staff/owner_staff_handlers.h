#pragma once

// The owner's staff records as the staff member form reads and writes them:
// one staff member with every field of the form, a new staff member, an
// update, the profile photo, street suggestions for the address and the
// next free employee number. Always within the caller's daycare: a staff
// member of another daycare is not found (404).

#include "core/route_table.h"

namespace nuvela::backend::owner_staff {

// GET /owner/employees/{id}: {success, employee}.
RouteReply employee(RouteRequest &request, Backend &backend);
// POST /owner/employees: `first_name` and `last_name` required; a given
// `class_id` must be a class of the daycare. Answers `employee_id`.
RouteReply create(RouteRequest &request, Backend &backend);
// PUT /owner/employees/{id}: only the keys sent change.
RouteReply update(RouteRequest &request, Backend &backend);
// POST /owner/employees/{id}/photo: the multipart part `photo`, a JPG, PNG,
// GIF or WEBP of at most 5 MB, becomes the staff member's `profile_photo_url`.
RouteReply uploadPhoto(RouteRequest &request, Backend &backend);
// GET /owner/search-streets?q=&city=: up to ten streets of the city's seed
// list that contain the query; an unknown city, or a query under two
// characters, gives none.
RouteReply searchStreets(RouteRequest &request, Backend &backend);
// GET /owner/suggest-emp-number: `next_number`, one above the highest
// numeric `external_employee_number` of the daycare (1001 when none).
RouteReply suggestEmpNumber(RouteRequest &request, Backend &backend);
// POST /owner/compute-travel-distance: `address_street`, `address_house_number`,
// `city` and `address` (free text), optional `employee_id` (a staff member of
// the daycare). A place of the seed table answers `distance_meters`,
// `recommended_daily` and `eligible_reason`; any other address `success` false.
RouteReply computeTravelDistance(RouteRequest &request, Backend &backend);
// GET /owner/employees/{id}/holiday-profile: `religion`, `christian_denomination`
// and `holiday_choice` ("jewish", "" and "israeli" until stored).
RouteReply holidayProfile(RouteRequest &request, Backend &backend);
// PUT /owner/employees/{id}/holiday-profile: only the keys sent change.
RouteReply updateHolidayProfile(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_staff
