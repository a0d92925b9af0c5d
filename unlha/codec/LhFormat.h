#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "unlha/codec/Method.h"

// The facts of the -lh4-/-lh5-/-lh6-/-lh7- stream format, shared by the encoder
// and the decoder. The names in brackets are those of the original LHa
// sources (NC, NT, NP, CBIT, TBIT, PBIT), which most descriptions use.
//
// A stream is a series of blocks. Each block holds:
//   code count      16 bits, 1..65535
//   pre-table       TBIT-bit count, then code lengths (short form, with a
//                   2-bit skip after the third); codes the next table's lengths
//   literal/length  CBIT-bit count, then code lengths written in pre-table
//   table           symbols, zero runs folded
//   position table  PBIT-bit count, then code lengths (short form)
//   codes           literal/length symbol; for a match, then a position
//                   symbol and its extra bits
// A table whose count field is 0 holds one symbol, named in a second field
// of the same width, and decodes it from no bits.
namespace unlha::lh {

// --- Matches and the literal/length alphabet ------------------------------

constexpr int LiteralSymbols = 256;
constexpr int MinMatch = 3;
constexpr int MaxMatch = 256;
// NC: the literals 0..255, then one symbol for each match length 3..256.
constexpr int LiteralLengthSymbols = LiteralSymbols + (MaxMatch - MinMatch + 1);
static_assert(LiteralLengthSymbols == 510);

constexpr int FirstLengthSymbol = LiteralSymbols;
constexpr int lengthSymbol(int length)
{
    return length - MinMatch + FirstLengthSymbol;
}
constexpr int matchLength(int symbol)
{
    return symbol - FirstLengthSymbol + MinMatch;
}
static_assert(lengthSymbol(MinMatch) == 256 && lengthSymbol(MaxMatch) == LiteralLengthSymbols - 1);

// --- Positions -------------------------------------------------------------

// A match's distance d (1..window) is coded as d - 1: its bit width is the
// position symbol, and the bits below the top one follow the symbol.
constexpr int positionSymbol(int distance)
{
    return std::bit_width(static_cast<unsigned>(distance - 1));
}
constexpr int positionExtraBits(int symbol)
{
    return symbol > 1 ? symbol - 1 : 0;
}
static_assert(positionSymbol(1) == 0 && positionSymbol(2) == 1 && positionSymbol(3) == 2);
static_assert(positionSymbol(1 << 16) == 16 && positionExtraBits(16) == 15);

// --- Block fields ----------------------------------------------------------

constexpr int BlockCodeCountBits = 16;
constexpr int MaxBlockCodes = (1 << BlockCodeCountBits) - 1;  // a count of 0 is refused
constexpr int MaxCodeLength = 16;                             // of every Huffman table

constexpr int PreTableSymbols = 19;        // NT
constexpr int PreTableCountBits = 5;       // TBIT
constexpr int LiteralLengthCountBits = 9;  // CBIT
static_assert(LiteralLengthSymbols < (1 << LiteralLengthCountBits));
static_assert(PreTableSymbols < (1 << PreTableCountBits));

// Short form of a code length (pre-table and position table): 3 bits; the
// value 7 goes on with one 1 bit for each unit more, ended by a 0 bit.
constexpr int ShortLengthBits = 3;
constexpr int ShortLengthEscape = 7;
// In the pre-table, after the length at this index, a field of this width
// says how many of the following symbols are unused and left out.
constexpr int PreTableSkipAfter = 2;
constexpr int PreTableSkipBits = 2;

// Pre-table symbols, which write the literal/length code lengths.
constexpr int OneZero = 0;       // one unused symbol
constexpr int ShortZeroRun = 1;  // 3..18 unused symbols
constexpr int ShortZeroRunBits = 4;
constexpr int ShortZeroRunMin = 3;
constexpr int ShortZeroRunMax = ShortZeroRunMin + (1 << ShortZeroRunBits) - 1;
constexpr int LongZeroRun = 2;  // 20..531 unused symbols
constexpr int LongZeroRunBits = 9;
constexpr int LongZeroRunMin = 20;
constexpr int FirstLengthToken = 3;  // 3..18 stand for the lengths 1..16
constexpr int lengthToken(int codeLength)
{
    return codeLength + FirstLengthToken - 1;
}
constexpr int tokenLength(int token)
{
    return token - FirstLengthToken + 1;
}
static_assert(ShortZeroRunMax == 18 && lengthToken(MaxCodeLength) == PreTableSymbols - 1);

// --- Methods ---------------------------------------------------------------

// How a method's data is laid out, and so which decoder reads it.
enum class Stream : std::uint8_t {
    None,               // -lhd-: a folder, no data
    Stored,             // -lh0-, -lz4-, -pm0-: the bytes as they are
    Blocks,             // -lh4- to -lh7-: the block format above
    Adaptive,           // -lh1-: adaptive Huffman lengths, fixed position code
    AdaptivePositions,  // -lh2-: adaptive Huffman lengths and positions
    StaticBlocks,       // -lh3-: blocks of plainly listed code lengths
    LarcBits,           // -lzs-: flag bits, absolute ring positions
    LarcBytes,          // -lz5-: flag bytes, absolute ring positions
    Pm1,                // -pm1-: fixed codes, literals ranked by last use
    Pm2,                // -pm2-: Huffman-coded commands, literals ranked by last use
};

// One row per method. The block-coded ones differ only in their window and
// position table: NP symbols (distances up to 2^(NP-1)), counted in PBIT
// bits. Other methods fill in their window only.
struct MethodFormat {
    Method method = Method::Lh0;
    std::string_view id;  // the five characters at header offset 2
    Stream stream = Stream::Stored;
    int dictionaryBits = 0;     // log2 of the window; 0 when there is none
    int positionSymbols = 0;    // NP: largest allowed size of the position table
    int positionCountBits = 0;  // PBIT: width of that table's count field
    bool written = false;       // the encoder writes it

