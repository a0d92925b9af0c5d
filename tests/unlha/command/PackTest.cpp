/*
 * Drives the archiver's add and update commands through run and checks the results by reading the
 * archive back with unlha::ArchiveReader: member paths and their order, method ids, header levels,
 * stored times and restored contents. The Pack fixture gives each test a scratch folder holding
 * three saves and an empty backup folder. Commands name the archive without its extension, and the
 * tests expect it at that name plus .lzh. Several tests check cases that must leave an existing
 * archive byte for byte as it was: nothing to pack, nothing newer, a failed write, and damaged or
 * truncated input.
 */
#include <sys/resource.h>

#include <csignal>
#include <gtest/gtest.h>

#include "Support.h"
#include "unlha/command/ResultCode.h"
#include "unlha/format/Archive.h"

namespace {

namespace result = unlha::result;

// One member as read back: its stored path, its method id string such as -lh5-, and its
// modification time in whole seconds, as the update checks compare it.
struct Entry {
    std::string path;
    std::string method;
    std::int64_t mtime;
};

// Reads member headers until next() returns null, so the entries keep archive order, which is what
// the path comparisons below check.
std::vector<Entry> membersOf(const std::string& archive)
{
    std::vector<Entry> entries;
    unlha::ArchiveReader reader(archive);
    while (const unlha::Member* m = reader.next())
        entries.push_back({m->path, m->methodId, m->mtime});
    return entries;
}

std::vector<std::string> pathsOf(const std::string& archive)
{
    std::vector<std::string> paths;
    for (const Entry& e : membersOf(archive))
        paths.push_back(e.path);
    return paths;
}

// SetUp writes save1.dat (11 + 5000 = 5011 bytes), a random save2.dat and system.ini, and creates
// the backup folder the archive is written into.
class Pack : public ::testing::Test {
protected:
    Scratch dir;
    std::string save = dir / "save";
    std::string game = dir / "backup/Game";
    // The commands are given game, and the archive they produce or read is expected at game plus
    // .lzh.
    std::string archive = game + ".lzh";

    void SetUp() override
    {
        std::filesystem::create_directories(dir / "backup");
        writeText(save + "/save1.dat", "first save " + std::string(5000, 'a'));
        writeText(save + "/save2.dat", randomText(3000, 2));
        writeText(save + "/system.ini", "[system]\nvolume=3\n");
    }
};

TEST_F(Pack, BackupStoresAbsolutePathsAndSkipsMissingFiles)
{
    // gone.dat does not exist. It must be named in the log without failing the run, and the two
    // other saves keep their given order and absolute paths.
    const Outcome out =
        run(backupCommand("a", "", game, {save + "/save1.dat", save + "/gone.dat", save + "/save2.dat"}));
    EXPECT_EQ(out.code, result::Ok) << out.log;
    EXPECT_NE(out.log.find("gone.dat"), std::string::npos) << out.log;
    EXPECT_EQ(pathsOf(archive), (std::vector<std::string>{save + "/save1.dat", save + "/save2.dat"}));
    // No method switch is given, so -lh7- is the method expected by default.
    EXPECT_EQ(membersOf(archive)[0].method, "-lh7-");
}

TEST_F(Pack, WithoutFullPathsOnlyTheBaseName)
{
    // A plain a command line stores only the file's base name, unlike the absolute paths of
    // backupCommand.
    ASSERT_EQ(run("a " + q(game) + " " + q(save + "/save1.dat")).code, result::Ok);
    EXPECT_EQ(pathsOf(archive), std::vector<std::string>{"save1.dat"});
}

TEST_F(Pack, AFolderBringsEverythingBelowItWithFolderEntries)
{
    writeText(save + "/slot/a b.dat", "slot a");
    writeText(save + "/slot/deeper/c.dat", "slot c");
    // The trailing slash packs the folder itself. Members come out in name order, with each folder
    // entry (ending in '/') ahead of its contents, so slot/ and its files come before system.ini.
    ASSERT_EQ(run("a -z " + q(game) + " " + q(save + "/")).code, result::Ok);
    EXPECT_EQ(pathsOf(archive),
        (std::vector<std::string>{"save/", "save/save1.dat", "save/save2.dat", "save/slot/", "save/slot/a b.dat",
            "save/slot/deeper/", "save/slot/deeper/c.dat", "save/system.ini"}));
    const auto members = membersOf(archive);
    // Folder entries carry -lhd-, and in this run the first file is expected as -lh0-.
    EXPECT_EQ(members[0].method, "-lhd-");
    EXPECT_EQ(members[1].method, "-lh0-");
}

TEST_F(Pack, MethodAndHeaderSwitchesReachTheArchive)
{
    for (const std::string level : {"0", "1", "2"}) {
        // Removing the archive makes each pass create a new one, so the first member read was
        // packed at this pass's -h level.
        std::filesystem::remove(archive);
        ASSERT_EQ(run("a -o5 -h" + level + " " + q(game) + " " + q(save + "/save1.dat")).code, result::Ok);
        unlha::ArchiveReader reader(archive);
        const unlha::Member* m = reader.next();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->methodId, "-lh5-");
        EXPECT_EQ(m->headerLevel, std::stoi(level));
    }
}

