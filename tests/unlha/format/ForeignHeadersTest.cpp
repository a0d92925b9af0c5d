// Headers as other systems' archivers write them (OS-9, Amiga, Mac, MS-DOS,
// self-extracting programs), built byte by byte in each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/unlha/support/ForeignHeaders.h"
#include "tests/unlha/support/TempFolder.h"
#include "unlha/Error.h"
#include "unlha/format/Archive.h"
#include "unlha/io/Memory.h"

namespace {

using foreign::Bytes;
using unlha::ArchiveReader;
using unlha::ArchiveStart;
using unlha::Member;

// The data is held as a string so it compares directly with text literals.
struct Entry {
    Member member;
    std::string data;
};

// Every call rewrites a.lzh in tmp; FileStart expects the archive at offset 0, and FoundInside
// lets the reader search past a leading program.
std::vector<Entry> readAll(const TempFolder& tmp, const Bytes& bytes, ArchiveStart start = ArchiveStart::FileStart)
{
    const std::string path = tmp / "a.lzh";
    writeBytes(path, bytes);
    ArchiveReader reader(path, start);
    std::vector<Entry> entries;
    while (const Member* m = reader.next()) {
        unlha::MemorySink sink;
        reader.extract(sink);
        entries.push_back({*m, std::string(sink.bytes.begin(), sink.bytes.end())});
    }
    return entries;
}

// Narrows mixed char and int literals to bytes, so attribute areas can be written as a single
// list.
Bytes area(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values)
        b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

// The LHa for UNIX and OS-9/68K level-0 extension area: mark, 0, the time
// (twice from OS-9/68K), then mode, uid and gid.
Bytes unixArea(std::uint8_t mark, std::uint16_t mode, bool timeTwice = false)
{
    // Begins with the mark byte and a 0, then the time once or twice, then mode, uid and gid as
    // 16-bit values.
    Bytes b = {mark, 0};
    for (int i = 0; i < (timeTwice ? 2 : 1); ++i)
        foreign::put32(b, foreign::UnixTime);
    foreign::put16(b, mode);
    foreign::put16(b, 1000);
    foreign::put16(b, 1000);
    return b;
}

const std::string Os9Data = "os-9 data\n";

// OS-9 and OS-9/68K archivers' members at each level, and one of LHa for
// UNIX's beside them.
Bytes os9Archive()
{
    // Little-endian bytes of 0xFFBF, used as the body of the 0x50 records.
    const std::string mode0xFFBF = {'\xBF', '\xFF'};
    // OS-9's level-0 area: the attributes at 1 and again at 17, 0xCC at 9.
    const Bytes os9Area = area({'9', 0x27, 0, 0, 0, 0, 0, 0, 0, 0xCC, 0, 0, 0, 0, 0, 0, 0, 0x27, 0, 0, 0, 0});
    // Eight members whose order matches the expected table in the test below.
    return foreign::archive({
        foreign::level0("osk0.txt", Os9Data, unixArea('K', 047, true)),
        foreign::level0("os9.txt", Os9Data, os9Area),
        foreign::level1("osk1.txt", Os9Data, 'K', {{0x50, mode0xFFBF}}),
        foreign::level1("", "", 'K', {{0x02, "dir\xFF"}, {0x50, mode0xFFBF}}, "-lhd-"),
        foreign::level2('K', {{0x01, "short.txt"}, {0x50, mode0xFFBF}}, Os9Data, "-lh0-", 2),
        foreign::level2('K', {{0x01, "whole.txt"}, {0x50, mode0xFFBF}}, Os9Data),
        foreign::level2('9', {{0x01, "os9.cc"}, {0xCC, std::string(12, '\x27')}}, Os9Data),
        foreign::level0("unix.txt", Os9Data, unixArea('U', 0100600)),
    });
}

TEST(ForeignHeaders, Os9AttributesAreNoUnixModeAndItsTimesAreUtc)
{
    TempFolder tmp;
    const std::vector<Entry> entries = readAll(tmp, os9Archive());
    struct Expected {
        const char* path;
        std::uint8_t os;
        std::optional<std::uint16_t> mode;
        bool utcTime;  // the time from the area or header, not the MS-DOS field six hours off
    };
    const Expected expected[] = {
        {"osk0.txt", 'K', {}, true},
        {"os9.txt", '9', {}, false},
        {"osk1.txt", 'K', {}, false},
        {"dir/", 'K', {}, false},
        {"short.txt", 'K', {}, true},
        {"whole.txt", 'K', {}, true},
        {"os9.cc", '9', {}, true},
        {"unix.txt", 'U', 0100600, true},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Member& m = entries[i].member;
        SCOPED_TRACE(m.path);
        EXPECT_EQ(m.path, expected[i].path);
        EXPECT_EQ(m.os, expected[i].os);
        // Only the LHa for UNIX member gets a Unix mode; OS-9 attributes in areas or in 0x50
        // records are never taken as one.
        EXPECT_EQ(m.unixMode, expected[i].mode);
        if (expected[i].utcTime) {
            // The time is checked only where the area or header carries it; otherwise the MS-DOS
            // field is used and left unchecked.
            EXPECT_EQ(m.mtime, foreign::UnixTime);
        }
        // The folder member has no data; every other member holds Os9Data.
        EXPECT_EQ(entries[i].data, m.isDirectory() ? "" : Os9Data);
    }
}

TEST(ForeignHeaders, AShortLengthIsOnlyForgivenToOs9_68k)
{
    TempFolder tmp;
    // Built like short.txt in os9Archive but marked 'U', so the same short length must now be a
    // FormatError.
    const Bytes other = foreign::archive({foreign::level2('U', {{0x01, "short.txt"}}, "data", "-lh0-", 2)});
    EXPECT_THROW(readAll(tmp, other), unlha::FormatError);
}

TEST(ForeignHeaders, AnMsDosTimeOfZeroIsNoTime)
{
    TempFolder tmp;
    // The first member has an MS-DOS time of 0 and no area, so it has no time. The second has the
    // same zero but a Unix area supplies its time. The third keeps level0's default time.
    const std::vector<Entry> entries = readAll(tmp,
        foreign::archive({
            foreign::level0("CPM.TXT", "x", {}, "-lh0-", 0),
            foreign::level0("unix.txt", "x", unixArea('U', 0100644), "-lh0-", 0),
            foreign::level0("dos.txt", "x"),
        }));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_FALSE(entries[0].member.mtimeKnown);
    EXPECT_TRUE(entries[1].member.mtimeKnown);
    EXPECT_EQ(entries[1].member.mtime, foreign::UnixTime);
    EXPECT_TRUE(entries[2].member.mtimeKnown);
}

Bytes namelessArchive()
{
    return foreign::archive({
        // LHa for UNIX's level-0 folders, whose paths did not fit.
        foreign::level0("", "", unixArea('U', 040700), "-lhd-"),
        foreign::level0("", "", unixArea('U', 040700), "-lhd-"),
        // An Amiga archiver's empty member with a folder and no name.
        foreign::level2('A', {{0x01, ""}, {0x02, "dir\xFF"}}, ""),
        foreign::level0("hello.txt", "hello world\n", unixArea('U', 0100644)),
    });
}

TEST(ForeignHeaders, MembersWithoutANameThatHoldNothingArePassedOver)
{
    TempFolder tmp;
    // All three empty nameless members are skipped, leaving only hello.txt.
    const std::vector<Entry> entries = readAll(tmp, namelessArchive());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].member.path, "hello.txt");
    EXPECT_EQ(entries[0].data, "hello world\n");

    // The same nameless Amiga member holding data is refused, and the message must say it has no
    // file name.
    const Bytes withData = foreign::archive({foreign::level2('A', {{0x01, ""}, {0x02, "dir\xFF"}}, "data")});
    try {
        readAll(tmp, withData);
        ADD_FAILURE() << "a nameless member with data was accepted";
    } catch (const unlha::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("without a file name"), std::string::npos) << e.what();
    }
}

