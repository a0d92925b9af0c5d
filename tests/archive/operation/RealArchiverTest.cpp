#include "archive/ArchiveOperation.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <random>

using namespace vesk;

namespace {

std::vector<std::string> reasons(const OperationResult& result)
{
    std::vector<std::string> texts;
    for (const TaskFailure& failure : result.failures)
        texts.push_back(failure.reason);
    return texts;
}

}  // namespace

// The reasons come from the archiver's own log: the member it found damaged,
// the folder it could not write to.
TEST(RealArchiver, FailuresCarryWhatTheLogSays)
{
    TempFolder folder;
    // Bytes that do not compress are stored as they are, so a changed byte
    // is a changed byte of the member.
    std::mt19937 random(7);
    std::string noise(2000, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    folder.write("saves/a.sav", noise);
    folder.write("backup/.keep", "");
    const ArchiveSettings settings{folder / "backup/", "a", "-n"};
    const std::string save = folder / "saves/a.sav";

    ArchiveOperation backup = backupOperation({});
    backup.run(backupTask(settings, "Game", "\"" + save + "\" "), 1, 3);
    backup.run(backupTask(settings, "Empty", "\"" + folder / "saves/gone.sav" + "\" "), 2, 3);
    backup.run(backupTask({folder / "missing/", "a", "-n"}, "Lost", "\"" + save + "\" "), 3, 3);
    EXPECT_EQ(reasons(backup.result()),
        (std::vector<std::string>{"圧縮するファイルがありません", "アーカイブを書き込めません（見つかりません）"}));
    EXPECT_TRUE(backup.result().changed);

    // A byte of the stored data changed: the member fails its check.
    std::string archive = folder.read("backup/Game.lzh");
    archive[archive.size() - 10] ^= 0x20;
    folder.write("backup/Game.lzh", archive);
    ArchiveOperation restore = restoreOperation({});
    restore.run(restoreTask(settings, archiveNamed("Game")), 1, 1);
    EXPECT_EQ(
        reasons(restore.result()), std::vector<std::string>{"アーカイブが壊れています（" + save + " のCRCエラー）"});
    EXPECT_FALSE(restore.result().changed);
}

// Without -n the archiver reports each member, and the archive's listing
// gives the whole to measure a restore by.
TEST(RealArchiver, ProgressCoversTheWholeArchive)
{
    TempFolder folder;
    folder.write("saves/a.sav", std::string(3000, 'a'));
    folder.write("saves/b.sav", std::string(5000, 'b'));
    folder.write("backup/.keep", "");
    const ArchiveSettings settings{folder / "backup/", "a", ""};
    const std::string args = "\"" + folder / "saves/a.sav" + "\" \"" + folder / "saves/b.sav" + "\" ";

    std::vector<ArchiveProgress> reports;
    const ProgressCallback record = [&](const ArchiveProgress& progress) { reports.push_back(progress); };
    ArchiveOperation backup = backupOperation(record);
    backup.run(backupTask(settings, "Game", args), 1, 1);
    ASSERT_TRUE(backup.result().failures.empty());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().total, 8000u);
    EXPECT_EQ(reports.back().done, 8000u);

    reports.clear();
    ArchiveOperation restore = restoreOperation(record);
    restore.run(restoreTask(settings, archiveNamed("Game")), 1, 1);
    ASSERT_TRUE(restore.result().failures.empty());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().member, folder / "saves/b.sav");
    EXPECT_EQ(reports.back().total, 8000u);
    EXPECT_EQ(reports.back().done, 8000u);
}
