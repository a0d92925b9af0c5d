/*
 * Checks the facts a command hands back beside its log: each packed member's status and whether
 * the archive changed, the files an extraction placed and the members it refused, each failure's
 * kind, path, error number and damage, and a listing's members. Commands run in process through
 * runCommandLine against a Scratch folder. setAfterSourceRead lets a test rewrite a source between
 * its read and its packing, and ArchiveWriter builds an archive with member names the tool must
 * refuse. Each test clears that hook right after the command it was set for.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "Support.h"
#include "unlha/command/Members.h"
#include "unlha/command/Sources.h"
#include "unlha/format/Archive.h"

// What a command did, as its caller reads it: the facts beside the log.
namespace {

using unlha::FailureKind;
using unlha::MemberStatus;
using Statuses = std::vector<std::pair<std::string, MemberStatus>>;

// Keeps the outcome's order, so comparing these lists also checks the order of the members.
Statuses statuses(const unlha::Outcome& outcome)
{
    Statuses list;
    for (const unlha::PackedMember& member : outcome.pack.members)
        list.emplace_back(member.path, member.status);
    return list;
}

unlha::Outcome command(const std::string& line)
{
    return unlha::runCommandLine(line).outcome;
}

// The mode is octal: 0100644 is a regular file with rw-r--r--, and 0120777 marks a symbolic link.
// Every member gets the time {1700000000, 0}.
unlha::FileContents contents(const std::string& text, std::uint16_t mode = 0100644)
{
    return {{text.begin(), text.end()}, {1700000000, 0}, mode};
}

}  // namespace

TEST(PackOutcome, EachMemberIsPackedKeptReplacedOrRemoved)
{
    Scratch dir;
    const std::string archive = dir / "game.lzh";
    writeText(dir / "a.sav", "first");
    writeText(dir / "b.sav", "second");
    writeText(dir / "save/x", "inside");
    const auto pack = [&](const std::string& files) { return command("a -n " + q(archive) + " " + files); };
    unlha::Outcome first = pack(q(dir / "a.sav") + " " + q(dir / "b.sav") + " " + q(dir / "save"));
    // A folder yields its own "save/" entry followed by the entries below it.
    EXPECT_EQ(statuses(first),
        (Statuses{{"a.sav", MemberStatus::Packed}, {"b.sav", MemberStatus::Packed}, {"save/", MemberStatus::Packed},
            {"save/x", MemberStatus::Packed}}));
    EXPECT_TRUE(first.pack.archiveChanged);

    // A file packed again as it was changes nothing; too short to shrink, it
    // is stored, and so packed again rather than kept.
    const unlha::Outcome same = pack(q(dir / "b.sav"));
    EXPECT_EQ(same.code, 0);
    // b.sav is Replaced, yet archiveChanged stays false because the bytes written match those
    // already there.
    EXPECT_EQ(statuses(same),
        (Statuses{{"a.sav", MemberStatus::Kept}, {"b.sav", MemberStatus::Replaced}, {"save/", MemberStatus::Kept},
            {"save/x", MemberStatus::Kept}}));
    EXPECT_FALSE(same.pack.archiveChanged);

    // A file "save" takes the place of the folder and all below it.
    std::filesystem::remove_all(dir / "save");
    writeText(dir / "save", "now a file");
    writeText(dir / "c.sav", "third");
    const unlha::Outcome changed = pack(q(dir / "save") + " " + q(dir / "c.sav"));
    // The old folder entries are reported Removed before the new entries, which follow in the
    // order they were named.
    EXPECT_EQ(statuses(changed),
        (Statuses{{"a.sav", MemberStatus::Kept}, {"b.sav", MemberStatus::Kept}, {"save/", MemberStatus::Removed},
            {"save/x", MemberStatus::Removed}, {"save", MemberStatus::Packed}, {"c.sav", MemberStatus::Packed}}));
    EXPECT_TRUE(changed.pack.archiveChanged);

    // A pack that fails leaves the archive as it was, and tells of no member.
    writeText(dir / "d.sav", "fourth");
    // The hook rewrites d.sav after it has been read, so the pack fails with SourceNotReadable.
    unlha::setAfterSourceRead([&](const std::string& path) {
        if (path == dir / "d.sav")
            writeText(path, randomText(10, 3));
    });
    const unlha::Outcome failed = pack(q(dir / "c.sav") + " " + q(dir / "d.sav"));
    unlha::setAfterSourceRead({});
    EXPECT_EQ(failed.code, unlha::result::SourceNotReadable);
    EXPECT_TRUE(failed.pack.members.empty());
    EXPECT_FALSE(failed.pack.archiveChanged);
}

// A member differs when its content, time or permissions do; u with nothing
// newer writes nothing at all.
TEST(PackOutcome, ChangedOnlyWhenTheSaveStateIsAnother)
{
    Scratch dir;
    const std::string archive = dir / "game.lzh";
    writeText(dir / "a.sav", "first");
    // A fixed time, so the later u command sees nothing newer.
    setMtime(dir / "a.sav", 1700000000);
    const std::string line = "a -n " + q(archive) + " " + q(dir / "a.sav");
    ASSERT_EQ(command(line).code, 0);

    const unlha::Outcome update = command("u -n " + q(archive) + " " + q(dir / "a.sav"));
    EXPECT_TRUE(update.pack.members.empty());
    EXPECT_FALSE(update.pack.archiveChanged);

    // Moving the time by one second is enough to change the archive.
    setMtime(dir / "a.sav", 1700000001);
    EXPECT_TRUE(command(line).pack.archiveChanged);
    ::chmod((dir / "a.sav").c_str(), 0600);
    EXPECT_TRUE(command(line).pack.archiveChanged);
    // New content with the time reset still counts as a change; packing again with nothing changed
    // writes nothing.
    writeText(dir / "a.sav", "FIRST");
    setMtime(dir / "a.sav", 1700000001);
    EXPECT_TRUE(command(line).pack.archiveChanged);
    EXPECT_FALSE(command(line).pack.archiveChanged);
}

TEST(ExtractionOutcome, FilesPutInPlaceAndRefusals)
{
    Scratch dir;
    writeText(dir / "save/a.sav", "a");
    writeText(dir / "save/sub/b.sav", "b");
    ASSERT_EQ(command("a -n -x1 " + q(dir / "game") + " " + q(dir / "save")).code, 0);
    const unlha::Outcome restored = command("x -n " + q(dir / "game.lzh"));
    EXPECT_EQ(restored.code, 0);
    // Files come before folders in the placed list.
    EXPECT_EQ(restored.extraction.placed,
        (std::vector<std::string>{dir / "save/a.sav", dir / "save/sub/b.sav", dir / "save", dir / "save/sub"}));
    EXPECT_TRUE(restored.failures.empty());

    const std::string crafted = dir / "crafted.lzh";
    {
        unlha::ArchiveWriter writer(crafted, {});
        writer.addFile("good.txt", "good", contents("good"));
        // A name with ".." and a symbolic link pointing outside; both are refused, and then not
        // even good.txt is placed.
        writer.addFile("../escaped.txt", "escaped", contents("bad"));
        writer.addFile("link", "link", contents("/etc/passwd", 0120777));
        writer.finish();
    }
    const unlha::Outcome refused = command("x -n " + q(crafted) + " " + q(dir / "out/"));
    EXPECT_EQ(refused.code, unlha::result::UnsafeMember);
    EXPECT_TRUE(refused.extraction.placed.empty());
    ASSERT_EQ(refused.extraction.refusals.size(), 2u);
    EXPECT_EQ(refused.extraction.refusals[0].kind, FailureKind::MemberClimbsOut);
    EXPECT_EQ(refused.extraction.refusals[0].path, "../escaped.txt");
    EXPECT_EQ(refused.extraction.refusals[1].kind, FailureKind::MemberNotFileOrFolder);
    EXPECT_EQ(refused.extraction.refusals[1].path, "link");
    EXPECT_EQ(refused.failures.size(), 2u);
}

// Each failure names its kind, its path, and the system's error number or
// the kind of damage, whatever the log's wording.
TEST(FailureFacts, KindPathAndCause)
{
    Scratch dir;
    writeText(dir / "a.sav", randomText(3000, 1));
    ASSERT_EQ(command("a -n " + q(dir / "game") + " " + q(dir / "a.sav")).code, 0);
    // cut drops the last 10 bytes, which the cases expect as Truncated damage; flipped changes bit
    // 0x20 of the byte 10 from the end, which they expect as a corrupt a.sav.
    const std::string archive = readText(dir / "game.lzh");
    writeText(dir / "cut.lzh", archive.substr(0, archive.size() - 10));
    std::string flipped = archive;
    flipped[flipped.size() - 10] ^= 0x20;
    writeText(dir / "flipped.lzh", flipped);
    std::filesystem::create_directories(dir / "folder.lzh");

    struct Case {
        std::string line;
        int code;
        FailureKind kind;
        std::string path;
        int error;
        std::optional<unlha::Damage> damage;
    };
    // The second field is the exit code: 2 for a missing archive, 3 for an unreadable or damaged
    // one, 4 for a corrupt member, 5 for an archive not written, 6 for nothing to pack, 11 for a
    // member not in the archive, 1 for a bad command line.
    const Case cases[] = {
        {"x -n " + q(dir / "missing.lzh"), 2, FailureKind::ArchiveMissing, dir / "missing.lzh", ENOENT, {}},
        {"x -n " + q(dir / "folder.lzh"), 3, FailureKind::ArchiveNotAFile, dir / "folder.lzh", 0, {}},
        {"a -n " + q(dir / "folder.lzh") + " " + q(dir / "a.sav"), 5, FailureKind::ArchiveNotAFile, dir / "folder.lzh",
            0, {}},
        {"t " + q(dir / "cut.lzh"), 3, FailureKind::ArchiveDamaged, dir / "cut.lzh", 0, unlha::Damage::Truncated},
        {"a -n " + q(dir / "cut.lzh") + " " + q(dir / "a.sav"), 3, FailureKind::ArchiveDamaged, dir / "cut.lzh", 0,
            unlha::Damage::Truncated},
        {"x -n " + q(dir / "flipped.lzh") + " " + q(dir / "out/"), 4, FailureKind::MemberCorrupt, "a.sav", 0, {}},
        {"a -n " + q(dir / "new") + " " + q(dir / "gone.sav"), 6, FailureKind::NothingToPack, dir / "new.lzh", 0, {}},
        {"a -n " + q(dir / "nowhere/new") + " " + q(dir / "a.sav"), 5, FailureKind::ArchiveNotWritten,
            dir / "nowhere/new.lzh", ENOENT, {}},
        {"x -n " + q(dir / "game.lzh") + " " + q(dir / "out/") + " other.sav", 11, FailureKind::MemberNotInArchive,
            "other.sav", 0, {}},
        {"q " + q(dir / "game.lzh"), 1, FailureKind::BadCommandLine, "", 0, {}},
    };
    for (const Case& c : cases) {
        const unlha::CommandRun run = unlha::runCommandLine(c.line);
        EXPECT_EQ(run.outcome.code, c.code) << c.line;
        // Only the first failure is checked against the case.
        ASSERT_FALSE(run.outcome.failures.empty()) << c.line;
        const unlha::Failure& failure = run.outcome.failures.front();
        EXPECT_EQ(failure.kind, c.kind) << c.line;
        EXPECT_EQ(failure.path, c.path) << c.line;
        EXPECT_EQ(failure.error, c.error) << c.line;
        EXPECT_EQ(failure.damage, c.damage) << c.line;
        // The C entry point's log is the same run's.
        EXPECT_NE(run.log.find("error: "), std::string::npos) << c.line;
    }
}

TEST(FailureFacts, ASaveThatKeepsChangingIsNamed)
{
    Scratch dir;
    writeText(dir / "a.sav", "first");
    // Rewriting on every read means the source never reads the same way twice, which the tool
    // reports as SourceKeptChanging.
    unlha::setAfterSourceRead([&](const std::string& path) { writeText(path, randomText(10, 2)); });
    const unlha::Outcome outcome = command("a -n " + q(dir / "game") + " " + q(dir / "a.sav"));
    unlha::setAfterSourceRead({});
    EXPECT_EQ(outcome.code, unlha::result::SourceNotReadable);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].kind, FailureKind::SourceKeptChanging);
    EXPECT_EQ(outcome.failures[0].path, dir / "a.sav");
}

// A listing reads the archive x would read, and fails as x fails.
TEST(Listing, MembersFromTheHeadersOrTheFailure)
{
    Scratch dir;
    writeText(dir / "a.sav", std::string(4000, 'a'));
    ASSERT_EQ(command("a -n " + q(dir / "Game") + " " + q(dir / "a.sav")).code, 0);
    // The archive now ends in upper case, and listMembers is given the name without an extension;
    // the test expects it to be found.
    std::filesystem::rename(dir / "Game.lzh", dir / "Game.LZH");
    const unlha::Listing listing = unlha::listMembers(dir / "Game");
    EXPECT_EQ(listing.outcome.code, 0);
    ASSERT_EQ(listing.members.size(), 1u);
    EXPECT_EQ(listing.members[0].path, "a.sav");
    EXPECT_EQ(listing.members[0].size, 4000u);

    const unlha::Listing missing = unlha::listMembers(dir / "None.lzh");
    EXPECT_EQ(missing.outcome.code, unlha::result::ArchiveNotFound);
    EXPECT_EQ(missing.outcome.failures.at(0).kind, FailureKind::ArchiveMissing);
    EXPECT_TRUE(missing.members.empty());
}
