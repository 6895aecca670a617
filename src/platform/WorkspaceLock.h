// One writer per workspace: whoever writes the files of a Data folder holds a lock on a hidden
// file in it, so that two copies of the program never write their memory over each other's.
// Deleting a calendar touches only files that begin with its name, never this one.
#pragma once

#include <QLockFile>
#include <filesystem>

namespace tallowin {

class WorkspaceLock {
public:
    enum class Outcome {
        Held, // ours until this object goes
        HeldElsewhere, // another running process holds it
        Unavailable, // the folder takes no lock file (read-only, missing): nobody can write there
    };

    // Takes the lock at once or not at all. The lock of a process that no longer runs is
    // taken over; a living holder keeps it however long it has held it.
    explicit WorkspaceLock(const std::filesystem::path& dataFolder);

    Outcome GetOutcome() const { return outcome_; }

    static constexpr const char* FileName = ".tallowin.lock";

private:
    QLockFile lock_;
    Outcome outcome_ = Outcome::Unavailable;
};

} // namespace tallowin
