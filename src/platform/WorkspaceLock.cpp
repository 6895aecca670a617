#include "platform/WorkspaceLock.h"

#include <QFile>

namespace tallowin {

WorkspaceLock::WorkspaceLock(const std::filesystem::path& dataFolder)
    : lock_(QFile::decodeName((dataFolder / FileName).c_str()))
{
    // Age alone never makes a lock stale: the program may run for weeks.
    lock_.setStaleLockTime(0);
    if (lock_.tryLock(0))
        outcome_ = Outcome::Held;
    else if (lock_.error() == QLockFile::LockFailedError)
        outcome_ = Outcome::HeldElsewhere;
}

} // namespace tallowin
