/*
 * Tests LineFile, which holds a text split into lines. It is built from a string by fromText or
 * from a file by load, read through count and line, and turned into UTF-8 by toUtf8. The cases fix
 * the line splitting, the error texts and the code page 932 conversion.
 */
#include "platform/LineFile.h"
#include "platform/Error.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using vesk::LineFile;

namespace {

// Collects every line through count and line, the only way these tests read a LineFile.
std::vector<std::string> linesOf(const std::string& text)
{
    const LineFile file = LineFile::fromText(text);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < file.count(); ++i)
        lines.push_back(file.line(i));
    return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LineFile, SplitsAtEveryKindOfLineBreak)
{
    struct Case {
        std::string text;
        Lines lines;
    };
    // CR, LF and CRLF each end a line, and a final break adds no empty line. LF followed by CR
    // counts as two breaks, and blanks stay. A NUL byte ends the whole text, so anything after it
    // is dropped, even within a line.
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\r\ntwo\rthree\nfour", {"one", "two", "three", "four"}},
        {"\n\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"  blanks  \r\n", {"  blanks  "}},
        {std::string("head\nta\0il\nnever", 16), {"head", "ta"}},
        {std::string("\0after", 6), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(LineFile, LoadsBytesUnchanged)
{
    TempFolder folder;
    // load keeps the bytes as they are; only toUtf8 converts them.
    folder.write("def.txt", "GSP-DATA\r\n\x83\x5C\x83\x74\x83\x67\r\n");
    const LineFile file = LineFile::load(folder / "def.txt");
    ASSERT_EQ(file.count(), 2u);
    EXPECT_EQ(file.line(1), "\x83\x5C\x83\x74\x83\x67");
}

TEST(LineFile, ErrorsCarryTheToolkitTexts)
{
    TempFolder folder;
    try {
        LineFile::load(folder / "gone.txt");
        FAIL() << "no error";
    } catch (const vesk::Error& error) {
        // A file that cannot be opened is named in full in the error text.
        EXPECT_EQ(std::string(error.what()), "ﾌｧｲﾙ " + (folder / "gone.txt") + " は開けません");
    }
    const LineFile file = LineFile::fromText("only\n");
    EXPECT_EQ(file.line(0), "only");
    try {
        // Reading past the last line throws instead of giving an empty string.
        file.line(1);
        FAIL() << "no error";
    } catch (const vesk::Error& error) {
        EXPECT_STREQ(error.what(), "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています");
    }
}

TEST(LineFile, ConvertsCodePage932ToUtf8UnlessAlreadyUtf8)
{
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        // Valid UTF-8 is kept byte for byte, whatever it holds.
        {"GSP-DATA\n星の航路\n", {"GSP-DATA", "星の航路"}},
        {"\xEF\xBB\xBFGSP-DATA\n", {"\xEF\xBB\xBFGSP-DATA"}},
        // Code page 932, a 0x5C second byte included, line breaks as they were.
        {"GSP-DATA\r\n\x90\xAF\x82\xCC\x8D\x71\x98\x48\r\n\x95\x5C.sav\r\n", {"GSP-DATA", "星の航路", "表.sav"}},
        {"\x83\x5A\x81\x5B\x83\x75\r\r\nx", {"セーブ", "", "x"}},
        // One line that is not UTF-8 makes the whole text code page 932.
        {"\xC3\xA9\n\x83\x5A\n", {"ﾃｩ", "セ"}},
        // A byte that is not code page 932 either still shows.
        {"a\xA0z\n", {"a\xEF\xBF\xBDz"}},
    };
    for (const Case& c : cases) {
        const LineFile file = LineFile::fromText(c.text).toUtf8();
        Lines lines;
        for (std::size_t i = 0; i < file.count(); ++i)
            lines.push_back(file.line(i));
        EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.text);
    }
}
