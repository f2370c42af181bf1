#pragma once

// What the kiosk tablets and their owner need beyond the tablets' own
// records: the staff offered at the kiosk, the notifications the owner (or
// the daycare's tablet, for its emergency alert) sends, and the attendance
// code of one child.

#include "core/route_table.h"

namespace nuvela::backend::tablet_kiosk {

// GET /tablet/employees: the active staff members of the tablet's daycare,
// whatever its mode, as `employees` (`id`, `name`, `photo`).
RouteReply employees(RouteRequest &request, Backend &backend);

// POST /owner/notifications/send (`title`, `message`, `target` "all",
// "parents" or "employees"): a row of the daycare's notification history,
// sent now; answers `notification_id` and `total_sent`.
RouteReply sendNotification(RouteRequest &request, Backend &backend);

// GET /owner/children/{id}/qr: the attendance code of a child of the
// caller's daycare (404 for any other): `qr_data`, a JSON text with the
// format version `v`, the daycare `d`, the child `c` and the signature `s`
// (HMAC-SHA256 of "<daycare>:child:<child>" under the daycare's QR secret),
// and `child_name`.
RouteReply childQr(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::tablet_kiosk
