// The program's command line and location.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace nuvela::host {

// The argument as UTF-8; empty when it is not valid UTF-8.
QByteArray strictUtf8(const char *argument);

// The arguments after the program name, in order, each through strictUtf8().
QList<QByteArray> CommandLineArgumentsUtf8(int argc, const char *const *argv);

// The folder holding the running executable (from /proc/self/exe, else from
// the program name).
QString hostExecutableFolder(const char *programName);

} // namespace nuvela::host
