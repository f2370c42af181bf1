#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Attendance, children, classes, gallery, journal and schedules.
class AttendanceEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
