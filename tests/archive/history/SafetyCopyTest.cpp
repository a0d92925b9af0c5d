#include "SaveSet.h"

#include "archive/ArchiveOperation.h"
#include "archive/HistoryName.h"
#include "archive/HistorySteps.h"
#include "archive/RestoreSafety.h"

#include <gtest/gtest.h>

namespace {

constexpr std::time_t RestoreTime = 1750000000;

// The steps before a restore, and the work after one that changed files.
std::optional<std::string> prepare(const SaveSet& set, int keep, const std::string& backupFolder,
    const std::string& name, std::time_t now = RestoreTime)
{
    vesk::PreparedRestore prepared;
    auto refusal = vesk::prepareRestore(SaveSet::archiver(), {set.definitionFolder(), keep}, backupFolder, name,
        backupFolder + name + ".lzh", now, prepared);
    if (!refusal)
        vesk::finishRestore({set.definitionFolder(), keep}, backupFolder, prepared, true);
    return refusal;
}

std::string safetyCopyName(std::time_t now = RestoreTime)
{
    return vesk::historyStamp(now) + " リストア前";
}

std::time_t mtimeOf(const std::string& path)
{
    struct stat info { };
    stat(path.c_str(), &info);
    return info.st_mtim.tv_sec;
}

}  // namespace

// Restoring the safety copy puts back the files a restore replaced, with
// their times; a file the restore created stays.
TEST(SafetyCopy, RestoringItBringsBackTheStateBeforeTheRestore)
{
    SaveSet set;
    set.define({"first.sav", "second.sav", "third.sav"});
    set.save("first.sav", "old first");
    set.save("second.sav", "old second");
    set.save("third.sav", "old third");
    ASSERT_EQ(set.backUp({"first.sav", "second.sav", "third.sav"}), 0);
    set.save("first.sav", "new first", 1700000300);
    set.save("second.sav", "new second", 1700000400);
    std::filesystem::remove(set.saveFolder() + "third.sav");

    ASSERT_FALSE(prepare(set, 5, set.backupFolder(), set.title()));
    const std::string history = vesk::historyFolder(set.backupFolder(), set.title());
    ASSERT_EQ(SaveSet::namesIn(history), std::vector<std::string>{safetyCopyName() + ".lzh"});
    std::vector<std::string> kept;
    for (const unlha::ListedMember& member : unlha::listMembers(history + safetyCopyName() + ".lzh").members)
        kept.push_back(member.path);
    EXPECT_EQ(kept, (std::vector<std::string>{set.saveFolder() + "first.sav", set.saveFolder() + "second.sav"}));

    ASSERT_EQ(SaveSet::restore(set.archive()), 0);
    EXPECT_EQ(set.read("save/first.sav"), "old first");

    // The history folder is a backup folder of its own: its archives restore
    // as the game's, with a safety copy of their own.
    ASSERT_FALSE(prepare(set, 5, history, safetyCopyName(), RestoreTime + 60));
    ASSERT_EQ(SaveSet::restore(history + safetyCopyName() + ".lzh"), 0);
    EXPECT_EQ(set.read("save/first.sav"), "new first");
    EXPECT_EQ(set.read("save/second.sav"), "new second");
    EXPECT_EQ(mtimeOf(set.saveFolder() + "first.sav"), 1700000300);
    EXPECT_EQ(set.read("save/third.sav"), "old third");
    EXPECT_EQ(SaveSet::namesIn(history),
        (std::vector<std::string>{safetyCopyName() + ".lzh", safetyCopyName(RestoreTime + 60) + ".lzh"}));
}

TEST(SafetyCopy, NothingToKeepWhenNoLiveFileWouldBeReplacedOrHistoryIsOff)
{
    SaveSet set;
    set.define({"first.sav"});
    set.save("first.sav", "old");
    ASSERT_EQ(set.backUp({"first.sav"}), 0);
    ASSERT_FALSE(prepare(set, 0, set.backupFolder(), set.title()));
    EXPECT_FALSE(std::filesystem::exists(set.backupFolder() + "history"));

    std::filesystem::remove(set.saveFolder() + "first.sav");
    ASSERT_FALSE(prepare(set, 5, set.backupFolder(), set.title()));
    EXPECT_FALSE(std::filesystem::exists(set.backupFolder() + "history"));
}

TEST(SafetyCopy, ACopyThatCannotBeWrittenStopsTheRestore)
{
    SaveSet set;
    set.define({"first.sav"});
    set.save("first.sav", "old");
    ASSERT_EQ(set.backUp({"first.sav"}), 0);
    set.write("backup/history", "a file where the folder should be");
    const auto refusal = prepare(set, 5, set.backupFolder(), set.title());
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->starts_with("リストア前の控えを作れません")) << *refusal;
    EXPECT_NE(refusal->find(set.backupFolder() + "history/"), std::string::npos) << *refusal;
}

