#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Messages and chat.
class MessagingEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