Bytes commentArchive()
{
    // Explicit lengths keep the NUL and the comment after it: 13 + 1 + 9 = 23, 5 + 1 + 6 = 12 and
    // 5 + 1 + 4 = 10 bytes.
    return foreign::archive({
        foreign::level0(std::string("dir\\hello.txt\0A comment", 23), "a"),
        foreign::level1(std::string("b.txt\0c:\\d e", 12), "b", 'A'),
        foreign::level2('A', {{0x01, std::string("c.txt\0note", 10)}}, "c"),
        foreign::level1("plain.txt", "d", 'A'),
    });
}

TEST(ForeignHeaders, ANameEndsAtANulAndWhatFollowsIsItsComment)
{
    TempFolder tmp;
    const std::vector<Entry> entries = readAll(tmp, commentArchive());
    ASSERT_EQ(entries.size(), 4u);
    // The backslash in the MS-DOS name becomes a slash.
    EXPECT_EQ(entries[0].member.path, "dir/hello.txt");
    EXPECT_EQ(entries[0].member.comment, "A comment");
    EXPECT_EQ(entries[1].member.path, "b.txt");
    EXPECT_EQ(entries[1].member.comment, "c:\\d e");
    EXPECT_EQ(entries[2].member.path, "c.txt");
    EXPECT_EQ(entries[2].member.comment, "note");
    EXPECT_EQ(entries[3].member.comment, "");
}