TEST(SafetyCopy, RestoringTrimsTheHistoryUnlessItRestoresFromIt)
{
    SaveSet set;
    set.define({"first.sav"});
    set.save("first.sav", "old");
    ASSERT_EQ(set.backUp({"first.sav"}), 0);
    const std::string history = vesk::historyFolder(set.backupFolder(), set.title());
    std::filesystem::create_directories(history);
    const std::string oldest = vesk::historyStamp(1600000000);
    const std::string older = vesk::historyStamp(1650000000);
    std::filesystem::copy_file(set.archive(), history + oldest + ".lzh");
    std::filesystem::copy_file(set.archive(), history + older + ".lzh");

    // Restoring from the history folder (as restoring all of it would, oldest
    // first) keeps every archive of its list.
    ASSERT_FALSE(prepare(set, 1, history, oldest));
    EXPECT_EQ(SaveSet::namesIn(history),
        (std::vector<std::string>{oldest + ".lzh", older + ".lzh", safetyCopyName() + ".lzh"}));

    // Restoring from the backup folder trims each kind to the newest.
    set.save("first.sav", "played on", 1700000100);
    ASSERT_FALSE(prepare(set, 1, set.backupFolder(), set.title(), RestoreTime + 60));
    EXPECT_EQ(SaveSet::namesIn(history),
        (std::vector<std::string>{older + ".lzh", safetyCopyName(RestoreTime + 60) + ".lzh"}));
}

// Retrying a restore over the same saves keeps one copy of them, and no
// number of restores trims a backup generation away.
TEST(SafetyCopy, RestoresInARowKeepOneCopyAndEveryGeneration)
{
    for (const int keep : {1, 5}) {
        SaveSet set;
        set.define({"first.sav"});
        set.save("first.sav", "backed up");
        ASSERT_EQ(set.backUp({"first.sav"}), 0);
        const std::string history = vesk::historyFolder(set.backupFolder(), set.title());
        std::filesystem::create_directories(history);
        const std::string generation = vesk::historyStamp(1600000000) + ".lzh";
        std::filesystem::copy_file(set.archive(), history + generation);
        set.save("first.sav", "played on", 1700000100);

        std::vector<std::string> kept;
        vesk::RestoreSafety safety{.definitionFolder = set.definitionFolder(),
            .historyKeep = keep,
            .kept = [&](const std::string& copy) { kept.push_back(copy); }};
        // The steps before a restore, and the work after one that changed files.
        const auto restored = [&](std::time_t now) {
            vesk::PreparedRestore prepared;
            auto refusal = vesk::prepareRestore(
                SaveSet::archiver(), safety, set.backupFolder(), set.title(), set.archive(), now, prepared);
            if (!refusal)
                vesk::finishRestore(safety, set.backupFolder(), prepared, true);
            return refusal;
        };
        for (int i = 0; i < 3; ++i)
            ASSERT_FALSE(restored(RestoreTime + 60 * i));
        EXPECT_EQ(SaveSet::namesIn(history), (std::vector<std::string>{generation, safetyCopyName() + ".lzh"})) << keep;
        // Each restore hears of the copy that holds what it replaces.
        EXPECT_EQ(kept, std::vector<std::string>(3, history + safetyCopyName() + ".lzh")) << keep;

        // Other saves make a copy of their own.
        set.save("first.sav", "played further", 1700000200);
        ASSERT_FALSE(restored(RestoreTime + 600));
        EXPECT_EQ(kept.back(), history + safetyCopyName(RestoreTime + 600) + ".lzh");
        EXPECT_EQ(SaveSet::namesIn(history).size(), keep == 1 ? 2u : 3u) << keep;
        EXPECT_TRUE(std::filesystem::exists(history + generation)) << keep;
    }
}

// A restore that changes no live file leaves the history as it was, however
// often it is tried: a player retrying a damaged archive loses no generation.
TEST(SafetyCopy, AFailedRestoreLeavesTheHistoryAsItWas)
{
    SaveSet set;
    set.define({"first.sav"});
    set.save("first.sav", std::string(3000, 'x') + "old");
    ASSERT_EQ(set.backUp({"first.sav"}), 0);
    const std::string history = vesk::historyFolder(set.backupFolder(), set.title());
    std::filesystem::create_directories(history);
    std::vector<std::string> generations;
    for (int i = 0; i < 5; ++i) {
        generations.push_back(vesk::historyStamp(1600000000 + i) + ".lzh");
        std::filesystem::copy_file(set.archive(), history + generations.back());
    }
    // The last bytes of the only member's data flipped: a CRC error or a
    // broken stream, found only while decoding.
    std::string damaged = set.read("backup/" + set.title() + ".lzh");
    damaged[damaged.size() - 3] ^= 0x55;
    set.write("backup/" + set.title() + ".lzh", damaged);
    set.save("first.sav", "live");

    for (int attempt = 0; attempt < 5; ++attempt) {
        vesk::ArchiveOperation restore = vesk::restoreOperation(SaveSet::archiver(), {},
            vesk::restoreSafety(SaveSet::archiver(), set.backupFolder(), {set.definitionFolder(), 5}));
        restore.run(vesk::restoreTask({set.backupFolder(), "a", "-n"}, vesk::archiveNamed(set.title())), 1, 1);
        ASSERT_EQ(restore.result().failures.size(), 1u);
    }
    EXPECT_EQ(SaveSet::namesIn(history), generations);
    EXPECT_EQ(set.read("save/first.sav"), "live");
}
