/*
 * Checks how an archive written under one user's save folder is moved to the folder today's
 * definition names. `vesk::relocationOf` accepts a definition and listed members and yields a
 * `Relocation` only when every member fits the definition's file lines below a single other
 * folder. `vesk::relocated` then rewrites member paths from `from` to `to`. The `NewHome` fixture
 * runs the whole restore end to end: back up as ann, remove ann's folder, define the game as bob,
 * then restore. The restore reports each relocated archive through a shared vector it is handed
 * before the run.
 */
#include "SaveSet.h"

#include "archive/ArchiveMembers.h"
#include "archive/ArchiveOperation.h"
#include "archive/HistorySteps.h"
#include "archive/Relocation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using vesk::GameEntry;
using vesk::Relocation;

namespace {

// Builds a listed member whose folder flag is set only when the path ends in "/"; the middle field
// is always zero.
unlha::ListedMember member(const std::string& path)
{
    return {path, 0, path.ends_with("/")};
}

// The folder keeps its trailing slash, while the `Relocation` values below carry none.
GameEntry definition(const std::string& folder, const std::vector<std::string>& fileLines)
{
    return {"G", folder, "check.dat", fileLines};
}

}  // namespace

TEST(Relocation, OnlyTheFoldersLayoutUnderOneOtherFolderIsRelocated)
{
    const GameEntry bob = definition("/home/bob/.local/share/G/", {"system.dat", "slot?.sav", "data", "cfg/*.INI"});
    // The expected relocation for most cases: ann's folder to bob's, both written without a
    // trailing slash.
    const Relocation fromAnn{"/home/ann/.local/share/G", "/home/bob/.local/share/G"};
    const std::string ann = "/home/ann/.local/share/G/";
    // For "/old/G/data/data", taking the member as the file line "data" leaves the old folder
    // "/old/G/data", while taking it as "data" inside folder "data" leaves "/old/G". The case
    // expects the longer one.
    const struct {
        const char* what;
        std::vector<std::string> members;
        std::optional<Relocation> expected;
    } cases[] = {
        {"the named files", {ann + "system.dat", ann + "slot1.sav"}, fromAnn},
        {"below a named folder, a pattern without regard to case",
            {ann + "data/deep/x.bin", ann + "cfg/a.ini", ann + "data/"}, fromAnn},
        {"the same name twice in the path takes the longer old folder", {"/old/G/data/data"},
            Relocation{"/old/G/data", "/home/bob/.local/share/G"}},
        {"two old folders", {ann + "system.dat", "/home/carl/G/slot1.sav"}, std::nullopt},
        {"a member the file lines do not name", {ann + "system.dat", ann + ".bashrc"}, std::nullopt},
        {"a planted file", {"/etc/passwd"}, std::nullopt},
        {"a folder member outside the old folder", {ann + "system.dat", "/etc/"}, std::nullopt},
        {"the root as the old folder", {"/system.dat"}, std::nullopt},
        {"already in today's folder", {"/home/bob/.local/share/G/system.dat"}, std::nullopt},
        {"no members", {}, std::nullopt},
    };
    // Each case turns its paths into listed members and compares only whether a relocation was
    // found, then `from` and `to` when both exist.
    for (const auto& c : cases) {
        std::vector<unlha::ListedMember> members;
        for (const std::string& path : c.members)
            members.push_back(member(path));
        const std::optional<Relocation> found = vesk::relocationOf(bob, members);
        EXPECT_EQ(found.has_value(), c.expected.has_value()) << c.what;
        if (found && c.expected) {
            EXPECT_EQ(found->from, c.expected->from) << c.what;
            EXPECT_EQ(found->to, c.expected->to) << c.what;
        }
    }
    // A definition with no file lines names nothing, so even a member plainly below another folder
    // yields no relocation.
    EXPECT_FALSE(vesk::relocationOf(definition("/home/bob/G/", {}), {member(ann + "system.dat")}));
    // `relocated` swaps the `from` prefix for `to`, so ann's ".../G/data/x.bin" lands at the same
    // relative place under bob's folder.
    EXPECT_EQ(
        vesk::relocated({member(ann + "data/x.bin")}, fromAnn).front().path, "/home/bob/.local/share/G/data/x.bin");
}

namespace {

// A game backed up by one user (saves under ann/G) and restored by another,
// whose definition names bob/G, through the restore the window runs.
struct NewHome : SaveSet {
    std::string oldFolder() const { return path() + "ann/G/"; }
    std::string newFolder() const { return path() + "bob/G/"; }

    // Each file gets the fixed time 1700000000 so the restored time can be checked. Its quoted
    // absolute path is appended to the backup arguments, and a nonzero archiver result stops the
    // test.
    void backUpAsAnn(const std::vector<std::pair<std::string, std::string>>& files) const
    {
        std::string args;
        for (const auto& [name, contents] : files) {
            write("ann/G/" + name, contents);
            setTime("ann/G/" + name, 1700000000);
            args += "\"" + oldFolder() + name + "\" ";
        }
        ASSERT_EQ(run(vesk::backupCommandLine("a", "-n", backupFolder(), title(), args)), 0);
    }

