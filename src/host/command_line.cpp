/*
 * Checks the program's arguments as UTF-8 and locates its folder.
 */
#include "host/command_line.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace nuvela::host {

QByteArray strictUtf8(const char *argument)
{
    if (!argument)
        return {};
    const QByteArray bytes(argument);
    // Stateless, so a sequence cut short at the end counts as an error instead of waiting for more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return bytes;
}

QList<QByteArray> CommandLineArgumentsUtf8(int argc, const char *const *argv)
{
    // A rejected argument stays as an empty entry, so argv[3] is still at index 2.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(strictUtf8(argv[i]));
    return arguments;
}

QString hostExecutableFolder(const char *programName)
{
    const QFileInfo self(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    // Once the executable is deleted, the link names no existing file.
    if (self.exists())
        return self.absolutePath();
    return QFileInfo(QFile::decodeName(programName ? programName : "")).absolutePath();
}

} // namespace nuvela::host
