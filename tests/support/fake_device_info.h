/*
 * Answers questions about the package and device from public fields that are read again at each
 * call, so a test can change them after construction and the next call sees the new value. The
 * package name is the exception and stays fixed.
 */
#pragma once

#include "services/platform/device_info.h"

namespace nuvela::test {

// Fixed package and device information; installs itself for its lifetime.
class FakeDeviceInfo final : public DeviceInfo {
public:
    FakeDeviceInfo()
    {
        details.deviceName = QStringLiteral("test-pc");
        details.productName = QStringLiteral("Test OS 1");
        details.productVersion = QStringLiteral("1");
        details.kernelVersion = QStringLiteral("1.0.0");
        details.osVersion = QStringLiteral("Test OS 1 (kernel 1.0.0)");
        details.processorCount = 4;
        details.memoryMb = 8192;
        DeviceInfo::setInstance(this);
    }
    ~FakeDeviceInfo() override { DeviceInfo::setInstance(nullptr); }

    QString appVersion() const override
    {
        // Counted in a const method, which is why the counter is mutable.
        ++versionReads;
        return versionAndBuild;
    }
    QString packageName() const override { return QStringLiteral("nuvela_attendance"); }
    DeviceDetails device() const override { return details; }
    QString installId() const override { return id; }

    // appVersion() returns this whole, with the part after the plus sign.
    QString versionAndBuild = QStringLiteral("1.0.1+6");
    DeviceDetails details;
    QString id = QStringLiteral("00000000-0000-4000-8000-000000000001");
    mutable int versionReads = 0; // how often appVersion() was asked
};

} // namespace nuvela::test