TEST_F(Pack, AddReplacesTheSamePathAndKeepsTheOthers)
{
    ASSERT_EQ(run(backupCommand("a", "-n", game, {save + "/save1.dat", save + "/save2.dat"})).code, result::Ok);
    // Changing save2.dat between the runs shows that the second run's member replaced the first
    // instead of being added beside it.
    writeText(save + "/save2.dat", "second version");
    const Outcome out = run(backupCommand("a", "-n", game, {save + "/save2.dat", save + "/system.ini"}));
    ASSERT_EQ(out.code, result::Ok) << out.log;
    // The replaced member keeps its place, and system.ini is appended after it.
    EXPECT_EQ(
        pathsOf(archive), (std::vector<std::string>{save + "/save1.dat", save + "/save2.dat", save + "/system.ini"}));
    // Deleting the saves makes the restore recreate both files from the archive alone.
    std::filesystem::remove_all(save);
    ASSERT_EQ(run(restoreCommand("-n", archive)).code, result::Ok);
    EXPECT_EQ(readText(save + "/save2.dat"), "second version");
    EXPECT_EQ(readText(save + "/save1.dat"), "first save " + std::string(5000, 'a'));
}

// A save that became a folder (or a folder that became a file) replaces its
// old member: an archive with both could never be restored.
TEST_F(Pack, AFileAndAFolderOfOnePathReplaceEachOther)
{
    ASSERT_EQ(run(backupCommand("a", "-n", game, {save + "/save1.dat", save + "/save2.dat"})).code, result::Ok);
    std::filesystem::remove(save + "/save2.dat");
    // save2.dat is now a folder holding inner.dat, where a file of that name was archived before.
    writeText(save + "/save2.dat/inner.dat", "now a folder");
    Outcome out = run(backupCommand("a", "-n", game, {save + "/save1.dat", save + "/save2.dat"}));
    ASSERT_EQ(out.code, result::Ok) << out.log;
    // The old file member is gone, and the folder entry and its file take its place.
    EXPECT_EQ(pathsOf(archive),
        (std::vector<std::string>{save + "/save1.dat", save + "/save2.dat/", save + "/save2.dat/inner.dat"}));
    std::filesystem::remove_all(save);
    out = run(restoreCommand("-n", archive));
    ASSERT_EQ(out.code, result::Ok) << out.log;
    EXPECT_EQ(readText(save + "/save2.dat/inner.dat"), "now a folder");

    // Turning the folder back into a file must drop both the folder entry and inner.dat.
    std::filesystem::remove_all(save + "/save2.dat");
    writeText(save + "/save2.dat", "a file again");
    out = run(backupCommand("a", "-n", game, {save + "/save2.dat"}));
    ASSERT_EQ(out.code, result::Ok) << out.log;
    EXPECT_EQ(pathsOf(archive), (std::vector<std::string>{save + "/save1.dat", save + "/save2.dat"}));
}

