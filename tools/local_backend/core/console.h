#pragma once

#include <QString>

namespace nuvela::backend::console {

// A line on standard output, flushed at once (a test fixture reads it).
void printLine(const QString &line);
// A line on standard error.
void printError(const QString &line);

} // namespace nuvela::backend::console
