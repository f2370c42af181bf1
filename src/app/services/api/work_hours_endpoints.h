#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Work hours and reports.
class WorkHoursEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
