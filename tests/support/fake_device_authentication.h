#pragma once

#include "services/platform/device_authentication.h"

#include <QList>
#include <stdexcept>

namespace nuvela::test {

// A device prompt that answers `answer` at once; installs itself for its
// lifetime. With `throws` set every request and query fails instead; with
// `errorCode` set the prompt fails with that platform code.
class FakeDeviceAuthentication final : public DeviceAuthentication {
public:
    struct Request {
        QString reason;
        DeviceAuthOptions options;
    };

    FakeDeviceAuthentication() { DeviceAuthentication::setInstance(this); }
    ~FakeDeviceAuthentication() override { DeviceAuthentication::setInstance(nullptr); }

    QCoro::Task<bool> authenticate(QString reason, DeviceAuthOptions options) override
    {
        requests.append({reason, options});
        if (!errorCode.isEmpty())
            throw DeviceAuthError(errorCode);
        if (throws)
            throw std::runtime_error("device authentication failed");
        co_return answer;
    }
    QCoro::Task<bool> isDeviceSupported() override
    {
        if (throws)
            throw std::runtime_error("device authentication failed");
        co_return supported;
    }
    QCoro::Task<bool> canCheckBiometrics() override
    {
        if (throws)
            throw std::runtime_error("device authentication failed");
        co_return canCheck;
    }
    QCoro::Task<QStringList> availableBiometrics() override
    {
        if (throws)
            throw std::runtime_error("device authentication failed");
        // A copy: QCoro moves from a member handed to co_return as it is.
        QStringList kinds = enrolled;
        co_return kinds;
    }

    bool answer = true;
    bool supported = true;
    bool canCheck = true;
    QStringList enrolled{QStringLiteral("fingerprint")};
    bool throws = false;
    QString errorCode;
    QList<Request> requests;
};

} // namespace nuvela::test
