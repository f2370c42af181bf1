#pragma once

#include <QByteArrayView>
#include <QString>

namespace nuvela {

// What the program can tell about the computer it runs on.
struct DeviceDetails {
    // The computer's name on the network.
    QString deviceName;
    // The operating system's product name, e.g. "Debian GNU/Linux 12
    // (bookworm)". A desktop has no model of its own; this stands in for it.
    QString productName;
    // The product's version ("12") and the kernel's ("6.1.0-18-amd64").
    QString productVersion;
    QString kernelVersion;
    // Product name and kernel in one line, e.g.
    // "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)".
    QString osVersion;
    int processorCount = 0;
    // Installed memory in MiB; 0 when unknown.
    qint64 memoryMb = 0;
};

// Package and device information.
class DeviceInfo {
public:
    struct VersionParts {
        QString version; // "1.0.1"
        QString buildNumber; // "6"; empty when the text carries none
    };
    // Splits "1.0.1+6" at its first "+".
    static VersionParts splitVersion(const QString &versionAndBuild);
    // The installed memory in MiB that a /proc/meminfo text gives on its
    // "MemTotal:   <n> kB" line; 0 when it has none.
    static qint64 totalMemoryMb(QByteArrayView meminfo);

    // The device kind this client reports to the backend as `device_type`
    // (sign-in, push registration, log uploads). The backend knows the
    // desktop client as "windows", whatever system it runs on.
    static QString backendDeviceType();

    virtual ~DeviceInfo() = default;

    // The version, "+" and the build number: "1.0.1+6".
    virtual QString appVersion() const = 0;
    // "nuvela_attendance".
    virtual QString packageName() const = 0;
    virtual DeviceDetails device() const = 0;
    // A random id of this installation (a UUID without braces), made at its
    // first use and kept in the preferences under "nuvela_install_id".
    virtual QString installId() const = 0;

    QString version() const { return splitVersion(appVersion()).version; }
    QString buildNumber() const { return splitVersion(appVersion()).buildNumber; }

    static DeviceInfo &instance();
    // Installs a replacement (tests); nullptr restores the system's.
    // The caller keeps ownership.
    static void setInstance(DeviceInfo *info);
};

} // namespace nuvela
