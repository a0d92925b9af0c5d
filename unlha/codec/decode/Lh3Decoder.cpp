// -lh3-: LZ77 over an 8 KiB window that starts as spaces, in blocks of
// static Huffman codes like -lh5-'s, but with the code lengths listed
// plainly. Each block holds:
//   code count      16 bits
//   code lengths    for each of the 286 symbols: a 0 bit (unused), or a 1
//                   bit and 4 bits of length - 1
//   position code   a 1 bit, then 4 bits of length for each of the 128
//                   upper position parts; or a 0 bit for a fixed code
//   codes           as in -lh2-: the last symbol takes 8 more bits, and a
//                   match's distance - 1 is its coded upper 6 bits, then the
//                   lower 6 bits as they are.
// A list of lengths that starts 1, 1, 1 (which no code can have) stops
// there and names the table's single symbol in 9 bits (codes) or 7 bits
// (positions); it is then decoded from no bits.
#include <cstdint>

#include "unlha/Error.h"
#include "unlha/codec/decode/BitReader.h"
#include "unlha/codec/decode/HuffmanTable.h"
#include "unlha/codec/decode/OlderMethods.h"
#include "unlha/codec/decode/OutputWindow.h"
#include "unlha/codec/decode/Spaces.h"

namespace unlha {

namespace {

constexpr int Literals = 256;
constexpr int MinMatch = 3;
constexpr int Symbols = 286;
constexpr int Escape = Symbols - 1;
constexpr int EscapeBits = 8;
constexpr int Window = 8192;
constexpr int LowPositionBits = 6;
constexpr int UpperPositions = Window >> LowPositionBits;
constexpr int CodeCountBits = 16;
constexpr int LengthBits = 4;
constexpr int SingleCodeBits = 9;
constexpr int SinglePositionBits = 7;
constexpr int SingleMarkAfter = 3;  // lengths 1, 1, 1

// The fixed position code, given to the upper parts in order.
constexpr struct {
    int length;
    int symbols;
} FixedPositionCode[] = {{2, 1}, {4, 2}, {5, 3}, {6, 7}, {7, 18}, {8, 47}, {9, 50}};

bool marksSingle(const std::uint8_t* lengths, int read)
{
    return read == SingleMarkAfter && lengths[0] == 1 && lengths[1] == 1 && lengths[2] == 1;
}

void readCodes(BitReader& in, HuffmanTable& table)
{
    std::uint8_t lengths[Symbols] = {};
    for (int i = 0; i < Symbols; ++i) {
        in.refill();
        if (in.get(1) == 1)
            lengths[i] = static_cast<std::uint8_t>(in.get(LengthBits) + 1);
        if (marksSingle(lengths, i + 1)) {
            const int symbol = static_cast<int>(in.get(SingleCodeBits));
            if (symbol >= Symbols)
                throw FormatError(Damage::Data, "single-symbol table names an unknown symbol");
            table.single(symbol);
            return;
        }
    }
    table.build(lengths, Symbols);
}

void readPositions(BitReader& in, HuffmanTable& table, const HuffmanTable& fixed)
{
    in.refill();
    if (in.get(1) == 0) {
        table = fixed;
        return;
    }
    std::uint8_t lengths[UpperPositions] = {};
    for (int i = 0; i < UpperPositions; ++i) {
        in.refill();
        lengths[i] = static_cast<std::uint8_t>(in.get(LengthBits));
        if (marksSingle(lengths, i + 1)) {
            table.single(static_cast<int>(in.get(SinglePositionBits)));
            return;
        }
    }
    table.build(lengths, UpperPositions);
}

HuffmanTable fixedPositions()
{
    std::uint8_t lengths[UpperPositions] = {};
    int symbol = 0;
    for (auto [length, symbols] : FixedPositionCode) {
        for (int i = 0; i < symbols; ++i)
            lengths[symbol++] = static_cast<std::uint8_t>(length);
    }
    HuffmanTable table;
    table.build(lengths, UpperPositions);
    return table;
}

}  // namespace

void decodeLh3(ByteSource& packed, std::uint64_t packedSize, ByteSink& sink, std::uint64_t originalSize)
{
    BitReader in(packed, packedSize);
    OutputWindow out(sink, originalSize, Window, Spaces.data());
    const HuffmanTable fixed = fixedPositions();
    HuffmanTable codes;
    HuffmanTable positions;
    std::uint32_t blockLeft = 0;
    while (out.more()) {
        if (blockLeft == 0) {
            in.refill();
            blockLeft = in.get(CodeCountBits);
            if (blockLeft == 0)
                throw FormatError(Damage::Data, "block holds no codes");
            readCodes(in, codes);
            readPositions(in, positions, fixed);
            in.checkNotOverrun();
        }
        --blockLeft;
        in.refill();
        int c = codes.decode(in);
        if (c == Escape)
            c += static_cast<int>(in.get(EscapeBits));
        if (c < Literals) {
            out.literal(static_cast<std::uint8_t>(c));
            continue;
        }
        in.refill();
        const int upper = positions.decode(in);
        const int distance = ((upper << LowPositionBits) | static_cast<int>(in.get(LowPositionBits))) + 1;
        out.copy(static_cast<std::size_t>(distance), static_cast<std::size_t>(c - Literals + MinMatch));
    }
    in.checkNotOverrun();
}

}  // namespace unlha
