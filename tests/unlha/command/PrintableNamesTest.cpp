#include <gtest/gtest.h>

#include "Support.h"
#include "tests/unlha/support/FileContents.h"
#include "unlha/command/PrintableText.h"
#include "unlha/command/ResultCode.h"
#include "unlha/format/Archive.h"

namespace {

TEST(PrintableText, SpellsOutControlsAndKeepsEverythingElse)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"slot 1.sav", "slot 1.sav"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"line\nfeed\rtab\t", "line\\nfeed\\rtab\\t"},
        {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
        {"ゲーム/セーブ", "ゲーム/セーブ"},
        {"\xc2\x9b"
         "31m \xc2\x85 \xc2\xa0",
            "\\u009b31m \\u0085 \xc2\xa0"},  // C1 in UTF-8; no-break space stays
        // Not UTF-8 (CP932 "ソ" then a lone 0x9B): the bytes stay, only the escape goes.
        {"\x83\x5c\x9b\x1b", "\x83\x5c\x9b\\x1b"},
    };
    for (const auto& [raw, shown] : cases)
        EXPECT_EQ(unlha::printable(raw), shown) << shown;
}

// A member name full of terminal controls reaches neither the log nor the
// progress display raw, in any command; the file itself keeps its name.
// (0x9B makes the name invalid UTF-8, so it stays: only C0 controls and DEL
// are spelled out then.)
TEST(PrintableNames, NoCommandEchoesAMemberNameRaw)
{
    Scratch dir;
    const std::string name = "evil\x1b]0;owned\x07\n\x9b"
                             "2J.sav";
    const std::string shown = "evil\\x1b]0;owned\\x07\\n\x9b"
                              "2J.sav";
    writeText(dir / "content", "save data");
    const std::string archive = dir / "evil.lzh";
    {
        unlha::ArchiveWriter writer(archive, {});
        writer.addFile(name, dir / "content", fileContents(dir / "content"));
        writer.finish();
    }
    for (const std::string command : {"l", "t", "x"}) {
        SCOPED_TRACE(command);
        const ToolRun r = runTool(dir / "tool.out", command + " " + q(archive) + " " + q(dir / "out/"));
        EXPECT_EQ(r.code, unlha::result::Ok) << r.output;
        EXPECT_EQ(r.output.find_first_of("\x1b\x07"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(shown), std::string::npos) << r.output;
    }
    // Progress reports, which the program's window and the tool's terminal
    // display show, carry the name as the log does.
    for (const std::string command : {"t", "x"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> reported;
        unlha::setProgressSink(
            [&](const std::string& member, std::uint64_t, std::uint64_t) { reported.push_back(member); });
        const Outcome o = run(command + " " + q(archive) + " " + q(dir / "again/"));
        unlha::setProgressSink({});
        EXPECT_EQ(o.code, unlha::result::Ok) << o.log;
        ASSERT_FALSE(reported.empty());
        for (const std::string& member : reported)
            EXPECT_NE(member.find(shown), std::string::npos) << member;
    }
    EXPECT_EQ(readText(dir / "out/" + name), "save data");
}

}  // namespace
