#include "archive/ArchiveOperation.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace vesk;

namespace {

GameEntry game(const std::string& title, const std::string& folder, std::vector<std::string> lines)
{
    return {title, folder, "", std::move(lines)};
}

std::vector<std::string> reasons(const OperationResult& result)
{
    std::vector<std::string> texts;
    for (const TaskFailure& failure : result.failures)
        texts.push_back(failure.reason);
    return texts;
}

}  // namespace

// The reasons come from the archiver's own facts: the member it found
// damaged, the folder it could not write to.
TEST(RealArchiver, FailuresCarryTheArchiversFacts)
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
    const auto archiver = linkedArchiver();

    ArchiveOperation backup = backupOperation(*archiver, {});
    backup.run(backupTask(settings, game("Game", folder / "saves/", {"a.sav"})), 1, 3);
    backup.run(backupTask(settings, game("Empty", folder / "saves/", {"gone.sav"})), 2, 3);
    backup.run(backupTask({folder / "missing/", "a", "-n"}, game("Lost", folder / "saves/", {"a.sav"})), 3, 3);
    EXPECT_EQ(reasons(backup.result()),
        (std::vector<std::string>{"圧縮するファイルがありません",
            "アーカイブ " + folder / "missing/Lost.lzh" + " を書き込めません（見つかりません）"}));
    EXPECT_TRUE(backup.result().changed);

    // A byte of the stored data changed: the member fails its check.
    std::string archive = folder.read("backup/Game.lzh");
    archive[archive.size() - 10] ^= 0x20;
    folder.write("backup/Game.lzh", archive);
    ArchiveOperation restore = restoreOperation(*archiver, {});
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
    const auto archiver = linkedArchiver();

    std::vector<ArchiveProgress> reports;
    const ProgressCallback record = [&](const ArchiveProgress& progress) { reports.push_back(progress); };
    ArchiveOperation backup = backupOperation(*archiver, record);
    backup.run(backupTask(settings, game("Game", folder / "saves/", {"a.sav", "b.sav"})), 1, 1);
    ASSERT_TRUE(backup.result().failures.empty());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().total, 8000u);
    EXPECT_EQ(reports.back().done, 8000u);

    reports.clear();
    ArchiveOperation restore = restoreOperation(*archiver, record);
    restore.run(restoreTask(settings, archiveNamed("Game")), 1, 1);
    ASSERT_TRUE(restore.result().failures.empty());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().member, folder / "saves/b.sav");
    EXPECT_EQ(reports.back().total, 8000u);
    EXPECT_EQ(reports.back().done, 8000u);
}

// A line "*.*" takes every name of its folder, folders and all below them,
// and the progress total counts what the archiver then packs.
TEST(RealArchiver, ProgressTotalIsWhatAWildcardLinePacks)
{
    TempFolder folder;
    folder.write("saves/slot1.sav", std::string(10'000, '1'));
    folder.write("saves/noext", std::string(30'000, 'n'));
    folder.write("saves/sub/deep.dat", std::string(70'000, 'd'));
    folder.write("backup/.keep", "");
    const ArchiveSettings settings{folder / "backup/", "a", ""};
    const auto archiver = linkedArchiver();

    std::uint64_t total = 0;
    ArchiveOperation backup =
        backupOperation(*archiver, [&](const ArchiveProgress& progress) { total = progress.total; });
    backup.run(backupTask(settings, game("Game", folder / "saves/", {"*.*"})), 1, 1);
    ASSERT_TRUE(backup.result().failures.empty());
    EXPECT_EQ(total, 110'000u);
    EXPECT_EQ(unpackedBytes(*archiver, folder / "backup/Game.lzh"), 110'000u);
}

// Failures provoked from outside reach the notice in Japanese, with the path.
TEST(RealArchiver, FailuresFromOutsideHaveJapaneseReasons)
{
    TempFolder folder;
    folder.write("saves/a.sav", std::string(5000, 'a'));
    folder.write("backup/Cut.lzh", "");
    std::filesystem::create_directories(folder / "backup/Folder.lzh");
    std::filesystem::create_directories(folder / "saves/sub.sav");
    const ArchiveSettings settings{folder / "backup/", "a", "-n"};
    const auto archiver = linkedArchiver();

    // A folder in the archive's place, for the backup and for the restore.
    ArchiveOperation backup = backupOperation(*archiver, {});
    backup.run(backupTask(settings, game("Folder", folder / "saves/", {"a.sav"})), 1, 2);
    backup.run(backupTask(settings, game("Good", folder / "saves/", {"a.sav"})), 2, 2);
    ArchiveOperation restore = restoreOperation(*archiver, {});
    restore.run(restoreTask(settings, archiveNamed("Folder")), 1, 3);
    // A cut archive.
    restore.run(restoreTask(settings, archiveNamed("Cut")), 2, 3);
    std::string good = folder.read("backup/Good.lzh");
    folder.write("backup/Good.lzh", good.substr(0, good.size() / 2));
    restore.run(restoreTask(settings, archiveNamed("Good")), 3, 3);

    const std::string notAFile =
        "アーカイブの場所にファイルでないものがあります（" + folder / "backup/Folder.lzh" + "）";
    EXPECT_EQ(reasons(backup.result()), std::vector<std::string>{notAFile});
    EXPECT_EQ(reasons(restore.result()),
        (std::vector<std::string>{notAFile,
            "アーカイブ " + folder / "backup/Cut.lzh" + " が壊れています（途中で切れています）",
            "アーカイブ " + folder / "backup/Good.lzh" + " が壊れています（途中で切れています）"}));
}
