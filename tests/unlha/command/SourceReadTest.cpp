// A save that is there but cannot be read, or that changes while it is read,
// fails the backup and leaves the earlier archive as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "Support.h"
#include "unlha/command/ResultCode.h"
#include "unlha/command/Sources.h"
#include "unlha/format/Archive.h"
#include "unlha/io/Memory.h"

namespace {

namespace result = unlha::result;

class SourceRead : public ::testing::Test {
protected:
    Scratch dir;
    std::string save = dir / "save";
    std::string game = dir / "backup/Game";
    std::string archive = game + ".lzh";

    void SetUp() override
    {
        writeText(save + "/save1.dat", "first save " + std::string(5000, 'a'));
        writeText(save + "/save2.dat", randomText(3000, 2));
        std::filesystem::create_directories(dir / "backup");
        ASSERT_EQ(run(backupCommand("a", "-n", game, {save + "/save1.dat", save + "/save2.dat"})).code, result::Ok);
    }
    void TearDown() override { unlha::setAfterSourceRead({}); }

    Outcome backUp() { return run(backupCommand("a", "-n", game, {save + "/save1.dat", save + "/save2.dat"})); }
};

std::string storedData(const std::string& archive, const std::string& path)
{
    unlha::ArchiveReader reader(archive);
    while (const unlha::Member* m = reader.next()) {
        if (m->path != path)
            continue;
        unlha::MemorySink sink;
        reader.extract(sink);
        return std::string(sink.bytes.begin(), sink.bytes.end());
    }
    return "(missing)";
}

TEST_F(SourceRead, ASaveTurnedIntoAFolderFailsTheBackup)
{
    const std::string before = readText(archive);
    // Between listing the saves and reading them, the second becomes a folder.
    unlha::setAfterSourceRead([&](const std::string& path) {
        if (path != save + "/save1.dat")
            return;
        std::filesystem::remove(save + "/save2.dat");
        std::filesystem::create_directories(save + "/save2.dat");
    });
    const Outcome out = backUp();
    EXPECT_EQ(out.code, result::SourceNotReadable) << out.log;
    EXPECT_NE(out.log.find("error: cannot read " + save + "/save2.dat: Is a directory"), std::string::npos) << out.log;
    EXPECT_EQ(readText(archive), before);
}

TEST_F(SourceRead, ASaveInAFolderThatCannotBeEnteredFailsTheBackup)
{
    const std::string before = readText(archive);
    // The backup runs as nobody; the saves' folder stays root's, closed to others.
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(save.c_str(), 0700);
    ::chown((dir / "backup").c_str(), 65534, 65534);
    ::chown(archive.c_str(), 65534, 65534);
    writeText(dir / "open.dat", "readable by anyone");
    ::chmod((dir / "open.dat").c_str(), 0644);

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::execl("/usr/bin/setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", UNLHA_TOOL, "a",
            "-n", "-x1", game.c_str(), (dir / "open.dat").c_str(), (save + "/save1.dat").c_str(),
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string log;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        log.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), result::SourceNotReadable) << log;
    EXPECT_NE(log.find(save + "/save1.dat"), std::string::npos) << log;
    EXPECT_NE(log.find("Permission denied"), std::string::npos) << log;
    EXPECT_EQ(readText(archive), before);
}

TEST_F(SourceRead, AMissingSaveIsStillOnlySkipped)
{
    std::filesystem::remove(save + "/save2.dat");
    const Outcome out = backUp();
    EXPECT_EQ(out.code, result::Ok) << out.log;
    EXPECT_NE(out.log.find("warning: skipped " + save + "/save2.dat"), std::string::npos) << out.log;
    // A missing folder above the save is the same.
    EXPECT_EQ(run(backupCommand("a", "-n", game, {save + "/save1.dat/inner", save + "/save1.dat"})).code, result::Ok);
}

