#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unlha/codec/decode/Bits.h"
#include "unlha/Error.h"
#include "unlha/codec/Decoder.h"
#include "unlha/format/Crc16.h"
#include "unlha/io/Memory.h"

// Hand-made -pm1- and -pm2- streams; lhasa decodes each valid one to the
// same bytes. At the start the list of recent bytes ranks ' ' 0, '!' 1 and
// so on up the printable characters.
namespace {

using unlha::Method;
using unlha::test::Bits;

std::string decode(Method method, const std::vector<std::uint8_t>& packed, std::uint64_t originalSize)
{
    unlha::MemorySource in(packed);
    unlha::MemorySink out;
    unlha::decode(method, in, packed.size(), out, originalSize);
    return std::string(out.bytes.begin(), out.bytes.end());
}

// A -pm2- code table of `count` codes, each length as the shortest length 2
// plus its 2-bit field less one (0: unused).
Bits& pm2CodeTable(Bits& b, const std::vector<int>& fields)
{
    b.put(fields.size(), 5).put(2, 3).put(2, 3);
    for (int f : fields)
        b.put(static_cast<std::uint64_t>(f), 2);
    return b;
}

// Codes 0 and 2 (literals: ranks 0..7 in 3 bits, 16..31 in 4), 8 (copy 2,
// distance in 6 bits) in two bits: 00, 01, 10; codes 1 and 9 (copy 3) in
// three: 110, 111. A distance table of two symbols: 0 (6 bits) and 1 (64
// and up, 6 bits).
Bits pm2Start()
{
    Bits b;
    b.put(0, 1);
    pm2CodeTable(b, {1, 2, 1, 0, 0, 0, 0, 0, 1, 2});
    b.put(1, 3).put(1, 3).put(0, 3).put(0, 3).put(0, 3);
    return b;
}

TEST(PmDecode, Pm2LiteralsCopiesAndTheSpacesBeforeTheStart)
{
    Bits b = pm2Start();
    b.put(0b01, 2).put(1, 4);             // rank 17: '1'
    b.put(0b01, 2).put(2, 4);             // '2' (ranks below it moved down)
    b.put(0b01, 2).put(3, 4);             // '3'
    b.put(0b10, 2).put(2, 6);             // copy 2 from 3 back: "12"
    b.put(0b111, 3).put(0, 1).put(2, 6);  // copy 3 from 3 back: "312"
    b.put(0b111, 3).put(1, 1).put(0, 6);  // copy 3 from 65 back: the window's spaces
    b.put(0b00, 2).put(3, 3);             // rank 3: copied bytes count as used, so '3'
    EXPECT_EQ(decode(Method::Pm2, b.bytes(), 12), "12312312   3");
}

// Code 28 alone (29 codes, shortest length 0) repeats the last byte 256
// times and needs no distance table, so at 1, 2 and 4 KiB no table is read;
// at 4 KiB and 8 KiB a bit tells whether new tables follow.
TEST(PmDecode, Pm2TablesChangeAtTheirPlaces)
{
    Bits b;
    b.put(0, 1).put(29, 5).put(0, 3);
    b.put(0, 1);                      // at 4 KiB: keep the tables
    b.put(1, 1).put(1, 5).put(0, 3);  // at 8 KiB: code 0 alone
    b.put(1, 3);                      // rank 1: '!'
    EXPECT_EQ(decode(Method::Pm2, b.bytes(), 8193), std::string(8192, ' ') + "!");
}

// With codes that need it, the distance table is read again with 6, 7 and
// 8 symbols after 1, 2 and 4 KiB, the last whatever the bit before it says.
TEST(PmDecode, Pm2DistanceTableGrows)
{
    Bits b;
    b.put(0, 1).put(29, 5).put(1, 3).put(1, 3);  // codes 0 and 28 in one bit
    b.put(1, 1);
    for (int i = 1; i < 28; ++i)
        b.put(0, 1);
    b.put(1, 1);
    auto distances = [&](int symbols) {
        b.put(1, 3).put(1, 3);
        for (int s = 2; s < symbols; ++s)
            b.put(0, 3);
    };
    auto repeats = [&](int n) {
        for (int i = 0; i < n; ++i)
            b.put(1, 1);
    };
    distances(5);
    repeats(4);
    distances(6);
    repeats(4);
    distances(7);
    repeats(8);
    b.put(0, 1);
    distances(8);
    b.put(0, 1).put(2, 3);  // a literal: rank 2, '"'
    EXPECT_EQ(decode(Method::Pm2, b.bytes(), 4097), std::string(4096, ' ') + "\"");
}

// Codes 0..14 of 1, 14, 2, 3, ... 13, 14 bits (shortest 1, fields of 4
// bits); code 1 is thirteen 1 bits and a 0. An unused distance table.
TEST(PmDecode, Pm2CodesLongerThanTheLookupTable)
{
    Bits b;
    b.put(0, 1).put(15, 5).put(1, 3).put(4, 3).put(1, 4).put(14, 4);
    for (int len = 2; len <= 14; ++len)
        b.put(static_cast<std::uint64_t>(len), 4);
    b.put(0, 15);
    b.put(0b11111111111110, 14).put(0, 3);  // code 1: rank 8, '('
    b.put(0, 1).put(2, 3);                  // code 0: rank 2, '!'
    EXPECT_EQ(decode(Method::Pm2, b.bytes(), 2), "(!");
}

TEST(PmDecode, Pm2StopsAtTheMembersSize)
{
    Bits b;
    b.put(0, 1).put(29, 5).put(0, 3);
    EXPECT_EQ(decode(Method::Pm2, b.bytes(), 300), std::string(300, ' '));
    EXPECT_EQ(decode(Method::Pm2, {}, 0), "");
}

// Tree 31 (every literal in group 0: ranks 0..15 in 4 bits).
TEST(PmDecode, Pm1LiteralRunsAndCopies)
{
    Bits b;
    b.put(31, 5);
    b.put(1, 1).put(2, 2);                      // a run of 3 literals
    b.put(1, 4).put(2, 4).put(3, 4);            // '!', '"', '#'
    b.put(0, 1).put(2, 6);                      // its copy: kind 0, 2 bytes from 3 back
    b.put(0, 1).put(1, 1).put(0, 2).put(3, 6);  // a copy: kind 2, 3 bytes from 4 back
    b.put(1, 1).put(0, 2).put(1, 4);            // a run of 1: rank 1, '#' as copies count
    EXPECT_EQ(decode(Method::Pm1, b.bytes(), 9), "!\"#!\"\"#!#");
}

// Writes -pm1- commands with tree 31, keeping count of the bytes made, which
// decide the codes of a copy's kind and the width of its distance.
class Pm1Writer {
public:
    Pm1Writer() { bits.put(31, 5); }

