#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Support.h"
#include "unlha/command/ResultCode.h"

namespace {

// A FIFO would block the reader until some writer came; /dev/zero would read
// as an endless run of end markers; a folder is no archive either.
TEST(NonRegularArchive, IsRefusedAtOnceWithAClearMessage)
{
    Scratch dir;
    const std::string fifo = dir / "fifo.lzh";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directories(dir / "folder.lzh");
    for (const std::string& archive : {fifo, std::string("/dev/zero"), dir / "folder.lzh"}) {
        for (const char* command : {"x -n", "t -n", "l"}) {
            SCOPED_TRACE(archive + " " + command);
            const ToolRun r =
                runTool(dir / "tool.out", std::string(command) + " " + q(archive) + " " + q(dir / "out/"));
            EXPECT_EQ(r.code, unlha::result::ArchiveNotReadable) << r.output;
            EXPECT_NE(r.output.find("not a regular file"), std::string::npos) << r.output;
        }
    }
    EXPECT_FALSE(exists(dir / "out"));
}

}  // namespace
