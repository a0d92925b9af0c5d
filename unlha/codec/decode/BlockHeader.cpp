#include "unlha/codec/decode/BlockHeader.h"

#include "unlha/Error.h"

namespace unlha {

namespace {

using namespace lh;

// Room for the lengths of a pre-table or a position table.
constexpr int kShortTableRoom = kPreTableSymbols > kMaxPositionSymbols ? kPreTableSymbols : kMaxPositionSymbols;

// A length of the pre-table or the position table, in the short form.
int readShortLength(BitReader& in) {
    in.refill();
    int len = static_cast<int>(in.get(kShortLengthBits));
    if (len == kShortLengthEscape) {
        while (in.get(1) == 1) {
            if (++len > HuffmanTable::kMaxLength) throw FormatError("Huffman code longer than 16 bits");
        }
    }
    return len;
}

// Reads the pre-table (withSkip) or the position table into `table`.
void readShortTable(BitReader& in, HuffmanTable& table, int maxSymbols, int countBits, bool withSkip) {
    in.refill();
    int n = static_cast<int>(in.get(countBits));
    if (n == 0) {
        int symbol = static_cast<int>(in.get(countBits));
        if (symbol >= maxSymbols) throw FormatError("single-symbol table names an unknown symbol");
        table.single(symbol);
        return;
    }
    if (n > maxSymbols) throw FormatError("Huffman table has too many symbols");
    std::uint8_t lengths[kShortTableRoom] = {};
    for (int i = 0; i < n; ++i) {
        lengths[i] = static_cast<std::uint8_t>(readShortLength(in));
        if (withSkip && i == kPreTableSkipAfter) {
            // The next z symbols are unused and not coded.
            int skip = static_cast<int>(in.get(kPreTableSkipBits));
            i += skip;
        }
    }
    table.build(lengths, maxSymbols);
}

void readCodeTable(BitReader& in, const HuffmanTable& pre, HuffmanTable& table) {
    in.refill();
    int n = static_cast<int>(in.get(kLiteralLengthCountBits));
    if (n == 0) {
        int symbol = static_cast<int>(in.get(kLiteralLengthCountBits));
        if (symbol >= kLiteralLengthSymbols) throw FormatError("single-symbol table names an unknown symbol");
        table.single(symbol);
        return;
    }
    if (n > kLiteralLengthSymbols) throw FormatError("Huffman table has too many symbols");
    std::uint8_t lengths[kLiteralLengthSymbols] = {};
    int i = 0;
    while (i < n) {
        in.refill();
        int t = pre.decode(in);
        if (t >= kFirstLengthToken) {
            lengths[i++] = static_cast<std::uint8_t>(tokenLength(t));
            continue;
        }
        int zeros = t == kOneZero        ? 1
                    : t == kShortZeroRun ? static_cast<int>(in.get(kShortZeroRunBits)) + kShortZeroRunMin
                                         : static_cast<int>(in.get(kLongZeroRunBits)) + kLongZeroRunMin;
        if (zeros > n - i) throw FormatError("zero run past the end of the Huffman table");
        i += zeros;  // lengths[] is already zero there
    }
    table.build(lengths, kLiteralLengthSymbols);
}

}  // namespace

void readBlockHeader(BitReader& in, const MethodFormat& format, BlockHeader& block) {
    in.refill();
    block.codeCount = in.get(kBlockCodeCountBits);
    if (block.codeCount == 0) throw FormatError("block holds no codes");
    HuffmanTable pre;
    readShortTable(in, pre, kPreTableSymbols, kPreTableCountBits, true);
    readCodeTable(in, pre, block.codes);
    readShortTable(in, block.positions, format.positionSymbols, format.positionCountBits, false);
    in.checkNotOverrun();
}

}  // namespace unlha
