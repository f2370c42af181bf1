#pragma once

#include <QCoro/QCoroTask>

namespace nuvela {

// What this device can do, gathered once at start-up.
class DeviceCapabilities {
public:
    static DeviceCapabilities &instance();

    // Marks the capabilities as gathered; completes at once.
    QCoro::Task<> init();
    bool isInitialized() const { return m_initialized; }

private:
    DeviceCapabilities() = default;
    bool m_initialized = false;
};

} // namespace nuvela
