#pragma once

#include "services/api/api_core.h"

namespace nuvela {

// Messaging, push and the assistant.
class MessagingPushAiEndpoints : public virtual ApiCore {
public:
};

} // namespace nuvela
