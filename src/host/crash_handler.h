// The crash handler: on a fatal signal it writes a text report
// "crash-YYYYMMDD-HHMMSS.dmp" into the diagnostics folder, has a helper
// process open the folder and tell the user where to find it, and then ends
// the program as the signal would have.
#pragma once

#include "host/startup_log.h"

#include <cstddef>
#include <cstdint>

namespace nuvela::host {

// Calendar fields of a count of seconds since 1970-01-01 00:00:00 (no time
// zone applied). Safe to call from a signal handler.
CivilTime civilTimeFromUnixSeconds(std::int64_t seconds);

// Writes "crash-YYYYMMDD-HHMMSS.dmp" and its terminator into `out`; returns
// false when it does not fit. Safe to call from a signal handler.
bool formatCrashDumpFileName(const CivilTime &at, char *out, std::size_t capacity);

// Installs the handler for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL,
// replacing earlier handlers. Resolves the diagnostics folder and everything
// else the handler needs now, so that the handler itself only makes calls
// that are safe in a signal handler. Call first thing at start-up.
void InstallCrashHandler();

} // namespace nuvela::host
