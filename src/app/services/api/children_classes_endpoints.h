#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Children and classes.
class ChildrenClassesEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
