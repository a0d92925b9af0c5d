/*
 * Tests readGameDefinition on definition files written into a temporary folder, sorting each
 * result into one of three outcomes: an accepted GameEntry, a rejection when it returns false, or
 * a thrown vesk::Error whose message is kept. A table of cases drives most checks through
 * Definitions, which writes the text as game.txt beside two existing check files and reads it
 * back. Further tests cover definitions that cannot be opened or are too large, descriptor leaks,
 * named pipes, random bytes, code page 932 text and folder placeholders. The Outcome equality and
 * printing operators let EXPECT_EQ compare and show all three kinds.
 */
#include "catalogue/GameDefinition.h"
#include "platform/Error.h"
#include "platform/FileBytes.h"

#include "DefinitionFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <variant>

using vesk::GameEntry;
using vesk::readGameDefinition;

namespace {

// Every case that runs out of lines is expected to fail with this exact message, and the
// random-bytes test accepts no other failure.
const std::string ListIndexError = "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています";

// A literal with its zero bytes.
template <std::size_t N> std::string bytes(const char (&text)[N])
{
    // N counts the terminating zero the compiler adds, so N - 1 keeps any embedded zero bytes and
    // drops only that last one; bytes("a\0b") gives three bytes, where constructing from a plain
    // const char* would stop after "a".
    return std::string(text, N - 1);
}

// The outcome when readGameDefinition returns false; Fails is the outcome when it throws.
struct Rejected { };
struct Fails {
    std::string error;
};
using Outcome = std::variant<GameEntry, Rejected, Fails>;

// Compares the four fields that every expected entry in these tests fixes.
bool operator==(const GameEntry& a, const GameEntry& b)
{
    return a.Title == b.Title && a.Folder == b.Folder && a.CheckFile == b.CheckFile && a.FileLines == b.FileLines;
}

// Lets gtest print both sides of a failed outcome comparison; fields are joined with "|" so blank
// titles and empty file lines stay visible.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    if (const auto* entry = std::get_if<GameEntry>(&outcome)) {
        out << "accepted {" << entry->Title << "|" << entry->Folder << "|" << entry->CheckFile;
        for (const std::string& line : entry->FileLines)
            out << "|" << line;
        return out << "}";
    }
    if (const auto* failure = std::get_if<Fails>(&outcome))
        return out << "fails: " << failure->error;
    return out << "rejected";
}

// Different alternatives never compare equal; two Rejected values carry nothing and so are always
// equal.
bool operator==(const Outcome& a, const Outcome& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* entry = std::get_if<GameEntry>(&a))
        return *entry == std::get<GameEntry>(b);
    if (const auto* failure = std::get_if<Fails>(&a))
        return failure->error == std::get<Fails>(b).error;
    return true;
}

// Each call starts from a fresh entry and expander, so nothing carries over between reads; only
// vesk::Error is caught, so any other exception escapes and fails the test.
Outcome readOutcome(const std::string& fileName)
{
    GameEntry entry;
    vesk::PlaceholderExpander placeholders;
    try {
        if (readGameDefinition(fileName, entry, placeholders))
            return entry;
        return Rejected{};
    } catch (const vesk::Error& error) {
        return Fails{error.what()};
    }
}

// A definition folder whose check files exist: save/system.dat and
// "my saves/check.dat".
class Definitions : public DefinitionFolder {
public:
    // Cases whose folder line is "save" or "my saves" are accepted only because these files exist,
    // while "check file missing" depends on none.dat being absent.
    Definitions()
    {
        write("save/system.dat", "x");
        write("my saves/check.dat", "x");
    }

    // Overwrites the same game.txt on each call, so every case is read from its own text alone.
    Outcome read(const std::string& text) const
    {
        write("game.txt", text);
        return readOutcome("game.txt");
    }
};

struct Case {
    // Printed beside a mismatch so the failing case can be found in the table.
    const char* what;
    std::string text;
    Outcome expected;
};

