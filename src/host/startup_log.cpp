/*
 * Appends one line per phase and keeps no state between calls: LogStartupPhase works out the
 * folder, opens the file, formats the time and writes. Each failing step ends the call without a
 * message, so logging never stops the start-up.
 */
#include "host/startup_log.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace nuvela::host {

QString diagnosticsFolderPath()
{
    QString folder = qEnvironmentVariable(kDiagnosticsDirEnv);
    if (folder.isEmpty()) {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (desktop.isEmpty())
            return {};
        folder = desktop + u'/' + QLatin1StringView(kDiagnosticsFolderName);
    }
    // The limit applies to encoded bytes, not characters: 4031 bytes is the longest folder
    // accepted, since 4032 + 64 reaches 4096.
    folder = QDir::cleanPath(folder);
    // Leave room for a file name inside the folder.
    if (QFile::encodeName(folder).size() + 64 >= kMaxPathBytes)
        return {};
    return folder;
}

QByteArray formatStartupLine(const QByteArray &phase, const CivilTime &at, unsigned long pid)
{
    char line[kMaxStartupLineBytes + 1];
    const int length = std::snprintf(line, sizeof line, "[%04d-%02d-%02d %02d:%02d:%02d] phase=%s pid=%lu\n", at.year,
                                     at.month, at.day, at.hour, at.minute, at.second, phase.constData(), pid);
    // snprintf returns the length the full text needs, so a value above 255 means the line was
    // cut; it is dropped whole.
    if (length < 0 || length > kMaxStartupLineBytes)
        return {};
    return QByteArray(line, length);
}

void LogStartupPhase(const char *phase)
{
    const QString folder = diagnosticsFolderPath();
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder + u'/' + QLatin1StringView(kStartupLogName));

    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
    const CivilTime at{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
    const QByteArray line = formatStartupLine(QByteArray(phase), at, static_cast<unsigned long>(::getpid()));
    if (!line.isEmpty()) {
        // One write with O_APPEND keeps lines of concurrent runs whole.
        [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
    }
    ::close(fd);
}

} // namespace nuvela::host
