#include "host/crash_handler.h"

#include "host/crash_notice.h"
#include "host/startup_log.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace nuvela::host {

CivilTime civilTimeFromUnixSeconds(std::int64_t seconds)
{
    // Days and seconds of the day, rounding towards minus infinity.
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from a day count (proleptic Gregorian calendar, eras of
    // 400 years starting on 0000-03-01).
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    CivilTime t;
    t.year = static_cast<int>(year);
    t.month = static_cast<int>(month);
    t.day = static_cast<int>(day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

namespace {

// Appends text to a fixed buffer; remembers when something did not fit.
struct SafeBuffer {
    char *data;
    std::size_t capacity;
    std::size_t length = 0;
    bool overflow = false;

    void put(const char *text)
    {
        for (; *text; ++text)
            putChar(*text);
    }
    void putChar(char c)
    {
        if (length + 1 >= capacity) {
            overflow = true;
            return;
        }
        data[length++] = c;
        data[length] = '\0';
    }
    void putNumber(std::uint64_t value, int width = 0, int base = 10)
    {
        char digits[24];
        int count = 0;
        do {
            const int digit = static_cast<int>(value % static_cast<unsigned>(base));
            digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= static_cast<unsigned>(base);
        } while (value != 0 && count < 24);
        for (int i = count; i < width; ++i)
            putChar('0');
        while (count > 0)
            putChar(digits[--count]);
    }
    // Year, month, day, hour, minute, second, zero-filled, with the given
    // separators inside the date, between date and time, inside the time.
    void putTime(const CivilTime &t, const char *dateSep, const char *middle, const char *timeSep)
    {
        const int fields[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
        const char *before[] = {"", dateSep, dateSep, middle, timeSep, timeSep};
        for (int i = 0; i < 6; ++i) {
            put(before[i]);
            putNumber(static_cast<std::uint64_t>(fields[i]), i == 0 ? 4 : 2);
        }
    }
    void putSigned(std::int64_t value)
    {
        if (value < 0) {
            putChar('-');
            putNumber(static_cast<std::uint64_t>(-(value + 1)) + 1);
        } else {
            putNumber(static_cast<std::uint64_t>(value));
        }
    }
};

} // namespace

bool formatCrashDumpFileName(const CivilTime &at, char *out, std::size_t capacity)
{
    if (capacity == 0)
        return false;
    out[0] = '\0';
    SafeBuffer b{out, capacity};
    b.put("crash-");
    b.putTime(at, "", "-", "");
    b.put(".dmp");
    return !b.overflow;
}

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Everything the handler needs, prepared at install time.
char g_folder[kMaxPathBytes];
char g_dumpPath[kMaxPathBytes];
// The notice helper is this very program, reached through /proc so that it
// is found even when the installed file was replaced meanwhile.
constexpr char kSelfExecutable[] = "/proc/self/exe";
char *const g_noticeArgv[] = {const_cast<char *>(kSelfExecutable), const_cast<char *>(kCrashNoticeOption), g_folder,
                              g_dumpPath, nullptr};
long g_utcOffsetSeconds = 0;
std::atomic<bool> g_handling{false};
alignas(16) char g_alternateStack[64 * 1024];

void writeAll(int fd, const char *data, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// Creates the folder and its missing parents.
void makeFolder(char *path)
{
    for (char *p = path + 1; *p; ++p) {
        if (*p == '/') {
            *p = '\0';
            ::mkdir(path, 0755);
            *p = '/';
        }
    }
    ::mkdir(path, 0755);
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "?";
    }
}

void copyFile(int out, const char *path)
{
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        writeAll(out, chunk, static_cast<std::size_t>(n));
    }
    ::close(in);
}

// The report holds the signal, the fault address, the back-trace and the
// loaded modules: addresses and names only, never memory contents, so no
// session data can end up in it.
void writeReport(int fd, int sig, const siginfo_t *info, const CivilTime &at)
{
    char line[512];
    SafeBuffer b{line, sizeof line};
    b.put("Nuvela crash report\nsignal: ");
    b.putNumber(static_cast<std::uint64_t>(sig));
    b.put(" (");
    b.put(signalName(sig));
    b.put(")\ncode: ");
    b.putSigned(info ? info->si_code : 0);
    if (info && info->si_code > 0) {
        // Raised by the kernel for a fault.
        b.put("\nfault address: 0x");
        b.putNumber(reinterpret_cast<std::uintptr_t>(info->si_addr), 16, 16);
    } else if (info) {
        b.put("\nsent by process: ");
        b.putNumber(static_cast<std::uint64_t>(info->si_pid));
    }
    b.put("\npid: ");
    b.putNumber(static_cast<std::uint64_t>(::getpid()));
    b.put("\nthread: ");
    b.putNumber(static_cast<std::uint64_t>(::gettid()));
    b.put("\ntime: ");
    b.putTime(at, "-", " ", ":");
    b.put(" (local)\n\nbacktrace:\n");
    writeAll(fd, line, b.length);

    void *frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);

    writeText(fd, "\nloaded modules (/proc/self/maps):\n");
    copyFile(fd, "/proc/self/maps");
}

// Runs the notice helper (this program in its --crash-notice mode) and
// waits until the user has closed its message.
void showNotice()
{
    const pid_t child = ::_Fork();
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(kSelfExecutable, g_noticeArgv, environ);
        ::_exit(127);
    }
    if (child < 0)
        return;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
}

[[noreturn]] void endAsSignalWould(int sig)
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    // A signal the kernel raised for a fault recurs when the instruction
    // runs again; should neither happen, end with the signal's status.
    ::_exit(128 + sig);
}

void onFatalSignal(int sig, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    if (g_handling.exchange(true) || g_folder[0] == '\0')
        endAsSignalWould(sig);

    makeFolder(g_folder);
    const std::time_t now = std::time(nullptr);
    const CivilTime at = civilTimeFromUnixSeconds(static_cast<std::int64_t>(now) + g_utcOffsetSeconds);

    SafeBuffer path{g_dumpPath, sizeof g_dumpPath};
    g_dumpPath[0] = '\0';
    path.put(g_folder);
    path.putChar('/');
    char name[64];
    if (path.overflow || !formatCrashDumpFileName(at, name, sizeof name))
        endAsSignalWould(sig);
    path.put(name);
    if (path.overflow)
        endAsSignalWould(sig);

    const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        endAsSignalWould(sig);
    writeReport(fd, sig, info, at);
    ::close(fd);

    makeFolder(g_folder);
    showNotice();
    errno = savedErrno;
    endAsSignalWould(sig);
}

} // namespace

void InstallCrashHandler()
{
    g_folder[0] = '\0';
    const QByteArray folder = QFile::encodeName(diagnosticsFolderPath());
    if (!folder.isEmpty() && folder.size() < kMaxPathBytes)
        std::memcpy(g_folder, folder.constData(), static_cast<std::size_t>(folder.size()) + 1);

    // The local time zone's offset, taken now: converting the time of a
    // crash with localtime() inside the handler is not safe.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    g_utcOffsetSeconds = local.tm_gmtoff;

    // The first back-trace loads the unwinder; do it now rather than in the handler.
    void *frame[1];
    ::backtrace(frame, 1);

    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action { };
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int sig : kFatalSignals)
        ::sigaction(sig, &action, nullptr);
}

} // namespace nuvela::host
