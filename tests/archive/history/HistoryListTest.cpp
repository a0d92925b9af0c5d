/*
 * Tests how history archives are named, classified, trimmed, found and listed. Each test builds a
 * SaveSet, writes files into its backup folder and the title's history folder, then checks the
 * names, kinds, times and counts that the vesk functions report. stamp turns a time into the name
 * stem the history uses. Conflict is a suffix of the shape a sync tool puts on a copy it could not
 * merge.
 */
#include "SaveSet.h"

#include "archive/ArchiveList.h"
#include "archive/History.h"
#include "archive/HistoryList.h"
#include "archive/HistoryName.h"

#include <gtest/gtest.h>

using vesk::HistoryKind;

namespace {

// The tests put this after a name's stem and before .lzh to make sync-conflict copies; its
// characters are used only as given.
const std::string Conflict = ".sync-conflict-20261213-091959-ICP7Y7U";

std::string stamp(std::time_t time)
{
    return vesk::historyStamp(time);
}

}  // namespace

TEST(HistoryKind, TheNameTellsTheKind)
{
    // A stamp alone or with a numbered (n) is a generation. The リストア前 mark makes a safety copy,
    // with or without a number. The conflict suffix wins over any stem. Anything else, even a
    // non-numeric (x), is a hand copy.
    const struct {
        std::string name;
        HistoryKind kind;
    } cases[] = {
        {"2026-12-13 09.19.59.lzh", HistoryKind::Generation},
        {"2026-12-13 09.19.59 (12).lzh", HistoryKind::Generation},
        {"2026-12-13 09.19.59 リストア前.lzh", HistoryKind::SafetyCopy},
        {"2026-12-13 09.19.59 リストア前 (2).lzh", HistoryKind::SafetyCopy},
        {"2026-12-13 09.19.59" + Conflict + ".lzh", HistoryKind::SyncConflict},
        {"風の記憶" + Conflict + ".lzh", HistoryKind::SyncConflict},
        {"2026-12-13 09.19.59 before the boss.lzh", HistoryKind::HandCopy},
        {"2026-12-13 09.19.59 (x).lzh", HistoryKind::HandCopy},
        {"風の記憶.lzh", HistoryKind::HandCopy},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vesk::historyKindOf(c.name), c.kind) << c.name;
    // syncConflictBase gives the stem before the suffix, and nothing when that stem is empty or
    // there is no suffix.
    EXPECT_EQ(vesk::syncConflictBase("風の記憶" + Conflict), "風の記憶");
    EXPECT_EQ(vesk::syncConflictBase(Conflict), std::nullopt);
    EXPECT_EQ(vesk::syncConflictBase("風の記憶"), std::nullopt);
}

// Each kind is trimmed apart; the newest generation stays at any number;
// archives put there by hand or by a sync tool are never trimmed.
TEST(Retention, EachKindIsKeptApart)
{
    // Each pass starts from a fresh set holding three generations 1000 seconds apart from
    // 1700000000, four safety copies from 1700000500, one conflict copy and one hand copy.
    for (const int keep : {0, 1, 2}) {
        SaveSet set;
        const std::string history = vesk::historyFolder(set.backupFolder(), set.title());
        std::vector<std::string> all;
        for (int i = 0; i < 3; ++i)
            all.push_back(stamp(1700000000 + 1000 * i) + ".lzh");
        for (int i = 0; i < 4; ++i)
            all.push_back(stamp(1700000500 + 1000 * i) + " リストア前.lzh");
        all.push_back(stamp(1600000000) + Conflict + ".lzh");
        all.push_back("mine.lzh");
        for (const std::string& name : all)
            set.write("backup/history/Sample Quest/" + name, "x");

        vesk::trimHistory(history, keep, {});

        // Traced for keep 0, only the generation at 1700002000 survives beside the conflict and
        // hand copies. Keep 1 adds the safety copy at 1700003500. Keep 2 adds the generation at
        // 1700001000 and the safety copy at 1700002500.
        std::vector<std::string> expected{
            stamp(1700002000) + ".lzh", stamp(1600000000) + Conflict + ".lzh", "mine.lzh"};
        if (keep == 2)
            expected.push_back(stamp(1700001000) + ".lzh");
        for (int i = 3; i > 3 - keep; --i)
            expected.push_back(stamp(1700000500 + 1000 * i) + " リストア前.lzh");
        // The expected names are sorted to match the order namesIn gives back.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SaveSet::namesIn(history), expected) << keep;
    }
}

