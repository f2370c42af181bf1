#pragma once

// The attendance screens that shared sheets open by route name (the QR
// screens of the location failure recovery sheet). Called once at
// start-up, before any sheet can open.

namespace nuvela {

void registerAttendanceRoutePages();

} // namespace nuvela