TEST_F(Pack, UpdatePacksOnlyNewerFiles)
{
    // Both saves get a known time, so the second run has stored times to compare against.
    setMtime(save + "/save1.dat", 1'600'000'000);
    setMtime(save + "/save2.dat", 1'600'000'000);
    ASSERT_EQ(run(backupCommand("u", "-n", game, {save + "/save1.dat", save + "/save2.dat"})).code, result::Ok);

    writeText(save + "/save1.dat", "newer");
    // save1.dat is 100 seconds newer than its member and is replaced. save2.dat has new bytes but
    // an older time, 1,500,000,000, so its member stays.
    setMtime(save + "/save1.dat", 1'600'000'100);
    writeText(save + "/save2.dat", "changed but older");
    setMtime(save + "/save2.dat", 1'500'000'000);
    const Outcome out =
        run(backupCommand("u", "-n", game, {save + "/save1.dat", save + "/save2.dat", save + "/system.ini"}));
    ASSERT_EQ(out.code, result::Ok) << out.log;
    const auto members = membersOf(archive);
    ASSERT_EQ(members.size(), 3u);
    // members[1] keeping 1,600,000,000, and the extracted save2.dat keeping its first random text,
    // show that the time decides, not the changed content.
    EXPECT_EQ(members[0].mtime, 1'600'000'100);
    EXPECT_EQ(members[1].mtime, 1'600'000'000);
    EXPECT_EQ(members[2].path, save + "/system.ini");

    const Scratch out2;
    // Absolute member paths are extracted below out2, so each save is read at out2 followed by its
    // full path.
    ASSERT_EQ(run("x " + q(archive) + " " + q(out2.path() + "/")).code, result::Ok);
    EXPECT_EQ(readText(out2.path() + save + "/save1.dat"), "newer");
    EXPECT_EQ(readText(out2.path() + save + "/save2.dat"), randomText(3000, 2));
}

// A game that saves twice within one second: the second save is newer, though
// its whole seconds are the same. A member whose header keeps only seconds
// (level 1) is compared in seconds.
TEST_F(Pack, UpdateSeesChangesWithinTheSameSecond)
{
    struct Case {
        const char* level;
        long storedNs, laterNs;
        bool packed;
    };
    // Worked cases within second 1,600,000,000. With -h2, going from 0.1 s to 0.6 s is packed.
    // With -h2, going from 0.6 s to 50 ns later, or to the same time, is not. With -h1, going from
    // 0.1 s to 0.6 s is not, since both times fall in one second.
    for (const Case& c : {Case{"-h2", 100'000'000, 600'000'000, true}, Case{"-h2", 600'000'000, 600'000'050, false},
             Case{"-h2", 600'000'000, 600'000'000, false}, Case{"-h1", 100'000'000, 600'000'000, false}}) {
        SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.storedNs) + " " + std::to_string(c.laterNs));
        // Each case starts without an archive, so the first run always stores the save fresh.
        std::filesystem::remove(archive);
        const std::string path = save + "/save1.dat";
        writeText(path, "first");
        const timespec stored[2] = {{1'600'000'000, c.storedNs}, {1'600'000'000, c.storedNs}};
        ::utimensat(AT_FDCWD, path.c_str(), stored, 0);
        ASSERT_EQ(run("u -n -x1 " + std::string(c.level) + " " + q(game) + " " + q(path)).code, result::Ok);
        writeText(path, "again");
        const timespec later[2] = {{1'600'000'000, c.laterNs}, {1'600'000'000, c.laterNs}};
        ::utimensat(AT_FDCWD, path.c_str(), later, 0);
        const Outcome out = run("u -n -x1 " + std::string(c.level) + " " + q(game) + " " + q(path));
        ASSERT_EQ(out.code, result::Ok) << out.log;
        // The log line "replaced: " plus the path is the sign that the second run packed the save
        // again.
        EXPECT_EQ(out.log.find("replaced: " + path) != std::string::npos, c.packed) << out.log;
    }
}

TEST_F(Pack, UpdateWithNothingNewerLeavesTheArchiveAlone)
{
    ASSERT_EQ(run(backupCommand("u", "", game, {save + "/save1.dat"})).code, result::Ok);
    // An old, exact time on the archive exposes any rewrite: after the run, the inode, this time
    // and the bytes must all be unchanged.
    setMtime(archive, 1'000'000'000);
    struct stat before { };
    ::stat(archive.c_str(), &before);
    const std::string bytes = readText(archive);

    const Outcome out = run(backupCommand("u", "", game, {save + "/save1.dat"}));
    EXPECT_EQ(out.code, result::Ok) << out.log;
    struct stat after { };
    ::stat(archive.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, 1'000'000'000);
    EXPECT_EQ(readText(archive), bytes);
}

TEST_F(Pack, NothingToPackCreatesNoArchive)
{
    // Both runs find nothing to pack, one because every source is missing and one because none is
    // given, and neither may create an archive.
    EXPECT_EQ(run(backupCommand("a", "", game, {save + "/gone1", save + "/gone2"})).code, result::NothingToPack);
    EXPECT_EQ(run(backupCommand("u", "-n", game, {})).code, result::NothingToPack);
    EXPECT_FALSE(exists(archive));
    // With an archive already there, it stays as it was.
    ASSERT_EQ(run(backupCommand("a", "", game, {save + "/save1.dat"})).code, result::Ok);
    const std::string bytes = readText(archive);
    // With an archive present, a run whose only source is missing ends Ok yet leaves the archive's
    // bytes untouched.
    EXPECT_EQ(run(backupCommand("a", "", game, {save + "/gone1"})).code, result::Ok);
    EXPECT_EQ(readText(archive), bytes);
}

TEST_F(Pack, WildcardsInTheLastComponent)
{
    // *.DAT matches the two .dat saves despite the case difference, while *.* also takes
    // system.ini, giving three members.
    ASSERT_EQ(run("a " + q(game) + " " + q(save + "/*.DAT")).code, result::Ok);
    EXPECT_EQ(pathsOf(archive), (std::vector<std::string>{"save1.dat", "save2.dat"}));
    std::filesystem::remove(archive);
    ASSERT_EQ(run("a " + q(game) + " " + q(save + "/*.*")).code, result::Ok);
    EXPECT_EQ(pathsOf(archive).size(), 3u);
}

TEST_F(Pack, ALeftoverFolderOfTheSameNameMakesAnArchiveNotWritable)
{
    // A folder already stands where the archive file would go.
    std::filesystem::create_directories(archive);
    EXPECT_EQ(run(backupCommand("a", "", game, {save + "/save1.dat"})).code, result::ArchiveNotWritable);
    // notafolder is a plain file, so notafolder/Game names an archive whose parent cannot hold it.
    writeText(dir / "notafolder", "");
    EXPECT_EQ(
        run(backupCommand("a", "", dir / "notafolder/Game", {save + "/save1.dat"})).code, result::ArchiveNotWritable);
}

TEST_F(Pack, AFailedWriteLeavesTheOldArchiveAndNoTemporary)
{
    ASSERT_EQ(run(backupCommand("a", "", game, {save + "/save1.dat"})).code, result::Ok);
    const std::string before = readText(archive);
    // big.dat is large random text, so the new archive must grow past the 64 KiB limit set below.
    writeText(save + "/big.dat", randomText(200'000, 9));

    // A file size limit stands in for a full disk: writes past it fail.
    std::signal(SIGXFSZ, SIG_IGN);
    // The old limit is kept so it can be restored right after the run, before any check reads or
    // writes files.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 64 * 1024 = 65,536 bytes, and only the soft limit is lowered.
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const Outcome out = run(backupCommand("a", "", game, {save + "/save1.dat", save + "/big.dat"}));
    ::setrlimit(RLIMIT_FSIZE, &old);

    // The run must fail as not writable, keep the old archive's bytes, and leave only Game.lzh in
    // the backup folder.
    EXPECT_EQ(out.code, result::ArchiveNotWritable) << out.log;
    EXPECT_EQ(readText(archive), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "backup"), {}), 1) << "temporary left behind";
}

TEST_F(Pack, ADamagedArchiveIsNotOverwritten)
{
    // Text that is not an LZH archive must make the run fail as not readable rather than be
    // replaced.
    writeText(archive, "this is not an LZH archive at all, just text that is long enough");
    EXPECT_EQ(run(backupCommand("a", "", game, {save + "/save1.dat"})).code, result::ArchiveNotReadable);
    EXPECT_EQ(readText(archive), "this is not an LZH archive at all, just text that is long enough");
}

TEST_F(Pack, AnArchiveBehindALinkIsReplacedWhereItLives)
{
    const std::string real = dir / "elsewhere/real.lzh";
    std::filesystem::create_directories(dir / "elsewhere");
    ASSERT_EQ(run("a " + q(real) + " " + q(save + "/save1.dat")).code, result::Ok);
    // Game.lzh becomes a symbolic link to real.lzh. Adding through it must write the new member
    // into real.lzh and leave the link in place.
    std::filesystem::create_symlink(real, archive);
    ASSERT_EQ(run("a " + q(game) + " " + q(save + "/save2.dat")).code, result::Ok);
    EXPECT_TRUE(std::filesystem::is_symlink(archive));
    EXPECT_EQ(pathsOf(real), (std::vector<std::string>{"save1.dat", "save2.dat"}));
}

TEST_F(Pack, ATruncatedArchiveIsNotOverwritten)
{
    ASSERT_EQ(run(backupCommand("a", "-z", game, {save + "/save1.dat", save + "/save2.dat"})).code, result::Ok);
    const std::string whole = readText(archive);
    // A missing end marker alone is a clean end; cutting into data is not.
    for (const std::size_t cut : {std::size_t{2}, std::size_t{100}, whole.size() - 30}) {
        const std::string truncated = whole.substr(0, whole.size() - cut);
        writeText(archive, truncated);
        EXPECT_EQ(run(backupCommand("a", "", game, {save + "/system.ini"})).code, result::ArchiveNotReadable) << cut;
        EXPECT_TRUE(readText(archive) == truncated) << cut;
    }
}

TEST_F(Pack, TheArchiveIsNeverItsOwnMember)
{
    writeText(dir / "backup/other.txt", "x");
    ASSERT_EQ(run("a " + q(game) + " " + q(save + "/save1.dat")).code, result::Ok);
    ASSERT_EQ(run("a " + q(game) + " " + q(dir / "backup")).code, result::Ok);
    // Packing the backup folder that holds Game.lzh lists the folder and other.txt after
    // save1.dat, but never the archive itself.
    EXPECT_EQ(pathsOf(archive), (std::vector<std::string>{"save1.dat", "backup/", "backup/other.txt"}));
}

}  // namespace
