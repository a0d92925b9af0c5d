/*
 * Tests the encoder's Huffman helpers. buildCodeLengths turns symbol frequencies into code lengths
 * capped at MaxCodeLength; in these cases it returns the number of symbols with non-zero
 * frequency. canonicalCodes assigns codes from lengths. A Kraft sum scaled to 2^MaxCodeLength
 * shows whether a set of lengths forms a complete code.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "unlha/codec/encode/Huffman.h"

namespace unlha::encode {
namespace {

// Each used length len adds 2^(MaxCodeLength-len), so a complete code sums to exactly
// 2^MaxCodeLength. For example, lengths {1,2,2} give 2^(M-1)+2^(M-2)+2^(M-2) = 2^M.
std::uint64_t kraftSum(const std::vector<std::uint8_t>& lengths)
{
    std::uint64_t sum = 0;
    for (int len : lengths)
        if (len)
            sum += std::uint64_t{1} << (MaxCodeLength - len);
    return sum;
}

// Fibonacci frequencies push an unlimited Huffman code far past 16 bits.
TEST(Huffman, LimitedLengthsStayCompleteForSkewedFrequencies)
{
    for (int symbols : {2, 3, 17, 30, 40}) {
        std::vector<std::uint32_t> freq(static_cast<std::size_t>(symbols));
        // Frequencies run 1,1,2,3,5,…; with n symbols an unlimited code would be n-1 deep, and the
        // 40th value still fits in 32 bits.
        std::uint32_t a = 1, b = 1;
        for (auto& f : freq) {
            f = a;
            const std::uint32_t next = a + b;
            a = b;
            b = next;
        }
        std::vector<std::uint8_t> lengths(freq.size());
        ASSERT_EQ(buildCodeLengths(freq.data(), symbols, lengths.data()), symbols);
        EXPECT_EQ(kraftSum(lengths), std::uint64_t{1} << MaxCodeLength) << symbols << " symbols";
        for (int len : lengths) {
            EXPECT_GE(len, 1);
            EXPECT_LE(len, MaxCodeLength);
        }
    }
}

TEST(Huffman, UnusedSymbolsGetNoCodeAndOneSymbolGetsNone)
{
    // Three symbols are used: 9 takes the 1-bit code while 5 and 1 share length 2, a Kraft sum of
    // 1/2+1/4+1/4.
    std::vector<std::uint32_t> freq = {0, 5, 0, 0, 9, 1, 0};
    std::vector<std::uint8_t> lengths(freq.size());
    EXPECT_EQ(buildCodeLengths(freq.data(), 7, lengths.data()), 3);
    EXPECT_EQ(lengths, (std::vector<std::uint8_t>{0, 2, 0, 0, 1, 2, 0}));

    freq = {0, 0, 4};
    // The 9s are there so the check proves the lone symbol's length is written as 0, not left as
    // it was.
    lengths.assign(3, 9);
    EXPECT_EQ(buildCodeLengths(freq.data(), 3, lengths.data()), 1);
    EXPECT_EQ(lengths, (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST(Huffman, CanonicalCodesFollowLengthThenSymbolOrder)
{
    // The shortest length comes first, so symbol 1 gets 0. Length 2 starts at (0+1)<<1 = 10 for
    // symbol 0, and length 3 starts at (10+1)<<1 = 110 for symbol 2, then 111 for symbol 4. Symbol
    // 3 gets no code.
    const std::vector<std::uint8_t> lengths = {2, 1, 3, 0, 3};
    std::vector<std::uint16_t> codes(lengths.size());
    canonicalCodes(lengths.data(), 5, codes.data());
    EXPECT_EQ(codes[1], 0b0);
    EXPECT_EQ(codes[0], 0b10);
    EXPECT_EQ(codes[2], 0b110);
    EXPECT_EQ(codes[4], 0b111);
}

}  // namespace
}  // namespace unlha::encode