TEST_F(SourceRead, ASaveRewrittenWhileReadIsReadAgain)
{
    const std::string newer = "second version " + std::string(7000, 'b');
    bool rewritten = false;
    unlha::setAfterSourceRead([&](const std::string& path) {
        if (path != save + "/save1.dat" || rewritten)
            return;
        rewritten = true;
        // Written in place, as a game does: the same file, other bytes.
        writeText(path, newer);
    });
    const Outcome out = backUp();
    ASSERT_EQ(out.code, result::Ok) << out.log;
    EXPECT_TRUE(rewritten);
    EXPECT_EQ(storedData(archive, save + "/save1.dat"), newer);
}

TEST_F(SourceRead, ASaveThatKeepsChangingFailsTheBackup)
{
    const std::string before = readText(archive);
    int reads = 0;
    unlha::setAfterSourceRead([&](const std::string& path) {
        if (path != save + "/save2.dat")
            return;
        ++reads;
        // The same size every time: only the times tell the versions apart.
        writeText(path, randomText(3000, 100 + reads));
    });
    const Outcome out = backUp();
    EXPECT_EQ(out.code, result::SourceNotReadable) << out.log;
    EXPECT_EQ(reads, unlha::ReadAttempts);
    EXPECT_NE(out.log.find("error: cannot read " + save + "/save2.dat"), std::string::npos) << out.log;
    EXPECT_EQ(readText(archive), before);
}

}  // namespace

namespace {

void writeAt(const std::string& path, const std::string& text, std::int64_t seconds)
{
    writeText(path, text);
    setMtime(path, seconds);
}

}  // namespace

// A game that truncates its save and writes it a moment later, caught in
// between: the backup waits for the save to settle and stores it whole.
TEST_F(SourceRead, ASaveCaughtBetweenTruncationAndWritingIsWaitedFor)
{
    const std::string whole = "new save " + std::string(6000, 'b');
    std::FILE* file = std::fopen((save + "/save1.dat").c_str(), "wb");  // truncated now
    std::thread player([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        std::fwrite(whole.data(), 1, whole.size(), file);
        std::fclose(file);
    });
    const Outcome out = backUp();
    player.join();
    EXPECT_EQ(out.code, result::Ok) << out.log;
    EXPECT_EQ(storedData(archive, save + "/save1.dat"), whole);
    EXPECT_EQ(out.log.find("warning: st"), std::string::npos) << out.log;
}

// Whatever the wait cannot catch is told: a save still changing when the
// budget ran out, or stored empty or at less than half its size over a
// member of the same game.
TEST_F(SourceRead, ASaveThatMayBeTornIsAWarning)
{
    struct Case {
        std::size_t size;
        const char* warning;  // or nullptr
    };
    const Case cases[] = {
        {0, "warning: stored empty over a non-empty member: "},
        {2000, "warning: stored at less than half its former size: "},
        {3000, nullptr},  // save1 held 5011 bytes: shrinking by less than half is a save like any other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_EQ(backUp().code, result::Ok);
        writeAt(save + "/save1.dat", "first save " + std::string(5000, 'a'), 1700000000);
        ASSERT_EQ(backUp().code, result::Ok);
        writeAt(save + "/save1.dat", std::string(c.size, 'c'), 1700000100);
        const Outcome out = backUp();
        EXPECT_EQ(out.code, result::Ok) << out.log;
        EXPECT_EQ(out.log.find("warning: st") != std::string::npos, c.warning != nullptr) << out.log;
        if (c.warning) {
            EXPECT_NE(out.log.find(c.warning + save + "/save1.dat"), std::string::npos) << out.log;
        }
    }

    unlha::Settling settling(std::chrono::milliseconds(50));
    std::atomic<bool> playing{true};
    std::thread player([&] {
        for (int i = 0; playing; ++i) {
            writeText(save + "/save2.dat", std::to_string(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(settling.wait(save + "/save2.dat"));
    playing = false;
    player.join();
    setMtime(save + "/save2.dat", 1700000000);
    EXPECT_TRUE(settling.wait(save + "/save2.dat"));
}