TEST(ForeignHeaders, AllCapitalMsDosNamesComeOutInSmallLetters)
{
    struct Case {
        const char* trace;
        Bytes member;
        std::string path;
    };
    // A name is lowered only when every letter is a capital and the OS byte is not 'U' or 'm'.
    // Mixed-case names, Unix and Macintosh names, and a name without letters stay as they are.
    const Case cases[] = {
        {"MS-DOS", foreign::level1("SAVE\\SLOT1.DAT", "x", 'M'), "save/slot1.dat"},
        {"mixed case", foreign::level1("ReadMe.TXT", "x", 'M'), "ReadMe.TXT"},
        {"Unix", foreign::level1("README.TXT", "x", 'U'), "README.TXT"},
        {"Macintosh", foreign::level1("README", "x", 'm'), "README"},
        {"generic", foreign::level1("A.TXT", "x", 0), "a.txt"},
        {"OS/2", foreign::level1("A.TXT", "x", '2'), "a.txt"},
        {"Atari", foreign::level1("A.TXT", "x", 'a'), "a.txt"},
        {"LHARK", foreign::level1("A.TXT", "x", ' '), "a.txt"},
        {"level 0", foreign::level0("GPL-2.GZ", "x"), "gpl-2.gz"},
        {"level 0 from Unix", foreign::level0("README", "x", unixArea('U', 0100644)), "README"},
        {"level 2 folder", foreign::level2('M', {{0x01, "X.BIN"}, {0x02, "DATA\xFF"}}, "x"), "data/x.bin"},
        // ア is 83 41: its second byte is no capital A.
        {"Shift-JIS", foreign::level1("\x83\x41.TXT", "x", 'M'), "\x83\x41.txt"},
        {"no letters", foreign::level1("1234", "x", 'M'), "1234"},
    };
    TempFolder tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const std::vector<Entry> entries = readAll(tmp, foreign::archive({c.member}));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].member.path, c.path);
    }
}

// A MacBinary header as MacLHA writes it for `name` with the given forks,
// modified at the member's time in a zone 9 hours east.
std::string macBinary(const std::string& name, const std::string& dataFork, const std::string& resourceFork)
{
    // Byte 1 holds the name length and the name starts at byte 2; type and creator sit at 0x41,
    // the fork lengths are big-endian at 0x53 and 0x57, and the modification time is at 0x5F.
    std::string h(128, '\0');
    h[1] = static_cast<char>(name.size());
    h.replace(2, name.size(), name);
    h.replace(0x41, 8, "TEXTttxt");
    auto bigEndian = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
    };
    bigEndian(0x53, static_cast<std::uint32_t>(dataFork.size()));
    bigEndian(0x57, static_cast<std::uint32_t>(resourceFork.size()));
    // Mac time counts from 1904, 2082844800 seconds before the Unix epoch, shifted 9 hours for the
    // zone.
    bigEndian(0x5F, foreign::UnixTime + 2082844800u + 9 * 3600);
    // Pads each fork to a multiple of 128 bytes: a 12-byte fork gets 116 zeros, while an exact
    // multiple gets none.
    auto padded = [](std::string s) { return s.append((128 - s.size() % 128) % 128, '\0'); };
    return h + padded(dataFork) + padded(resourceFork);
}

