#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// The owner's people and records.
class OwnerPeopleEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
