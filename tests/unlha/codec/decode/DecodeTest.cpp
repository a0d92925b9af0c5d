/*
 * Runs the -lh5- and -lh7- decoder on streams built bit by bit with Bits, or given as fixed bytes,
 * and checks either the bytes written or a thrown FormatError. The decode helper hands the whole
 * packed vector to decodeLh and returns all the sink received, so each test compares complete
 * output. Valid streams cover single-symbol tables, a match overlapping its own output, and the
 * stop at the original size; the corrupt list names each bad table, reach or length it holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unlha/codec/decode/Bits.h"
#include "unlha/Error.h"
#include "unlha/codec/Decoder.h"
#include "unlha/io/Memory.h"

namespace {

using unlha::Method;
using unlha::test::Bits;

std::vector<std::uint8_t> decode(Method method, const std::vector<std::uint8_t>& packed, std::uint64_t originalSize)
{
    unlha::MemorySource in(packed);
    unlha::MemorySink out;
    unlha::decodeLh(method, in, packed.size(), out, originalSize);
    return out.bytes;
}

std::string text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The start of a block whose pre-table is one symbol and whose code table is
// the single symbol `code`: every code then decodes to it from zero bits.
Bits singleCodeBlock(std::uint16_t count, int code)
{
    Bits b;
    // Fields in order: a 16-bit symbol count for the block, a 5-bit pre-table count of 0 and its
    // one symbol, then a 9-bit code-table count of 0 and its one symbol; callers append the
    // position table, 4+4 bits for -lh5- and 5+5 for -lh7-.
    b.put(count, 16).put(0, 5).put(0, 5).put(0, 9).put(static_cast<std::uint32_t>(code), 9);
    return b;
}

// Eleven bytes of -lh5- that decode to "abcabcabcabc"; the truncation cases below cut this same
// vector.
const std::vector<std::uint8_t> AbcVector = {0x00, 0x04, 0x28, 0x05, 0x30, 0x71, 0x37, 0x91, 0xd0, 0x21, 0xb0};

TEST(Decode, ReferenceVectorOfAbcRepeated)
{
    EXPECT_EQ(text(decode(Method::Lh5, AbcVector, 12)), "abcabcabcabc");
}

TEST(Decode, SingleSymbolTablesReadNoBits)
{
    // Five literals 'a' and a position table of one symbol; 52 bits in all.
    auto packed = singleCodeBlock(5, 'a').put(0, 4).put(0, 4).bytes();
    EXPECT_EQ(text(decode(Method::Lh5, packed, 5)), "aaaaa");
}

TEST(Decode, RunOfDistanceOneRepeatsLastByte)
{
    // Block 1: one literal 'x'; block 2: one match of length 3 at distance 1.
    Bits b = singleCodeBlock(1, 'x').put(0, 5).put(0, 5);
    // Code 256 is the shortest match of 3 bytes, and position symbol 0 gives distance 1, so the
    // copy reads bytes it has just written: 'x' becomes "xxxx".
    b.put(1, 16).put(0, 5).put(0, 5).put(0, 9).put(256, 9).put(0, 5).put(0, 5);
    EXPECT_EQ(text(decode(Method::Lh7, b.bytes(), 4)), "xxxx");
}

TEST(Decode, StopsAtOriginalSizeCuttingALastMatch)
{
    Bits b = singleCodeBlock(1, 'x').put(0, 5).put(0, 5);
    // Code 300 is a match of 300 - 253 = 47 bytes, but only 9 are still owed after 'x', so
    // decoding must stop at 10 bytes without an error.
    b.put(1, 16).put(0, 5).put(0, 5).put(0, 9).put(300, 9).put(0, 5).put(0, 5);
    EXPECT_EQ(text(decode(Method::Lh7, b.bytes(), 10)), "xxxxxxxxxx");
}

struct CorruptCase {
    const char* name;
    Method method;
    std::vector<std::uint8_t> packed;
    std::uint64_t originalSize;
};

std::vector<CorruptCase> corruptCases()
{
    std::vector<CorruptCase> cases;
    cases.push_back({"block count 0", Method::Lh5,
        Bits().put(0, 16).put(0, 5).put(0, 5).put(0, 9).put('a', 9).put(0, 8).bytes(), 1});
    // The first symbol is code 256, a 3-byte match with nothing written yet to copy from.
    cases.push_back({"match before start", Method::Lh5, singleCodeBlock(1, 256).put(0, 4).put(0, 4).bytes(), 3});
    // Two literals, then a match whose position symbol 3 takes 2 more bits and reaches farther
    // back than the 2 bytes already made.
    cases.push_back({"far match before start", Method::Lh7,
        singleCodeBlock(2, 'a')
            .put(0, 5)
            .put(0, 5)
            .put(1, 16)
            .put(0, 5)
            .put(0, 5)
            .put(0, 9)
            .put(256, 9)
            .put(0, 5)
            .put(3, 5)
            .put(0, 2)
            .bytes(),
        4});
    cases.push_back({"position table larger than NP", Method::Lh5, singleCodeBlock(1, 'a').put(15, 4).bytes(), 1});
    cases.push_back(
        {"single position symbol past NP", Method::Lh5, singleCodeBlock(1, 'a').put(0, 4).put(14, 4).bytes(), 1});
    // The 64 zero bits leave input past the bad count, so the throw comes from the table check and
    // not from the stream ending.
    cases.push_back({"pre-table larger than NT", Method::Lh5, Bits().put(1, 16).put(20, 5).put(0, 64).bytes(), 1});
    cases.push_back(
        {"single pre-table symbol past NT", Method::Lh5, Bits().put(1, 16).put(0, 5).put(19, 5).put(0, 64).bytes(), 1});
    cases.push_back({"code table larger than NC", Method::Lh5,
        Bits().put(1, 16).put(0, 5).put(0, 5).put(511, 9).put(0, 64).bytes(), 1});
    cases.push_back({"single code symbol past NC", Method::Lh5,
        Bits().put(1, 16).put(0, 5).put(0, 5).put(0, 9).put(510, 9).put(0, 64).bytes(), 1});
    // Pre-table {0: 1 bit, 2: 1 bit}; then a code table of 5 whose first
    // entry is a run of 20 zeros.
    cases.push_back({"zero run past the table", Method::Lh5,
        Bits()
            .put(1, 16)
            .put(3, 5)
            .length(1)
            .length(0)
            .length(1)
            .put(0, 2)
            .put(5, 9)
            .put(1, 1)
            .put(0, 9)
            .put(0, 64)
            .bytes(),
        1});
    // Lengths 1, 0, 0 give one 1-bit code and leave half of the code space unused.
    cases.push_back({"incomplete pre-table", Method::Lh5,
        Bits().put(1, 16).put(3, 5).length(1).length(0).length(0).put(0, 2).put(0, 64).bytes(), 1});
    // Three 1-bit codes would need three halves of the code space.
    cases.push_back({"over-subscribed pre-table", Method::Lh5,
        Bits().put(1, 16).put(3, 5).length(1).length(1).length(1).put(0, 2).put(0, 64).bytes(), 1});
    // length(17) writes 7 in 3 bits, then ten 1 bits and a 0, which is one more than the 16-bit
    // limit.
    cases.push_back(
        {"code longer than 16 bits", Method::Lh5, Bits().put(1, 16).put(3, 5).length(17).put(0, 64).bytes(), 1});
    // The reference vector holds only 12 bytes; asking for 13 must fail rather than pad the
    // output.
    cases.push_back({"stream ends before the output", Method::Lh5, AbcVector, 13});
    cases.push_back({"empty stream", Method::Lh7, {}, 1});
    // Every proper prefix of the vector, from 1 byte up to 10, must throw rather than give back
    // fewer bytes.
    for (std::size_t cut = 1; cut < AbcVector.size(); ++cut) {
        cases.push_back({"truncated reference vector", Method::Lh5,
            std::vector<std::uint8_t>(AbcVector.begin(), AbcVector.begin() + static_cast<std::ptrdiff_t>(cut)), 12});
    }
    return cases;
}

TEST(Decode, CorruptStreamsAreFormatErrors)
{
    for (const CorruptCase& c : corruptCases()) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.packed.size()) + " bytes");
        // EXPECT_THROW keeps going after a failure, so one run reports every case that decoded
        // without error, each tagged with its name and size.
        EXPECT_THROW(decode(c.method, c.packed, c.originalSize), unlha::FormatError);
    }
}

}  // namespace
