#include "archive/FolderLock.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vesk;

namespace {

constexpr std::chrono::milliseconds NoWait{0};

// Runs two tasks behind the lock and a step that stops each; the reasons they failed with.
std::vector<std::string> reasonsOfLockedRun(const std::string& folder, std::chrono::milliseconds wait)
{
    TaskHooks hooks = withFolderLock(
        folder, {{[](const ArchiveTask&) -> std::optional<std::string> { return "stopped here"; }}, {}}, wait);
    const std::unique_ptr<Archiver> archiver = linkedArchiver();
    ArchiveOperation locked(*archiver, hooks.steps, {}, hooks.finishes);
    locked.run(restoreTask({folder, "a", "-n"}, archiveNamed("Game")), 1, 2);
    locked.run(restoreTask({folder, "a", "-n"}, archiveNamed("Other")), 2, 2);
    std::vector<std::string> reasons;
    for (const TaskFailure& failure : locked.result().failures)
        reasons.push_back(failure.reason);
    return reasons;
}

}  // namespace

// A second operation on the folder waits, then fails every task with the
// reason; once the first ends, the next one runs.
TEST(FolderLock, OneOperationAtATimePerFolder)
{
    TempFolder folder;
    {
        FolderLock first(folder.path(), NoWait);
        ASSERT_TRUE(first.held());
        const auto busy = reasonsOfLockedRun(folder.path(), std::chrono::milliseconds(120));
        EXPECT_EQ(busy, std::vector<std::string>(2, folderBusyReason(std::chrono::milliseconds(120))));
        // Another folder is not held up.
        TempFolder other;
        EXPECT_TRUE(FolderLock(other.path(), NoWait).held());
    }
    EXPECT_EQ(reasonsOfLockedRun(folder.path(), NoWait), std::vector<std::string>(2, "stopped here"));
    // A missing folder is not busy: the archiver reports it.
    FolderLock missing(folder.path() + "gone/", NoWait);
    EXPECT_FALSE(missing.held());
    EXPECT_FALSE(missing.busy());
}

// A process killed while it holds the lock holds it no more.
TEST(FolderLock, AKilledHolderReleasesIt)
{
    TempFolder folder;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        FolderLock held(folder.path(), NoWait);
        const char byte = held.held() ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    EXPECT_TRUE(FolderLock(folder.path(), NoWait).busy());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(FolderLock(folder.path(), std::chrono::milliseconds(500)).held());
    close(ready[0]);
    close(ready[1]);
}
