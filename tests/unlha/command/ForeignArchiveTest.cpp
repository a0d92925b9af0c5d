// x, l and t on archives other systems' archivers wrote.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Support.h"
#include "tests/unlha/support/ForeignHeaders.h"
#include "unlha/command/ResultCode.h"

namespace {

namespace result = unlha::result;
using foreign::Bytes;

// Writes raw archive bytes through writeText by copying them into a std::string of the same
// length.
void writeArchive(const std::string& path, const Bytes& bytes)
{
    writeText(path, std::string(bytes.begin(), bytes.end()));
}

mode_t modeOf(const std::string& path)
{
    // st starts zeroed. The full st_mode is returned, type bits included, so callers mask it or
    // test it.
    struct stat st { };
    ::stat(path.c_str(), &st);
    return st.st_mode;
}

class ForeignArchive : public ::testing::Test {
protected:
    Scratch dir;
    // Fixes the umask at 022 for each test, so an extracted file gets a predictable mode, and the
    // destructor puts the old mask back. dir is declared first, so it is made before the mask
    // changes.
    mode_t oldMask = ::umask(022);
    ~ForeignArchive() override { ::umask(oldMask); }
};

TEST_F(ForeignArchive, Os9MembersComeOutReadableWithTheirFoldersAsFolders)
{
    const std::string attributes = {'\xBF', '\xFF'};
    // Two level-2 entries: a -lhd- folder entry and a -lh0- readme. The test expects CMDS to come
    // out as a real folder holding readme.
    writeArchive(dir / "os9.lzh",
        foreign::archive({
            foreign::level2('K', {{0x01, ""}, {0x02, "CMDS\xFF"}, {0x50, attributes}}, "", "-lhd-", 2),
            foreign::level2('K', {{0x01, "readme"}, {0x02, "CMDS\xFF"}, {0x50, {'\x27', '\0'}}}, "text\n", "-lh0-", 2),
        }));
    const Outcome out = run("x " + q(dir / "os9.lzh") + " " + q(dir / "out/"));
    ASSERT_EQ(out.code, result::Ok) << out.log;
    EXPECT_TRUE(S_ISDIR(modeOf(dir / "out/CMDS")));
    EXPECT_EQ(readText(dir / "out/CMDS/readme"), "text\n");
    // 0644 is what the 022 umask leaves, and masking with 07777 keeps the special bits in the
    // comparison.
    EXPECT_EQ(modeOf(dir / "out/CMDS/readme") & 07777, 0644u);
}

TEST_F(ForeignArchive, ASelfExtractingProgramIsReadAndNeverWritten)
{
    // 3000 filler bytes beginning with MZ, then an ordinary archive, so the reader must search
    // past the program to find it.
    Bytes sfx(3000, 0x90);
    sfx[0] = 'M', sfx[1] = 'Z';
    const Bytes archive = foreign::archive({foreign::level1("HELLO.TXT", "hello\n", 'M')});
    sfx.insert(sfx.end(), archive.begin(), archive.end());
    const std::string program = dir / "hello.exe";
    writeArchive(program, sfx);

    const Outcome listed = run("l " + q(program));
    EXPECT_EQ(listed.code, result::Ok) << listed.log;
    EXPECT_NE(listed.log.find("the archive begins at byte 3000"), std::string::npos) << listed.log;
    // The member stored as HELLO.TXT is listed, and then extracted, in lower case.
    EXPECT_NE(listed.log.find(" hello.txt\n"), std::string::npos) << listed.log;
    const Outcome tested = run("t " + q(program));
    EXPECT_EQ(tested.code, result::Ok) << tested.log;
    const Outcome extracted = run("x " + q(program) + " " + q(dir / "out/"));
    EXPECT_EQ(extracted.code, result::Ok) << extracted.log;
    EXPECT_EQ(readText(dir / "out/hello.txt"), "hello\n");

    // a and u take the archive as the whole file: a program is no archive
    // to add to (and "hello.exe" would be "hello.exe.lzh" to them).
    const std::string named = dir / "sfx.lzh";
    writeArchive(named, sfx);
    writeText(dir / "new.txt", "new");
    // Adding to the program is refused as unreadable, and the file must be byte for byte the same
    // afterwards.
    const Outcome added = run("a " + q(named) + " " + q(dir / "new.txt"));
    EXPECT_EQ(added.code, result::ArchiveNotReadable) << added.log;
    EXPECT_EQ(readText(named), std::string(sfx.begin(), sfx.end()));
}

TEST_F(ForeignArchive, AZeroByteWithMoreAfterItIsNoEmptyArchive)
{
    const std::string file = dir / "garbage.lzh";
    // The length 8 keeps the leading zero byte. Built from the literal alone, the string would be
    // empty.
    writeText(file, std::string("\0garbage", 8));
    for (const char* command : {"t", "x", "l"}) {
        SCOPED_TRACE(command);
        const std::string destination = command == std::string("x") ? " " + q(dir / "out/") : "";
        const Outcome out = run(std::string(command) + " " + q(file) + destination);
        EXPECT_EQ(out.code, result::ArchiveNotReadable) << out.log;
        EXPECT_NE(out.log.find("not an empty archive"), std::string::npos) << out.log;
        EXPECT_EQ(out.log.find("intact"), std::string::npos) << out.log;
    }
    EXPECT_FALSE(exists(dir / "out"));

    // A file holding just one zero byte is an empty archive that passes t.
    writeText(file, std::string(1, '\0'));
    EXPECT_EQ(run("t " + q(file)).code, result::Ok);
}

TEST_F(ForeignArchive, AMemberWithoutATimeKeepsTheTimeOfItsExtraction)
{
    writeArchive(dir / "cpm.pma", foreign::archive({foreign::level0("CPM.TXT", "x", {}, "-lh0-", 0)}));
    // Taken before the run, so a file time at least this value shows the extraction time was kept.
    const std::int64_t before = ::time(nullptr);
    const Outcome out = run("x " + q(dir / "cpm.pma") + " " + q(dir / "out/"));
    ASSERT_EQ(out.code, result::Ok) << out.log;
    EXPECT_GE(mtimeOf(dir / "out/cpm.txt"), before);
    const Outcome listed = run("l " + q(dir / "cpm.pma"));
    // In the listing, blanks stand where a time would be, between the method and the name.
    EXPECT_NE(listed.log.find(" -lh0- " + std::string(19, ' ') + " cpm.txt\n"), std::string::npos) << listed.log;
}

TEST_F(ForeignArchive, AListingShowsACommentUnderItsMember)
{
    writeArchive(dir / "amiga.lzh",
        foreign::archive({foreign::level0(std::string("Game.readme\0The manual", 22), "read me\n")}));
    const Outcome out = run("l " + q(dir / "amiga.lzh"));
    ASSERT_EQ(out.code, result::Ok) << out.log;
    EXPECT_NE(out.log.find(" Game.readme\n" + std::string(61, ' ') + "comment: The manual\n"), std::string::npos)
        << out.log;
}

}  // namespace
