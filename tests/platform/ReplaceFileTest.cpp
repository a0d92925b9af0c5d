// Replacing a file in one step leaves no temporary file behind, even when the
// process is killed outright halfway.
#include "platform/ReplaceFile.h"

#include "TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

// Sorted, so comparisons do not depend on the order the directory iterator yields.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void makeOld(const std::string& path)
{
    // 25 hours back is more than a day, so these files count as stale.
    const time_t old = time(nullptr) - 25 * 60 * 60;
    const timespec times[2] = {{old, 0}, {old, 0}};
    // Both access and modification times are set, and flag 0 follows a link.
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(ReplaceFile, ReplacesWholeWithTheModeGiven)
{
    // Both ways of replacing are run; named replacement is switched off right after the call so
    // later tests start from the default.
    for (bool named : {false, true}) {
        TempFolder folder;
        folder.write("vesk.ini", "old");
        vesk::setNamedReplacement(named);
        // The permissions come from the mode argument, not from the old file.
        ASSERT_TRUE(vesk::replaceFile(folder.path(), "vesk.ini", "new contents", 0640));
        vesk::setNamedReplacement(false);
        EXPECT_EQ(folder.read("vesk.ini"), "new contents") << named;
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"vesk.ini"}) << named;
        struct stat info { };
        stat((folder / "vesk.ini").c_str(), &info);
        EXPECT_EQ(info.st_mode & 0777, 0640u) << named;
    }
}

TEST(ReplaceFile, AProcessKilledBeforeThePlacingLeavesTheOldFileAndNothingElse)
{
    TempFolder folder;
    folder.write("vesk.ini", "old");
    // The write runs in a forked child, so the kill ends only the child and the parent can inspect
    // what was left.
    const pid_t child = fork();
    if (child == 0) {
        // The callable given last runs during the replacement; SIGKILL ends the child there with
        // no chance to clean up.
        vesk::replaceFile(folder.path(), "vesk.ini", std::string(100000, 'n'), 0644, [] { raise(SIGKILL); });
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child must have died by the signal, not reached _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(folder.read("vesk.ini"), "old");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"vesk.ini"});
}

// A file written as a stream (the history's copy of an archive) is killed
// halfway: nothing of it is left.
TEST(ReplaceFile, AStreamKilledHalfwayLeavesNothing)
{
    TempFolder folder;
    const pid_t child = fork();
    if (child == 0) {
        // replaceFileWith lets the callable write the contents itself through a file descriptor;
        // here it dies after writing only part of them.
        vesk::replaceFileWith(folder.path(), "2026-01-02 03.04.05.lzh", [](int fd) {
            const std::string part(100000, 'p');
            // _exit ends the forked child without running the parent's exit handlers.
            if (write(fd, part.data(), part.size()) < 0)
                _exit(1);
            raise(SIGKILL);
            return true;
        });
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The folder started empty, so an empty folder means neither a partial file nor a temporary
    // remains.
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

// Where a named temporary is all there is, what a killed process left goes
// a day later, at the next write; anything else stays.
TEST(ReplaceFile, StaleHiddenNamesAreRemovedOnTheNextWrite)
{
    TempFolder folder;
    // Only .vesk.ini.Ab12Cd is both old and a leftover of this file, so it alone goes; the young
    // one, the other file's leftover and the .bak stay.
    for (const std::string name :
        {"vesk.ini", ".vesk.ini.Ab12Cd", ".vesk.ini.Young1", ".other.ini.Ab12Cd", ".vesk.ini.bak"})
        folder.write(name, "x");
    for (const std::string name : {".vesk.ini.Ab12Cd", ".other.ini.Ab12Cd", ".vesk.ini.bak"})
        makeOld(folder / name);
    vesk::setNamedReplacement(true);
    ASSERT_TRUE(vesk::replaceFile(folder.path(), "vesk.ini", "new", 0644));
    vesk::setNamedReplacement(false);
    EXPECT_EQ(namesIn(folder.path()),
        (std::vector<std::string>{".other.ini.Ab12Cd", ".vesk.ini.Young1", ".vesk.ini.bak", "vesk.ini"}));
}

TEST(ReplaceFile, AFailureLeavesTheFileAndNoTemporary)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "folder.ini");
    for (bool named : {false, true}) {
        vesk::setNamedReplacement(named);
        // A folder in the target's place and a missing folder both make replaceFile return false
        // instead of throwing.
        EXPECT_FALSE(vesk::replaceFile(folder.path(), "folder.ini", "new", 0644)) << named;
        EXPECT_FALSE(vesk::replaceFile(folder / "missing", "vesk.ini", "new", 0644)) << named;
        vesk::setNamedReplacement(false);
        // Only the folder is left after both failures, so no temporary remains.
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"folder.ini"}) << named;
    }
}

}  // namespace