    // Literals of ranks 0..15 from a fixed sequence.
    void run(int count)
    {
        bits.put(1, 1);
        if (count <= 3) {
            bits.put(static_cast<std::uint64_t>(count - 1), 2);
        } else if (count <= 10) {
            bits.put(3, 2).put(static_cast<std::uint64_t>(count - 4), 3);
        } else if (count <= 24) {
            bits.put(3, 2).put(7, 3).put(static_cast<std::uint64_t>(count - 11), 4);
        } else if (count <= 88) {
            bits.put(3, 2).put(7, 3).put(14, 4).put(static_cast<std::uint64_t>(count - 25), 6);
        } else {
            bits.put(3, 2).put(7, 3).put(15, 4).put(static_cast<std::uint64_t>(count - 89), 7);
        }
        for (int i = 0; i < count; ++i) {
            seed_ = seed_ * 1103515245 + 12345;
            bits.put((seed_ >> 16) & 15, 4);
        }
        made += count;
    }

    // A copy of `kind` (0..5), as a command of its own or after a run.
    void copy(int kind, int length, int back, bool afterRun = false)
    {
        if (!afterRun)
            bits.put(0, 1);
        if (kind == 0 || kind == 1 || kind == 4) {
            bits.put(0, 1);
            if (made >= 576)
                bits.put(kind == 4, 1);
            if (kind != 4 && made >= 64)
                bits.put(static_cast<std::uint64_t>(kind), 1);
        } else {
            bits.put(1, 1);
            if (made >= 64)
                bits.put(kind != 3, 1);
            if (kind != 3 && made >= 2624)
                bits.put(kind == 2, 1);
        }
        if (kind >= 2)
            copyLength(length);
        static constexpr int Base[] = {0, 64, 0, 64, 576, 2624};
        static constexpr int Full[] = {6, 8, 6, 9, 11, 13};
        int width = Full[kind];
        while (width > 8 && made - Base[kind] < (1 << (width - 1)))
            --width;
        EXPECT_LT(back, made);
        EXPECT_LT(back - Base[kind], 1 << width);
        bits.put(static_cast<std::uint64_t>(back - Base[kind]), width);
        made += kind < 2 ? 2 : length;
    }

    Bits bits;
    int made = 0;

private:
    void copyLength(int n)
    {
        if (n <= 5) {
            bits.put(static_cast<std::uint64_t>(n - 3), 2);
        } else if (n <= 10) {
            bits.put(3, 2).put(static_cast<std::uint64_t>(n - 6), 3);
        } else if (n <= 14) {
            bits.put(3, 2).put(5, 3).put(static_cast<std::uint64_t>(n - 11), 2);
        } else if (n <= 22) {
            bits.put(3, 2).put(6, 3).put(static_cast<std::uint64_t>(n - 15), 3);
        } else if (n <= 84) {
            bits.put(3, 2).put(7, 3).put(static_cast<std::uint64_t>(n - 23), 6);
        } else if (n <= 116) {
            bits.put(3, 2).put(7, 3).put(62, 6).put(static_cast<std::uint64_t>(n - 85), 5);
        } else {
            bits.put(3, 2).put(7, 3).put(63, 6).put(static_cast<std::uint64_t>(n - 117), 7);
        }
    }

