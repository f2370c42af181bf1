/*
 * Keeps one process-wide object whose init() sets a flag and finishes without suspending.
 */
#include "services/shell/device_capabilities.h"

namespace nuvela {

DeviceCapabilities &DeviceCapabilities::instance()
{
    static DeviceCapabilities capabilities;
    return capabilities;
}

QCoro::Task<> DeviceCapabilities::init()
{
    m_initialized = true;
    co_return;
}

} // namespace nuvela
