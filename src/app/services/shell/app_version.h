#pragma once

#include "services/platform/device_info.h"

#include <QString>

namespace nuvela {

// The installed program's version and build number.
using PackageInfo = DeviceInfo::VersionParts;

class AppVersion {
public:
    // Read from the platform's package information on the first call; the
    // same value afterwards.
    static const PackageInfo &packageInfo();
    // "1.0.1+6" (the version alone when there is no build number); empty
    // when the program carries no version.
    static QString versionWithBuild();
    // "v1.0.1+6"; empty when the program carries no version.
    static QString label();
};

} // namespace nuvela
