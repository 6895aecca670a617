#include "platform/WorkspaceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowin {

namespace {
    const char* KindOf(mode_t mode)
    {
        if (S_ISDIR(mode))
            return "a folder";
        if (S_ISLNK(mode))
            return "a symbolic link";
        if (S_ISFIFO(mode))
            return "a named pipe (FIFO)";
        if (S_ISSOCK(mode))
            return "a socket";
        if (S_ISCHR(mode) || S_ISBLK(mode))
            return "a device";
        return "not a regular file";
    }
} // namespace

WorkspaceLock::WorkspaceLock(const std::filesystem::path& dataFolder)
    : path_(dataFolder / FileName)
{
    Take();
}

void WorkspaceLock::Take()
{
    // Looked at before opening, so that a device in the file's place is never opened at all.
    struct stat st { };
    if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return Block(KindOf(st.st_mode));
    // Read-only is enough for flock, so a lock file that lost its write permission still works.
    // O_NOFOLLOW and O_NONBLOCK: whatever replaced the file since lstat neither redirects the
    // open nor blocks it.
    fd_ = ::open(
        path_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd_ < 0) {
        if (errno == ELOOP)
            return Block(KindOf(S_IFLNK));
        if (errno == EISDIR)
            return Block(KindOf(S_IFDIR));
        return; // a missing or read-only folder: Unavailable
    }
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
        return Block(KindOf(st.st_mode));
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        outcome_ = Outcome::Held;
    else if (errno == EWOULDBLOCK)
        outcome_ = Outcome::HeldElsewhere;
    else
        Block("a file that takes no lock");
}

WorkspaceLock::~WorkspaceLock()
{
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

void WorkspaceLock::Block(const char* what)
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    outcome_ = Outcome::Blocked;
    error_ = what;
}

} // namespace tallowin
