/*
 * Serializes backups and restores per backup folder with a non-blocking flock on a descriptor of
 * the folder itself, retried every PollInterval until the wait runs out. withFolderLock keeps that
 * lock in a state shared by every copy of the step it adds, so the first task takes it and it
 * stays until those hooks are destroyed, which closes the descriptor.
 */
#include "archive/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <thread>

namespace vesk {

namespace {

constexpr std::chrono::milliseconds PollInterval{50};

}  // namespace

FolderLock::FolderLock(const std::string& folder, std::chrono::milliseconds wait)
{
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // EINTR is treated like EWOULDBLOCK: both sleep and retry until the deadline, while any
        // other error leaves the lock neither held nor busy.
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (std::chrono::steady_clock::now() >= deadline) {
            busy_ = true;
            return;
        }
        std::this_thread::sleep_for(PollInterval);
    }
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        close(fd_);
}

std::string folderBusyReason(std::chrono::milliseconds wait)
{
    // duration_cast truncates, so a wait of 1500 ms reads as 1 second.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
    return "同じバックアップフォルダで別のバックアップかリストアが実行中です（" + std::to_string(seconds) +
        "秒待ちました）";
}

TaskHooks withFolderLock(const std::string& backupFolder, TaskHooks hooks, std::chrono::milliseconds wait)
{
    // Taken at the first task and kept until the operation ends, so that no
    // other operation slips in between two of its tasks.
    struct State {
        std::unique_ptr<FolderLock> lock;
        std::optional<std::string> refusal;
    };
    // Shared, so every copy the hooks make of `take` sees one lock and one refusal.
    auto state = std::make_shared<State>();
    TaskStep take = [=](const ArchiveTask&) -> std::optional<std::string> {
        // Only the first task makes the lock. Later tasks return the refusal it recorded, or
        // nothing when it was held or the folder could not be opened.
        if (!state->lock) {
            state->lock = std::make_unique<FolderLock>(backupFolder, wait);
            if (state->lock->busy())
                state->refusal = folderBusyReason(wait);
        }
        return state->refusal;
    };
    // Put in front so the lock is taken before the other steps run.
    hooks.steps.insert(hooks.steps.begin(), take);
    return hooks;
}

}  // namespace vesk
