/*
 * Splits the platform's version text once, on the first call, and builds both display texts from
 * that kept value; an empty version stays empty instead of turning into a bare "v".
 */
#include "services/shell/app_version.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

const PackageInfo &AppVersion::packageInfo()
{
    static const PackageInfo info = DeviceInfo::splitVersion(DeviceInfo::instance().appVersion());
    return info;
}

QString AppVersion::versionWithBuild()
{
    const PackageInfo &info = packageInfo();
    if (info.version.isEmpty() || info.buildNumber.isEmpty())
        return info.version;
    return info.version + u'+' + info.buildNumber;
}

QString AppVersion::label()
{
    const QString text = versionWithBuild();
    return text.isEmpty() ? QString() : u"v"_s + text;
}

} // namespace nuvela
