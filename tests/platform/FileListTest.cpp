/*
 * Tests the folder listing a FileList keeps. setDirectory enters a folder, making it the process's
 * current directory, and reads the names there that match the list's mask; update enters and reads
 * the same folder again. A failure throws vesk::Error with a Japanese text and leaves the former
 * folder, its names and the current directory as they were. matchesMask and ioErrorText are also
 * tested on their own.
 */
#include "platform/FileList.h"
#include "platform/Error.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using vesk::FileList;

namespace {

std::string currentDirectory()
{
    return std::filesystem::current_path().string() + "/";
}

// Turns a failure of setDirectory into its text, or "no error", so failures can be compared as
// plain strings.
std::string errorOf(FileList& list, const std::string& folder)
{
    try {
        list.setDirectory(folder);
    } catch (const vesk::Error& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace

TEST(FileList, ListsPlainMatchingFilesInCaseInsensitiveOrder)
{
    TempFolder folder;
    // The entries cover each case the listing must decide: wrong letter case, a suffix after .txt,
    // another extension, a dot name, a name with no dot, a folder, and links to a file, to a
    // folder and to nothing.
    for (const char* name : {"b.txt", "A.TXT", "c.Txt", "a.txt.bak", "notes.lzh", ".hidden.txt", "txt"})
        folder.write(name, "x");
    std::filesystem::create_directory(folder / "dir.txt");
    std::filesystem::create_symlink(folder / "b.txt", folder / "link.txt");
    std::filesystem::create_symlink(folder / "dir.txt", folder / "dirlink.txt");
    std::filesystem::create_symlink(folder / "missing", folder / "broken.txt");

    FileList list("*.txt");
    list.setDirectory(folder.path());

    // Only plain files and links to plain files are listed; the folder, the link to it and the
    // broken link are left out, and the order ignores case, so A.TXT comes before b.txt.
    EXPECT_EQ(list.names(), (std::vector<std::string>{"A.TXT", "b.txt", "c.Txt", "link.txt"}));
    EXPECT_EQ(list.directory(), folder.path());
    FileList withDotNames("*.txt", vesk::DotNames::Listed);
    withDotNames.setDirectory(folder.path());
    EXPECT_EQ(withDotNames.names(), (std::vector<std::string>{".hidden.txt", "A.TXT", "b.txt", "c.Txt", "link.txt"}));
    // The expected path goes through canonical() because the working directory is reported with
    // links resolved.
    EXPECT_EQ(currentDirectory(), std::filesystem::canonical(folder.path()).string() + "/");
}

TEST(FileList, FolderThatCannotBeEnteredKeepsTheFormerFolder)
{
    TempFolder folder;
    folder.write("old/one.lzh", "x");
    folder.write("plain", "x");
    FileList list("*.lzh");
    list.setDirectory(folder / "old");

    // A missing folder and a plain file given as a folder fail with different texts.
    EXPECT_EQ(errorOf(list, folder / "missing"), "ﾌｧｲﾙが見つかりません");
    EXPECT_EQ(errorOf(list, folder / "plain"), "ﾌｧｲﾙ名が無効です");
    EXPECT_EQ(list.directory(), folder / "old");
    EXPECT_EQ(list.names(), std::vector<std::string>{"one.lzh"});
    EXPECT_EQ(currentDirectory(), std::filesystem::canonical(folder / "old").string() + "/");
}

TEST(FileList, UpdateEntersTheFolderAgainAndReadsItAnew)
{
    TempFolder folder;
    folder.write("defs/first.txt", "x");
    folder.write("elsewhere/x", "x");
    FileList list("*.txt");
    list.setDirectory(folder / "defs");
    // Moving elsewhere first shows that update enters the folder again rather than reading
    // wherever the process happens to be.
    std::filesystem::current_path(folder / "elsewhere");
    folder.write("defs/second.txt", "x");

    list.update();

    EXPECT_EQ(list.names(), (std::vector<std::string>{"first.txt", "second.txt"}));
    EXPECT_EQ(currentDirectory(), std::filesystem::canonical(folder / "defs").string() + "/");
}

TEST(FileList, MaskIgnoresLetterCase)
{
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    // * matches any run, even an empty one as in ".lzh", ? matches exactly one character, letters
    // match in either case, and a name with non-ASCII bytes still matches.
    for (const Case& c : {Case{"Game.LZH", "*.lzh", true}, Case{"game.lzh", "*.LZH", true},
             Case{"game.lzhx", "*.lzh", false}, Case{".lzh", "*.lzh", true}, Case{"a.txt", "?.txt", true},
             Case{"ab.txt", "?.txt", false}, Case{"a.txt", "*", true}, Case{"\x83\x41.txt", "*.txt", true}})
        EXPECT_EQ(vesk::matchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

TEST(FileList, ErrorTextsFollowTheSystemCode)
{
    EXPECT_EQ(vesk::ioErrorText(ENOENT), "ﾌｧｲﾙが見つかりません");
    EXPECT_EQ(vesk::ioErrorText(EACCES), "ﾌｧｲﾙ ｱｸｾｽが拒否されました");
    // A code with no text of its own gets the generic I/O text carrying the number, 5 here for
    // EIO.
    EXPECT_EQ(vesk::ioErrorText(EIO), "I/O ｴﾗｰ 5");
}
