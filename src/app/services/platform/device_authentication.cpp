/*
 * Decides which authentication object callers reach. The replacement pointer is read at each call
 * of instance, so setInstance affects later calls, while a reference taken earlier still points to
 * the former object.
 */
#include "services/platform/device_authentication.h"

namespace nuvela {

namespace {

// No device authentication on this platform: nothing is supported and
// every request is refused.
class UnavailableDeviceAuthentication final : public DeviceAuthentication {
public:
    QCoro::Task<bool> authenticate(QString, DeviceAuthOptions) override { co_return false; }
    QCoro::Task<bool> isDeviceSupported() override { co_return false; }
    QCoro::Task<bool> canCheckBiometrics() override { co_return false; }
    QCoro::Task<QStringList> availableBiometrics() override { co_return QStringList(); }
};

// Not owned: it has to be reset before the replacement is destroyed, or instance would return a
// dangling reference.
DeviceAuthentication *g_deviceAuthenticationReplacement = nullptr;

} // namespace

DeviceAuthentication &DeviceAuthentication::instance()
{
    static UnavailableDeviceAuthentication platform;
    return g_deviceAuthenticationReplacement ? *g_deviceAuthenticationReplacement : platform;
}

void DeviceAuthentication::setInstance(DeviceAuthentication *authentication)
{
    g_deviceAuthenticationReplacement = authentication;
}

} // namespace nuvela
