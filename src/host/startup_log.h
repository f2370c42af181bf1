// The start-up log: one line per start-up phase, appended to "startup.log"
// in the diagnostics folder, which is also where crash dumps go.
#pragma once

#include <QByteArray>
#include <QString>

namespace nuvela::host {

inline constexpr char kDiagnosticsFolderName[] = "Nuvela-Crash-Dumps";
inline constexpr char kStartupLogName[] = "startup.log";
// Overrides the diagnostics folder (tests point it at a temporary folder).
inline constexpr char kDiagnosticsDirEnv[] = "NUVELA_DIAGNOSTICS_DIR";
// A formatted line is at most this many bytes, line feed included.
inline constexpr int kMaxStartupLineBytes = 255;
// A composed path must fit in this many bytes, terminator included.
inline constexpr int kMaxPathBytes = 4096;

namespace phase {
inline constexpr char kProgramEntry[] = "wwinmain-enter";
inline constexpr char kRendererEnvSet[] = "renderer-env-set";
inline constexpr char kBeforeWindowCreate[] = "before-window-create";
inline constexpr char kWindowCreated[] = "window-created-entering-message-loop";
inline constexpr char kCleanExit[] = "clean-exit";
inline constexpr char kWindowCreateFailed[] = "window-create-failed";
} // namespace phase

// Calendar fields of a moment (local time where a caller says so).
struct CivilTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The diagnostics folder: "Nuvela-Crash-Dumps" on the user's desktop, or the
// folder named by NUVELA_DIAGNOSTICS_DIR. Empty when no desktop folder is
// known or the path would not fit kMaxPathBytes.
QString diagnosticsFolderPath();

// "[YYYY-MM-DD HH:MM:SS] phase=<phase> pid=<pid>\n", or empty when the line
// would be longer than kMaxStartupLineBytes.
QByteArray formatStartupLine(const QByteArray &phase, const CivilTime &at, unsigned long pid);

// Appends the phase's line to the start-up log, creating the folder and the
// file when missing. Opens and closes the file for every line; any failure
// silently drops the line.
void LogStartupPhase(const char *phase);

} // namespace nuvela::host