    std::uint32_t seed_ = 1;
};

// Every copy kind at the output lengths where its codes and distance widths
// change, every length form of runs and copies. Its size and CRC are those
// lhasa extracts.
TEST(PmDecode, Pm1CodesWidenAsTheOutputGrows)
{
    Pm1Writer w;
    w.run(40);
    w.copy(0, 2, 5, true);
    w.copy(2, 22, 17);
    w.copy(0, 2, 10);  // at 64 made: one more bit
    w.copy(2, 6, 17);
    w.run(10);
    w.copy(3, 5, 70, true);  // 82 made, below 320: 8 bits
    w.copy(1, 2, 64);
    w.run(216);  // no copy after the longest run
    w.copy(2, 244, 63);
    w.copy(3, 9, 300);  // 549: 9 bits
    w.copy(2, 18, 5);
    w.copy(0, 2, 7);  // at 576: one more bit
    w.copy(2, 10, 5);
    w.copy(4, 13, 576);  // 588, below 832: 8 bits
    w.copy(2, 244, 40);
    w.copy(4, 21, 800);  // 845: 9 bits
    w.copy(2, 244, 10);
    w.copy(4, 84, 1100);  // 1110: 10 bits
    w.run(100);
    w.copy(2, 116, 2, true);
    w.copy(2, 244, 63);
    w.copy(4, 3, 1640);  // 1654: 11 bits
    w.copy(0, 2, 63);
    w.copy(1, 2, 319);
    for (int i = 0; i < 3; ++i)
        w.copy(2, 244, 60 - i);
    w.copy(2, 231, 57);
    w.copy(2, 13, 1);    // at 2624: one more bit
    w.copy(5, 6, 2630);  // 2637, below 2880: 8 bits
    w.copy(2, 244, 1);
    w.copy(5, 7, 2880);  // 2887: 9 bits
    w.copy(2, 244, 20);
    w.copy(5, 8, 3100);  // 3138: 10 bits
    w.copy(2, 244, 30);
    w.copy(2, 244, 31);
    w.copy(2, 30, 32);
    w.copy(5, 10, 3650);  // 3664: 11 bits
    for (int i = 0; i < 4; ++i)
        w.copy(4, 244, 2000 + 10 * i);
    w.copy(2, 244, 33);
    w.copy(5, 11, 4800);  // 4894: 12 bits
    for (int i = 0; i < 8; ++i)
        w.copy(5, 244, 2700 + 100 * i);
    for (int i = 0; i < 17; ++i)
        w.copy(2, 244, 40 + i);
    w.copy(5, 22, 10815);  // 11005: 13 bits, the farthest
    w.run(24);
    ASSERT_EQ(w.made, 11051);
    const std::string out = decode(Method::Pm1, w.bits.bytes(), static_cast<std::uint64_t>(w.made));
    EXPECT_EQ(unlha::crc16(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()), 0xe339);
}

struct DamagedCase {
    const char* name;
    Method method;
    std::vector<std::uint8_t> packed;
    std::uint64_t originalSize;
};

TEST(PmDecode, DamagedStreamsAreFormatErrors)
{
    const auto valid = pm2Start().put(0b01, 2).put(1, 4).bytes();
    std::vector<DamagedCase> cases = {
        {"-pm2- code 29", Method::Pm2, Bits().put(0, 1).put(30, 5).put(0, 3).bytes(), 1},
        {"-pm2- empty code table", Method::Pm2, Bits().put(0, 1).put(0, 5).put(0, 3).put(0, 8).bytes(), 1},
        {"-pm2- overfull code table", Method::Pm2,
            Bits().put(0, 1).put(3, 5).put(1, 3).put(1, 3).put(7, 3).put(0, 8).bytes(), 1},
        {"-pm2- code outside a table that is not full", Method::Pm2,
            Bits().put(0, 1).put(2, 5).put(1, 3).put(1, 3).put(1, 1).put(0, 1).put(1, 1).put(0, 8).bytes(), 1},
        {"-pm2- stream ends before the output", Method::Pm2, valid, 2},
        {"-pm1- copy before the start", Method::Pm1, Bits().put(31, 5).put(0, 1).put(0, 1).put(0, 6).bytes(), 2},
        {"-pm1- stream ends before the output", Method::Pm1,
            Bits().put(31, 5).put(1, 1).put(0, 2).put(1, 4).put(0, 4).bytes(), 3},
        {"empty stream", Method::Pm1, {}, 1},
    };
    for (std::size_t cut = 0; cut < valid.size(); ++cut) {
        cases.push_back({"-pm2- cut", Method::Pm2,
            std::vector<std::uint8_t>(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut)), 1});
    }
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.packed.size()) + " bytes");
        EXPECT_THROW(decode(c.method, c.packed, c.originalSize), unlha::FormatError);
    }
}

}  // namespace
