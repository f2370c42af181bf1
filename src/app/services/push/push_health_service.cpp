#include "services/push/push_health_service.h"

namespace nuvela {

PushHealthService &PushHealthService::instance()
{
    static PushHealthService *service = new PushHealthService; // lives for the process
    return *service;
}

} // namespace nuvela
