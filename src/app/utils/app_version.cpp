/*
 * Splits the version text built into the program once, at its first "+", and joins the parts again
 * on request.
 */
#include "utils/app_version.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

PackageInfo AppVersion::parse(const QString &versionText)
{
    const QString text = versionText.trimmed();
    const qsizetype plus = text.indexOf(u'+');
    if (plus < 0)
        return {text, QString()};
    return {text.left(plus), text.mid(plus + 1)};
}

const PackageInfo &AppVersion::packageInfo()
{
    static const PackageInfo info = parse(QStringLiteral(NUVELA_APP_VERSION));
    return info;
}

QString AppVersion::versionWithBuild()
{
    const PackageInfo &info = packageInfo();
    // With either part missing no "+" is written: "1.0.1+" gives "1.0.1", and "+6" gives an empty
    // text, which keeps label() empty too.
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
