// The message that tells the user about a crash. It is shown by a helper
// process (this program started with kCrashNoticeOption) because the crashed
// process can no longer run a user interface.
#pragma once

#include <QString>

namespace nuvela::host {

inline constexpr char kCrashNoticeOption[] = "--crash-notice";
// When set, the helper writes the notice into this file instead of showing
// it and opens no folder (tests watch for it there).
inline constexpr char kCrashNoticeFileEnv[] = "NUVELA_CRASH_NOTICE_FILE";
// The notice is cut at this many UTF-16 units.
inline constexpr int kMaxCrashNoticeLength = 1023;

QString crashNoticeCaption();

// The support address the notice names (a build setting).
QString supportMailAddress();

// The message, naming `folder`, or `dumpPath` when the folder is unknown.
QString crashNoticeText(const QString &folder, const QString &dumpPath);

// The helper mode: `nuvela_attendance --crash-notice <folder> <dump path>`.
// Opens the folder, shows the message and returns once the user closed it.
int runCrashNotice(int argc, char **argv);

} // namespace nuvela::host