TEST(ForeignHeaders, MacBinaryHeadersOfMacintoshMembersAreStripped)
{
    const std::string text = "hello world\n";
    const std::string matching = macBinary("hello.txt", text, "");
    std::string otherName = macBinary("other.txt", text, "");
    std::string unusedField = matching;
    // Sets a byte at 0x65 that a matching header must leave at zero.
    unusedField[0x65] = 1;
    std::string dayOff = matching;
    dayOff[0x5F] = static_cast<char>(dayOff[0x5F] + 1);  // 2^24 s later
    struct Case {
        const char* trace;
        std::uint8_t os;
        std::string stored;
        std::string extracted;
    };
    // The header is stripped only when the OS is 'm', the name, time and the field at 0x65 agree,
    // and there are at least 128 bytes. The data fork is extracted, or the resource fork when the
    // data fork is empty.
    const Case cases[] = {
        {"data fork", 'm', matching, text},
        {"resource fork only", 'm', macBinary("hello.txt", "", "rsrc"), "rsrc"},
        {"both forks", 'm', macBinary("hello.txt", text, "rsrc"), text},
        {"another name", 'm', otherName, otherName},
        {"a MacBinary II field", 'm', unusedField, unusedField},
        {"another time", 'm', dayOff, dayOff},
        {"not from a Mac", 'M', matching, matching},
        {"shorter than a header", 'm', text, text},
    };
    TempFolder tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const std::vector<Entry> entries =
            readAll(tmp, foreign::archive({foreign::level1("hello.txt", c.stored, c.os)}));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].data, c.extracted);
        // The original size stays the stored size, with header and padding included.
        EXPECT_EQ(entries[0].member.originalSize, c.stored.size());
    }
}

TEST(ForeignHeaders, TheCrcOfAMacintoshMemberCoversItsMacBinaryHeader)
{
    TempFolder tmp;
    Bytes member = foreign::level1("hello.txt", macBinary("hello.txt", "hello world\n", ""), 'm');
    member[member.size() - 50] ^= 1;  // in the data fork's padding, not passed on
    // The CRC covers the stored bytes with the header and padding, so even a change that is never
    // extracted gives CrcError.
    EXPECT_THROW(readAll(tmp, foreign::archive({member})), unlha::CrcError);
}

// An MS-DOS program of `size` bytes with a method name every 40 bytes, each
// where a header would have it and followed by zeros, as a self-extracting
// program's table of methods may be.
Bytes program(std::size_t size)
{
    // Begins with an MZ signature; then each 40-byte block holds MZ-lh5- followed by 33 zeros, and
    // the last block is cut to the given size.
    Bytes b = {'M', 'Z', 0x90, 0, 3, 0, 0, 0};
    while (b.size() < size) {
        for (char c : std::string("MZ-lh5-"))
            b.push_back(static_cast<std::uint8_t>(c));
        b.resize(b.size() + 33, 0);
    }
    b.resize(size);
    return b;
}

Bytes after(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(SelfExtracting, TheArchiveIsFoundAfterTheProgram)
{
    TempFolder tmp;
    const Bytes archive = foreign::archive({
        foreign::level1("GPL-2", "license", 'M'),
        foreign::level2('M', {{0x01, "b.txt"}}, "two"),
    });
    // The archive starts at byte 5000, which archiveOffset must report.
    const Bytes sfx = after(program(5000), archive);
    const std::vector<Entry> entries = readAll(tmp, sfx, ArchiveStart::FoundInside);
    ASSERT_EQ(entries.size(), 2u);
    // GPL-2 from an 'M' member comes out in small letters.
    EXPECT_EQ(entries[0].member.path, "gpl-2");
    EXPECT_EQ(entries[1].data, "two");
    ArchiveReader reader(tmp / "a.lzh", ArchiveStart::FoundInside);
    EXPECT_EQ(reader.archiveOffset(), 5000u);

    // Not where the file is to be the archive itself (a and u).
    EXPECT_THROW(readAll(tmp, sfx), unlha::FormatError);
}

TEST(SelfExtracting, AnAmigaSelfExtractorsOwnArchiveIsPassedOver)
{
    TempFolder tmp;
    // An Amiga program begins with a 0 byte (its hunk header 0x3F3).
    Bytes sfx = {0, 0, 3, 0xF3};
    for (char c : std::string("LhASFX V1.2, a self-extractor"))
        sfx.push_back(static_cast<std::uint8_t>(c));
    const Bytes own = foreign::archive({foreign::level2('A', {{0x01, "LhASFX.part"}}, "code")});
    // The extractor's own archive is followed by 100 bytes of 0x4E and then, below, the archive
    // that is wanted.
    sfx = after(after(sfx, own), Bytes(100, 0x4E));
    const Bytes wanted = foreign::archive({foreign::level2('A', {{0x01, "Game.readme"}}, "read me")});
    // The search passes over the extractor's own archive when another one follows.
    std::vector<Entry> entries = readAll(tmp, after(sfx, wanted), ArchiveStart::FoundInside);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].member.path, "Game.readme");

    // With no other archive after it, its own is all there is.
    entries = readAll(tmp, sfx, ArchiveStart::FoundInside);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].member.path, "LhASFX.part");
}

