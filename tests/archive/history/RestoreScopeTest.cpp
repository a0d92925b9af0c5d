#include "SaveSet.h"

#include "archive/ArchiveMembers.h"
#include "archive/HistoryName.h"
#include "archive/RestoreSafety.h"
#include "archive/RestoreScope.h"
#include "catalogue/DefinitionScan.h"

#include <gtest/gtest.h>

using vesk::GameEntry;

namespace {

unlha::ListedMember member(const std::string& path)
{
    return {path, 0, path.ends_with("/")};
}

GameEntry definition(const std::string& folder, const std::vector<std::string>& fileLines)
{
    return {"Sample Quest", folder, "check.dat", fileLines};
}

// The steps before restoring the game's archive from the backup folder.
std::optional<std::string> prepare(const SaveSet& set)
{
    vesk::PreparedRestore prepared;
    return vesk::prepareRestore(
        SaveSet::archiver(), {set.definitionFolder(), 5}, set.backupFolder(), set.title(), set.archive(), 0, prepared);
}

}  // namespace

TEST(RestoreScope, OnlyWhatTheFileLinesName)
{
    struct Case {
        const char* member;
        std::vector<std::string> fileLines;
        bool allowed;
    };
    const Case cases[] = {
        {"/S/save/first.sav", {"first.sav"}, true},
        {"/S/save/slot/1.sav", {"slot"}, true},
        // Inside the save folder, but named by no file line: the game's own program.
        {"/S/save/game.exe", {"first.sav", "slot"}, false},
        {"/S/save/", {"first.sav"}, false},  // the folder itself is named by no file line
        {"/S/home/.bashrc", {"first.sav"}, false},
        {"/S/save2/first.sav", {"first.sav"}, false},  // a sibling that merely shares the prefix
        {"/S/save/../home/.bashrc", {"*.*"}, false},
        {"/S/save/./first.sav", {"first.sav"}, true},
        {"//S//save/first.sav", {"first.sav"}, true},
        // A file line may name a path beside the save folder.
        {"/S/config/settings.ini", {"../config/settings.ini"}, true},
        {"/S/config/other.ini", {"../config/settings.ini"}, false},
        {"/S/config/dir/inner.dat", {"../config/dir"}, true},
        // Patterns match as the archiver matches them, without regard to case.
        {"/S/config/a.ini", {"../config/*.INI"}, true},
        {"/S/config/sub/deep.ini", {"../config/s?b"}, true},
        {"/S/config/a.txt", {"../config/*.ini"}, false},
        {"/S/config/any.thing", {"../config/*.*"}, true},
        {"/etc/passwd", {"../config/*.*"}, false},
    };
    for (const Case& c : cases) {
        const auto refusal =
            vesk::restoreScopeRefusal("Sample Quest", {definition("/S/save/", c.fileLines)}, {member(c.member)});
        EXPECT_EQ(!refusal, c.allowed) << c.member;
        if (refusal) {
            EXPECT_NE(refusal->find(vesk::restoredPath(member(c.member))), std::string::npos) << *refusal;
        }
    }
}

// Where a destination really lands counts: a link inside the save folder
// that leads out of it takes nothing outside what the file lines name, while
// a save folder reached through a link (a Wine prefix's Documents) and a line
// that names a link restore as they were backed up.
TEST(RestoreScope, ContainedByRealPaths)
{
    SaveSet set;
    set.write("home/Documents/Game/save1.sav", "x");
    set.write("home/bin/tool", "x");
    std::filesystem::create_symlink(set.path() + "home", set.saveFolder() + "outside");
    std::filesystem::create_directories(set.path() + "prefix");
    std::filesystem::create_symlink(set.path() + "home/Documents", set.path() + "prefix/Documents");
    struct Case {
        std::string member;
        std::string folder;
        std::vector<std::string> fileLines;
        bool allowed;
    };
    const std::string wine = set.path() + "prefix/Documents/Game/";
    const Case cases[] = {
        {set.saveFolder() + "outside/bin/tool", set.saveFolder(), {"*.*"}, false},
        {set.saveFolder() + "outside/new.sav", set.saveFolder(), {"*"}, false},
        {set.saveFolder() + "outside/bin/tool", set.saveFolder(), {"outside"}, true},
        {wine + "save1.sav", wine, {"save1.sav"}, true},
        {wine + "slot/new.sav", wine, {"*.*"}, true},
        {wine + "../../../home/bin/tool", wine, {"*.*"}, false},
    };
    for (const Case& c : cases) {
        const auto refusal =
            vesk::restoreScopeRefusal("Sample Quest", {definition(c.folder, c.fileLines)}, {member(c.member)});
        EXPECT_EQ(!refusal, c.allowed) << c.member;
        if (refusal && c.member.find("outside") != std::string::npos) {
            EXPECT_NE(refusal->find(set.path() + "home/"), std::string::npos) << *refusal;
        }
    }
}

