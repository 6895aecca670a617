// Marks a file immutable while it lives (the file system's "i" attribute): then not even root
// can change, rename or delete it. Needs a file system that keeps the attribute (ext4, XFS,
// Btrfs) and the right to set it; Set() says whether it worked.
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tallowin::testing {

class ImmutableFile {
public:
    explicit ImmutableFile(std::filesystem::path path)
        : path_(std::move(path))
    {
    }
    ~ImmutableFile()
    {
        if (set_)
            Change(false);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    // Whether the file is now immutable.
    [[nodiscard]] bool Set()
    {
        set_ = Change(true);
        return set_;
    }

private:
    bool Change(bool immutable) const
    {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::filesystem::path path_;
    bool set_ = false;
};

} // namespace tallowin::testing
