#pragma once

// The owner's files on one staff member: the documents on file (uploaded
// pictures with a type and an optional expiry) and the work log, the days
// the clock and the attendance marks keep with their times and hours.
// Always within the caller's daycare: a staff member of another daycare is
// not found (404).

#include "core/route_table.h"

#include <QDate>
#include <QJsonArray>

namespace nuvela::backend::owner_staff_records {

// The staff member `id` of the daycare; refused with 404 for none.
QJsonObject staffMember(Backend &backend, qint64 id, qint64 daycareId);
// GET /owner/employees/{id}/documents: {success, documents}, oldest first;
// each with `id`, `employee_id`, `document_type`, `file_url`, `upload_date` (also as `created_at`),
// `expiry_date` (null when none) and `status`.
RouteReply documents(RouteRequest &request, Backend &backend);
// POST /owner/employees/{id}/documents: the multipart parts `file` (a JPG,
// PNG, GIF, WEBP or PDF of at most 5 MB; the backend names the stored file),
// `document_type` (required) and optional `expiry_date` ("yyyy-MM-dd").
// Answers {success, document}.
RouteReply uploadDocument(RouteRequest &request, Backend &backend);
// The daycare's staff days from `start` to `end` (of the staff member
// `staffId`; of every staff member for 0), by date, as GET /owner/work-log
// lists them after the journal's entries: `work_date`, `clock_in` and
// `clock_out` ("HH:MM", null when not marked) and `total_hours` (as a stored
// day holds it, else worked out from the times, null while a time is missing).
QJsonArray workDays(Backend &backend, qint64 daycareId, const QDate &start, const QDate &end, qint64 staffId);

} // namespace nuvela::backend::owner_staff_records
