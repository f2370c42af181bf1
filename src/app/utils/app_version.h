#pragma once

#include <QString>

namespace nuvela {

// The installed program's version and build number.
struct PackageInfo {
    QString version;      // "1.0.1"
    QString buildNumber;  // "6"
};

class AppVersion {
public:
    // Read once per process, the same value afterwards.
    static const PackageInfo &packageInfo();
    // "v1.0.1+6"; empty when the program carries no version.
    static QString label();
    // "1.0.1+6", as the client log reports it; empty when there is none.
    static QString versionWithBuild();

    // Splits "1.0.1+6" into version and build number (build empty when
    // there is no "+").
    static PackageInfo parse(const QString &versionText);
};

} // namespace nuvela
