// One writer per workspace: whoever writes the files of a Data folder holds a lock on a hidden
// file in it, so that two copies of the program never write their memory over each other's.
// Deleting a calendar touches only files that begin with its name, never this one.
//
// The lock is the kernel's (flock) on the open file, not the file's content: it goes with the
// process however that ends, so it can never be left stale by a crash or a power cut, and no
// content (empty, garbage, another process's number) can hold a workspace.
#pragma once

#include <filesystem>
#include <string>

namespace tallowin {

class WorkspaceLock {
public:
    enum class Outcome {
        Held, // ours until this object goes
        HeldElsewhere, // another open copy holds it
        Unavailable, // the folder takes no lock file (read-only, missing): nobody can write there
        Blocked, // something that is not a regular file is in the lock file's place: see Error()
    };

    // Takes the lock at once or not at all; never waits, whatever is in the file's place.
    explicit WorkspaceLock(const std::filesystem::path& dataFolder);
    ~WorkspaceLock();
    WorkspaceLock(const WorkspaceLock&) = delete;
    WorkspaceLock& operator=(const WorkspaceLock&) = delete;

    [[nodiscard]] Outcome GetOutcome() const { return outcome_; }
    // For Blocked: what is in the way, in words ("a folder", "a symbolic link"...).
    [[nodiscard]] const std::string& Error() const { return error_; }
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

    static constexpr const char* FileName = ".tallowin.lock";

private:
    void Take();
    void Block(const char* what);

    std::filesystem::path path_;
    int fd_ = -1;
    Outcome outcome_ = Outcome::Unavailable;
    std::string error_;
};

} // namespace tallowin