TEST(HistoryFolder, ABackupFolderInsideVeskHistoryIsFound)
{
    SaveSet set;
    const std::string backup = set.backupFolder();
    // Only the backup's own history folder holds a stamped archive. The games folder has a
    // lookalike history folder with a hand copy for the same title.
    set.write("backup/history/Sample Quest/" + stamp(1700000000) + ".lzh", "x");
    set.write("games/history/notes.txt", "a folder of the player's that happens to be called history");
    set.write("games/history/Sample Quest/mine.lzh", "x");
    // A path at, in or below the title's folder in the backup's history gives that history folder,
    // with or without a trailing slash, even when the deeper folder does not exist. The backup
    // folder itself, a title with no folder there and history folders elsewhere all give an empty
    // string.
    const struct {
        std::string folder;
        std::string history;
    } cases[] = {
        {backup + "history/Sample Quest/", backup + "history/"},
        {backup + "history/Sample Quest", backup + "history/"},
        {backup + "history/", backup + "history/"},
        {backup + "history/Sample Quest/deeper/", backup + "history/"},
        {backup, ""},
        {backup + "history/Other Game/", ""},
        {set.path() + "games/history/Sample Quest/", ""},
        {set.path() + "nowhere/history/x/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vesk::enclosingHistoryFolder(c.folder), c.history) << c.folder;
    // backupFolderAround climbs from a title's history folder to the backup folder, and gives
    // empty when handed the backup folder itself.
    EXPECT_EQ(vesk::backupFolderAround(backup + "history/Sample Quest/"), backup);
    EXPECT_EQ(vesk::backupFolderAround(backup), "");
}

TEST(HistoryList, EveryArchiveOfTheTitleNewestFirstTheCurrentOneAtTheTop)
{
    SaveSet set;
    set.save("first.sav", "one");
    set.save("second.sav", "two");
    // The current archive comes from a real backup of two saves, so it can be opened and its files
    // counted. Its time is then set to 1700009000, later than every history entry.
    ASSERT_EQ(set.backUp({"first.sav", "second.sav"}), 0);
    set.setTime("backup/Sample Quest.lzh", 1700009000);
    const std::string history = "backup/history/Sample Quest/";
    const std::string archive = set.read("backup/Sample Quest.lzh");
    set.write(history + stamp(1700001000) + ".lzh", archive);
    set.write(history + stamp(1700003000) + " リストア前.lzh", archive);
    set.write(history + "from my old laptop.lzh", archive);
    set.setTime(history + "from my old laptop.lzh", 1700002000);
    // damaged.lzh cannot be read as an archive but is still listed. notes.txt has no .lzh name and
    // is left out.
    set.write(history + "damaged.lzh", "not an archive");
    set.setTime(history + "damaged.lzh", 1600000000);
    set.write(history + "notes.txt", "not an archive at all");
    // The conflict copy sits in the backup folder beside the current archive, not in history.
    // Other Game's archives must not show up for this title.
    set.write("backup/Sample Quest" + Conflict + ".lzh", archive);
    set.setTime("backup/Sample Quest" + Conflict + ".lzh", 1700004000);
    set.write("backup/Other Game.lzh", archive);
    set.write("backup/Other Game" + Conflict + ".lzh", archive);

    const std::vector<vesk::HistoryEntry> entries =
        vesk::listHistory(SaveSet::archiver(), set.backupFolder(), set.title());
    std::vector<std::pair<HistoryKind, std::string>> seen;
    for (const auto& entry : entries)
        seen.emplace_back(entry.kind, entry.archive.fileName);
    // After the current archive, entries run newest first: the conflict copy at 1700004000, the
    // safety copy at 1700003000, the hand copy at 1700002000, the generation at 1700001000 and
    // damaged.lzh at 1600000000.
    const std::vector<std::pair<HistoryKind, std::string>> expected{
        {HistoryKind::Current, "Sample Quest.lzh"},
        {HistoryKind::SyncConflict, "Sample Quest" + Conflict + ".lzh"},
        {HistoryKind::SafetyCopy, stamp(1700003000) + " リストア前.lzh"},
        {HistoryKind::HandCopy, "from my old laptop.lzh"},
        {HistoryKind::Generation, stamp(1700001000) + ".lzh"},
        {HistoryKind::HandCopy, "damaged.lzh"},
    };
    ASSERT_EQ(seen, expected);
    EXPECT_EQ(entries[0].path(), set.archive());
    EXPECT_EQ(entries[0].time, 1700009000);
    EXPECT_EQ(entries[0].size, archive.size());
    EXPECT_EQ(entries[0].files, 2);
    EXPECT_EQ(entries[1].folder, set.backupFolder());
    EXPECT_EQ(entries[2].folder, set.path() + history);
    // archive.name is the file name without .lzh.
    EXPECT_EQ(entries[2].archive.name, stamp(1700003000) + " リストア前");
    // The stamp gives the time, whatever the file's own time says.
    EXPECT_EQ(entries[4].time, 1700001000);
    // A file count of -1 marks the entry that could not be read as an archive.
    EXPECT_EQ(entries[5].files, -1);
}

TEST(HistoryList, TitlesComeFromArchivesAndHistoryFoldersButNotFromConflictCopies)
{
    SaveSet set;
    set.write("backup/b.lzh", "x");
    // The upper-case A.LZH still counts as a title, so the extension check ignores case.
    set.write("backup/A.LZH", "x");
    set.write("backup/b" + Conflict + ".lzh", "x");
    set.write("backup/history/Only History/" + stamp(1700000000) + ".lzh", "x");
    set.write("backup/history/b/" + stamp(1700000000) + ".lzh", "x");
    set.write("backup/notes.txt", "x");
    // b appears once, though it has both an archive and a history folder. Only History comes from
    // its folder alone. The conflict copy and notes.txt add nothing. The order A, b, Only History
    // is not byte order, which would put b last.
    EXPECT_EQ(vesk::historyTitles(set.backupFolder()), (std::vector<std::string>{"A", "b", "Only History"}));

    // The restore tab does not list conflict copies as games either.
    const auto lines = vesk::archiveList({"A.LZH", "b.lzh", "b" + Conflict + ".lzh", "c.lzh"});
    std::vector<std::string> names;
    for (const auto& line : lines)
        names.push_back(line.name);
    // archiveList drops the .lzh extension and skips the conflict copy.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c"}));
}

TEST(HistoryList, TheSummaryCountsGenerationsWithoutOpeningArchives)
{
    SaveSet set;
    // With no current archive yet, the summary reports that none exists.
    EXPECT_FALSE(vesk::summarizeArchive(set.backupFolder(), set.title()).exists);
    set.write("backup/Sample Quest.lzh", "12345");
    set.setTime("backup/Sample Quest.lzh", 1700000000);
    for (const std::string& name :
        std::vector<std::string>{stamp(1) + ".lzh", stamp(2) + " (2).lzh", stamp(3) + " リストア前.lzh", "mine.lzh"})
        set.write("backup/history/Sample Quest/" + name, "x");
    const vesk::ArchiveSummary summary = vesk::summarizeArchive(set.backupFolder(), set.title());
    EXPECT_TRUE(summary.exists);
    EXPECT_EQ(summary.time, 1700000000);
    EXPECT_EQ(summary.size, 5u);
    // The history files hold only x, yet the plain and the (2) stamps count as two generations.
    // The safety copy and mine.lzh do not count. The size 5 is the byte length of 12345.
    EXPECT_EQ(summary.generations, 2);
}
