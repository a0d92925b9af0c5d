/*
 * Reads the tables at the head of one block in stream order: the code count, the pre-table, the
 * literal/length table decoded through the pre-table, and the position table sized by the method's
 * format. Any table whose count field is 0 holds a single symbol, which decodes from zero bits.
 */
#include "unlha/codec/decode/BlockHeader.h"

#include "unlha/Error.h"

namespace unlha {

namespace {

using namespace lh;

// Room for the lengths of a pre-table or a position table.
constexpr int ShortTableRoom = PreTableSymbols > MaxPositionSymbols ? PreTableSymbols : MaxPositionSymbols;

// A length of the pre-table or the position table, in the short form.
int readShortLength(BitReader& in)
{
    in.refill();
    int len = static_cast<int>(in.get(ShortLengthBits));
    // After the escape value, each 1 bit adds one to the length until a 0 bit ends it. For
    // example, bits 110 give the escape value plus 2.
    if (len == ShortLengthEscape) {
        while (in.get(1) == 1) {
            // Capping the length at MaxLength keeps a long run of 1 bits within what
            // HuffmanTable::build accepts.
            if (++len > HuffmanTable::MaxLength)
                throw FormatError(Damage::Data, "Huffman code longer than 16 bits");
        }
    }
    return len;
}

// Reads the pre-table (withSkip) or the position table into `table`.
void readShortTable(BitReader& in, HuffmanTable& table, int maxSymbols, int countBits, bool withSkip)
{
    in.refill();
    int n = static_cast<int>(in.get(countBits));
    if (n == 0) {
        // With a count of 0, the next field, of the same width, names the only symbol.
        int symbol = static_cast<int>(in.get(countBits));
        if (symbol >= maxSymbols)
            throw FormatError(Damage::Data, "single-symbol table names an unknown symbol");
        table.single(symbol);
        return;
    }
    if (n > maxSymbols)
        throw FormatError(Damage::Data, "Huffman table has too many symbols");
    std::uint8_t lengths[ShortTableRoom] = {};
    for (int i = 0; i < n; ++i) {
        lengths[i] = static_cast<std::uint8_t>(readShortLength(in));
        // After the length at index PreTableSkipAfter, a PreTableSkipBits field gives how many of
        // the following symbols keep length 0.
        if (withSkip && i == PreTableSkipAfter) {
            // The next z symbols are unused and not coded.
            int skip = static_cast<int>(in.get(PreTableSkipBits));
            i += skip;
        }
    }
    // The table is built over maxSymbols entries, so symbols from n onward stay unused.
    table.build(lengths, maxSymbols);
}

void readCodeTable(BitReader& in, const HuffmanTable& pre, HuffmanTable& table)
{
    in.refill();
    int n = static_cast<int>(in.get(LiteralLengthCountBits));
    if (n == 0) {
        int symbol = static_cast<int>(in.get(LiteralLengthCountBits));
        if (symbol >= LiteralLengthSymbols)
            throw FormatError(Damage::Data, "single-symbol table names an unknown symbol");
        table.single(symbol);
        return;
    }
    if (n > LiteralLengthSymbols)
        throw FormatError(Damage::Data, "Huffman table has too many symbols");
    std::uint8_t lengths[LiteralLengthSymbols] = {};
    int i = 0;
    while (i < n) {
        in.refill();
        int t = pre.decode(in);
        // Pre-table symbols from FirstLengthToken up carry a code length. The lower symbols stand
        // for zero runs: one zero, a short run, or a long run, each run with its own extra bits
        // and minimum.
        if (t >= FirstLengthToken) {
            lengths[i++] = static_cast<std::uint8_t>(tokenLength(t));
            continue;
        }
        int zeros = t == OneZero ? 1
            : t == ShortZeroRun  ? static_cast<int>(in.get(ShortZeroRunBits)) + ShortZeroRunMin
                                 : static_cast<int>(in.get(LongZeroRunBits)) + LongZeroRunMin;
        // A run may end exactly at n but not go past it.
        if (zeros > n - i)
            throw FormatError(Damage::Data, "zero run past the end of the Huffman table");
        i += zeros;  // lengths[] is already zero there
    }
    table.build(lengths, LiteralLengthSymbols);
}

}  // namespace

void readBlockHeader(BitReader& in, const MethodFormat& format, BlockHeader& block)
{
    in.refill();
    block.codeCount = in.get(BlockCodeCountBits);
    if (block.codeCount == 0)
        throw FormatError(Damage::Data, "block holds no codes");
    HuffmanTable pre;
    readShortTable(in, pre, PreTableSymbols, PreTableCountBits, true);
    // The pre-table must be built before this call, because this table is decoded through it.
    readCodeTable(in, pre, block.codes);
    readShortTable(in, block.positions, format.positionSymbols, format.positionCountBits, false);
    // This is checked once, after all three tables, because any of them may have been read from
    // padding bits.
    in.checkNotOverrun();
}

}  // namespace unlha