// Accepted cases come first, then rejected ones, then those failing with the list error; "check
// file missing, before a missing marker is noticed" is rejected rather than failing, which fixes
// that the check file is tested before the end marker is looked for.
const std::vector<Case> Cases = {
    {"comments, empty lines and a left-out file",
        "GSP-DATA\n; Sample Quest, all three slots\nSample Quest\n\nsave\nsystem.dat\nfirst.sav\n"
        ";second.sav is left out\nthird.sav\n#EOF\nanything after the end marker\n",
        GameEntry{"Sample Quest", "save/", "system.dat", {"first.sav", "third.sav"}}},
    {"CR LF breaks, none after the marker", "GSP-DATA\r\nT\r\nsave\r\nsystem.dat\r\na.sav\r\n#EOF",
        GameEntry{"T", "save/", "system.dat", {"a.sav"}}},
    {"lone CR breaks", "GSP-DATA\rT\rsave\rsystem.dat\ra.sav\r#EOF\r",
        GameEntry{"T", "save/", "system.dat", {"a.sav"}}},
    {"LF CR is two breaks around an empty line", "GSP-DATA\n\rT\n\rsave\n\rsystem.dat\n\r#EOF\n",
        GameEntry{"T", "save/", "system.dat", {}}},
    {"skipped lines after the header",
        "GSP-DATA\n;c\n\n;x\nT\n;\n\nsave\n\n;\nsystem.dat\n;\n\na.sav\n\n;b.sav\nc.sav\n;\n#EOF",
        GameEntry{"T", "save/", "system.dat", {"a.sav", "c.sav"}}},
    {"a line of blanks is a title", "GSP-DATA\n   \nsave\nsystem.dat\n#EOF\n",
        GameEntry{"   ", "save/", "system.dat", {}}},
    {"blanks before a semicolon make a title", "GSP-DATA\n  ;not a comment\nsave\nsystem.dat\n#EOF\n",
        GameEntry{"  ;not a comment", "save/", "system.dat", {}}},
    {"a line shorter than the marker is a title", "GSP-DATA\n#EO\nsave\nsystem.dat\n#EOF\n",
        GameEntry{"#EO", "save/", "system.dat", {}}},
    {"lower-case marker as title", "GSP-DATA\n#eof\nsave\nsystem.dat\n#EOF\n",
        GameEntry{"#eof", "save/", "system.dat", {}}},
    {"folder ending in the separator doubles it", "GSP-DATA\nT\nsave/\nsystem.dat\na.sav\n#EOF\n",
        GameEntry{"T", "save//", "system.dat", {"a.sav"}}},
    {"folder with blanks, files quoted whole", "GSP-DATA\nT\nmy saves\ncheck.dat\nslot 1.sav\n#EOF\n",
        GameEntry{"T", "my saves/", "check.dat", {"slot 1.sav"}}},
    {"marker followed by text ends the file lines", "GSP-DATA\nT\nsave\nsystem.dat\na.sav\n#EOF of the list\nb.sav\n",
        GameEntry{"T", "save/", "system.dat", {"a.sav"}}},
    {"lower-case marker among file lines is a file line", "GSP-DATA\nT\nsave\nsystem.dat\n#eof\n#EOF\n",
        GameEntry{"T", "save/", "system.dat", {"#eof"}}},
    {"file line of one blank", "GSP-DATA\nT\nsave\nsystem.dat\n \n#EOF\n",
        GameEntry{"T", "save/", "system.dat", {" "}}},
    {"file lines naming missing files", "GSP-DATA\nT\nsave\nsystem.dat\nnothing.sav\nsub/none.sav\n#EOF\n",
        GameEntry{"T", "save/", "system.dat", {"nothing.sav", "sub/none.sav"}}},
    {"a second header after the marker is ignored",
        "GSP-DATA\nFirst\nsave\nsystem.dat\n#EOF\nGSP-DATA\nSecond\nsave\nsystem.dat\nx.sav\n#EOF\n",
        GameEntry{"First", "save/", "system.dat", {}}},
    {"Shift-JIS title in UTF-8", "GSP-DATA\n\x83\x54\x83\x93\x83\x76\x83\x8B\nsave\nsystem.dat\n#EOF\n",
        GameEntry{"サンプル", "save/", "system.dat", {}}},
    {"a zero byte after the marker", bytes("GSP-DATA\nT\nsave\nsystem.dat\n#EOF\0garbage\n"),
        GameEntry{"T", "save/", "system.dat", {}}},

    {"header with a trailing blank", "GSP-DATA \nT\nsave\nsystem.dat\n#EOF\n", Rejected{}},
    {"header with a leading blank", " GSP-DATA\nT\nsave\nsystem.dat\n#EOF\n", Rejected{}},
    {"header in lower case", "gsp-data\nT\nsave\nsystem.dat\n#EOF\n", Rejected{}},
    {"header after a byte-order mark", "\xEF\xBB\xBFGSP-DATA\nT\nsave\nsystem.dat\n#EOF\n", Rejected{}},
    {"marker in place of the title", "GSP-DATA\n;c\n\n#EOF\nT\nsave\nsystem.dat\n#EOF\n", Rejected{}},
    {"marker in place of the folder", "GSP-DATA\nT\n#EOFsave\nsystem.dat\n#EOF\n", Rejected{}},
    {"marker in place of the check file", "GSP-DATA\nT\nsave\n\n#EOF\n", Rejected{}},
    {"check file missing", "GSP-DATA\nT\nsave\nnone.dat\n#EOF\n", Rejected{}},
    {"check file missing, before a missing marker is noticed", "GSP-DATA\nT\nsave\nnone.dat\na.sav\n", Rejected{}},
    {"check file names a folder", "GSP-DATA\nT\nmy saves\n.\n#EOF\n", Rejected{}},
    {"binary bytes without a header",
        [] {
            // Bytes 1 to 255 include line breaks but no zero byte, so the whole text reaches the
            // reader and is rejected for its missing header rather than failing early.
            std::string bytes;
            for (int i = 1; i < 256; ++i)
                bytes += static_cast<char>(i);
            return bytes;
        }(),
        Rejected{}},

    {"empty file", "", Fails{ListIndexError}},
    {"header only", "GSP-DATA", Fails{ListIndexError}},
    {"header only, with a break", "GSP-DATA\r\n", Fails{ListIndexError}},
    {"ends before the title", "GSP-DATA\n;c\n\n", Fails{ListIndexError}},
    {"ends before the folder", "GSP-DATA\nT\n", Fails{ListIndexError}},
    {"ends before the check file", "GSP-DATA\nT\nsave\n;\n", Fails{ListIndexError}},
    {"no end marker", "GSP-DATA\nT\nsave\nsystem.dat\na.sav\n", Fails{ListIndexError}},
    {"only a lower-case marker", "GSP-DATA\nT\nsave\nsystem.dat\n#eof\n", Fails{ListIndexError}},
    {"a zero byte ends the text before the marker", bytes("GSP-DATA\nT\nsave\nsystem.dat\n\0#EOF\n"),
        Fails{ListIndexError}},
    {"a zero byte first", bytes("\0GSP-DATA\nT\nsave\nsystem.dat\n#EOF\n"), Fails{ListIndexError}},
};

}  // namespace

