#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Calendars, events, menus and daily operations.
class CalendarDailyEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