TEST(SelfExtracting, OnlyAFileThatDoesNotBeginAsAnArchiveIsSearched)
{
    TempFolder tmp;
    const Bytes second = foreign::level1("two.txt", "two", 'M');
    Bytes damaged = foreign::level1("one.txt", "one", 'M');
    damaged[1] ^= 1;  // its checksum
    // The file begins as an archive, so the bad header there is an error, not a cue to search on
    // to two.txt.
    EXPECT_THROW(readAll(tmp, foreign::archive({damaged, second}), ArchiveStart::FoundInside), unlha::FormatError);

    const Bytes archive = foreign::archive({second});
    // A program of MaxPrefix bytes puts the archive beyond the search; at 100 bytes fewer it is
    // found.
    EXPECT_THROW(
        readAll(tmp, after(program(ArchiveReader::MaxPrefix), archive), ArchiveStart::FoundInside), unlha::FormatError);
    EXPECT_EQ(
        readAll(tmp, after(program(ArchiveReader::MaxPrefix - 100), archive), ArchiveStart::FoundInside).size(), 1u);
}

TEST(EmptyArchive, IsOneZeroByteAndNothingAfterIt)
{
    TempFolder tmp;
    // A single zero byte is an empty archive in both start modes.
    EXPECT_TRUE(readAll(tmp, {0}).empty());
    EXPECT_TRUE(readAll(tmp, {0}, ArchiveStart::FoundInside).empty());
    const Bytes archive = foreign::archive({foreign::level1("a.txt", "a", 'M')});
    // A zero byte followed by anything, even a second zero or a valid archive, is refused when the
    // archive must start the file.
    for (const Bytes& bytes : {Bytes{0, 'g', 'a', 'r', 'b', 'a', 'g', 'e'}, Bytes{0, 0}, after({0}, archive)}) {
        try {
            readAll(tmp, bytes);
            ADD_FAILURE() << "taken as an empty archive";
        } catch (const unlha::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find("not an empty archive"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(readAll(tmp, {0, 'g', 'a', 'r', 'b', 'a', 'g', 'e'}, ArchiveStart::FoundInside), unlha::FormatError);
    // While searching, the leading zero is passed over and the archive after it is read.
    EXPECT_EQ(readAll(tmp, after({0}, archive), ArchiveStart::FoundInside).size(), 1u);
}

// The archives above as fixtures, so that their golden header dumps show
// what the reader makes of each header (HeaderDumpTest.cpp); rewritten with
// UNLHA_UPDATE_GOLDEN=1 like the dumps.
TEST(ForeignHeaders, FixturesAreTheArchivesOfTheseTests)
{
    const std::string folder = std::string(UNLHA_FIXTURES) + "/foreign/";
    const std::pair<const char*, Bytes> fixtures[] = {
        {"os9.lzh", os9Archive()},
        {"nameless.lzh", namelessArchive()},
        {"comment.lzh", commentArchive()},
        {"macbinary.lzh", foreign::archive({foreign::level1("hello.txt", macBinary("hello.txt", "hello\n", ""), 'm')})},
    };
    for (const auto& [name, bytes] : fixtures) {
        SCOPED_TRACE(name);
        // With UNLHA_UPDATE_GOLDEN set, the fixtures are rewritten from these builders and nothing
        // is compared.
        if (std::getenv("UNLHA_UPDATE_GOLDEN")) {
            writeBytes(folder + name, bytes);
            continue;
        }
        std::ifstream in(folder + name, std::ios::binary);
        // Otherwise each fixture on disk must equal, byte for byte, what its builder makes now.
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), bytes);
    }
}

}  // namespace