TEST(GameDefinition, CasesAreAcceptedRejectedOrFail)
{
    Definitions folder;
    // EXPECT rather than ASSERT keeps the loop going, so one run reports every failing case by its
    // description.
    for (const Case& c : Cases)
        EXPECT_EQ(folder.read(c.text), c.expected) << c.what;
}

TEST(GameDefinition, DefinitionThatCannotBeOpenedFailsWithItsBareName)
{
    Definitions folder;
    // x.txt is a directory, so the two checks cover a missing name and a name that is not a file;
    // both messages carry the bare name without the folder path.
    std::filesystem::create_directory(folder.path() + "x.txt");

    EXPECT_EQ(readOutcome("gone.txt"), Outcome(Fails{"ﾌｧｲﾙ gone.txt は開けません"}));
    EXPECT_EQ(readOutcome("x.txt"), Outcome(Fails{"ﾌｧｲﾙ x.txt は開けません"}));
}

// Written on Windows in code page 932: the title, the folder and the file
// names arrive in UTF-8 and name the real files.
TEST(GameDefinition, CodePage932DefinitionNamesTheUtf8Paths)
{
    Definitions folder;
    // The check file exists only under its UTF-8 name, so acceptance shows the code page 932 lines
    // were converted before the existence check.
    folder.write("セーブ/表.dat", "x");
    const std::string definition = "GSP-DATA\r\n"
                                   "\x90\xAF\x82\xCC\x8D\x71\x98\x48\r\n"  // 星の航路
                                   ";\x83\x5A\x81\x5B\x83\x75\r\n"         // ";セーブ", skipped
                                   "\x83\x5A\x81\x5B\x83\x75\r\n"          // セーブ
                                   "\x95\x5C.dat\r\n"                      // 表.dat
                                   "\x8B\x4C\x98\x5E.sav\r\n"              // 記録.sav
                                   "#EOF\r\n";
    EXPECT_EQ(folder.read(definition), Outcome(GameEntry{"星の航路", "セーブ/", "表.dat", {"記録.sav"}}));

    // Without the check file at its UTF-8 path the game is not there.
    std::filesystem::remove(folder / "セーブ/表.dat");
    EXPECT_EQ(folder.read(definition), Outcome(Rejected{}));
}

