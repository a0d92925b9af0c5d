/*
 * Runs the built unlha command-line tool as a child process in a scratch folder. It checks the
 * exit statuses and which messages go to standard output and which to standard error. runTool
 * captures both streams through pipes, or standard error through a pseudo-terminal when a test
 * needs the tool to see a terminal, and then waits for the child.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Support.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs the tool in `folder` with the arguments; its standard error is a pipe,
// or a terminal when asked.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& folder, bool errorOnTerminal = false)
{
    // Index 0 of each pair is read by the parent and index 1 becomes the child's descriptor;
    // openpty fills the pair the same way, master then slave.
    int out[2], err[2];
    EXPECT_EQ(::pipe(out), 0);
    if (errorOnTerminal)
        EXPECT_EQ(::openpty(&err[0], &err[1], nullptr, nullptr, nullptr), 0);
    else
        EXPECT_EQ(::pipe(err), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        // Status 127 marks a child that could not enter the folder or start the tool, so the test
        // sees a failure rather than a run in the wrong place.
        if (::chdir(folder.c_str()) != 0)
            ::_exit(127);
        // argv[0] is "unlha" whatever path UNLHA_TOOL holds; execv needs the vector to end in a
        // null pointer.
        std::vector<char*> argv{const_cast<char*>("unlha")};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(UNLHA_TOOL, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ToolRun run;
    // Both streams are drained together, so the child never blocks on a full pipe while the other
    // stream is being read.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int open = 2;
    // The loop also ends when poll times out after 10 seconds with no output, or fails; the text
    // that arrived so far is kept.
    while (open > 0 && ::poll(fds, 2, 10'000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else {  // end of a pipe; EIO once a terminal's last writer is gone
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(Tool, HelpAndVersionGoToStandardOutputWithStatusZero)
{
    Scratch dir;
    const ToolRun help = runTool({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(has(help.out, "usage: unlha")) << help.out;
    // The help must point to the installed manual page.
    EXPECT_TRUE(has(help.out, "share/man/man1/unlha.1")) << help.out;
    EXPECT_EQ(help.err, "");

    const ToolRun version = runTool({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(has(version.out, "unlha 2.")) << version.out;
    EXPECT_EQ(version.err, "");

    // Without arguments the usage is an error.
    const ToolRun none = runTool({}, dir.path());
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(has(none.err, "usage: unlha")) << none.err;
}

TEST(Tool, ErrorsAndWarningsOnStandardErrorTheListingOnStandardOutput)
{
    Scratch dir;
    writeText(dir / "save.dat", "data");
    // A missing input is only a warning: packing still succeeds, and the listing on standard
    // output leaves that input out.
    const ToolRun pack = runTool({"a", "-n", "Game", "save.dat", "missing.dat"}, dir.path());
    EXPECT_EQ(pack.status, 0);
    EXPECT_TRUE(has(pack.err, "unlha: warning: skipped missing.dat")) << pack.err;
    EXPECT_FALSE(has(pack.out, "missing.dat")) << pack.out;

    const ToolRun list = runTool({"l", "Game"}, dir.path());
    EXPECT_EQ(list.status, 0);
    EXPECT_TRUE(has(list.out, "save.dat")) << list.out;
    EXPECT_EQ(list.err, "");

    // The three failures map to distinct statuses: a bad switch gives 1 and an archive that cannot
    // be found gives 2.
    const ToolRun bad = runTool({"a", "-q9", "Game", "save.dat"}, dir.path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_TRUE(has(bad.err, "unlha: error: unknown switch \"-q9\"")) << bad.err;
    EXPECT_TRUE(has(bad.err, "unlha --help")) << bad.err;

    const ToolRun absent = runTool({"t", "None"}, dir.path());
    EXPECT_EQ(absent.status, 2);
    EXPECT_EQ(absent.out, "");
    EXPECT_TRUE(has(absent.err, "unlha: error:")) << absent.err;
}

TEST(Tool, ProgressOnlyWhenStandardErrorIsATerminal)
{
    Scratch dir;
    writeText(dir / "save.dat", std::string(200'000, 's'));
    const ToolRun piped = runTool({"a", "Piped", "save.dat"}, dir.path());
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");

    // Progress shows the bytes done over the total, 200000 of 200000 here; -n silences it even on
    // a terminal.
    const ToolRun shown = runTool({"a", "Shown", "save.dat"}, dir.path(), true);
    EXPECT_EQ(shown.status, 0);
    EXPECT_TRUE(has(shown.err, "save.dat 200000/200000")) << shown.err;

    const ToolRun quiet = runTool({"a", "-n", "Quiet", "save.dat"}, dir.path(), true);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

TEST(Tool, ExtractsIntoAnExistingFolderNamedWithoutSlash)
{
    Scratch dir;
    writeText(dir / "in/save.dat", "data");
    ASSERT_EQ(runTool({"a", "-n", "Game", "in"}, dir.path()).status, 0);
    std::filesystem::create_directories(dir / "out");
    // "out" exists and has no trailing slash, yet it is taken as the destination; members keep
    // their in/ prefix below it.
    const ToolRun run = runTool({"x", "-n", "Game.lzh", "out"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readText(dir / "out/in/save.dat"), "data");

    // Only the named members, below the folder.
    writeText(dir / "in/other.dat", "other");
    ASSERT_EQ(runTool({"a", "-n", "Game", "in"}, dir.path()).status, 0);
    std::filesystem::create_directories(dir / "only");
    EXPECT_EQ(runTool({"x", "-n", "Game", "only", "in/other.dat"}, dir.path()).status, 0);
    EXPECT_EQ(readText(dir / "only/in/other.dat"), "other");
    EXPECT_FALSE(exists(dir / "only/in/save.dat"));

    // A name that is no folder is still a member name, and one the archive
    // does not hold (a mistyped destination) is an error, not a success.
    const ToolRun member = runTool({"x", "-n", "Game", "nothing-here"}, dir.path());
    EXPECT_TRUE(has(member.err, "not in the archive: nothing-here")) << member.err;
    // Status 11 means a named member is missing from the archive.
    EXPECT_EQ(member.status, 11);
}

}  // namespace
