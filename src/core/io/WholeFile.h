// Whole-file reads and crash-safe whole-file writes.
//
// A write goes to a temporary file beside the target, is flushed to disk and renamed over
// the target, and the folder is flushed after it, so the target is either the old file or the
// new one, never a piece, also after a power cut. A target that is a symbolic link is written
// through: the temporary file goes beside the file the link leads to, and the link stays.
// Since a rename ignores the target's own permissions, a file the user could not write in place
// is refused before anything is written, also for root: see WriteFileWhole. Only a regular file
// is replaced: a folder, a FIFO or a device in the target's place is refused.
//
// A read opens without blocking and reads only a regular file: a FIFO, a device or a folder
// in a file's place is refused at once, and every read is bounded by what was actually read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin {

struct [[nodiscard]] FileResult {
    bool ok = true;
    std::string error; // why it failed: the path and the reason, "<path>: <reason>"
    std::string reason; // the reason alone: the system's text, or "not a regular file"
    int errorNumber = 0; // the system's reason as an errno value; 0 when there is none

    explicit operator bool() const { return ok; }
    static FileResult Failure(const std::filesystem::path& path, int errorNumber);
    static FileResult Failure(const std::filesystem::path& path, std::string reason);
};

// Replaces the file (or the file a link leads to) with `bytes`. A failure's error reads
// "Cannot create file <path>: <reason>". An existing file that the user could not write in
// place, or that carries no write permission at all (a file made read-only, which root could
// otherwise replace), is refused with EACCES and left as it is.
FileResult WriteFileWhole(const std::filesystem::path& path, std::span<const unsigned char> bytes);
// Gives a file's bytes piece by piece, each piece valid until the next call; an empty piece ends.
using ByteSource = std::function<std::span<const unsigned char>()>;
// The same for bytes made while they are written: a large file needs no copy of it in memory.
FileResult WriteFileWhole(const std::filesystem::path& path, const ByteSource& source);
// One file of a batch.
struct WholeFileWrite {
    std::filesystem::path path;
    std::span<const unsigned char> bytes;
};
// Writes the files whole, each as WriteFileWhole does, with the flushes shared: every temporary
// file is written and flushed before any is renamed, then each is renamed over its target in
// the order given, and each folder is flushed once after the renames. A batch of more than a
// few files is flushed with one flush of its file system, not one per file. A failure before
// the renames (a refusal, no space) removes every temporary file and changes no target. A
// rename that fails leaves the targets before it replaced and those after it as they were, and
// removes the temporary files left; `replaced` (when given) tells how many were replaced. So
// the file that refers to the others goes last: a failure or a power cut leaves at worst
// files nothing refers to yet, never a reference to a file that is not there.
FileResult WriteFilesWhole(std::span<const WholeFileWrite> files, std::size_t* replaced = nullptr);
// Removes each file as RemoveFileIfPresent does, with each folder flushed once at the end;
// stops at the first failure.
FileResult RemoveFilesIfPresent(std::span<const std::filesystem::path> paths);
// Removes the file; a file that is not there is no error, one refused as WriteFileWhole refuses
// is kept. A symbolic link is kept and the file it leads to is emptied instead, as the link's
// owner wants the data where the link points.
FileResult RemoveFileIfPresent(const std::filesystem::path& path);

// Removes the temporary files that saves killed half-way left in `folder`: only regular files
// named as WriteFileWhole names its own. Returns how many were removed.
std::size_t RemoveSaveLeftovers(const std::filesystem::path& folder);
// Whether a file name is one WriteFileWhole gives its temporary files.
bool IsSaveLeftoverName(std::string_view fileName);

// A file opened for reading.
class InputFile {
public:
    enum class State {
        Open, // a regular file, ready to read
        Missing, // nothing of that name, not even a link
        Refused, // there, but it cannot be read: see Error()
    };

    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    [[nodiscard]] State GetState() const { return state_; }
    // "<path>: <reason>" when the file was refused or a read failed.
    [[nodiscard]] const std::string& Error() const { return error_; }
    // The reason alone.
    [[nodiscard]] const std::string& Reason() const { return reason_; }
    // The size the file system gives; a hint only, the file may change while it is read.
    [[nodiscard]] std::size_t SizeHint() const { return sizeHint_; }
    // Reads up to buffer.size() bytes; 0 at the end of the file. On a read error returns
    // std::nullopt and sets Error().
    std::optional<std::size_t> Read(std::span<unsigned char> buffer);

private:
    void Refuse(int errorNumber);
    void Refuse(const std::string& reason);
    void Fail(std::string reason); // sets Error() and Reason()

    std::filesystem::path path_;
    int fd_ = -1;
    State state_ = State::Missing;
    std::string error_;
    std::string reason_;
    std::size_t sizeHint_ = 0;
};

struct [[nodiscard]] ReadResult {
    InputFile::State state = InputFile::State::Missing;
    std::vector<unsigned char> bytes; // at most the limit asked for
    bool more = false; // the file held more than the limit
    std::string error; // "<path>: <reason>"
    std::string reason; // the reason alone
};

// Reads a regular file whole, or its first `limit` bytes.
ReadResult ReadFileWhole(const std::filesystem::path& path, std::size_t limit);

// Test seam: makes every following write fail with "no space" after `bytes` bytes,
// std::nullopt restores normal writing.
void SetWriteFailureAfterForTesting(std::optional<std::size_t> bytes);
// Test seam: makes reading the file at `path` fail with `errorNumber` (as an I/O error would);
// an empty path restores normal reading.
void SetReadFailureForTesting(const std::filesystem::path& path, int errorNumber);
// Test seam: the flushes to disk made since the last call, of written files and of folders.
struct FlushCounts {
    std::size_t files = 0;
    std::size_t folders = 0;
    std::size_t fileSystems = 0; // syncfs of a whole file system, for a large batch
};
FlushCounts TakeFlushCountsForTesting();

} // namespace tallowin