    // The definition folder is given without a trailing slash, unlike `newFolder()`.
    void defineAsBob(const std::vector<std::string>& fileLines) const
    {
        define(fileLines, "game.txt", path() + "bob/G");
    }

    // `noted` is shared with the safety step, which appends to it during `run`. It is copied out
    // only after the run, and `result()` is read after the run too.
    vesk::OperationResult restore(std::vector<vesk::RelocatedArchive>& relocated) const
    {
        auto noted = std::make_shared<std::vector<vesk::RelocatedArchive>>();
        vesk::ArchiveOperation operation = vesk::restoreOperation(
            archiver(), {}, vesk::restoreSafety(archiver(), backupFolder(), {definitionFolder(), 5, noted}));
        operation.run(vesk::restoreTask({backupFolder(), "a", "-n"}, vesk::archiveNamed(title())), 1, 1);
        relocated = *noted;
        return operation.result();
    }
};

}  // namespace

// After a move to a new home, the player's own archive comes back into the
// new save folder byte for byte, with its times; the live files it replaces
// are kept first, and no staging folder is left behind, nor an old one.
TEST(Relocation, AnArchiveFromAnotherHomeIsRestoredIntoTodaysFolder)
{
    NewHome set;
    // The second file is large and nested under "data", so the byte-for-byte check covers more
    // than a tiny member in the top folder.
    set.backUpAsAnn({{"system.dat", "system bytes"}, {"data/slot1.sav", std::string(70000, 'x') + "slot"}});
    // Removing ann's tree means the old folder no longer exists when the restore runs.
    std::filesystem::remove_all(set.path() + "ann");
    set.defineAsBob({"system.dat", "data"});
    set.write("bob/G/system.dat", "bob's live file");
    // A stage left behind by a killed restore goes, and only its link.
    std::filesystem::create_directories(set.newFolder() + ".vesk-relocation-old/x");
    std::filesystem::create_directory_symlink(set.newFolder(), set.newFolder() + ".vesk-relocation-old/x/G");

    std::vector<vesk::RelocatedArchive> relocated;
    const vesk::OperationResult result = set.restore(relocated);

    EXPECT_TRUE(result.failures.empty()) << result.failures.front().reason;
    EXPECT_EQ(set.read("bob/G/system.dat"), "system bytes");
    EXPECT_EQ(set.read("bob/G/data/slot1.sav"), std::string(70000, 'x') + "slot");
    struct stat info { };
    ASSERT_EQ(stat((set.newFolder() + "data/slot1.sav").c_str(), &info), 0);
    // The restored member keeps the time written at backup, not the time of the restore.
    EXPECT_EQ(info.st_mtime, 1700000000);
    EXPECT_FALSE(std::filesystem::exists(set.path() + "ann"));
    // Only the two restored names remain, so the stage folder was removed.
    EXPECT_EQ(SaveSet::namesIn(set.newFolder()), (std::vector<std::string>{"data", "system.dat"}));
    ASSERT_EQ(relocated.size(), 1u);
    EXPECT_EQ(relocated[0].relocation.from, set.path() + "ann/G");
    EXPECT_EQ(relocated[0].relocation.to, set.path() + "bob/G");
    // The safety copy holds bob's live file as it was.
    const std::vector<std::string> kept = SaveSet::namesIn(set.backupFolder() + "history/Sample Quest");
    ASSERT_EQ(kept.size(), 1u);
    const auto members = SaveSet::archiver().members(set.backupFolder() + "history/Sample Quest/" + kept[0]).members;
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(vesk::restoredPath(members[0]), set.newFolder() + "system.dat");
}

// Anything but the folder's layout under one other folder is refused as
// before, and nothing is written.
TEST(Relocation, APlantedArchiveIsStillRefused)
{
    NewHome set;
    // ".bashrc" is named by no file line, so no relocation is found and the scope check refuses
    // the archive.
    set.backUpAsAnn({{"system.dat", "system bytes"}, {".bashrc", "planted"}});
    set.defineAsBob({"system.dat"});
    set.write("bob/G/system.dat", "live");

    std::vector<vesk::RelocatedArchive> relocated;
    const vesk::OperationResult result = set.restore(relocated);

    ASSERT_EQ(result.failures.size(), 1u);
    // The refusal reason must contain this text. No relocation is reported, the live file and
    // folder are untouched, and no history folder is created.
    EXPECT_NE(result.failures[0].reason.find("の外にあるため書き戻せません"), std::string::npos);
    EXPECT_TRUE(relocated.empty());
    EXPECT_EQ(set.read("bob/G/system.dat"), "live");
    EXPECT_EQ(SaveSet::namesIn(set.newFolder()), std::vector<std::string>{"system.dat"});
    EXPECT_FALSE(std::filesystem::exists(set.backupFolder() + "history"));
}
