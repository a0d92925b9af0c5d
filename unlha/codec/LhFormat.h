#pragma once
#include <bit>
#include <cstddef>
#include <string_view>

#include "unlha/codec/Method.h"

// The facts of the -lh5-/-lh6-/-lh7- stream format, shared by the encoder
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

constexpr int kLiteralSymbols = 256;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
// NC: the literals 0..255, then one symbol for each match length 3..256.
constexpr int kLiteralLengthSymbols = kLiteralSymbols + (kMaxMatch - kMinMatch + 1);
static_assert(kLiteralLengthSymbols == 510);

constexpr int kFirstLengthSymbol = kLiteralSymbols;
constexpr int lengthSymbol(int length) { return length - kMinMatch + kFirstLengthSymbol; }
constexpr int matchLength(int symbol) { return symbol - kFirstLengthSymbol + kMinMatch; }
static_assert(lengthSymbol(kMinMatch) == 256 && lengthSymbol(kMaxMatch) == kLiteralLengthSymbols - 1);

// --- Positions -------------------------------------------------------------

// A match's distance d (1..window) is coded as d - 1: its bit width is the
// position symbol, and the bits below the top one follow the symbol.
constexpr int positionSymbol(int distance)
{
    return std::bit_width(static_cast<unsigned>(distance - 1));
}
constexpr int positionExtraBits(int symbol) { return symbol > 1 ? symbol - 1 : 0; }
static_assert(positionSymbol(1) == 0 && positionSymbol(2) == 1 && positionSymbol(3) == 2);
static_assert(positionSymbol(1 << 16) == 16 && positionExtraBits(16) == 15);

// --- Block fields ----------------------------------------------------------

constexpr int kBlockCodeCountBits = 16;
constexpr int kMaxBlockCodes = (1 << kBlockCodeCountBits) - 1;  // a count of 0 is refused
constexpr int kMaxCodeLength = 16;                               // of every Huffman table

constexpr int kPreTableSymbols = 19;        // NT
constexpr int kPreTableCountBits = 5;       // TBIT
constexpr int kLiteralLengthCountBits = 9;  // CBIT
static_assert(kLiteralLengthSymbols < (1 << kLiteralLengthCountBits));
static_assert(kPreTableSymbols < (1 << kPreTableCountBits));

// Short form of a code length (pre-table and position table): 3 bits; the
// value 7 goes on with one 1 bit for each unit more, ended by a 0 bit.
constexpr int kShortLengthBits = 3;
constexpr int kShortLengthEscape = 7;
// In the pre-table, after the length at this index, a field of this width
// says how many of the following symbols are unused and left out.
constexpr int kPreTableSkipAfter = 2;
constexpr int kPreTableSkipBits = 2;

// Pre-table symbols, which write the literal/length code lengths.
constexpr int kOneZero = 0;               // one unused symbol
constexpr int kShortZeroRun = 1;          // 3..18 unused symbols
constexpr int kShortZeroRunBits = 4;
constexpr int kShortZeroRunMin = 3;
constexpr int kShortZeroRunMax = kShortZeroRunMin + (1 << kShortZeroRunBits) - 1;
constexpr int kLongZeroRun = 2;           // 20..531 unused symbols
constexpr int kLongZeroRunBits = 9;
constexpr int kLongZeroRunMin = 20;
constexpr int kFirstLengthToken = 3;      // 3..18 stand for the lengths 1..16
constexpr int lengthToken(int codeLength) { return codeLength + kFirstLengthToken - 1; }
constexpr int tokenLength(int token) { return token - kFirstLengthToken + 1; }
static_assert(kShortZeroRunMax == 18 && lengthToken(kMaxCodeLength) == kPreTableSymbols - 1);

// --- Methods ---------------------------------------------------------------

// One row per method. The compressed ones differ only in their window and
// position table: NP = dictionaryBits + 1 symbols (distances up to the
// window's size), counted in PBIT bits. Stored methods have no window.
struct MethodFormat {
    Method method = Method::Lh0;
    std::string_view id;        // the five characters at header offset 2
    int dictionaryBits = 0;     // log2 of the window; 0 for a stored method
    int positionSymbols = 0;    // NP: largest allowed size of the position table
    int positionCountBits = 0;  // PBIT: width of that table's count field

    constexpr bool compressed() const { return dictionaryBits > 0; }
    constexpr int windowSize() const { return 1 << dictionaryBits; }
    // Longest distance written: one less than the window, as LHa does.
    constexpr int maxDistance() const { return windowSize() - 1; }
};

// In the order of the Method enumeration.
inline constexpr MethodFormat kMethodFormats[] = {
    {Method::Lh0, "-lh0-", 0, 0, 0},
    {Method::Lh5, "-lh5-", 13, 14, 4},
    {Method::Lh6, "-lh6-", 15, 16, 5},
    {Method::Lh7, "-lh7-", 16, 17, 5},
    {Method::Lhd, "-lhd-", 0, 0, 0},
};

constexpr const MethodFormat& formatOf(Method m) { return kMethodFormats[static_cast<std::size_t>(m)]; }

constexpr bool tableIsConsistent()
{
    for (std::size_t i = 0; i < std::size(kMethodFormats); ++i) {
        const MethodFormat& f = kMethodFormats[i];
        if (static_cast<std::size_t>(f.method) != i || f.id.size() != 5) return false;
        if (!f.compressed()) continue;
        if (f.positionSymbols != f.dictionaryBits + 1) return false;
        if (f.positionSymbols > (1 << f.positionCountBits)) return false;
        if (positionSymbol(f.windowSize()) != f.positionSymbols - 1) return false;
    }
    return true;
}
static_assert(tableIsConsistent());

constexpr int largestOf(int MethodFormat::*field)
{
    int most = 0;
    for (const MethodFormat& f : kMethodFormats) most = f.*field > most ? f.*field : most;
    return most;
}

// Sizes that hold any method's tables and history.
constexpr int kMaxPositionSymbols = largestOf(&MethodFormat::positionSymbols);
constexpr int kMaxWindowSize = 1 << largestOf(&MethodFormat::dictionaryBits);
static_assert(kMaxWindowSize == 1 << 16, "the match finder and the decoder's history assume 64 KiB");

}  // namespace unlha::lh
