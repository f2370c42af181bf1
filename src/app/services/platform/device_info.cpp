/*
 * Gathers facts about the computer from Qt's system queries and /proc/meminfo, and keeps the
 * installation's id in the preferences. The parsing of the memory text and of the version string
 * is static and works on its arguments alone, so it needs no real system. Callers go through
 * instance, which prefers a replacement over the system's object.
 */
#include "services/platform/device_info.h"

#include "services/platform/preferences.h"

#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {
namespace {

const QString kInstallIdKey = u"nuvela_install_id"_s;

qint64 installedMemoryMb()
{
    QFile meminfo(u"/proc/meminfo"_s);
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    return DeviceInfo::totalMemoryMb(meminfo.readAll());
}

class SystemDeviceInfo final : public DeviceInfo {
public:
    QString appVersion() const override { return QStringLiteral(NUVELA_APP_VERSION); }
    QString packageName() const override { return u"nuvela_attendance"_s; }

    DeviceDetails device() const override
    {
        DeviceDetails details;
        details.deviceName = QSysInfo::machineHostName();
        details.productName = QSysInfo::prettyProductName();
        details.productVersion = QSysInfo::productVersion();
        details.kernelVersion = QSysInfo::kernelVersion();
        details.osVersion = details.productName + u" (kernel "_s + details.kernelVersion + u')';
        details.processorCount = QThread::idealThreadCount();
        details.memoryMb = installedMemoryMb();
        return details;
    }

    QString installId() const override
    {
        Preferences &preferences = Preferences::instance();
        const QString stored = preferences.string(kInstallIdKey);
        // Text that is no UUID, an empty one included, parses to a null UUID; a new id is then
        // made and stored over it, so later calls return the same one.
        if (!QUuid::fromString(stored).isNull())
            return stored;
        const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
        preferences.setValue(kInstallIdKey, made);
        return made;
    }
};

DeviceInfo *g_deviceInfoOverride = nullptr;

} // namespace

qint64 DeviceInfo::totalMemoryMb(QByteArrayView meminfo)
{
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    constexpr QByteArrayView label = "MemTotal:";
    for (qsizetype line = 0; line < meminfo.size();) {
        qsizetype at = line + label.size();
        // The label counts only at the start of a line and with a blank after it. The size check
        // comes first because at() must not read past the end.
        if (meminfo.sliced(line).startsWith(label) && at < meminfo.size() && isSpace(meminfo.at(at))) {
            while (at < meminfo.size() && isSpace(meminfo.at(at)))
                ++at;
            const qsizetype digits = at;
            while (at < meminfo.size() && isDigit(meminfo.at(at)))
                ++at;
            const qsizetype digitsEnd = at;
            while (at < meminfo.size() && isSpace(meminfo.at(at)))
                ++at;
            // Digits, a blank and the unit are all required; a line lacking one is passed over and
            // the search goes on. "MemTotal:   16384000 kB" gives 16384000 / 1024 = 16000, with
            // any remainder dropped.
            if (digitsEnd > digits && at > digitsEnd && meminfo.sliced(at).startsWith("kB"))
                return meminfo.sliced(digits, digitsEnd - digits).toLongLong() / 1024;
        }
        const qsizetype next = meminfo.indexOf('\n', line);
        if (next < 0)
            break;
        line = next + 1;
    }
    return 0;
}

DeviceInfo::VersionParts DeviceInfo::splitVersion(const QString &versionAndBuild)
{
    const QString text = versionAndBuild.trimmed();
    const qsizetype plus = text.indexOf(u'+');
    if (plus < 0)
        return {text, {}};
    // For "1.0.1+6" the plus is at index 5, giving "1.0.1" and "6"; a second plus would stay in
    // the build number.
    return {text.left(plus), text.mid(plus + 1)};
}

QString DeviceInfo::backendDeviceType()
{
    return u"windows"_s;
}

DeviceInfo &DeviceInfo::instance()
{
    static SystemDeviceInfo system;
    return g_deviceInfoOverride ? *g_deviceInfoOverride : system;
}

void DeviceInfo::setInstance(DeviceInfo *info)
{
    g_deviceInfoOverride = info;
}

} // namespace nuvela
