// A run ended by a signal leaves no hidden temporary file behind, and still
// ends as the signal's sender meant.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Support.h"
#include "unlha/command/Files.h"

namespace {

int countTemporaries(const std::string& folder)
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".unlha-", 0) == 0)
            ++n;
    return n;
}

// A folder of nothing but these names.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `work` in a child process, sends it `signal` once the work is done and
// returns its wait status.
int signalAfter(const std::function<void()>& work, int signal)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        work();
        const char done = 'd';
        if (::write(ready[1], &done, 1) != 1)
            ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    const bool worked = ::read(ready[0], &done, 1) == 1;
    ::close(ready[0]);
    ::kill(child, worked ? signal : SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

struct Packing {
    pid_t tool;
    int progress;  // the terminal the tool's standard error is on: it shows progress only on one
};

// Starts the tool packing tens of megabytes of words into backup.lzh, long
// enough to be caught halfway, with SIGHUP ignored as under nohup when asked
// and `limit` as its file size limit (0: none).
Packing startPacking(const Scratch& scratch, bool hangupIgnored, rlim_t limit = 0)
{
    static const char* const words[] = {"slot ", "level ", "score ", "item ", "stage ", "clear ", "\n"};
    std::mt19937 gen(7);
    std::string text;
    text.reserve(32u << 20);
    while (text.size() < (32u << 20))
        text += words[gen() % 7];
    writeText(scratch / "in/saves.txt", text);

    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
        return {-1, -1};
    const std::string screen = ::ptsname(terminal);
    const pid_t tool = ::fork();
    if (tool == 0) {
        const int stderrTerminal = ::open(screen.c_str(), O_RDWR | O_NOCTTY);
        if (stderrTerminal < 0)
            ::_exit(126);
        ::dup2(stderrTerminal, 2);
        ::close(terminal);
        if (hangupIgnored)
            ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGXFSZ, SIG_DFL);
        if (limit != 0) {
            const rlimit size{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &size);
        }
        ::execl(UNLHA_TOOL, "unlha", "a", (scratch / "backup.lzh").c_str(), (scratch / "in").c_str(),
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return {tool, terminal};
}

// Sends the packing `signal` once it has reported progress (it has read
// data and is writing its temporary archive) and returns its wait status.
int signalPacking(const Scratch& scratch, int signal, bool hangupIgnored)
{
    const Packing packing = startPacking(scratch, hangupIgnored);
    char progress = 0;
    const bool started = ::read(packing.progress, &progress, 1) == 1;
    ::kill(packing.tool, started ? signal : SIGKILL);
    int status = 0;
    ::waitpid(packing.tool, &status, 0);
    ::close(packing.progress);
    return status;
}

}  // namespace

// Temporaries with names, as where the file system has no unnamed files.
TEST(Interrupt, TheSignalRemovesEveryTemporaryFileAndEndsTheProcess)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        Scratch scratch;
        const int status = signalAfter(
            [&] {
                unlha::setNamedTemporaries(true);
                // More files than one chunk of names holds; some already
                // removed, one put in place.
                static std::vector<std::unique_ptr<unlha::TemporaryFile>> files;
                for (int i = 0; i < 600; ++i)
                    files.push_back(std::make_unique<unlha::TemporaryFile>(scratch.path()));
                for (int i = 0; i < 600; i += 3)
                    files[i].reset();
                files[1]->close();
                files[1]->moveTo(scratch / "kept");
            },
            signal);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(countTemporaries(scratch.path()), 0);
        EXPECT_TRUE(exists(scratch / "kept"));
    }
}

TEST(Interrupt, PackingStoppedHalfwayLeavesNeitherArchiveNorTemporary)
{
    Scratch scratch;
    const int status = signalPacking(scratch, SIGTERM, false);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(countTemporaries(scratch.path()), 0);
    EXPECT_FALSE(exists(scratch / "backup.lzh"));
}

TEST(Interrupt, AHangupIgnoredAsUnderNohupDoesNotStopPacking)
{
    Scratch scratch;
    const int status = signalPacking(scratch, SIGHUP, true);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(exists(scratch / "backup.lzh"));
    EXPECT_EQ(countTemporaries(scratch.path()), 0);
}

TEST(Interrupt, PackingKilledOutrightLeavesNoTemporary)
{
    Scratch scratch;
    const int status = signalPacking(scratch, SIGKILL, false);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"in"});
}

// A write past the file size limit fails like a full disk, instead of the
// signal killing the tool beside its half-written temporary.
TEST(Interrupt, TheFileSizeLimitIsAWriteErrorNotADeath)
{
    Scratch scratch;
    const Packing packing = startPacking(scratch, false, 1 << 20);
    std::string errors;
    char buffer[4096];
    for (ssize_t n; (n = ::read(packing.progress, buffer, sizeof buffer)) > 0;)
        errors.append(buffer, n);
    ::close(packing.progress);
    int status = 0;
    ::waitpid(packing.tool, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 5);  // the archive could not be written
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"in"});
}

// Named temporaries that a killed process left are removed once a day old,
// when the folder is next written; anything else stays.
TEST(Interrupt, StaleTemporariesAreRemovedWhenTheFolderIsNextWritten)
{
    Scratch scratch;
    const std::vector<std::string> kept = {".unlha-Fresh1", ".unlha-notours", "save.dat"};
    for (const char* name : {".unlha-Old123", ".unlha-Fresh1", ".unlha-notours", "save.dat"})
        writeText(scratch / name, "left");
    for (const char* name : {".unlha-Old123", ".unlha-notours", "save.dat"})
        setMtime(scratch / name, ::time(nullptr) - 25 * 60 * 60);
    const pid_t child = ::fork();
    if (child == 0) {
        unlha::setNamedTemporaries(true);
        {
            unlha::TemporaryFile file(scratch.path());
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(namesIn(scratch.path()), kept);
}
