// `a` over an archive copies the members of unchanged files instead of
// packing them again; the archive it writes must be the very one a pack
// from scratch writes.
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "Support.h"
#include "unlha/command/ResultCode.h"
#include "unlha/format/Archive.h"
#include "unlha/format/Crc16.h"

namespace {

namespace result = unlha::result;

// Gives both access and modification time the same second and nanosecond, so a rewritten file can
// be stamped back exactly. The "touched" case moves only the nanoseconds, from 123'456'700 to
// 123'456'800, and still expects that member not to be kept.
void setTime(const std::string& path, std::int64_t seconds, long nanoseconds)
{
    const timespec times[2] = {
        {static_cast<time_t>(seconds), nanoseconds}, {static_cast<time_t>(seconds), nanoseconds}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::uint16_t crcOf(const std::string& text)
{
    return unlha::crc16(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// `text` with its first byte changed and its last two chosen so that the
// CRC stays: a change that only decoding can tell.
std::string sameCrcOtherBytes(std::string text)
{
    // The CRC of the unchanged text is the value the new bytes must reproduce.
    const std::uint16_t wanted = crcOf(text);
    // XOR with 0x55 always changes the byte; 's' (0x73), for example, becomes '&' (0x26).
    text[0] = static_cast<char>(text[0] ^ 0x55);
    const std::size_t n = text.size();
    // The CRC of all but the last two bytes is computed once and used as the start value for each
    // try, so a try costs two bytes rather than the whole text. The text needs at least two bytes.
    const std::uint16_t prefix = unlha::crc16(reinterpret_cast<const std::uint8_t*>(text.data()), n - 2);
    // Tries every one of the 65536 tail pairs, low byte first; the first pair whose continued CRC
    // equals the target is written over the last two bytes.
    for (unsigned tail = 0; tail < 0x10000; ++tail) {
        const std::uint8_t last[2] = {static_cast<std::uint8_t>(tail), static_cast<std::uint8_t>(tail >> 8)};
        if (unlha::crc16(last, 2, prefix) == wanted) {
            text[n - 2] = static_cast<char>(last[0]);
            text[n - 1] = static_cast<char>(last[1]);
            return text;
        }
    }
    // If no pair matches, the test is marked failed instead of going on with a text whose CRC
    // differs.
    ADD_FAILURE() << "no tail keeps the CRC";
    return text;
}

// A different inode after the second pack shows the archive file was replaced, not left as it was.
// If stat fails, the zeroed struct makes this 0.
std::uint64_t inodeOf(const std::string& path)
{
    struct stat st { };
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// Counts the members the pack reported as Kept, which each case compares with its expected count.
long keptMembers(const unlha::Outcome& outcome)
{
    return std::count_if(outcome.pack.members.begin(), outcome.pack.members.end(),
        [](const unlha::PackedMember& m) { return m.status == unlha::MemberStatus::Kept; });
}

// Four files under save, all stamped with one fixed time. The case loop calls SetUp again before
// every case, so each case starts from the same files.
class Keep : public ::testing::Test {
public:
    static constexpr std::int64_t Time = 1'700'000'000;

    Scratch dir;
    std::string save = dir / "save";
    std::string a = save + "/a.dat";
    std::string b = save + "/b.dat";
    // Random text, so it goes into the archive stored.
    std::string noise = save + "/noise.bin";  // does not shrink: stored
    std::string empty = save + "/empty.dat";
    // The order the files are named on the command line; a case may append to it.
    std::vector<std::string> names{a, noise, empty, b};

    void SetUp() override
    {
        std::filesystem::create_directories(dir / "backup");
        std::filesystem::create_directories(dir / "fresh");
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += "slot " + std::to_string(i % 37) + " hero gold " + std::to_string(i * 7 % 101) + "\n";
        writeText(a, text);
        // b shares a's text from offset 5000 on, followed by 500 random characters from seed 3.
        writeText(b, text.substr(5000) + randomText(500, 3));
        writeText(noise, randomText(5000, 4));
        writeText(empty, "");
        // Writing sets the time to now, so every file is stamped afterwards; otherwise two runs
        // would see different times.
        for (const std::string& name : names)
            setTime(name, Time, 123'456'700);
    }

    unlha::CommandRun pack(const std::string& switches, const std::string& game) const
    {
        // With empty switches this leaves two spaces between words.
        std::string line = "a -+ -x1 " + switches + " " + q(game);
        for (const std::string& name : names)
            line += " " + q(name);
        return unlha::runCommandLine(line);
    }

    void rewrite(const std::string& path, const std::string& text) const
    {
        // Keeps the fixed time, so only the content differs from what was packed.
        writeText(path, text);
        setTime(path, Time, 123'456'700);
    }

    std::string dataOfLastMember(const std::string& archive) const
    {
        unlha::ArchiveReader reader(archive);
        std::uint64_t packed = 0;
        while (const unlha::Member* m = reader.next())
            packed = m->packedSize;
        // Takes the last member's data as ending one byte before the end of the file. For a
        // 10000-byte archive whose last member packs to 300 bytes, this gives "9699". It is
        // returned as text for dd's seek.
        return std::to_string(std::filesystem::file_size(archive) - 1 - packed);
    }
};

struct Case {
    const char* what;
    std::string firstSwitches;
    std::string secondSwitches;
    std::function<void(Keep&, const std::string& archive)> change;
    // The number of members the second pack should report as Kept.
    int kept;
    // Whether the archive's inode should be unchanged after the second pack.
    bool leftAsItWas;
    bool wholeFolder = false;  // the save folder named instead of its files
};

TEST_F(Keep, TheArchiveIsTheOneAFullPackWrites)
{
    const auto none = [](Keep&, const std::string&) {};
    const std::vector<Case> cases{
        {"nothing changed", "", "", none, 3, true},
        {"nothing changed, all stored", "-z", "-z", none, 4, true},
        {"the same size, time and CRC, other bytes", "", "",
            [](Keep& k, const std::string&) { k.rewrite(k.b, sameCrcOtherBytes(readText(k.b))); }, 2, false},
        {"touched", "", "", [](Keep& k, const std::string&) { setTime(k.a, Time, 123'456'800); }, 2, false},
        {"grown", "", "", [](Keep& k, const std::string&) { k.rewrite(k.a, readText(k.a) + "more"); }, 2, false},
        {"shrunk", "", "", [](Keep& k, const std::string&) { k.rewrite(k.b, readText(k.b).substr(10)); }, 2, false},
        {"mode changed", "", "", [](Keep& k, const std::string&) { ::chmod(k.a.c_str(), 0600); }, 2, false},
        {"renamed, another save under the old name", "", "",
            [](Keep& k, const std::string&) {
                // b moves to c.dat and a new b takes its name; c.dat is appended to names, so both
                // later packs name five files.
                std::filesystem::rename(k.b, k.save + "/c.dat");
                k.rewrite(k.b, "a new save");
                k.names.push_back(k.save + "/c.dat");
            },
            2, false},
        {"-lh5- to -lh7-", "-o5", "", none, 1, false},
        {"-lh7- to -lh6-", "", "-o6", none, 1, false},
        {"stored to packed", "-z", "", none, 1, false},
        {"packed to stored", "", "-z", none, 2, false},
        {"header level 1 to 2", "-h1", "", none, 0, false},
        {"header level 2 to 0", "", "-h0", none, 0, false},
        {"a damaged member", "", "",
            [](Keep& k, const std::string& archive) {
                const std::string at = k.dataOfLastMember(archive);
                // Writes three 0xFF bytes at the start of the last member's data; conv=notrunc
                // keeps the archive's length.
                ASSERT_EQ(std::system(("printf '\\377\\377\\377' | dd of=" + q(archive) + " bs=1 seek=" + at +
                              " conv=notrunc status=none")
                                          .c_str()),
                    0);
            },
            2, false},
        {"a folder named", "", "", none, 4, true, true},
    };
    // For each case: pack, change, pack over the archive, then pack from scratch into fresh with
    // the second switches and require identical bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string game = dir / "backup/Game";
        const std::string archive = game + ".lzh";
        const std::string fresh = dir / "fresh/Game";
        // TEST_F runs SetUp once, so the loop calls it again to restore files and times that the
        // previous case changed.
        SetUp();
        // Resets names, since a case may have appended to them.
        names = c.wholeFolder ? std::vector<std::string>{save} : std::vector<std::string>{a, noise, empty, b};
        ASSERT_EQ(pack(c.firstSwitches, game).outcome.code, result::Ok);
        c.change(*this, archive);
        const std::uint64_t before = inodeOf(archive);

        const unlha::CommandRun kept = pack(c.secondSwitches, game);
        ASSERT_EQ(kept.outcome.code, result::Ok) << kept.log;
        ASSERT_EQ(pack(c.secondSwitches, fresh).outcome.code, result::Ok);
        // cmp returns 0 only when the two archives match byte for byte.
        EXPECT_EQ(std::system(("cmp " + q(archive) + " " + q(fresh + ".lzh")).c_str()), 0) << kept.log;
        EXPECT_EQ(keptMembers(kept.outcome), c.kept) << kept.log;
        EXPECT_EQ(inodeOf(archive) == before, c.leftAsItWas) << kept.log;

        // Removing the archives keeps the next case's first pack from running over an existing
        // archive.
        std::filesystem::remove_all(save);
        std::filesystem::remove(archive);
        std::filesystem::remove(fresh + ".lzh");
    }
}

}  // namespace
