/*
 * Checks the member header writer and reader against each other, against a header made by another
 * tool, and against damaged and cut-short input. `sample` builds a Member and `writeHeader` turns
 * it into bytes. `parse` reads those bytes back through a MemorySource, and `expectSameMember`
 * compares the fields both sides carry. The damage tests change chosen bytes and then call
 * `fixChecks`, which recomputes the level-0/1 checksum and the header CRC, so that the error
 * raised is the one the case aims at rather than a checksum mismatch. `DosTimeIsLocalTime` changes
 * the process's TZ and puts it back before returning.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "unlha/Error.h"
#include "unlha/format/Crc16.h"
#include "unlha/format/Header.h"
#include "unlha/format/Timestamps.h"
#include "unlha/io/Memory.h"

namespace {

using unlha::Member;

// A path ending in '/' gives a directory with method "-lhd-", and only files get sizes and a CRC.
// The modes 0750 and 0640 differ from the usual 0755 and 0644, so the writer has to store them.
Member sample(const std::string& path, int level)
{
    Member m;
    m.methodId = path.back() == '/' ? "-lhd-" : "-lh7-";
    m.path = path;
    if (!m.isDirectory()) {
        m.packedSize = 1234;
        m.originalSize = 56789;
        m.crc = 0xBEEF;
    }
    m.mtime = 1614834368;  // 2021-03-04 05:06:08 UTC
    m.unixMode = m.isDirectory() ? 040750 : 0100640;
    m.headerLevel = static_cast<std::uint8_t>(level);
    return m;
}

// Gives nullopt for empty input or an end marker (see `EndMarkerAndEndOfInputMeanNoMoreMembers`),
// and throws FormatError for bad bytes.
std::optional<unlha::StoredHeader> parse(const std::vector<std::uint8_t>& bytes)
{
    unlha::MemorySource in(bytes);
    return unlha::readHeader(in);
}

// os, comment and mtimeNanoseconds are not compared, so these round trips do not cover them.
void expectSameMember(const Member& got, const Member& want)
{
    EXPECT_EQ(got.methodId, want.methodId);
    EXPECT_EQ(got.path, want.path);
    EXPECT_EQ(got.packedSize, want.packedSize);
    EXPECT_EQ(got.originalSize, want.originalSize);
    EXPECT_EQ(got.crc, want.crc);
    EXPECT_EQ(got.mtime, want.mtime);
    EXPECT_EQ(got.unixMode, want.unixMode);
    EXPECT_EQ(got.headerLevel, want.headerLevel);
}

// Relative, absolute, with spaces, with non-ASCII UTF-8, a file at the root, and folders relative,
// absolute and non-ASCII. Every level, level 0 included, must give each one back unchanged.
const char* const Paths[] = {
    "a.txt",
    "save data/slot 1.sav",
    "/home/user/.local/share/ゲーム/セーブデータ 01.dat",
    "/top.txt",
    "dir/sub/",
    "/abs/folder/",
    "名前/",
};

TEST(Header, EachLevelRoundTrips)
{
    for (int level : {0, 1, 2}) {
        for (const char* path : Paths) {
            SCOPED_TRACE(std::string("level ") + std::to_string(level) + " " + path);
            Member m = sample(path, level);
            std::vector<std::uint8_t> bytes = unlha::writeHeader(m);
            auto h = parse(bytes);
            ASSERT_TRUE(h);
            expectSameMember(h->member, m);
            // The reader keeps the exact bytes it consumed, so they must equal what the writer
            // produced.
            EXPECT_EQ(h->bytes, bytes);
            EXPECT_EQ(bytes[20], level);
            if (level > 0) {
                EXPECT_EQ(bytes[19], 0x20);
            }
            if (level == 2) {
                EXPECT_EQ(bytes[23], 'U');
            }
        }
    }
}

// The usual modes (file 0644, folder 0755) are left out of the header, and a
// Unix header without a mode reads as the usual one; a header from another
// system without a mode has none.
TEST(Header, UsualModesAreLeftOut)
{
    for (int level : {1, 2}) {
        for (const char* path : {"dir/file.bin", "dir/sub/"}) {
            SCOPED_TRACE(std::string("level ") + std::to_string(level) + " " + path);
            Member unusual = sample(path, level);
            Member usual = unusual;
            usual.unixMode = usual.isDirectory() ? 040755 : 0100644;
            std::vector<std::uint8_t> bytes = unlha::writeHeader(usual);
            // The usual mode costs nothing; the unusual one adds a 5-byte record to the header.
            EXPECT_EQ(bytes.size() + 5, unlha::writeHeader(unusual).size());
            expectSameMember(parse(bytes)->member, usual);
            if (level == 2) {
                // OS id 0 (generic), header CRC (at 27, first extended header) redone.
                bytes[23] = 0;
                // The CRC is computed with its own two bytes zeroed, then stored little-endian
                // over them.
                bytes[27] = bytes[28] = 0;
                const std::uint16_t crc = unlha::crc16(bytes.data(), bytes.size());
                bytes[27] = static_cast<std::uint8_t>(crc);
                bytes[28] = static_cast<std::uint8_t>(crc >> 8);
                EXPECT_FALSE(parse(bytes)->member.unixMode);
            }
        }
    }
}

TEST(Header, LengthDoesNotDependOnSizesOrCrc)
{
    for (int level : {0, 1, 2}) {
        Member m = sample("dir/file.bin", level);
        Member placeholder = m;
        // A placeholder before packing (packed size equal to the original, CRC 0) must give a
        // header of exactly the final length.
        placeholder.packedSize = placeholder.originalSize;
        placeholder.crc = 0;
        EXPECT_EQ(unlha::writeHeader(m).size(), unlha::writeHeader(placeholder).size()) << level;
    }
}

TEST(Header, Level2NeverHasALengthThatIsAMultipleOf256)
{
    bool sawAvoidedLength = false;
    // Names of 1 to 600 bytes under three prefixes make header lengths cross 256 and 512. A length
    // of 256k+1 shows that the test reached a point where an unadjusted length could have been a
    // multiple of 256.
    for (std::size_t n = 1; n <= 600; ++n) {
        for (const std::string& folder : {std::string(), std::string("dir/"), std::string("日本/")}) {
            Member m = sample(folder + std::string(n, 'x'), 2);
            std::vector<std::uint8_t> bytes = unlha::writeHeader(m);
            ASSERT_NE(bytes.size() % 256, 0u) << n;
            // At level 2, bytes 0-1 hold the whole header length, little-endian.
            ASSERT_EQ(bytes[0] | bytes[1] << 8, static_cast<int>(bytes.size()));
            if (bytes.size() % 256 == 1)
                sawAvoidedLength = true;
            auto h = parse(bytes);
            ASSERT_TRUE(h);
            ASSERT_EQ(h->member.path, m.path);
        }
    }
    EXPECT_TRUE(sawAvoidedLength);
}

TEST(Header, Level0PathsUpTo221Bytes)
{
    // 200 + 1 + 20 = 221 bytes, the largest level-0 name field accepted; one more byte throws. The
    // stored name holds no '/' because level 0 separates with '\\'.
    Member m = sample(std::string(200, 'd') + "/" + std::string(20, 'f'), 0);
    std::vector<std::uint8_t> bytes = unlha::writeHeader(m);
    EXPECT_EQ(bytes[21], 221);
    EXPECT_EQ(std::string(bytes.begin() + 22, bytes.begin() + 222).find('/'), std::string::npos);
    m.path += "x";
    EXPECT_THROW(unlha::writeHeader(m), unlha::Error);
    // '\\' is the level-0 separator, so a name holding one cannot be stored.
    EXPECT_THROW(unlha::writeHeader(sample("back\\slash", 0)), unlha::Error);
    EXPECT_EQ(parse(unlha::writeHeader(sample("back\\slash", 2)))->member.path, "back\\slash");
}

TEST(Header, Level1LongNamesMoveToExtendedHeader)
{
    // At level 1, byte 21 holds only the 230-byte file name, without the "d/" folder. A 231-byte
    // name sets it to 0 and moves the name into the extended records.
    Member shortName = sample("d/" + std::string(230, 'n'), 1);
    EXPECT_EQ(unlha::writeHeader(shortName)[21], 230);
    Member longName = sample("d/" + std::string(231, 'n'), 1);
    std::vector<std::uint8_t> bytes = unlha::writeHeader(longName);
    EXPECT_EQ(bytes[21], 0);
    expectSameMember(parse(bytes)->member, longName);
}

TEST(Header, SizesBeyond32BitsNeedLevel2)
{
    Member m = sample("big.bin", 2);
    // Both values exceed 4294967295, the largest 32-bit size, so the 32-bit size fields of levels
    // 0 and 1 cannot hold them.
    m.originalSize = 5'000'000'000;
    m.packedSize = 4'500'000'000;
    expectSameMember(parse(unlha::writeHeader(m))->member, m);
    for (int level : {0, 1}) {
        m.headerLevel = static_cast<std::uint8_t>(level);
        EXPECT_THROW(unlha::writeHeader(m), unlha::Error) << level;
    }
}

// The level-2 example made by LHa for UNIX: dir/sub/a.txt, "hello world\n" stored.
const std::vector<std::uint8_t> LhaLevel2 = {0x3e, 0x00, '-', 'l', 'h', '0', '-', 0x0c, 0, 0, 0, 0x0c, 0, 0, 0, 0xc0,
    0x6a, 0x40, 0x60, 0x20, 0x02, 0x78, 0x97, 0x55, 0x05, 0x00, 0x00, 0x88, 0xe7, 0x08, 0x00, 0x01, 'a', '.', 't', 'x',
    't', 0x0b, 0x00, 0x02, 'd', 'i', 'r', 0xff, 's', 'u', 'b', 0xff, 0x05, 0x00, 0x50, 0xa4, 0x81, 0x07, 0x00, 0x51, 0,
    0, 0, 0, 0, 0};

TEST(Header, ReadsLhaForUnixLevel2)
{
    auto h = parse(LhaLevel2);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->member.path, "dir/sub/a.txt");
    EXPECT_EQ(h->member.methodId, "-lh0-");
    EXPECT_EQ(h->member.originalSize, 12u);
    EXPECT_EQ(h->member.crc, 0x9778);
    EXPECT_EQ(h->member.mtime, 0x60406AC0);
    EXPECT_EQ(h->member.unixMode, 0100644);
    EXPECT_EQ(h->member.os, 'U');
    EXPECT_EQ(h->bytes.size(), 62u);
}

TEST(Header, EndMarkerAndEndOfInputMeanNoMoreMembers)
{
    // Empty input and a first byte of 0 both read as "no more members", not as errors.
    EXPECT_FALSE(parse({}));
    EXPECT_FALSE(parse({0x00, 0x12, 0x34}));
}

TEST(Header, DosTimeIsLocalTime)
{
    const char* old = std::getenv("TZ");
    // Copied because a later setenv may overwrite the string getenv returned.
    std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // 0x60406AC0 is 2021-03-04 05:06:08 UTC. In 0x526428C4, 0x5264 gives year 1980+41, month 3,
    // day 4. In 0x28C4, bits 11-15 give hour 5, bits 5-10 give minute 6, and the low 5 bits give
    // 4*2 = 8 seconds.
    EXPECT_EQ(unlha::toDosTime(0x60406AC0), 0x526428C4u);
    EXPECT_EQ(unlha::fromDosTime(0x526428C4u), 0x60406AC0);
    EXPECT_EQ(unlha::fromDosTime(unlha::toDosTime(0x60406AC1)), 0x60406AC0);  // 2-second steps
    EXPECT_EQ(unlha::toDosTime(0), 0x00210000u);                              // clamped to 1980-01-01
    setenv("TZ", "JST-9", 1);
    tzset();
    // Nine hours ahead of UTC: only the hour bits change, 0x70C4 >> 11 = 14.
    EXPECT_EQ(unlha::toDosTime(0x60406AC0), 0x526470C4u);  // 14:06:08 in Tokyo
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// Restores the level-0/1 checksum and the header CRC after a deliberate change,
// so that the check under test is the one that fires.
void fixChecks(std::vector<std::uint8_t>& h)
{
    // At levels 0 and 1, h[1] is the low byte of the sum of bytes 2 through h[0]+1, where h[0] is
    // the base header size.
    int level = h[20];
    if (level < 2) {
        unsigned sum = 0;
        for (std::size_t i = 2; i < h[0] + 2u && i < h.size(); ++i)
            sum += h[i];
        h[1] = static_cast<std::uint8_t>(sum);
    }
    if (level == 0)
        return;
    // Level 1 records start right after the base header, whose last two bytes hold the first
    // record's size; level 2 records start at 26, with the first size at 24-25. Each size counts
    // the type byte, the body and the next record's 2-byte size at its end.
    std::size_t at = level == 1 ? h[0] + 2u : 26;
    std::size_t size = level == 1 ? (h[h[0]] | h[h[0] + 1] << 8) : (h[24] | h[25] << 8);
    // A size under 3 or a record running past the end stops the walk, so a chain the case has
    // broken leaves the CRC as it is.
    while (size >= 3 && at + size <= h.size()) {
        // Type 0x00 is the header CRC record, and its two body bytes follow the type.
        if (h[at] == 0x00) {
            h[at + 1] = h[at + 2] = 0;
            std::uint16_t crc = unlha::crc16(h.data(), h.size());
            h[at + 1] = static_cast<std::uint8_t>(crc);
            h[at + 2] = static_cast<std::uint8_t>(crc >> 8);
            return;
        }
        std::size_t next = h[at + size - 2] | h[at + size - 1] << 8;
        at += size;
        size = next;
    }
}

TEST(Header, DamagedHeadersAreFormatErrors)
{
    struct Case {
        int level;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        bool fix;
        const char* expected;  // part of the message
    };
    // `fix` is false where the damage itself is meant to break the checksum or CRC, or where the
    // expected message does not depend on them. Bytes 0-1 set to 25 make a level-2 header too
    // short, and 0x0FFF makes it longer than the input.
    const Case cases[] = {
        {0, [](auto& h) { h[1] ^= 1; }, false, "checksum"},
        {0, [](auto& h) { h[21] = 250; }, true, "too short for its path"},
        {1, [](auto& h) { h[5] ^= 1; }, false, "checksum"},
        {1, [](auto& h) { h[7] = 1, h[8] = h[9] = h[10] = 0; }, true, "skip size"},
        {1, [](auto& h) { h[h.size() - 9] ^= 1; }, false, "header CRC"},
        {2, [](auto& h) { h[40] ^= 1; }, false, "header CRC"},
        {2, [](auto& h) { h[0] = 25, h[1] = 0; }, false, "too short"},
        {2, [](auto& h) { h[0] = 0xFF, h[1] = 0x0F; }, false, "ends inside a header"},
        {2, [](auto& h) { h[24] = 2, h[25] = 0; }, true, "extended header too short"},
        {2, [](auto& h) { h[24] = 0xF0, h[25] = 0; }, true, "runs past the header"},
        // The 0x01 record (at 31, "file.name") emptied.
        {2, [](auto& h) { h.erase(h.begin() + 32, h.begin() + 41), h[29] = 3, h[0] -= 9; }, true,
            "without a file name"},
        // A NUL in the folder (0x02 at 43, "folder\xFF"); one in a name cuts it.
        {2, [](auto& h) { h[45] = 0; }, true, "NUL byte"},
        {2, [](auto& h) { h[20] = 4; }, false, "unknown header level"},
        {2, [](auto& h) { h[2] = 'x'; }, false, "not an LZH member header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A file path, so that sizes and CRC are written too.
        std::vector<std::uint8_t> h = unlha::writeHeader(sample("folder/file.name", c.level));
        c.damage(h);
        if (c.fix)
            fixChecks(h);
        try {
            parse(h);
            ADD_FAILURE() << "accepted";
        } catch (const unlha::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(Header, TruncatedHeadersAreFormatErrors)
{
    for (int level : {0, 1, 2}) {
        std::vector<std::uint8_t> h = unlha::writeHeader(sample("folder/file.name", level));
        // Every cut from 1 byte up to one short of the whole must throw FormatError. Zero bytes is
        // left out because it reads as the end of input.
        for (std::size_t n = 1; n < h.size(); ++n) {
            std::vector<std::uint8_t> cut(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_THROW(parse(cut), unlha::FormatError) << "level " << level << ", " << n << " bytes";
        }
    }
}

}  // namespace
