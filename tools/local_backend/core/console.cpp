/*
 * Writes one UTF-8 line to standard output or standard error and flushes it at once, so a reader
 * on a pipe need not wait.
 */
#include "core/console.h"

#include <cstdio>

namespace nuvela::backend::console {

void printLine(const QString &line)
{
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

void printError(const QString &line)
{
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace nuvela::backend::console