    constexpr bool compressed() const { return dictionaryBits > 0; }
    constexpr int windowSize() const { return 1 << dictionaryBits; }
    // Longest distance written: one less than the window, as LHa does.
    constexpr int maxDistance() const { return windowSize() - 1; }
};

// In the order of the Method enumeration.
inline constexpr MethodFormat MethodFormats[] = {
    {Method::Lh0, "-lh0-", Stream::Stored, 0, 0, 0, true},
    {Method::Lh5, "-lh5-", Stream::Blocks, 13, 14, 4, true},
    {Method::Lh6, "-lh6-", Stream::Blocks, 15, 16, 5, true},
    {Method::Lh7, "-lh7-", Stream::Blocks, 16, 17, 5, true},
    {Method::Lhd, "-lhd-", Stream::None, 0, 0, 0, true},
    // Read only.
    {Method::Lh1, "-lh1-", Stream::Adaptive, 12},
    {Method::Lh2, "-lh2-", Stream::AdaptivePositions, 13},
    {Method::Lh3, "-lh3-", Stream::StaticBlocks, 13},
    {Method::Lh4, "-lh4-", Stream::Blocks, 12, 14, 4},  // -lh5-'s position table
    {Method::Lzs, "-lzs-", Stream::LarcBits, 11},
    {Method::Lz4, "-lz4-", Stream::Stored},
    {Method::Lz5, "-lz5-", Stream::LarcBytes, 12},
    // PMarc's, read only. -pm1- copies from up to 10816 bytes back, -pm2-
    // from up to 8192.
    {Method::Pm0, "-pm0-", Stream::Stored},
    {Method::Pm1, "-pm1-", Stream::Pm1, 14},
    {Method::Pm2, "-pm2-", Stream::Pm2, 13},
};

constexpr const MethodFormat& formatOf(Method m)
{
    return MethodFormats[static_cast<std::size_t>(m)];
}

constexpr bool tableIsConsistent()
{
    for (std::size_t i = 0; i < std::size(MethodFormats); ++i) {
        const MethodFormat& f = MethodFormats[i];
        if (static_cast<std::size_t>(f.method) != i || f.id.size() != 5)
            return false;
        if (f.compressed() != (f.stream != Stream::None && f.stream != Stream::Stored))
            return false;
        if (f.stream != Stream::Blocks)
            continue;
        // The position table reaches the whole window (-lh4- reaches further).
        if (f.positionSymbols > (1 << f.positionCountBits))
            return false;
        if (positionSymbol(f.windowSize()) > f.positionSymbols - 1)
            return false;
        if (f.written && positionSymbol(f.windowSize()) != f.positionSymbols - 1)
            return false;
    }
    return true;
}
static_assert(tableIsConsistent());

constexpr int largestOf(int MethodFormat::*field)
{
    int most = 0;
    for (const MethodFormat& f : MethodFormats)
        most = f.*field > most ? f.*field : most;
    return most;
}

// Sizes that hold any method's tables and history.
constexpr int MaxPositionSymbols = largestOf(&MethodFormat::positionSymbols);
constexpr int MaxWindowSize = 1 << largestOf(&MethodFormat::dictionaryBits);
static_assert(MaxWindowSize == 1 << 16, "the match finder and the decoder's history assume 64 KiB");

}  // namespace unlha::lh
