/*
 * Exercises extraction and restore from the command line, chiefly that a restore is all or
 * nothing. A damaged, cut, refused or oversized archive, a failed write or an awkward link must
 * leave every live file as it was, with no temporary or new folder left behind. The Extract
 * fixture writes two save files under a deep path with spaces and non-ASCII names, and backUp
 * packs them so that members keep their whole path. Other tests build archives with
 * unlha::ArchiveWriter, lower process limits or install a free-space probe, and filesBelow lets
 * them compare the exact set of entries left on disk.
 */
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>

#include "Support.h"
#include "tests/unlha/support/FileContents.h"
#include "unlha/command/Files.h"
#include "unlha/command/ResultCode.h"
#include "unlha/command/Room.h"
#include "unlha/format/Archive.h"

namespace {

namespace result = unlha::result;

// Returns every file and folder beneath folder, recursively, as full paths sorted so tests can
// compare exact lists. Any leftover temporary or extra folder changes the result.
std::vector<std::string> filesBelow(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Extract : public ::testing::Test {
protected:
    // dir must stay first: members are initialised in declaration order, and save and archive are
    // built from it.
    Scratch dir;
    std::string save = dir / "home/user/Saved Games/ゲーム";
    std::string archive = dir / "backup/ゲーム v1.2.lzh";
    // first is 20 000 bytes of random text and second is 30 003 bytes (30 000 z then "end"). Their
    // sizes drive the disk-space and file-size-limit tests.
    std::string first = randomText(20'000, 1);
    std::string second = std::string(30'000, 'z') + "end";

    // Runs before each test, making the backup folder and both live save files.
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "backup");
        writeText(save + "/slot 1.sav", first);
        writeText(save + "/slot 2.sav", second);
    }

    // Packs both save files into backup/ゲーム v1.2, which becomes the archive path once .lzh is
    // added. Extra switches go before the fixed ones.
    void backUp(const std::string& switches = "")
    {
        const Outcome out = run("a " + switches + " -+ -x1 " + q(dir / "backup/ゲーム v1.2") + " " +
            q(save + "/slot 1.sav") + " " + q(save + "/slot 2.sav") + " ");
        ASSERT_EQ(out.code, result::Ok) << out.log;
    }
};

TEST_F(Extract, RestoreGoesBackToTheAbsolutePathsCreatingFolders)
{
    backUp();
    // Removing the whole home tree forces the restore to recreate every folder on the way.
    std::filesystem::remove_all(dir / "home");
    const Outcome out = run(restoreCommand("", archive));
    ASSERT_EQ(out.code, result::Ok) << out.log;
    EXPECT_EQ(readText(save + "/slot 1.sav"), first);
    EXPECT_EQ(readText(save + "/slot 2.sav"), second);
}

TEST_F(Extract, RestoreOverwritesLiveFilesAndLeavesNoTemporaries)
{
    backUp("-n");
    writeText(save + "/slot 1.sav", "played on");
    // An empty live file must also be replaced, and filesBelow shows no temporary stayed beside
    // the two.
    writeText(save + "/slot 2.sav", "");
    ASSERT_EQ(run(restoreCommand("-n", archive)).code, result::Ok);
    EXPECT_EQ(readText(save + "/slot 1.sav"), first);
    EXPECT_EQ(readText(save + "/slot 2.sav"), second);
    EXPECT_EQ(filesBelow(save), (std::vector<std::string>{save + "/slot 1.sav", save + "/slot 2.sav"}));
}

TEST_F(Extract, TimesAndPermissionsComeBack)
{
    ::chmod((save + "/slot 1.sav").c_str(), 0640);
    ::chmod((save + "/slot 2.sav").c_str(), 0755);
    // Three different modes, plus set times on one file and on the save folder itself.
    writeText(save + "/slot 3.sav", "usual");
    ::chmod((save + "/slot 3.sav").c_str(), 0644);
    setMtime(save + "/slot 1.sav", 1'234'567'890);
    // The folder's time is checked too, so the restore must set it after writing the files inside,
    // since creating files in a folder changes its modification time.
    setMtime(save, 1'111'111'111);
    ASSERT_EQ(run("a -x1 " + q(dir / "backup/ゲーム v1.2") + " " + q(save)).code, result::Ok);
    std::filesystem::remove_all(dir / "home");
    // The usual mode is stored by leaving it out; it still comes back exactly,
    // not as the umask of the moment would make it.
    const mode_t oldMask = ::umask(077);
    // The old mask is put back straight after the run, before any assertion can end the test
    // early.
    const Outcome out = run(restoreCommand("", archive));
    ::umask(oldMask);
    ASSERT_EQ(out.code, result::Ok) << out.log;
    struct stat st { };
    ASSERT_EQ(::stat((save + "/slot 3.sav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat((save + "/slot 1.sav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'234'567'890);
    ASSERT_EQ(::stat((save + "/slot 2.sav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(mtimeOf(save), 1'111'111'111);
}

// Enough live files that their flushes run on several threads at once.
TEST_F(Extract, RestoreOverManyLiveFiles)
{
    std::vector<std::string> saved;
    // Forty files ranging from 100 bytes (i = 0) up to 100 + 997 × 39 = 38 983 bytes, each random
    // text keyed by its index.
    for (int i = 0; i < 40; ++i) {
        const std::string path = save + "/many/" + std::to_string(i) + ".sav";
        saved.push_back(randomText(static_cast<std::size_t>(100 + 997 * i), static_cast<unsigned>(i)));
        writeText(path, saved.back());
    }
    ASSERT_EQ(run("a -x1 " + q(dir / "backup/ゲーム v1.2") + " " + q(save + "/many")).code, result::Ok);
    // Every live file is overwritten, so all forty must be replaced.
    for (int i = 0; i < 40; ++i)
        writeText(save + "/many/" + std::to_string(i) + ".sav", "played on");
    const Outcome out = run(restoreCommand("-n", archive));
    ASSERT_EQ(out.code, result::Ok) << out.log;
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(readText(save + "/many/" + std::to_string(i) + ".sav"), saved[i]) << i;
    // Exactly forty entries means no temporary is left.
    EXPECT_EQ(filesBelow(save + "/many").size(), 40u);
}

// More members than the process may hold files open: the restore works in
// batches, named or not, and leaves no temporary behind.
TEST_F(Extract, MoreMembersThanOpenFilesAllowed)
{
    // 300 members against a limit of 100 open files, so the restore cannot hold one file open per
    // member.
    constexpr int Members = 300;
    constexpr rlim_t Limit = 100;
    for (int i = 0; i < Members; ++i)
        writeText(save + "/many/" + std::to_string(i) + ".sav", "saved " + std::to_string(i));
    ASSERT_EQ(run("a -n -x1 " + q(dir / "backup/ゲーム v1.2") + " " + q(save + "/many")).code, result::Ok);
    // One round with unnamed temporaries and one with named temporaries.
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named);
        // Every even-numbered live file is changed, so half the members replace a differing file
        // in each round.
        for (int i = 0; i < Members; i += 2)
            writeText(save + "/many/" + std::to_string(i) + ".sav", "played on");
        // The lowered limit cannot be raised again, so the restore runs in a child.
        const pid_t child = ::fork();
        // The child lowers both the soft and the hard limit and picks the temporary kind. It exits
        // with the restore's result code, or with 99 if the limit could not be set. The parent
        // keeps its own limit and setting.
        if (child == 0) {
            const rlimit files{Limit, Limit};
            unlha::setNamedTemporaries(named);
            ::_exit(::setrlimit(RLIMIT_NOFILE, &files) == 0 ? run(restoreCommand("-n", archive)).code : 99);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), result::Ok);
        for (int i = 0; i < Members; ++i)
            ASSERT_EQ(readText(save + "/many/" + std::to_string(i) + ".sav"), "saved " + std::to_string(i)) << i;
        // 300 entries exactly: all members are back and no temporary is left.
        EXPECT_EQ(filesBelow(save + "/many").size(), std::size_t{Members});
    }
}

TEST_F(Extract, TheArchiveIsFoundWhateverTheCaseOfItsExtension)
{
    backUp();
    const std::string upper = dir / "backup/ゲーム v1.2.LZH";
    // Only an upper-case .LZH exists now, yet the lower-case name given to the restore still finds
    // it.
    std::filesystem::rename(archive, upper);
    writeText(save + "/slot 1.sav", "changed");
    ASSERT_EQ(run(restoreCommand("", archive)).code, result::Ok);
    EXPECT_TRUE(readText(save + "/slot 1.sav") == first);
    EXPECT_EQ(run("l " + q(dir / "backup/ゲーム v1.2")).code, result::Ok);
    EXPECT_EQ(run("t " + q(dir / "backup/ゲーム v1.2.Lzh")).code, result::Ok);
    // l finds the archive from the name without extension and t from a mixed-case extension, but
    // the shorter name ゲーム v1 matches nothing.
    EXPECT_EQ(run("t " + q(dir / "backup/ゲーム v1")).code, result::ArchiveNotFound);
    // A backup writes exactly the name it is given.
    ASSERT_EQ(run("a " + q(dir / "backup/ゲーム v1.2") + " " + q(save + "/slot 1.sav")).code, result::Ok);
    // The new archive gets the lower-case name even though an upper-case one already sits beside
    // it.
    EXPECT_TRUE(exists(archive));
}

TEST_F(Extract, IntoADestinationFolder)
{
    backUp();
    const std::string out = dir / "out/";
    // Members packed with their whole path come out below the destination with that path appended.
    // A member packed by file name alone lands directly in the destination.
    ASSERT_EQ(run("x " + q(archive) + " " + q(out)).code, result::Ok);
    EXPECT_EQ(readText(out + save + "/slot 1.sav"), first);

    ASSERT_EQ(run("a " + q(dir / "backup/plain") + " " + q(save + "/slot 2.sav")).code, result::Ok);
    ASSERT_EQ(run("x " + q(dir / "backup/plain.lzh") + " " + q(out)).code, result::Ok);
    EXPECT_EQ(readText(out + "slot 2.sav"), second);
}

TEST_F(Extract, RelativeMembersGoBelowTheCurrentFolder)
{
    // Packing the folder itself stores members as ゲーム/…, as the final check shows, so x with no
    // destination puts them under the current folder.
    ASSERT_EQ(run("a " + q(dir / "backup/plain") + " " + q(save)).code, result::Ok);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::create_directories(dir / "here");
    // The working folder is changed only for the run and restored before any assertion can leave
    // the test.
    std::filesystem::current_path(dir / "here");
    const Outcome out = run("x " + q(dir / "backup/plain"));
    std::filesystem::current_path(cwd);
    ASSERT_EQ(out.code, result::Ok) << out.log;
    EXPECT_EQ(readText(dir / "here/ゲーム/slot 1.sav"), first);
}

TEST_F(Extract, NamedMembersOnly)
{
    backUp();
    const std::string out = dir / "out/";
    const Outcome o = run("x " + q(archive) + " " + q(out) + " " + q(save + "/slot 2.sav"));
    ASSERT_EQ(o.code, result::Ok) << o.log;
    // Only slot 2 came out: there is exactly one entry below the saved path under out.
    EXPECT_EQ(filesBelow(out + save).size(), 1u);
    EXPECT_EQ(readText(out + save + "/slot 2.sav"), second);

    // A name the archive does not hold: less than was asked for is nothing.
    const std::string elsewhere = dir / "elsewhere/";
    const Outcome missing =
        run("x " + q(archive) + " " + q(elsewhere) + " " + q(save + "/slot 2.sav") + " " + q(save + "/nope"));
    EXPECT_EQ(missing.code, result::MemberNotFound);
    EXPECT_NE(missing.log.find("not in the archive: " + save + "/nope"), std::string::npos) << missing.log;
    EXPECT_FALSE(std::filesystem::exists(elsewhere + save + "/slot 2.sav"));
}

// The damage sits in the second member, so a restore that wrote members as
// it went would already have replaced the first live file.
TEST_F(Extract, ADamagedArchiveChangesNoLiveFile)
{
    // The test needs second's run of z to appear verbatim in the archive made with -z, which the
    // assertion checks. A byte 50 into that run is then changed.
    backUp("-z");
    std::string bytes = readText(archive);
    const std::size_t at = bytes.find(std::string(100, 'z'));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 50] = 'y';
    writeText(archive, bytes);
    writeText(save + "/slot 1.sav", "live one");
    writeText(save + "/slot 2.sav", "live two");

    const Outcome crc = run(restoreCommand("", archive));
    EXPECT_EQ(crc.code, result::CrcError) << crc.log;
    EXPECT_EQ(readText(save + "/slot 1.sav"), "live one");
    EXPECT_EQ(readText(save + "/slot 2.sav"), "live two");

    // Cutting the last 500 bytes turns the CRC failure into an unreadable archive, and the -n
    // restore must give the same all-or-nothing result.
    writeText(archive, readText(archive).substr(0, bytes.size() - 500));
    EXPECT_EQ(run(restoreCommand("-n", archive)).code, result::ArchiveNotReadable);
    EXPECT_EQ(readText(save + "/slot 1.sav"), "live one");
    EXPECT_EQ(readText(save + "/slot 2.sav"), "live two");
    EXPECT_EQ(filesBelow(save).size(), 2u);

    // Nor does it leave the folders it made on the way.
    EXPECT_EQ(run("x -n " + q(archive) + " " + q(dir / "fresh/")).code, result::ArchiveNotReadable);
    EXPECT_FALSE(exists(dir / "fresh"));
}

TEST_F(Extract, CompressedDamageIsCaughtToo)
{
    backUp();
    std::string bytes = readText(archive);
    // Inverts the ten bytes between 40 and 30 from the end. Only failure is required, whatever the
    // code.
    for (std::size_t i = bytes.size() - 40; i < bytes.size() - 30; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    writeText(archive, bytes);
    writeText(save + "/slot 1.sav", "live one");
    EXPECT_NE(run(restoreCommand("", archive)).code, result::Ok);
    EXPECT_EQ(readText(save + "/slot 1.sav"), "live one");
}

// The first member fits under the limit, the second does not: a restore that
// put members in place one by one would leave a set of two versions.
TEST_F(Extract, AFailedWriteChangesNoLiveFileAndLeavesNoTemporary)
{
    backUp();
    writeText(save + "/slot 1.sav", "live one");
    writeText(save + "/slot 2.sav", "live two");
    // A file size limit stands in for a full disk: writes past it fail.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ignoring SIGXFSZ keeps a write past the limit from killing the process, so the write fails
    // instead. A soft limit of 25 000 bytes lets the 20 000-byte slot 1 through but stops the 30
    // 003-byte slot 2.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 25'000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The old limit is restored right after the run, so the checks and later tests run unlimited.
    const Outcome out = run(restoreCommand("", archive));
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(out.code, result::ExtractFailed) << out.log;
    EXPECT_NE(out.log.find("nothing was extracted"), std::string::npos) << out.log;
    EXPECT_EQ(readText(save + "/slot 1.sav"), "live one");
    EXPECT_EQ(readText(save + "/slot 2.sav"), "live two");
    // Exactly the two live files remain, so no temporary from the first member survived.
    EXPECT_EQ(filesBelow(save), (std::vector<std::string>{save + "/slot 1.sav", save + "/slot 2.sav"}));
}

// One refused member refuses the whole archive: the good members around it
// are not put in place either, and no folder is left behind.
TEST_F(Extract, ARefusedMemberRefusesTheWholeArchive)
{
    // Each case names a member kind the extraction must refuse, and adds it between good members.
    struct Case {
        const char* name;
        std::function<void(unlha::ArchiveWriter&)> add;
    };
    // The cases are a path climbing out with .., a .. placed after a subfolder, a folder entry
    // carrying symbolic-link mode bits (0120777), and one carrying character-device bits
    // (0020666).
    const std::vector<Case> cases = {
        {"parent folder",
            [&](auto& w) { w.addFile("../escaped.txt", save + "/slot 1.sav", fileContents(save + "/slot 1.sav")); }},
        {"parent inside",
            [&](auto& w) {
                w.addFile("sub/../../escaped2.txt", save + "/slot 1.sav", fileContents(save + "/slot 1.sav"));
            }},
        {"link", [&](auto& w) { w.addDirectory("link/", 0, 0120777); }},
        {"device", [&](auto& w) { w.addDirectory("dev/", 0, 0020666); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string crafted = dir / "crafted.lzh";
        {
            // The block ends the writer's life before the archive is read. Good members come
            // before and after the refused one, and folder/ is an ordinary 040755 folder.
            unlha::ArchiveWriter writer(crafted, {});
            writer.addFile("first.txt", save + "/slot 1.sav", fileContents(save + "/slot 1.sav"));
            writer.addDirectory("folder/", 0, 040755);
            c.add(writer);
            writer.addFile("folder/fine.txt", save + "/slot 2.sav", fileContents(save + "/slot 2.sav"));
            writer.finish();
        }
        const std::string out = dir / "deep/out/";
        // The destination lies two new folders deep, so dir/deep not existing shows that not even
        // the destination was created.
        const Outcome o = run("x " + q(crafted) + " " + q(out));
        EXPECT_EQ(o.code, result::UnsafeMember) << o.log;
        EXPECT_NE(o.log.find("refused"), std::string::npos) << o.log;
        EXPECT_NE(o.log.find("nothing was extracted"), std::string::npos) << o.log;
        EXPECT_FALSE(exists(dir / "deep")) << o.log;
        EXPECT_FALSE(exists(dir / "escaped.txt"));
    }
}

// A file and a folder of one path cannot both come back; the archive is
// refused before anything is put in place, whichever comes second.
TEST_F(Extract, AFileAndAFolderOfOnePathRefuseTheWholeArchive)
{
    // Either clash comes after the file slot 1.sav: a folder entry at its own path, or a file
    // inside it.
    const std::vector<std::function<void(unlha::ArchiveWriter&)>> clashes = {
        [&](auto& w) { w.addDirectory(save + "/slot 1.sav/", 0, 040755); },
        [&](auto& w) {
            w.addFile(save + "/slot 1.sav/inner.sav", dir / "packed.sav", fileContents(dir / "packed.sav"));
        },
    };
    // Written after the lambdas are built but before any is called, which is when its contents are
    // read.
    writeText(dir / "packed.sav", first);
    for (std::size_t i = 0; i < clashes.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string crafted = dir / "crafted.lzh";
        {
            unlha::ArchiveWriter writer(crafted, {});
            writer.addFile(save + "/slot 2.sav", dir / "packed.sav", fileContents(dir / "packed.sav"));
            writer.addFile(save + "/slot 1.sav", dir / "packed.sav", fileContents(dir / "packed.sav"));
            clashes[i](writer);
            writer.finish();
        }
        // A live slot 2 and no slot 1, so a success would both change one file and create another.
        writeText(save + "/slot 2.sav", "live two");
        std::filesystem::remove(save + "/slot 1.sav");
        const Outcome out = run(restoreCommand("-n", crafted));
        EXPECT_EQ(out.code, result::ExtractFailed) << out.log;
        EXPECT_NE(out.log.find("nothing was extracted"), std::string::npos) << out.log;
        EXPECT_EQ(readText(save + "/slot 2.sav"), "live two");
        // Only slot 2 remains: no slot 1 file or folder, and no temporary.
        EXPECT_EQ(filesBelow(save), std::vector<std::string>{save + "/slot 2.sav"});
    }
}

// Members that would not fit on the disk are found from their declared
// sizes before anything is written, however small the archive.
TEST_F(Extract, NoRoomOnTheDiskIsFoundBeforeWriting)
{
    backUp();
    writeText(save + "/slot 1.sav", "live one");
    std::filesystem::remove(save + "/slot 2.sav");
    std::vector<std::string> asked;
    for (const std::uint64_t free : {std::uint64_t{40'000}, std::uint64_t{60'000}}) {
        // The probe replaces the real free-space query. It records each folder asked about and
        // reports the fixed amount.
        unlha::setFreeSpaceProbe([&](const std::string& folder) {
            asked.push_back(folder);
            return free;
        });
        // Two files of 20 000 and 30 003 bytes take 53 248 bytes in 4 KiB blocks.
        const Outcome out = run(restoreCommand("-n", archive));
        unlha::setFreeSpaceProbe({});
        // 20 000 bytes round up to 5 blocks of 4096 (20 480) and 30 003 to 8 blocks (32 768), 53
        // 248 together. So 40 000 is too little and 60 000 is enough.
        if (free < 53'248) {
            EXPECT_EQ(out.code, result::NoRoom) << out.log;
            EXPECT_NE(out.log.find("bytes needed, 40000 bytes free (nothing was extracted)"), std::string::npos)
                << out.log;
            // Refused before any write: slot 2 was not created and slot 1 still holds its live
            // text.
            EXPECT_EQ(filesBelow(save), std::vector<std::string>{save + "/slot 1.sav"});
            EXPECT_EQ(readText(save + "/slot 1.sav"), "live one");
        } else {
            EXPECT_EQ(out.code, result::Ok) << out.log;
            EXPECT_EQ(readText(save + "/slot 2.sav"), second);
        }
    }
    // One disk, asked once per restore.
    EXPECT_EQ(asked, std::vector<std::string>(2, save));
}

TEST_F(Extract, AMemberThatCannotBeWrittenStopsTheWholeRestore)
{
    backUp();
    writeText(save + "/slot 2.sav", "live two");
    std::filesystem::remove(save + "/slot 1.sav");
    // A non-empty folder where slot 1.sav should go cannot be replaced by a file.
    std::filesystem::create_directories(save + "/slot 1.sav/in the way");
    const Outcome out = run(restoreCommand("", archive));
    EXPECT_EQ(out.code, result::ExtractFailed) << out.log;
    EXPECT_NE(out.log.find("slot 1.sav"), std::string::npos) << out.log;
    EXPECT_TRUE(std::filesystem::is_directory(save + "/slot 1.sav/in the way"));
    EXPECT_EQ(readText(save + "/slot 2.sav"), "live two");
    // Three entries: the slot 1.sav folder, the folder inside it, and slot 2.
    EXPECT_EQ(filesBelow(save).size(), 3u);
}

// Every proper prefix of an archive is a damaged archive: cut inside a
// member, exactly between members, before the end marker, or empty.
TEST_F(Extract, EveryCutArchiveIsRefusedAndWritesNothing)
{
    writeText(dir / "small/one.txt", "first member");
    writeText(dir / "small/two.txt", "second");
    const auto cwd = std::filesystem::current_path();
    // Packing from inside small stores the bare names one.txt and two.txt, which keeps the archive
    // short for the loop.
    std::filesystem::current_path(dir / "small");
    const int packed = run("a -n " + q(dir / "backup/small") + " one.txt two.txt").code;
    std::filesystem::current_path(cwd);
    ASSERT_EQ(packed, result::Ok);
    const std::string whole = readText(dir / "backup/small.lzh");
    const std::string cut = dir / "backup/cut.lzh";
    const std::string out = dir / "out/";
    // Every length from 0 up to one byte short of the whole file. Each prefix is checked with both
    // x and t, and out must never be created.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        writeText(cut, whole.substr(0, n));
        const Outcome x = run("x -n " + q(cut) + " " + q(out));
        EXPECT_EQ(x.code, result::ArchiveNotReadable) << x.log;
        EXPECT_FALSE(exists(dir / "out"));
        EXPECT_EQ(run("t -n " + q(cut)).code, result::ArchiveNotReadable);
    }
    // The uncut archive then extracts, showing that the failures came from the cuts.
    writeText(cut, whole);
    ASSERT_EQ(run("x -n " + q(cut) + " " + q(out)).code, result::Ok);
    EXPECT_EQ(readText(out + "two.txt"), "second");
}

// l shows the members it could read, and says the archive is cut.
TEST_F(Extract, ListingACutArchiveShowsWhatItHasAndSaysItIsCut)
{
    writeText(dir / "small/one.txt", "first member");
    writeText(dir / "small/two.txt", "second");
    const std::string whole = dir / "backup/whole.lzh";
    ASSERT_EQ(
        run("a -n " + q(whole) + " " + q(dir / "small/one.txt") + " " + q(dir / "small/two.txt")).code, result::Ok);
    const std::string bytes = readText(whole);
    // The archive ends in a zero byte. Dropping only that byte leaves both members whole but the
    // end marker gone.
    ASSERT_EQ(bytes.back(), '\0');
    const std::string cut = dir / "backup/cut.lzh";
    writeText(cut, bytes.substr(0, bytes.size() - 1));
    const Outcome l = run("l " + q(cut));
    EXPECT_EQ(l.code, result::ArchiveNotReadable) << l.log;
    EXPECT_NE(l.log.find("one.txt"), std::string::npos) << l.log;
    EXPECT_NE(l.log.find("two.txt"), std::string::npos) << l.log;
    // Both members are still listed and counted, while the code reports the archive as unreadable.
    EXPECT_NE(l.log.find("2 members"), std::string::npos) << l.log;
    EXPECT_NE(l.log.find("end-of-archive marker"), std::string::npos) << l.log;
    EXPECT_EQ(run("l " + q(whole)).code, result::Ok);
}

std::string linkText(const std::string& path)
{
    // With the error_code overload, a path that is no link yields an empty path instead of
    // throwing, so linkText returns an empty string.
    std::error_code ec;
    return std::filesystem::read_symlink(path, ec).string();
}

// Backup follows a save file that is a symbolic link, so restore writes
// through it: the link stays, and the file it leads to gets the data.
TEST_F(Extract, RestoreWritesThroughSymbolicLinks)
{
    const std::string real = dir / "elsewhere/real slot.sav";
    writeText(real, first);
    std::filesystem::remove(save + "/slot 1.sav");
    // A chain of two links. From the save folder, four .. steps climb through ゲーム, Saved Games,
    // user and home to dir, so slot 1.sav leads to elsewhere/hop and on to real slot.sav.
    std::filesystem::create_symlink("../../../../elsewhere/hop", save + "/slot 1.sav");
    std::filesystem::create_symlink("real slot.sav", dir / "elsewhere/hop");
    // Backing up after the links exist stores the content reached through them.
    backUp();
    writeText(real, "played on");
    writeText(save + "/slot 2.sav", "played on");

    const Outcome out = run(restoreCommand("-n", archive));
    ASSERT_EQ(out.code, result::Ok) << out.log;
    EXPECT_EQ(linkText(save + "/slot 1.sav"), "../../../../elsewhere/hop");
    EXPECT_EQ(linkText(dir / "elsewhere/hop"), "real slot.sav");
    EXPECT_TRUE(readText(real) == first);
    EXPECT_EQ(readText(save + "/slot 2.sav"), second);
    // elsewhere holds just hop and real slot.sav: nothing was written beside them and no link was
    // replaced by a file.
    EXPECT_EQ(filesBelow(dir / "elsewhere").size(), 2u);
    EXPECT_EQ(filesBelow(save).size(), 2u);

    // A link whose file is gone gets the file back where it pointed.
    std::filesystem::remove(real);
    // With real slot.sav gone the chain dangles, and the restore creates the file at its end.
    ASSERT_EQ(run(restoreCommand("-n", archive)).code, result::Ok);
    EXPECT_EQ(linkText(save + "/slot 1.sav"), "../../../../elsewhere/hop");
    EXPECT_TRUE(readText(real) == first);
}

// A link that leads into a missing folder (an unmounted drive), to a folder,
// or round in a circle cannot take the file: the whole restore is refused.
TEST_F(Extract, ALinkThatCannotTakeTheFileStopsTheRestore)
{
    backUp();
    struct Case {
        const char* name;
        std::string target;
    };
    // The folder case needs an existing target folder, which must stay empty.
    std::filesystem::create_directories(dir / "a folder");
    const std::vector<Case> cases = {
        {"missing folder", dir / "unmounted/slot.sav"},
        {"folder", dir / "a folder"},
        {"circle", save + "/slot 1.sav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(save + "/slot 1.sav");
        // Each round replaces slot 1.sav with a link to the case's target. In the circle case the
        // link points at its own path.
        std::filesystem::create_symlink(c.target, save + "/slot 1.sav");
        writeText(save + "/slot 2.sav", "live two");
        const Outcome out = run(restoreCommand("-n", archive));
        EXPECT_EQ(out.code, result::ExtractFailed) << out.log;
        EXPECT_NE(out.log.find("slot 1.sav"), std::string::npos) << out.log;
        EXPECT_EQ(linkText(save + "/slot 1.sav"), c.target);
        EXPECT_EQ(readText(save + "/slot 2.sav"), "live two");
        // The restore must neither create the missing folder nor put a file inside the target
        // folder.
        EXPECT_FALSE(exists(dir / "unmounted"));
        EXPECT_TRUE(filesBelow(dir / "a folder").empty());
    }
}

}  // namespace
