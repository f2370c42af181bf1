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
// The children are made by a maker: a process forked once at the start,
// while the program is small, which keeps one spare child ready and hands
// it over (its pipes and a process handle) when asked. A fork of the
// sanitized program once it has grown costs tens of milliseconds of
// copying its page tables; a replacement child then costs the program a
// message, and the maker forks the next spare beside it.
//
// Between the program and a child: the program sends a file's path and
// limits; the child answers with the exit status the reader's child would
// end with and the size of the records (32-bit numbers), then the records.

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
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace nuvela::fuzz::xls_child {

namespace xls = backend::sheets::xls;

struct Child {
    int process = -1; // its process handle (pidfd)
    int toChild = -1;
    int fromChild = -1;
};

inline Child &child()
{
    static Child c;
    return c;
}

// The maker's end of the socket to it, in the program; -1 while there is none.
inline int &maker()
{
    static int socket = -1;
    return socket;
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
    if (c.process < 0)
        return;
    ::close(c.toChild);
    ::close(c.fromChild);
    ::syscall(SYS_pidfd_send_signal, c.process, SIGKILL, nullptr, 0);
    ::close(c.process);
    c = {};
}

// In the maker: a reading child with its pipes (the program's ends, and a
// handle of the process); none when one cannot be made.
inline Child forkReader(int socket)
{
    int requests[2];
    int answers[2];
    if (::pipe2(requests, O_CLOEXEC) != 0)
        return {};
    if (::pipe2(answers, O_CLOEXEC) != 0) {
        ::close(requests[0]);
        ::close(requests[1]);
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(socket);
        ::close(requests[1]);
        ::close(answers[0]);
        serve(requests[0], answers[1]);
    }
    ::close(requests[0]);
    ::close(answers[1]);
    const int process = pid < 0 ? -1 : int(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) {
        if (pid > 0)
            ::kill(pid, SIGKILL);
        ::close(requests[1]);
        ::close(answers[0]);
        return {};
    }
    return {process, requests[1], answers[0]};
}

// Sends a child's three handles, or a message without any for none.
inline bool handOver(int socket, const Child &spare)
{
    const int fds[3] = {spare.process, spare.toChild, spare.fromChild};
    char made = spare.process >= 0 ? 1 : 0;
    iovec data{&made, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof fds)] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    if (made) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof fds);
        std::memcpy(CMSG_DATA(header), fds, sizeof fds);
    }
    ssize_t sent = 0;
    do
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == 1;
}

// The maker: one spare child ready; on each ask (a byte) it hands the spare
// over and makes the next, until the program is gone. Its children end
// without being waited for.
[[noreturn]] inline void makeChildren(int socket)
{
    isChild() = true;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGCHLD, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    for (;;) {
        const Child spare = forkReader(socket);
        char ask = 0;
        ssize_t got = 0;
        do
            got = ::recv(socket, &ask, 1, 0);
        while (got < 0 && errno == EINTR);
        const bool handed = got == 1 && handOver(socket, spare);
        for (const int fd : {spare.process, spare.toChild, spare.fromChild})
            if (fd >= 0)
                ::close(fd);
        if (!handed)
            ::_exit(0);
    }
}

inline bool startMaker()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        makeChildren(ends[1]);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return false;
    }
    maker() = ends[0];
    return true;
}

// A child from the maker (the maker made again when it is gone).
inline bool start()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (maker() < 0 && !startMaker())
            return false;
        const char ask = 1;
        char made = 0;
        alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
        iovec data{&made, 1};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        pollfd ready{maker(), POLLIN, 0};
        ssize_t got = -1;
        if (::send(maker(), &ask, 1, MSG_NOSIGNAL) == 1 && ::poll(&ready, 1, xls::kSeconds * 1000) == 1)
            got = ::recvmsg(maker(), &message, MSG_CMSG_CLOEXEC);
        const cmsghdr *header = got == 1 ? CMSG_FIRSTHDR(&message) : nullptr;
        if (header && header->cmsg_type == SCM_RIGHTS && header->cmsg_len == CMSG_LEN(3 * sizeof(int))) {
            int fds[3];
            std::memcpy(fds, CMSG_DATA(header), sizeof fds);
            child() = {fds[0], fds[1], fds[2]};
            return true;
        }
        if (got == 1 && made == 0)
            return false; // the maker is there but could not make a child
        ::close(maker());
        maker() = -1;
    }
    return false;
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
    if (child().process < 0 && !start())
        return {};
    QElapsedTimer clock;
    clock.start();
    xls::Records records;
    // The ask in one write: the path's size, the path, the limits.
    const std::uint32_t pathSize = std::uint32_t(path.size());
    std::string ask(reinterpret_cast<const char *>(&pathSize), sizeof pathSize);
    ask.append(path.constData(), pathSize);
    ask.append(reinterpret_cast<const char *>(&limits), sizeof limits);
    bool answered = writeBytes(child().toChild, ask.data(), ask.size());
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

// From now on the reader reads .xls files through this child. Called at
// the start, so that the maker is forked while the program is small.
inline void use()
{
    std::signal(SIGPIPE, SIG_IGN);
    loadConverters();
    if (maker() < 0)
        startMaker();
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
