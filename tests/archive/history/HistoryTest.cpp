/*
 * Tests the Generation step, which keeps the archive a backup is about to replace. A Generation is
 * built before the archiver runs, and its constructor links or copies the current archive into the
 * title's history folder under its time stamp. settle is then called with whether the archive
 * changed, so an unchanged archive leaves no generation, and the history's generations are trimmed
 * to the newest keep. backUpKeeping wraps that order of calls. mtimeOf and inodeOf read a file
 * through stat, so tests can check a kept file's time and whether the archive is still the same
 * file.
 */
#include "SaveSet.h"

#include "archive/History.h"
#include "archive/HistoryName.h"

#include <gtest/gtest.h>

#include <cerrno>

using vesk::Generation;

namespace {

// Seconds of the file's modification time, compared against the times set on archives.
std::time_t mtimeOf(const std::string& path)
{
    struct stat info { };
    stat(path.c_str(), &info);
    return info.st_mtim.tv_sec;
}

// The inode shows whether the archive file was replaced or left in place.
ino_t inodeOf(const std::string& path)
{
    struct stat info { };
    stat(path.c_str(), &info);
    return info.st_ino;
}

// A backup with its history step around it, as the backup operation runs it.
int backUpKeeping(const SaveSet& set, int keep, const std::vector<std::string>& names, const std::string& command = "a",
    vesk::LinkFile link = {})
{
    // The Generation must exist before the backup runs, since its constructor acts on the archive
    // being replaced. link, when given, is called in place of making a hard link, and its errno
    // tells why it failed.
    Generation generation(set.archive(), vesk::historyFolder(set.backupFolder(), set.title()), keep, std::move(link));
    const unlha::Outcome outcome = set.backUpTelling(names, command);
    // archiveChanged from the archiver's outcome decides whether what the constructor set aside
    // stays as a generation.
    generation.settle(outcome.pack.archiveChanged);
    return outcome.code;
}

std::string history(const SaveSet& set)
{
    return vesk::historyFolder(set.backupFolder(), set.title());
}

}  // namespace

TEST(Generation, TheReplacedArchiveIsKeptUnderTheTimeItWasWritten)
{
    SaveSet set;
    set.save("first.sav", "one");
    ASSERT_EQ(set.backUp({"first.sav"}), 0);
    set.setTime("backup/Sample Quest.lzh", 1700000500);
    const std::string before = set.read("backup/Sample Quest.lzh");

    // Trace: the archive's time was set to 1700000500 and the save now changes. After the backup,
    // the old bytes sit in history as historyStamp(1700000500).lzh with that same modification
    // time, and the current archive holds new bytes.
    set.save("first.sav", "two", 1700000600);
    ASSERT_EQ(backUpKeeping(set, 5, {"first.sav"}), 0);

    const std::string kept = history(set) + vesk::historyStamp(1700000500) + ".lzh";
    ASSERT_EQ(SaveSet::namesIn(history(set)), std::vector<std::string>{vesk::historyStamp(1700000500) + ".lzh"});
    EXPECT_EQ(set.read("backup/history/Sample Quest/" + vesk::historyStamp(1700000500) + ".lzh"), before);
    EXPECT_NE(set.read("backup/Sample Quest.lzh"), before);
    EXPECT_EQ(mtimeOf(kept), 1700000500);
}

TEST(Generation, NothingIsKeptWhenTheSavesDidNotChange)
{
    for (const char* command : {"a", "u"}) {
        SaveSet set;
        set.save("first.sav", "one");
        set.save("second.sav", "two");
        ASSERT_EQ(set.backUp({"first.sav", "second.sav"}), 0);
        const ino_t inode = inodeOf(set.archive());

        ASSERT_EQ(backUpKeeping(set, 5, {"first.sav", "second.sav"}, command), 0) << command;
        // Not even the history folder is created when the archive does not change.
        EXPECT_FALSE(std::filesystem::exists(set.backupFolder() + "history")) << command;
        // "u" with nothing newer and "a" with nothing changed leave the very same file.
        EXPECT_EQ(inodeOf(set.archive()), inode) << command;
    }
}

TEST(Generation, AFailedBackupKeepsNoGeneration)
{
    SaveSet set;
    set.save("first.sav", "one");
    ASSERT_EQ(set.backUp({"first.sav"}), 0);
    set.save("first.sav", "two", 1700000600);
    // A command the archiver refuses leaves the archive as it was.
    EXPECT_NE(backUpKeeping(set, 5, {"first.sav"}, "e"), 0);
    // After the archiver's nonzero return, no generation is kept.
    EXPECT_TRUE(SaveSet::namesIn(history(set)).empty());
}