TEST(GameDefinition, CheckFileIsClosedAgain)
{
    Definitions folder;
    folder.write("game.txt", "GSP-DATA\nT\nsave\nsystem.dat\n#EOF\n");
    // Counts the entries of /proc/self/fd, which Linux provides; a reader that leaked one
    // descriptor per read would raise the count by 200.
    const auto openFiles = [] {
        return std::distance(
            std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
    };
    // Taken after the fixture has written its files, so only descriptors left open by the reads
    // below can change the count.
    const auto before = openFiles();
    GameEntry entry;
    vesk::PlaceholderExpander placeholders;
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(readGameDefinition("game.txt", entry, placeholders));
    EXPECT_EQ(openFiles(), before);
}

TEST(GameDefinition, NamedPipeAsCheckFileDoesNotBlock)
{
    Definitions folder;
    // Opening a FIFO for reading blocks until a writer appears, so the test would hang if the
    // check opened the file that way; the pipe still counts as a present check file.
    ASSERT_EQ(mkfifo((folder.path() + "save/pipe").c_str(), 0600), 0);

    EXPECT_EQ(folder.read("GSP-DATA\nT\nsave\npipe\n#EOF\n"), Outcome(GameEntry{"T", "save/", "pipe", {}}));
}

// Definitions are small text files: one of up to 1 MiB is read whole, a
// larger one is refused like a file that cannot be opened, without reading it
// into memory.
TEST(GameDefinition, DefinitionsOfUpToOneMebibyte)
{
    Definitions folder;
    const std::string start = "GSP-DATA\r\nT\r\nsave\r\nsystem.dat\r\n";
    const std::string end = "a.sav\r\n#EOF\r\n";
    // The -2 leaves room for the "\r\n" after the padding; start is 31 bytes and end 13, so
    // padding is MaxTextFileSize - 46 semicolons, one comment line, and the text lands exactly on
    // the limit.
    const std::string padding(vesk::MaxTextFileSize - start.size() - end.size() - 2, ';');
    const std::string largest = start + padding + "\r\n" + end;
    ASSERT_EQ(largest.size(), vesk::MaxTextFileSize);
    EXPECT_EQ(folder.read(largest), Outcome(GameEntry{"T", "save/", "system.dat", {"a.sav"}}));
    // One byte over the limit already gives the size error.
    EXPECT_EQ(folder.read(largest + "\n"), Outcome(Fails{"ﾌｧｲﾙ game.txt は大きすぎて開けません"}));
    EXPECT_EQ(folder.read(std::string(100'000'000, 'G')), Outcome(Fails{"ﾌｧｲﾙ game.txt は大きすぎて開けません"}));
}

// A definition that is not a regular file is never waited on.
TEST(GameDefinition, NamedPipeAsDefinitionCannotBeOpened)
{
    Definitions folder;
    ASSERT_EQ(mkfifo((folder.path() + "pipe.txt").c_str(), 0600), 0);
    // SIGALRM's default action ends the process, so a read that blocks on the pipe stops the run
    // after 20 seconds instead of hanging it.
    alarm(20);  // a read that waits for a writer ends the test here
    EXPECT_EQ(readOutcome("pipe.txt"), Outcome(Fails{"ﾌｧｲﾙ pipe.txt は開けません"}));
    // Cancels the pending alarm so it cannot end a later test.
    alarm(0);
}

// Random bytes, with and without a header in front: whatever the reader
// takes from them, it rejects or fails with the list error.
TEST(GameDefinition, RandomBytesAreRejectedOrFail)
{
    Definitions folder;
    // The fixed seed makes every round repeatable, so the round number printed on failure
    // identifies the input.
    std::mt19937 random(6);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 40; ++round) {
        // Odd rounds start with a valid header, so those texts get past the header check.
        std::string text = round % 2 ? "GSP-DATA\n" : "";
        for (int i = 0; i < 4096; ++i) {
            const int b = byte(random);
            // No zero bytes (they end the text early) and many breaks, so the
            // reader gets past the header.
            text += static_cast<char>(b == 0 ? 1 : b < 24 ? '\n' : b);
        }
        const Outcome outcome = folder.read(text);
        EXPECT_TRUE(std::holds_alternative<Rejected>(outcome) || outcome == Outcome(Fails{ListIndexError}))
            << "round " << round << ": " << outcome;
    }
}

