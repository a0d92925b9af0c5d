/*
 * Tests three steps of command handling. splitCommandLine breaks a line into words at blanks and
 * tabs, with double quotes grouping. parseCommand turns the words into a Command with a verb,
 * write settings, progress and path flags, archive, files and an optional destination.
 * withLzhExtension names the archive file. Every refused line throws CommandError with the
 * bad-command-line result code.
 */
#include <gtest/gtest.h>

#include "unlha/command/CommandError.h"
#include "unlha/command/CommandLine.h"
#include "unlha/command/ResultCode.h"

namespace unlha {
namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandLine, BlanksSeparateAndQuotesGroup)
{
    // Blanks collapse between words, but a leading blank yields an empty first word. Quotes may
    // sit inside a word and join its pieces, "" is an empty word, an unclosed quote runs to the
    // end of the line, and an empty line has no words.
    const struct {
        std::string line;
        Words words;
    } cases[] = {
        {"a  -+ -x1 \"/b/Game\" \"/s/f1\" \"/s/f2\" ", {"a", "-+", "-x1", "/b/Game", "/s/f1", "/s/f2"}},
        {"u -n -+ -x1 \"/b/Game\" \"/s/f1\" ", {"u", "-n", "-+", "-x1", "/b/Game", "/s/f1"}},
        {"x -+ -u0  \"/b/Name.lzh\"", {"x", "-+", "-u0", "/b/Name.lzh"}},
        {"x -+ -u0 -n \"/b/Name.lzh\"", {"x", "-+", "-u0", "-n", "/b/Name.lzh"}},
        {" -+ -x1 \"/b/Game\" ", {"", "-+", "-x1", "/b/Game"}},
        {"a -x1 \"/b/My Game 表ソ\" \"/s/セーブ 1.dat\"", {"a", "-x1", "/b/My Game 表ソ", "/s/セーブ 1.dat"}},
        {"l arc\tfile", {"l", "arc", "file"}},
        {"a arc \"\"", {"a", "arc", ""}},
        {"a ab\"c d\"e", {"a", "abc de"}},
        {"a \"unclosed quote", {"a", "unclosed quote"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.words) << "[" << c.line << "]";
}

TEST(ParseCommand, TheProgramsShapes)
{
    // With no -o, -z or -h switch, the write settings come out as Lh7 and header level 2; without
    // -n, progress is on.
    Command backup = parseCommand(splitCommandLine("a  -+ -x1 \"/b/Game\" \"/s/f1\" \"/s/f2\" "));
    EXPECT_EQ(backup.verb, Verb::Add);
    EXPECT_TRUE(backup.fullPaths);
    EXPECT_TRUE(backup.progress);
    EXPECT_EQ(backup.archive, "/b/Game");
    EXPECT_EQ(backup.files, (Words{"/s/f1", "/s/f2"}));
    EXPECT_EQ(backup.write.method, Method::Lh7);
    EXPECT_EQ(backup.write.headerLevel, 2);

    // With -n, progress is off, and an update may name no files.
    Command update = parseCommand(splitCommandLine("u -n -+ -x1 \"/b/Game\" "));
    EXPECT_EQ(update.verb, Verb::Update);
    EXPECT_FALSE(update.progress);
    EXPECT_TRUE(update.files.empty());

    // The quoted archive name keeps its blank; with no word after it there is no destination.
    Command restore = parseCommand(splitCommandLine("x -+ -u0 -n \"/b/My Game.lzh\""));
    EXPECT_EQ(restore.verb, Verb::Extract);
    EXPECT_FALSE(restore.progress);
    EXPECT_EQ(restore.archive, "/b/My Game.lzh");
    EXPECT_FALSE(restore.destination);
}

TEST(ParseCommand, SwitchesAndCase)
{
    // Verbs and switch letters are matched in either case. -o5 and -o6 pick Lh5 and Lh6, -z picks
    // Lh0, and -hN sets the header level.
    const Command c = parseCommand({"A", "-O5", "-h1", "arc"});
    EXPECT_EQ(c.verb, Verb::Add);
    EXPECT_EQ(c.write.method, Method::Lh5);
    EXPECT_EQ(c.write.headerLevel, 1);
    EXPECT_EQ(parseCommand({"a", "-o6", "arc"}).write.method, Method::Lh6);
    EXPECT_EQ(parseCommand({"a", "-z", "arc"}).write.method, Method::Lh0);
    EXPECT_EQ(parseCommand({"a", "-h0", "arc"}).write.headerLevel, 0);
    EXPECT_EQ(parseCommand({"T", "arc"}).verb, Verb::Test);
    EXPECT_EQ(parseCommand({"L", "arc"}).verb, Verb::List);
    EXPECT_EQ(parseCommand({"X", "arc"}).verb, Verb::Extract);
}

TEST(ParseCommand, DestinationOnlyForExtractionAndOnlyWithTrailingSlash)
{
    // The word after the archive becomes the destination only for extraction and only when it ends
    // in '/'; otherwise it counts as a file, as "/folder/" does for Add.
    const Command x = parseCommand({"x", "arc", "/out/", "a.txt"});
    EXPECT_EQ(x.destination, "/out/");
    EXPECT_EQ(x.files, Words{"a.txt"});
    EXPECT_FALSE(parseCommand({"x", "arc", "/out"}).destination);
    const Command a = parseCommand({"a", "arc", "/folder/"});
    EXPECT_FALSE(a.destination);
    EXPECT_EQ(a.files, Words{"/folder/"});
    // After the archive, a word beginning with '-' is a file name.
    EXPECT_EQ(parseCommand({"a", "arc", "-x1"}).files, Words{"-x1"});
}

TEST(ParseCommand, BadLinesAreRefused)
{
    // Refused are: no words at all, an empty first word, unknown verbs, an unknown switch, -x with
    // 2, -o with no digit, a missing archive, and an empty archive or file word.
    const Words cases[] = {
        {},
        {"", "-+", "-x1", "/b/Game", "/s/f"},  // empty first word: the line began with a blank
        {"e", "arc"},
        {"d", "arc"},
        {"backup", "arc"},
        {"a", "-q", "arc"},
        {"a", "-x2", "arc"},
        {"a", "-o", "arc"},
        {"a", "-+", "-x1"},  // no archive
        {"x"},
        {"a", "", "f"},
        {"a", "arc", ""},
    };
    // Any line that parses is reported as a failure; each refusal must carry the bad-command-line
    // code and a non-empty message.
    for (const Words& words : cases) {
        try {
            parseCommand(words);
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(words);
        } catch (const CommandError& e) {
            EXPECT_EQ(e.code(), result::BadCommandLine);
            EXPECT_STRNE(e.what(), "");
        }
    }
}

TEST(ArchiveName, LzhAppendedUnlessPresentInAnyCase)
{
    // .lzh is added unless the name already ends in it in some case. The dots in "v1.2" do not
    // count, and "lzh" alone has no dot, so it gains the suffix.
    EXPECT_EQ(withLzhExtension("/b/Game v1.2"), "/b/Game v1.2.lzh");
    EXPECT_EQ(withLzhExtension("/b/Game"), "/b/Game.lzh");
    EXPECT_EQ(withLzhExtension("/b/Game.lzh"), "/b/Game.lzh");
    EXPECT_EQ(withLzhExtension("/b/Game.LZH"), "/b/Game.LZH");
    EXPECT_EQ(withLzhExtension("/b/Game.Lzh"), "/b/Game.Lzh");
    EXPECT_EQ(withLzhExtension("lzh"), "lzh.lzh");
    EXPECT_EQ(withLzhExtension("/b/セーブ"), "/b/セーブ.lzh");
}

}  // namespace
}  // namespace unlha