TEST(RestoreScope, AnyDefinitionOfTheTitleCountsAndNoneRefuses)
{
    const std::vector<GameEntry> two{definition("/S/one/", {"a"}), definition("/S/two/", {"b"})};
    EXPECT_FALSE(vesk::restoreScopeRefusal("Sample Quest", two, {member("/S/one/a"), member("/S/two/b")}));
    EXPECT_TRUE(vesk::restoreScopeRefusal("Sample Quest", two, {member("/S/one/a"), member("/S/three/c")}));
    const auto none = vesk::restoreScopeRefusal("Sample Quest", {}, {member("/S/one/a")});
    ASSERT_TRUE(none);
    EXPECT_NE(none->find("Sample Quest"), std::string::npos);
    EXPECT_FALSE(vesk::restoreScopeRefusal("Sample Quest", {}, {}));
}

TEST(RestoreScope, RelativeMembersGoBelowTheCurrentFolder)
{
    SaveSet set;
    std::filesystem::current_path(set.path());
    const std::vector<GameEntry> game{definition(set.saveFolder(), {"a.sav"})};
    EXPECT_FALSE(vesk::restoreScopeRefusal("Sample Quest", game, {member("save/a.sav")}));
    EXPECT_TRUE(vesk::restoreScopeRefusal("Sample Quest", game, {member("backup/a.sav")}));
}

TEST(DefinitionScan, FindsEveryWellFormedDefinitionOfTheTitleInstalledOrNot)
{
    SaveSet set;
    set.define({"first.sav"}, "a.txt");
    set.define({"second.sav"}, "b.TXT", set.path() + "elsewhere");
    set.write("DataFile/other.txt", "GSP-DATA\nOther Game\n/x\ncheck\n#EOF\n");
    set.write("DataFile/cut.txt", "GSP-DATA\nSample Quest\n");  // ends before its check-file line
    set.write("DataFile/notes.md", "GSP-DATA\nSample Quest\n/y\ncheck\n#EOF\n");
    const std::vector<GameEntry> found = vesk::definitionsTitled(set.definitionFolder(), "Sample Quest");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Folder, set.saveFolder());
    EXPECT_EQ(found[0].FileLines, std::vector<std::string>{"first.sav"});
    EXPECT_EQ(found[1].Folder, set.path() + "elsewhere/");
}

// One scan serves every title of an operation: the folder is read the first
// time, so a definition written afterwards is not seen by that scan.
TEST(DefinitionScan, OneReadingServesEveryTitle)
{
    SaveSet set;
    set.define({"first.sav"}, "a.txt");
    set.write("DataFile/other.txt", "GSP-DATA\nOther Game\n/x\ncheck\n#EOF\n");
    vesk::DefinitionScan scan(set.definitionFolder());
    ASSERT_EQ(scan.titled("Sample Quest").size(), 1u);
    EXPECT_EQ(scan.titled("Sample Quest")[0].FileLines, std::vector<std::string>{"first.sav"});
    set.write("DataFile/late.txt", "GSP-DATA\nLate\n/x\ncheck\n#EOF\n");
    EXPECT_EQ(scan.titled("Other Game").size(), 1u);
    EXPECT_TRUE(scan.titled("Late").empty());
    EXPECT_EQ(vesk::definitionsTitled(set.definitionFolder(), "Late").size(), 1u);
}

