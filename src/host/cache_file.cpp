/*
 * Saves a file in three steps, parent folders, an exclusive write and a rename, each run only if
 * the one before succeeded.
 */
#include "host/cache_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace nuvela::host {

namespace {

bool makeParentFolders(const std::string &path)
{
    // Starting at 1 skips the root slash: /a/b/c makes /a, then /a/b, and leaves c, the file name.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// A new file of the owner's only (never one already there).
bool writeWhole(const std::string &path, const void *bytes, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const auto *data = static_cast<const char *>(bytes);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote <= 0)
            break;
        done += std::size_t(wrote);
    }
    // Closing comes first so that the descriptor is freed even after a short write; some file
    // systems report a failed write only here.
    return ::close(fd) == 0 && done == size;
}

} // namespace

bool replaceCacheFile(const std::string &path, const void *bytes, std::size_t size)
{
    // Beside the target, as rename() cannot cross file systems.
    const std::string partial = path + ".new-" + std::to_string(::getpid());
    ::unlink(partial.c_str()); // one a run of the same number left
    if (makeParentFolders(path) && writeWhole(partial, bytes, size) && ::rename(partial.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(partial.c_str());
    return false;
}

} // namespace nuvela::host
