#include "core/io/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowin {

namespace {
    std::optional<std::size_t> failAfter;

    // Writes everything or sets errno; honours the test seam.
    bool WriteAll(int fd, std::span<const unsigned char> bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            std::size_t chunk = bytes.size() - done;
            if (failAfter) {
                if (done >= *failAfter) {
                    errno = ENOSPC;
                    return false;
                }
                chunk = std::min(chunk, *failAfter - done);
            }
            const ssize_t n = ::write(fd, bytes.data() + done, chunk);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    mode_t ModeFor(const std::filesystem::path& target)
    {
        struct stat st { };
        if (::stat(target.c_str(), &st) == 0)
            return st.st_mode & 07777;
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }
} // namespace

FileResult FileResult::Failure(const std::filesystem::path& path, int errorNumber)
{
    return { false, path.string() + ": " + std::strerror(errorNumber) };
}

FileResult WriteFileWhole(const std::filesystem::path& path, std::span<const unsigned char> bytes)
{
    std::string temp = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return FileResult::Failure(path, errno);
    const bool written
        = ::fchmod(fd, ModeFor(path)) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 && written) {
        const int closeError = errno;
        ::unlink(temp.c_str());
        return FileResult::Failure(path, closeError);
    }
    if (!written) {
        ::unlink(temp.c_str());
        return FileResult::Failure(path, writeError);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temp.c_str());
        return FileResult::Failure(path, renameError);
    }
    return {};
}

FileResult RemoveFileIfPresent(const std::filesystem::path& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return FileResult::Failure(path, errno);
    return {};
}

void SetWriteFailureAfterForTesting(std::optional<std::size_t> bytes)
{
    failAfter = bytes;
}

} // namespace tallowin
