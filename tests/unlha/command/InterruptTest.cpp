// A run ended by a signal leaves no hidden temporary file behind, and still
// ends as the signal's sender meant.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

int countTemporaries(const std::string& folder) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".unlha-", 0) == 0) ++n;
    return n;
}

// Runs `work` in a child process, sends it `signal` once the work is done and
// returns its wait status.
int signalAfter(const std::function<void()>& work, int signal) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        work();
        const char done = 'd';
        if (::write(ready[1], &done, 1) != 1) ::_exit(2);
        for (;;) ::pause();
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

// Waits until the packing has written into its temporary archive.
bool temporaryHasData(const std::string& folder) {
    for (int tries = 0; tries < 20000; ++tries) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind(".unlha-", 0) == 0 && std::filesystem::file_size(entry.path()) > 0)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Starts the tool packing tens of megabytes of words into backup.lzh, long
// enough to be caught halfway, with SIGHUP ignored as under nohup when asked;
// sends it `signal` once it has written into its temporary archive and
// returns its wait status.
int signalPacking(const Scratch& scratch, int signal, bool hangupIgnored) {
    static const char* const words[] = {"slot ", "level ", "score ", "item ", "stage ", "clear ", "\n"};
    std::mt19937 gen(7);
    std::string text;
    text.reserve(32u << 20);
    while (text.size() < (32u << 20)) text += words[gen() % 7];
    writeText(scratch / "in/saves.txt", text);

    const pid_t tool = ::fork();
    if (tool == 0) {
        if (hangupIgnored) ::signal(SIGHUP, SIG_IGN);
        ::execl(UNLHA_TOOL, "unlha", "a", "-n", (scratch / "backup.lzh").c_str(), (scratch / "in").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::kill(tool, temporaryHasData(scratch.path()) ? signal : SIGKILL);
    int status = 0;
    ::waitpid(tool, &status, 0);
    return status;
}

}  // namespace

TEST(Interrupt, TheSignalRemovesEveryTemporaryFileAndEndsTheProcess) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        Scratch scratch;
        const int status = signalAfter(
            [&] {
                // More files than one chunk of names holds; some already
                // removed, one put in place.
                static std::vector<std::unique_ptr<unlha::TemporaryFile>> files;
                for (int i = 0; i < 600; ++i) files.push_back(std::make_unique<unlha::TemporaryFile>(scratch.path()));
                for (int i = 0; i < 600; i += 3) files[i].reset();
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

TEST(Interrupt, PackingStoppedHalfwayLeavesNeitherArchiveNorTemporary) {
    Scratch scratch;
    const int status = signalPacking(scratch, SIGTERM, false);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(countTemporaries(scratch.path()), 0);
    EXPECT_FALSE(exists(scratch / "backup.lzh"));
}

TEST(Interrupt, AHangupIgnoredAsUnderNohupDoesNotStopPacking) {
    Scratch scratch;
    const int status = signalPacking(scratch, SIGHUP, true);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(exists(scratch / "backup.lzh"));
    EXPECT_EQ(countTemporaries(scratch.path()), 0);
}
