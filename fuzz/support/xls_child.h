#pragma once

// For the targets that read Excel 97–2003 files: one reading child for many
// files instead of a child per file. The reader's own child is made for one
// file and ends (a fork and an exit per file, a few hundred files a second
// under the sanitizers); this child is made once and reads file after file
// through the same code (`xls::writeRecords`), with the same limits. When it
// dies (a fault FreeXL made, ended by its exit status), takes too long or
// writes too much, that file is unreadable, as with the reader's own child,
// and the next file gets a new child. The reader's own child stays covered
// by the backend's import tests (tests/local_backend).
//
// Between the two: the parent sends a file's path and limits; the child
// answers with the exit status the reader's child would end with and the
// size of the records (32-bit numbers), then the records.

#include "documents/sheet_reader_xls.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace nuvela::fuzz::xls_child {

namespace xls = backend::sheets::xls;

struct Child {
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
};

inline Child &child()
{
    static Child c;
    return c;
}

// Whether this process is the reading child.
inline bool &isChild()
{
    static bool is = false;
    return is;
}

// Moves all `size` bytes at `data` with `step` (a read or a write of what
// is left), again after an interruption; false when a step moves nothing.
template <typename Byte, typename Step>
inline bool whole(Byte *data, std::size_t size, Step step)
{
    auto *at = static_cast<std::conditional_t<std::is_const_v<Byte>, const char, char> *>(data);
    while (size > 0) {
        const ssize_t n = step(at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

inline bool writeBytes(int fd, const void *data, std::size_t size)
{
    return whole(data, size, [fd](const char *at, std::size_t left) { return ::write(fd, at, left); });
}

inline bool readBytes(int fd, void *data, std::size_t size)
{
    return whole(data, size, [fd](char *at, std::size_t left) { return ::read(fd, at, left); });
}

// In the child: file after file until the parent is gone. A file's records
// are gathered and sent at once (a write per row would cost the parent a
// wake-up per row).
[[noreturn]] inline void serve(int requests, int answers)
{
    xls::quietChild();
    isChild() = true;
    std::signal(SIGPIPE, SIG_IGN);
    std::string records;
    const xls::Write gather = [&records](const std::string &bytes) {
        if (qsizetype(records.size() + bytes.size()) > xls::kMaxRecords)
            return false;
        records += bytes;
        return true;
    };
    for (;;) {
        std::uint32_t pathSize = 0;
        backend::sheets::Limits limits;
        if (!readBytes(requests, &pathSize, sizeof pathSize))
            ::_exit(0);
        std::string path(pathSize, '\0');
        if (!readBytes(requests, path.data(), pathSize) || !readBytes(requests, &limits, sizeof limits))
            ::_exit(0);
        records.assign(2 * sizeof(std::uint32_t), '\0');
        const std::uint32_t status = std::uint32_t(xls::writeRecords(path.c_str(), limits, gather));
        const std::uint32_t size = std::uint32_t(records.size() - 2 * sizeof(std::uint32_t));
        std::memcpy(records.data(), &status, sizeof status);
        std::memcpy(records.data() + sizeof status, &size, sizeof size);
        if (!writeBytes(answers, records.data(), records.size()))
            ::_exit(3);
    }
}

inline void stop()
{
    Child &c = child();
    if (c.pid < 0)
        return;
    ::close(c.toChild);
    ::close(c.fromChild);
    ::kill(c.pid, SIGKILL);
    while (::waitpid(c.pid, nullptr, 0) < 0 && errno == EINTR) { }
    c = {};
}

inline bool start()
{
    int requests[2];
    int answers[2];
    if (::pipe2(requests, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(answers, O_CLOEXEC) != 0) {
        ::close(requests[0]);
        ::close(requests[1]);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(requests[1]);
        ::close(answers[0]);
        serve(requests[0], answers[1]);
    }
    ::close(requests[0]);
    ::close(answers[1]);
    if (pid < 0) {
        ::close(requests[1]);
        ::close(answers[0]);
        return false;
    }
    child() = {pid, requests[1], answers[0]};
    return true;
}

// Reads exactly `size` bytes from the child by the deadline.
inline bool readBy(const QElapsedTimer &clock, void *data, std::size_t size)
{
    const int fd = child().fromChild;
    return whole(data, size, [&clock, fd](char *at, std::size_t left) -> ssize_t {
        const qint64 wait = qint64(xls::kSeconds) * 1000 - clock.elapsed();
        pollfd ready{fd, POLLIN, 0};
        if (wait <= 0)
            return 0;
        const int polled = ::poll(&ready, 1, int(wait));
        if (polled <= 0)
            return polled;
        return ::read(fd, at, left);
    });
}

inline xls::Records read(const QByteArray &path, const backend::sheets::Limits &limits)
{
    if (child().pid < 0 && !start())
        return {};
    QElapsedTimer clock;
    clock.start();
    xls::Records records;
    const std::uint32_t pathSize = std::uint32_t(path.size());
    bool answered = writeBytes(child().toChild, &pathSize, sizeof pathSize)
        && writeBytes(child().toChild, path.constData(), pathSize)
        && writeBytes(child().toChild, &limits, sizeof limits);
    std::uint32_t head[2] = {0, 0}; // the exit status, the records' size
    answered = answered && readBy(clock, head, sizeof head) && qsizetype(head[1]) <= xls::kMaxRecords;
    if (answered) {
        records.bytes.resize(qsizetype(head[1]));
        answered = readBy(clock, records.bytes.data(), head[1]);
    }
    // A child that died, took too long or wrote too much is not asked again.
    if (!answered)
        stop();
    records.read = answered && head[0] == 0;
    return records;
}

// The text converters FreeXL opens for a sheet's texts (modules the C
// library loads when first asked), opened here once and kept, so that a
// new child finds them loaded instead of loading them again.
inline void loadConverters()
{
    static const char *const charsets[] = {
        "UTF-16LE", "ASCII",  "CP437",  "CP720",  "CP737",  "CP775",  "CP850",  "CP852",    "CP855",
        "CP857",    "CP858",  "CP860",  "CP861",  "CP862",  "CP863",  "CP864",  "CP865",    "CP866",
        "CP869",    "CP874",  "CP932",  "CP936",  "CP949",  "CP950",  "CP1250", "CP1251",   "CP1252",
        "CP1253",   "CP1254", "CP1255", "CP1256", "CP1257", "CP1258", "CP1361", "MacRoman", "UTF-8"};
    static iconv_t kept[std::size(charsets)] = {};
    static bool loaded = false;
    if (std::exchange(loaded, true))
        return;
    for (std::size_t i = 0; i < std::size(charsets); ++i)
        kept[i] = iconv_open("UTF-8", charsets[i]);
}

// From now on the reader reads .xls files through this child.
inline void use()
{
    std::signal(SIGPIPE, SIG_IGN);
    loadConverters();
    xls::setChild(&read);
}

} // namespace nuvela::fuzz::xls_child

// AddressSanitizer calls this as it finds a fault, before it writes its
// report. The reading child ends there with the status a report would end
// it with: nobody reads the child's reports (its error output goes nowhere),
// and writing one costs more than reading many files. (Each target is one
// file of its own, so the program has this once.)
extern "C" void __asan_on_error()
{
    if (nuvela::fuzz::xls_child::isChild())
        ::_exit(4);
}