// The folder line is expanded once, when read: the check path and every save
// path hold the expanded folder. A Wine game is found in ~/.wine, or in
// the prefix WINEPREFIX names.
TEST(GameDefinition, FolderPlaceholdersReachTheCheckPathAndTheFileArguments)
{
    Definitions folder;
    const std::string home = folder.path() + "home";
    const std::string saves = "/drive_c/users/ann/Saved Games/G/";
    folder.write("home/.wine" + saves + "check.dat", "x");
    folder.write("prefix" + saves + "check.dat", "x");
    folder.write("game.txt", "GSP-DATA\nG\n$WINEPREFIX/drive_c/users/$USER/Saved Games/G\ncheck.dat\na.sav\n#EOF\n");
    // HOME points into the test folder and USER is "ann"; WINEPREFIX is whatever the caller
    // passes, and any other name is unset.
    const auto read = [&](std::optional<std::string> winePrefix) {
        vesk::PlaceholderExpander placeholders([&](const std::string& name) -> std::optional<std::string> {
            if (name == "HOME")
                return home;
            if (name == "USER")
                return "ann";
            return name == "WINEPREFIX" ? winePrefix : std::nullopt;
        });
        GameEntry entry;
        // EXPECT rather than ASSERT lets the lambda still return the entry, so a failed read shows
        // up again in the comparisons below.
        EXPECT_TRUE(readGameDefinition("game.txt", entry, placeholders));
        return entry;
    };

    const GameEntry inHome = read(std::nullopt);
    EXPECT_EQ(inHome.Folder, home + "/.wine" + saves);
    // savePaths joins the expanded folder with each file line, giving home +
    // "/.wine/drive_c/users/ann/Saved Games/G/a.sav".
    EXPECT_EQ(vesk::savePaths(inHome), std::vector<std::string>{home + "/.wine" + saves + "a.sav"});
    // Accepted only because a check file was written under prefix above.
    EXPECT_EQ(read(folder.path() + "prefix").Folder, folder.path() + "prefix" + saves);
}
