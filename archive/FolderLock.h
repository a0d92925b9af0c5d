#pragma once
#include "archive/ArchiveOperation.h"

#include <chrono>
#include <string>

namespace vesk {

// One backup or restore at a time per backup folder, between windows and
// batch runs alike: an exclusive lock on the folder itself, which the kernel
// drops when the process ends, however it ends. No lock file is made, so a
// backup folder on a read-only disk still restores.
class FolderLock {
public:
    // Waits up to `wait` for the lock. A folder that cannot be opened is
    // neither held nor busy.
    FolderLock(const std::string& folder, std::chrono::milliseconds wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return held_; }
    // Another operation kept the lock for the whole wait.
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool held_ = false;
    bool busy_ = false;
};

// How long a backup or restore waits for another one on the same backup
// folder to end before it gives up.
inline constexpr std::chrono::seconds FolderLockWait{30};

// The reason every task fails with when the wait ran out.
std::string folderBusyReason(std::chrono::milliseconds wait);

// `hooks` with a first step that takes the backup folder's lock for the rest
// of the operation (the lock goes with the operation). When it cannot be got
// within `wait`, each task fails with folderBusyReason and nothing runs. A
// folder that cannot be opened is left to the archiver to report.
TaskHooks withFolderLock(
    const std::string& backupFolder, TaskHooks hooks, std::chrono::milliseconds wait = FolderLockWait);

}  // namespace vesk
