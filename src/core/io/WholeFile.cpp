#include "core/io/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tallowin {

namespace {
    std::optional<std::size_t> failAfter;
    std::filesystem::path failingRead;
    int failingReadError = 0;
    FlushCounts flushes;

    // Temporary files are hidden and carry a mark of their own, so that the leftovers of a
    // killed save can be told from anything the user keeps beside the data.
    constexpr std::string_view TempMark = ".tallowin-";
    constexpr std::size_t TempRandomLength = 6; // mkstemp's XXXXXX

    // Writes every piece or sets errno; honours the test seam, which counts the whole file.
    bool WriteAll(int fd, const ByteSource& source)
    {
        std::size_t written = 0;
        for (std::span<const unsigned char> bytes = source(); !bytes.empty(); bytes = source()) {
            std::size_t done = 0;
            while (done < bytes.size()) {
                std::size_t chunk = bytes.size() - done;
                if (failAfter) {
                    if (written >= *failAfter) {
                        errno = ENOSPC;
                        return false;
                    }
                    chunk = std::min(chunk, *failAfter - written);
                }
                const ssize_t n = ::write(fd, bytes.data() + done, chunk);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    return false;
                }
                done += static_cast<std::size_t>(n);
                written += static_cast<std::size_t>(n);
            }
        }
        return true;
    }

    // fsync, counted for the test seam.
    int Flush(int fd, std::size_t& count)
    {
        ++count;
        return ::fsync(fd);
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

    bool IsLink(const std::filesystem::path& path)
    {
        struct stat st { };
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    // The file a chain of symbolic links leads to (the path itself when it is no link). A
    // chain too long to follow is left to the system to refuse.
    std::filesystem::path FollowLinks(std::filesystem::path path)
    {
        for (int hops = 0; hops < 40 && IsLink(path); ++hops) {
            std::string target(PATH_MAX, '\0');
            const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
            if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
                break;
            target.resize(static_cast<std::size_t>(n));
            path = path.parent_path() / std::filesystem::path(target);
        }
        return path;
    }

    // Whether an existing file is kept from being changed: the user could not write it in place
    // (a read-only mount, another owner), or it has no write permission for anyone, which
    // access() overlooks for root.
    bool WriteProtected(const std::filesystem::path& file)
    {
        struct stat st { };
        if (::stat(file.c_str(), &st) != 0)
            return false; // not there: nothing to protect
        return (st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
    }

    std::filesystem::path FolderOf(const std::filesystem::path& file)
    {
        return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    }

    // Makes a rename or removal in the folder durable. File systems that cannot flush a
    // folder say so with EINVAL; that is no failure of the save.
    FileResult SyncFolder(const std::filesystem::path& folder)
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return FileResult::Failure(folder, errno);
        const bool synced = Flush(fd, flushes.folders) == 0 || errno == EINVAL;
        const int syncError = errno;
        ::close(fd);
        return synced ? FileResult {} : FileResult::Failure(folder, syncError);
    }

    // A temporary file written beside the file it is to replace.
    struct Temp {
        std::filesystem::path target; // where the rename puts it: the file a link leads to
        std::string path;
    };

    // Checks the target of a save and writes its temporary file, flushed to disk when `flush`;
    // the failures name `path` and the reason, and leave no temporary file.
    FileResult WriteTemp(
        const std::filesystem::path& path, const ByteSource& source, bool flush, Temp& temp)
    {
        temp.target = FollowLinks(path);
        // Only a regular file is replaced: a folder, a FIFO or a device in its place, or where
        // its link leads, stays as it is.
        if (struct stat st {}; ::stat(temp.target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return S_ISDIR(st.st_mode)
                ? FileResult::Failure(path, EISDIR)
                : FileResult::Failure(path, std::string("not a regular file"));
        if (WriteProtected(temp.target))
            return FileResult::Failure(path, EACCES);
        std::string tempName = ".";
        tempName += temp.target.filename().string();
        tempName += TempMark;
        tempName.append(TempRandomLength, 'X'); // what mkstemp replaces
        temp.path = (FolderOf(temp.target) / tempName).string();
        const int fd = ::mkstemp(temp.path.data());
        if (fd < 0)
            return FileResult::Failure(path, errno);
        const bool written = ::fchmod(fd, ModeFor(temp.target)) == 0 && WriteAll(fd, source)
            && (!flush || Flush(fd, flushes.files) == 0);
        const int writeError = errno;
        if (::close(fd) != 0 && written) {
            const int closeError = errno;
            ::unlink(temp.path.c_str());
            return FileResult::Failure(path, closeError);
        }
        if (!written) {
            ::unlink(temp.path.c_str());
            return FileResult::Failure(path, writeError);
        }
        return {};
    }

    // Puts the temporary file in its target's place; on failure removes it.
    FileResult Replace(const std::filesystem::path& path, const Temp& temp)
    {
        if (::rename(temp.path.c_str(), temp.target.c_str()) != 0) {
            const int renameError = errno;
            ::unlink(temp.path.c_str());
            return FileResult::Failure(path, renameError);
        }
        return {};
    }

    // The save itself; its failures name the path and the reason.
    FileResult WriteThrough(const std::filesystem::path& path, const ByteSource& source)
    {
        Temp temp;
        if (FileResult written = WriteTemp(path, source, true, temp); !written)
            return written;
        if (FileResult replaced = Replace(path, temp); !replaced)
            return replaced;
        return SyncFolder(FolderOf(temp.target));
    }

    ByteSource Once(std::span<const unsigned char> bytes)
    {
        return [bytes, given = false]() mutable -> std::span<const unsigned char> {
            if (given)
                return {};
            given = true;
            return bytes;
        };
    }

    void AddOnce(std::vector<std::filesystem::path>& folders, std::filesystem::path folder)
    {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }

    // Flushes each folder, all of them even after a failure; the first failure.
    FileResult SyncFolders(const std::vector<std::filesystem::path>& folders)
    {
        FileResult first;
        for (const std::filesystem::path& folder : folders)
            if (FileResult synced = SyncFolder(folder); !synced && first)
                first = std::move(synced);
        return first;
    }

    // Flushes the file systems holding the folders, each once. One flush of the file system
    // writes every file's data and commits their metadata together, where flushing each file
    // commits the journal once per file.
    FileResult SyncFileSystems(const std::vector<std::filesystem::path>& folders)
    {
        std::vector<dev_t> done;
        for (const std::filesystem::path& folder : folders) {
            struct stat st { };
            if (::stat(folder.c_str(), &st) != 0)
                return FileResult::Failure(folder, errno);
            if (std::find(done.begin(), done.end(), st.st_dev) != done.end())
                continue;
            done.push_back(st.st_dev);
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                return FileResult::Failure(folder, errno);
            ++flushes.fileSystems;
            const bool synced = ::syncfs(fd) == 0;
            const int syncError = errno;
            ::close(fd);
            if (!synced)
                return FileResult::Failure(folder, syncError);
        }
        return {};
    }

    // Up to this many files a batch flushes each file; a larger one its file systems.
    constexpr std::size_t FlushEachUpTo = 8;

    FileResult WriteBatch(std::span<const WholeFileWrite> files, std::size_t& replaced)
    {
        const bool flushEach = files.size() <= FlushEachUpTo;
        std::vector<Temp> temps;
        temps.reserve(files.size());
        const auto dropFrom = [&](std::size_t first) {
            for (std::size_t i = first; i < temps.size(); ++i)
                ::unlink(temps[i].path.c_str());
        };
        std::vector<std::filesystem::path> folders;
        for (const WholeFileWrite& file : files) {
            Temp temp;
            if (FileResult written = WriteTemp(file.path, Once(file.bytes), flushEach, temp);
                !written) {
                dropFrom(0);
                return written;
            }
            AddOnce(folders, FolderOf(temp.target));
            temps.push_back(std::move(temp));
        }
        if (!flushEach)
            if (FileResult synced = SyncFileSystems(folders); !synced) {
                dropFrom(0);
                return synced;
            }
        folders.clear();
        for (std::size_t i = 0; i < temps.size(); ++i) {
            if (FileResult renamed = Replace(files[i].path, temps[i]); !renamed) {
                dropFrom(i + 1);
                (void)SyncFolders(folders);
                return renamed;
            }
            ++replaced;
            AddOnce(folders, FolderOf(temps[i].target));
        }
        return SyncFolders(folders);
    }
} // namespace

bool IsSaveLeftoverName(std::string_view name)
{
    if (name.size() < 2 + TempMark.size() + TempRandomLength || name.front() != '.')
        return false;
    const std::string_view random = name.substr(name.size() - TempRandomLength);
    const std::string_view mark
        = name.substr(name.size() - TempRandomLength - TempMark.size(), TempMark.size());
    return mark == TempMark && std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

FileResult FileResult::Failure(const std::filesystem::path& path, int errorNumber)
{
    FileResult failed = Failure(path, std::string(std::strerror(errorNumber)));
    failed.errorNumber = errorNumber;
    return failed;
}

FileResult FileResult::Failure(const std::filesystem::path& path, std::string reason)
{
    return { false, path.string() + ": " + reason, std::move(reason), 0 };
}

FileResult WriteFileWhole(const std::filesystem::path& path, std::span<const unsigned char> bytes)
{
    return WriteFileWhole(path, Once(bytes));
}

FileResult WriteFileWhole(const std::filesystem::path& path, const ByteSource& source)
{
    FileResult written = WriteThrough(path, source);
    if (!written)
        written.error = "Cannot create file " + written.error;
    return written;
}

FileResult WriteFilesWhole(std::span<const WholeFileWrite> files, std::size_t* replaced)
{
    std::size_t count = 0;
    FileResult written = WriteBatch(files, count);
    if (replaced)
        *replaced = count;
    if (!written)
        written.error = "Cannot create file " + written.error;
    return written;
}

FileResult RemoveFilesIfPresent(std::span<const std::filesystem::path> paths)
{
    std::vector<std::filesystem::path> folders;
    for (const std::filesystem::path& path : paths) {
        FileResult removed;
        if (IsLink(path))
            removed = WriteFileWhole(path, std::span<const unsigned char> {});
        else if (WriteProtected(path))
            removed = FileResult::Failure(path, EACCES);
        else if (::unlink(path.c_str()) == 0)
            AddOnce(folders, FolderOf(path));
        else if (errno != ENOENT)
            removed = FileResult::Failure(path, errno);
        if (!removed) {
            (void)SyncFolders(folders);
            return removed;
        }
    }
    return SyncFolders(folders);
}

FileResult RemoveFileIfPresent(const std::filesystem::path& path)
{
    return RemoveFilesIfPresent({ &path, 1 });
}

std::size_t RemoveSaveLeftovers(const std::filesystem::path& folder)
{
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(folder, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        if (entry->is_regular_file(ec) && !entry->is_symlink(ec)
            && IsSaveLeftoverName(entry->path().filename().string())
            && ::unlink(entry->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

InputFile::InputFile(const std::filesystem::path& path)
    : path_(path)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st { };
    if (fd_ < 0) {
        if (errno != ENOENT)
            Refuse(errno);
        else if (IsLink(path)) // a link to a drive that is not mounted: there, but unreadable
            Refuse("the link leads to " + FollowLinks(path).string() + ", which is not there");
    } else if (::fstat(fd_, &st) != 0) {
        Refuse(errno);
    } else if (S_ISDIR(st.st_mode)) {
        Refuse(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        Refuse("not a regular file");
    } else {
        state_ = State::Open;
        sizeHint_ = static_cast<std::size_t>(st.st_size);
    }
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void InputFile::Refuse(int errorNumber)
{
    Refuse(std::strerror(errorNumber));
}

void InputFile::Refuse(const std::string& reason)
{
    state_ = State::Refused;
    Fail(reason);
}

void InputFile::Fail(std::string reason)
{
    reason_ = std::move(reason);
    error_ = path_.string() + ": " + reason_;
}

std::optional<std::size_t> InputFile::Read(std::span<unsigned char> buffer)
{
    if (state_ != State::Open)
        return std::nullopt;
    if (!failingRead.empty()) {
        struct stat seam {
        }, mine {};
        if (::stat(failingRead.c_str(), &seam) == 0 && ::fstat(fd_, &mine) == 0
            && seam.st_dev == mine.st_dev && seam.st_ino == mine.st_ino) {
            Fail(std::strerror(failingReadError));
            return std::nullopt;
        }
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR) {
            Fail(std::strerror(errno));
            return std::nullopt;
        }
    }
}

ReadResult ReadFileWhole(const std::filesystem::path& path, std::size_t limit)
{
    InputFile file(path);
    ReadResult result;
    result.state = file.GetState();
    if (result.state != InputFile::State::Open) {
        result.error = file.Error();
        result.reason = file.Reason();
        return result;
    }
    // The size is only a hint for the first allocation; the limit holds on what is read.
    result.bytes.resize(std::min(limit, file.SizeHint()) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == result.bytes.size())
            result.bytes.resize(std::min(limit + 1, std::max<std::size_t>(have * 2, 1 << 14)));
        if (have == limit + 1)
            break;
        const std::optional<std::size_t> got
            = file.Read(std::span(result.bytes).subspan(have, result.bytes.size() - have));
        if (!got) {
            result.state = InputFile::State::Refused;
            result.error = file.Error();
            result.reason = file.Reason();
            result.bytes.clear();
            return result;
        }
        if (*got == 0)
            break;
        have += *got;
    }
    result.more = have > limit;
    result.bytes.resize(std::min(have, limit));
    return result;
}

void SetWriteFailureAfterForTesting(std::optional<std::size_t> bytes)
{
    failAfter = bytes;
}

FlushCounts TakeFlushCountsForTesting()
{
    return std::exchange(flushes, {});
}

void SetReadFailureForTesting(const std::filesystem::path& path, int errorNumber)
{
    failingRead = path;
    failingReadError = errorNumber;
}

} // namespace tallowin