TEST(HistoryName, ArchivesInAHistoryFolderBelongToItsTitle)
{
    EXPECT_EQ(vesk::titleOfArchive("/b/", "Sample Quest"), "Sample Quest");
    EXPECT_EQ(vesk::historyFolderOfArchive("/b/", "Sample Quest"), "/b/history/Sample Quest/");
    EXPECT_EQ(vesk::titleOfArchive("/b/history/Sample Quest/", "2026-01-02 03.04.05"), "Sample Quest");
    EXPECT_EQ(vesk::titleOfArchive("/b/history/Sample Quest/", "2026-01-02 03.04.05 リストア前 (2)"), "Sample Quest");
    EXPECT_EQ(
        vesk::historyFolderOfArchive("/b/history/Sample Quest/", "2026-01-02 03.04.05"), "/b/history/Sample Quest/");
    // An archive put into a history folder by hand, or left there by a sync tool, is its title's too.
    EXPECT_EQ(vesk::titleOfArchive("/b/history/Sample Quest/", "Other"), "Sample Quest");
    EXPECT_EQ(vesk::titleOfArchive("/b/history/Sample Quest/", "Sample Quest.sync-conflict-20261213-091959-ICP7Y7U"),
        "Sample Quest");
    // Beside the archive, a sync tool's conflict copy is the game's, with the game's history.
    EXPECT_EQ(vesk::titleOfArchive("/b/", "Sample Quest.sync-conflict-20261213-091959-ICP7Y7U"), "Sample Quest");
    EXPECT_EQ(vesk::historyFolderOfArchive("/b/", "Sample Quest.sync-conflict-20261213-091959-ICP7Y7U"),
        "/b/history/Sample Quest/");
    // A stamp-named archive elsewhere is its own title.
    EXPECT_EQ(vesk::titleOfArchive("/b/", "2026-01-02 03.04.05"), "2026-01-02 03.04.05");
    EXPECT_EQ(vesk::titleOfArchive("/b/archive/Sample Quest/", "2026-01-02 03.04.05"), "2026-01-02 03.04.05");
}

// An archive dropped into the backup folder that names a file outside the
// game's save folder is refused before anything is written.
TEST(RestoreSafety, APlantedArchiveIsRefusedAndNothingIsWritten)
{
    SaveSet set;
    set.define({"first.sav"});
    set.save("first.sav", "saved");
    set.write("home/.bashrc", "planted");
    ASSERT_EQ(SaveSet::run("a -n -+ -x1 \"" + set.backupFolder() + "Sample Quest\" \"" + set.saveFolder() +
                  "first.sav\" \"" + set.path() + "home/.bashrc\""),
        0);
    set.write("home/.bashrc", "live");
    set.save("first.sav", "live save");

    const auto refusal = prepare(set);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find(set.path() + "home/.bashrc"), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find(set.saveFolder()), std::string::npos) << *refusal;
    EXPECT_FALSE(std::filesystem::exists(set.backupFolder() + "history"));
    EXPECT_EQ(set.read("home/.bashrc"), "live");
    EXPECT_EQ(set.read("save/first.sav"), "live save");
}

// A title that begins with "." (a hidden file, .Dot Quest.lzh) restores
// like any other.
TEST(RestoreSafety, AnArchiveOfTheGamesOwnFilesMayBeRestored)
{
    for (const char* title : {"Sample Quest", ".Dot Quest"}) {
        SaveSet set(title);
        set.define({"first.sav", "slot"});
        set.save("first.sav", "saved");
        set.save("slot/2.sav", "slot two");
        ASSERT_EQ(set.backUp({"first.sav", "slot"}), 0);
        set.save("first.sav", "changed", 1700000100);

        EXPECT_FALSE(prepare(set)) << title;
        ASSERT_EQ(SaveSet::restore(set.archive()), 0);
        EXPECT_EQ(set.read("save/first.sav"), "saved");
    }
}

TEST(RestoreSafety, AnUnreadableArchiveIsRefusedWithTheReason)
{
    SaveSet set;
    set.define({"first.sav"});
    set.write("backup/Sample Quest.lzh", "not an archive at all, but long enough to be read as one");
    const auto refusal = prepare(set);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, "アーカイブ " + set.archive() + " が壊れています（ヘッダーが壊れています）");
    std::filesystem::remove(set.archive());
    EXPECT_EQ(prepare(set), "アーカイブ " + set.archive() + " が見つかりません");
}