TEST(Generation, CopiesWhereTheFileSystemHasNoHardLinks)
{
    // EXDEV, EPERM and ENOTSUP are each treated as a file system without hard links, so the
    // archive is copied instead. Each errno gets a fresh set.
    for (const int error : {EXDEV, EPERM, ENOTSUP}) {
        SaveSet set;
        set.save("first.sav", "one");
        ASSERT_EQ(set.backUp({"first.sav"}), 0);
        set.setTime("backup/Sample Quest.lzh", 1700000500);
        const std::string bytes = set.read("backup/Sample Quest.lzh");
        const auto noLinks = [error](const char*, const char*) {
            errno = error;
            return -1;
        };

        // Unchanged saves: the copy goes again.
        ASSERT_EQ(backUpKeeping(set, 5, {"first.sav"}, "u", noLinks), 0);
        EXPECT_TRUE(SaveSet::namesIn(history(set)).empty()) << error;

        set.save("first.sav", "two", 1700000600);
        ASSERT_EQ(backUpKeeping(set, 5, {"first.sav"}, "a", noLinks), 0);
        const std::string name = vesk::historyStamp(1700000500) + ".lzh";
        // With changed saves the copy stays, with the old bytes and the archive's time 1700000500
        // carried over.
        ASSERT_EQ(SaveSet::namesIn(history(set)), std::vector<std::string>{name}) << error;
        EXPECT_EQ(set.read("backup/history/Sample Quest/" + name), bytes);
        EXPECT_EQ(mtimeOf(history(set) + name), 1700000500);
    }
}

TEST(Generation, AnyOtherLinkFailureStopsTheBackupWithItsReason)
{
    SaveSet set;
    set.save("first.sav", "one");
    ASSERT_EQ(set.backUp({"first.sav"}), 0);
    const auto denied = [](const char*, const char*) {
        errno = EACCES;
        return -1;
    };
    try {
        // EACCES is not one of the no-links errors, so the constructor throws HistoryError before
        // any backup could start.
        Generation generation(set.archive(), history(set), 5, denied);
        FAIL() << "kept a generation without a link";
    } catch (const vesk::HistoryError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("前回の書庫を履歴に残せません")) << e.what();
    }
}

TEST(Generation, AHistoryFolderBlockedByAFileStopsTheBackup)
{
    SaveSet set;
    set.save("first.sav", "one");
    ASSERT_EQ(set.backUp({"first.sav"}), 0);
    // A plain file named history stands where the history folder has to be created.
    set.write("backup/history", "a file where the folder should be");
    try {
        Generation generation(set.archive(), history(set), 5);
        FAIL() << "kept a generation under a file";
    } catch (const vesk::HistoryError& e) {
        // The system's reason is put in Japanese like the archiver's.
        EXPECT_TRUE(std::string(e.what()).ends_with("を作れません：途中の名前がフォルダではありません）")) << e.what();
    }
    // Keeping nothing needs no folder.
    EXPECT_NO_THROW(Generation(set.archive(), history(set), 0));
}

// The history folder of a title "." or ".." would be the history folder or
// the backup folder itself; nothing is kept or trimmed there.
TEST(Generation, DotTitlesKeepAndTrimNothingOutsideTheirFolder)
{
    // For . and .. the history folder would be the history folder or the backup folder itself.
    // Another game's files are placed in both to show that none is touched.
    for (const std::string title : {"..", "."}) {
        SaveSet set;
        const std::string otherGame = vesk::historyStamp(1600000000) + ".lzh";
        set.write("backup/" + otherGame, "another game's archive");
        set.write("backup/history/" + otherGame, "kept");
        const std::string folder = vesk::historyFolder(set.backupFolder(), title);
        for (int i = 0; i < 3; ++i) {
            // With no archive under the dot name yet, building and settling three times does
            // nothing and throws nothing.
            Generation nothingYet(set.backupFolder() + title + ".lzh", folder, 1);
            nothingYet.settle(false);
        }
        // Once the archive exists, the constructor refuses the name and throws. The other game's
        // files stay as written.
        set.write("backup/" + title + ".lzh", "its own archive");
        try {
            Generation generation(set.backupFolder() + title + ".lzh", folder, 1);
            FAIL() << "kept a generation outside its folder: " << title;
        } catch (const vesk::HistoryError& e) {
            EXPECT_EQ(std::string(e.what()),
                "前回の書庫を履歴に残せません（「" + title + "」は履歴フォルダの名前に使えません）");
        }
        EXPECT_EQ(set.read("backup/" + otherGame), "another game's archive") << title;
        EXPECT_EQ(set.read("backup/history/" + otherGame), "kept") << title;
    }
}

TEST(Generation, ATakenNameGetsASuffixAndTheEarlierFileStays)
{
    SaveSet set;
    set.save("first.sav", "one");
    ASSERT_EQ(set.backUp({"first.sav"}), 0);
    set.setTime("backup/Sample Quest.lzh", 1700000500);
    const std::string stamp = vesk::historyStamp(1700000500);
    set.write("backup/history/Sample Quest/" + stamp + ".lzh", "earlier");

    set.save("first.sav", "two", 1700000600);
    ASSERT_EQ(backUpKeeping(set, 5, {"first.sav"}), 0);
    // The stamp is already taken by a file with other content, so the generation gets the (2)
    // suffix and the earlier file keeps its bytes.
    EXPECT_EQ(SaveSet::namesIn(history(set)), (std::vector<std::string>{stamp + " (2).lzh", stamp + ".lzh"}));
    EXPECT_EQ(set.read("backup/history/Sample Quest/" + stamp + ".lzh"), "earlier");
}

TEST(Generation, TheHistoryKeepsTheNewestArchives)
{
    for (const int keep : {0, 1, 5}) {
        SaveSet set;
        set.save("first.sav", "v0");
        ASSERT_EQ(set.backUp({"first.sav"}), 0);
        set.write("backup/history/Sample Quest/notes.txt", "mine");
        set.write("backup/history/Sample Quest/mine.lzh", "mine too");
        for (int i = 1; i <= 7; ++i) {
            // Before each backup the archive's time moves 100 seconds on and the save is written
            // 50 seconds after it, so each backup replaces an archive with its own stamp.
            set.setTime("backup/Sample Quest.lzh", 1700000000 + 100 * i);
            set.save("first.sav", "v" + std::to_string(i), 1700000050 + 100 * i);
            ASSERT_EQ(backUpKeeping(set, keep, {"first.sav"}), 0);
        }
        std::vector<std::string> expected{"mine.lzh", "notes.txt"};
        // For keep 5, i runs from 7 down to 3, giving 1700000700 to 1700000300. Keep 0 leaves only
        // the two files of the player's, which trimming never touches.
        for (int i = 7; i > 7 - keep; --i)
            expected.push_back(vesk::historyStamp(1700000000 + 100 * i) + ".lzh");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SaveSet::namesIn(history(set)), expected) << keep;
    }
}

// Archives of one second are numbered in the order they came; the numbers
// count as numbers, so the newest of them stay.
TEST(Generation, TrimmingWithinOneSecondKeepsTheLastNumbered)
{
    SaveSet set;
    const std::string stamp = vesk::historyStamp(1700000000);
    // Four archives share one second's stamp: unnumbered, then 2, 10 and 9. One more, numbered 11,
    // is a second earlier.
    for (const std::string name : {"", " (2)", " (10)", " (9)"})
        set.write("backup/history/Sample Quest/" + stamp + name + ".lzh", "kept");
    set.write("backup/history/Sample Quest/" + vesk::historyStamp(1699999999) + " (11).lzh", "older");
    vesk::trimHistory(history(set), 2, {});
    // Ranking goes by stamp first, then by number: (10) and (9) stay, and (11) goes because its
    // second is earlier.
    EXPECT_EQ(SaveSet::namesIn(history(set)), (std::vector<std::string>{stamp + " (10).lzh", stamp + " (9).lzh"}));
}

TEST(Generation, TrimmingNeverRemovesTheArchiveJustKept)
{
    SaveSet set;
    set.save("first.sav", "one");
    ASSERT_EQ(set.backUp({"first.sav"}), 0);
    // The archive about to be replaced is stamped 1600000000, older than the 1700000000 archive
    // already in history.
    set.setTime("backup/Sample Quest.lzh", 1600000000);  // older than what history holds
    set.write("backup/history/Sample Quest/" + vesk::historyStamp(1700000000) + ".lzh", "newer");
    set.save("first.sav", "two", 1700000600);
    ASSERT_EQ(backUpKeeping(set, 1, {"first.sav"}), 0);
    // With keep 1, the older archive just kept stays and the newer one already there is removed.
    EXPECT_EQ(SaveSet::namesIn(history(set)), std::vector<std::string>{vesk::historyStamp(1600000000) + ".lzh"});
}

// What a killed backup left (a link of the archive not yet settled, or a
// copy where there are no links) is the generation; the state is not kept
// twice, whether the next backup changes the archive or not.
TEST(Generation, AStateLeftByAKilledBackupIsNotKeptTwice)
{
    for (const bool copied : {false, true}) {
        for (const bool savesChanged : {false, true}) {
            SaveSet set;
            set.save("first.sav", "one");
            ASSERT_EQ(set.backUp({"first.sav"}), 0);
            set.setTime("backup/Sample Quest.lzh", 1700000500);
            const std::string left = history(set) + vesk::historyStamp(1700000500) + ".lzh";
            std::filesystem::create_directories(history(set));
            // The leftover is made as either a copy or a hard link of the current archive, under
            // the stamp it would be kept as.
            if (copied)
                std::filesystem::copy_file(set.archive(), left);
            else
                std::filesystem::create_hard_link(set.archive(), left);

            if (savesChanged)
                set.save("first.sav", "two", 1700000600);
            ASSERT_EQ(backUpKeeping(set, 5, {"first.sav"}, "u"), 0);
            // A link of an archive that did not change is no generation; a
            // copy stays, as the history cannot tell it from one kept on purpose.
            const bool kept = savesChanged || copied;
            // Wherever something is kept, exactly one name remains, so the leftover is taken as
            // the generation rather than getting a (2) suffix.
            EXPECT_EQ(SaveSet::namesIn(history(set)),
                kept ? std::vector<std::string>{vesk::historyStamp(1700000500) + ".lzh"} : std::vector<std::string>{})
                << copied << savesChanged;
        }
    }
}
