// -lh1- (LHarc 1.x) and -lh2-: LZ77 over a window that starts as spaces,
// literals and match lengths coded by an adaptive Huffman tree. A match's
// distance - 1 is a 6-bit upper part, coded, then the lower 6 bits as they
// are.
#include <cstdint>

#include "unlha/Error.h"
#include "unlha/codec/decode/AdaptiveTree.h"
#include "unlha/codec/decode/BitReader.h"
#include "unlha/codec/decode/HuffmanTable.h"
#include "unlha/codec/decode/OlderMethods.h"
#include "unlha/codec/decode/OutputWindow.h"
#include "unlha/codec/decode/Spaces.h"

namespace unlha {

namespace {

constexpr int Literals = 256;
constexpr int MinMatch = 3;
constexpr int LowPositionBits = 6;

int distanceFrom(int upper, BitReader& in)
{
    return ((upper << LowPositionBits) | static_cast<int>(in.get(LowPositionBits))) + 1;
}

// -lh1-: 314 symbols, the literals then the lengths 3..60; the upper
// position part has a fixed code of these lengths, given to the symbols in
// order: 1 of 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of 7, 16 of 8.
constexpr int Lh1Symbols = 314;
constexpr int Lh1Window = 4096;
constexpr int Lh1UpperPositions = Lh1Window >> LowPositionBits;
constexpr struct {
    int length;
    int symbols;
} Lh1PositionCode[] = {{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}};

HuffmanTable lh1Positions()
{
    std::uint8_t lengths[Lh1UpperPositions] = {};
    int symbol = 0;
    for (auto [length, symbols] : Lh1PositionCode) {
        for (int i = 0; i < symbols; ++i)
            lengths[symbol++] = static_cast<std::uint8_t>(length);
    }
    HuffmanTable table;
    table.build(lengths, Lh1UpperPositions);
    return table;
}

// -lh2-: 286 symbols; the last one is followed by 8 bits added to it, which
// reach the lengths up to 256 (and a little beyond). The position tree
// starts with the upper part 0 alone and gains the next upper part each
// time the output passes another 64 bytes, until it spans the 8 KiB window.
constexpr int Lh2Symbols = 286;
constexpr int Lh2Window = 8192;
constexpr int Lh2Escape = Lh2Symbols - 1;
constexpr int Lh2EscapeBits = 8;
constexpr std::uint64_t Lh2GrowthStep = 1 << LowPositionBits;

}  // namespace

void decodeLh1(ByteSource& packed, std::uint64_t packedSize, ByteSink& sink, std::uint64_t originalSize)
{
    BitReader in(packed, packedSize);
    OutputWindow out(sink, originalSize, Lh1Window, Spaces.data());
    AdaptiveTree codes = AdaptiveTree::withLeaves(Lh1Symbols);
    const HuffmanTable positions = lh1Positions();
    while (out.more()) {
        const int c = codes.decode(in);
        if (c < Literals) {
            out.literal(static_cast<std::uint8_t>(c));
            continue;
        }
        in.refill();
        const int upper = positions.decode(in);
        out.copy(static_cast<std::size_t>(distanceFrom(upper, in)), static_cast<std::size_t>(c - Literals + MinMatch));
    }
    in.checkNotOverrun();
}

void decodeLh2(ByteSource& packed, std::uint64_t packedSize, ByteSink& sink, std::uint64_t originalSize)
{
    BitReader in(packed, packedSize);
    OutputWindow out(sink, originalSize, Lh2Window, Spaces.data());
    AdaptiveTree codes = AdaptiveTree::withLeaves(Lh2Symbols);
    AdaptiveTree positions = AdaptiveTree::growing();
    std::uint64_t nextGrowth = Lh2GrowthStep;
    while (out.more()) {
        int c = codes.decode(in);
        if (c == Lh2Escape)
            c += static_cast<int>(in.get(Lh2EscapeBits));
        if (c < Literals) {
            out.literal(static_cast<std::uint8_t>(c));
            continue;
        }
        while (nextGrowth < Lh2Window && out.made() > nextGrowth) {
            positions.add(static_cast<int>(nextGrowth / Lh2GrowthStep));
            nextGrowth += Lh2GrowthStep;
        }
        const int upper = positions.decode(in);
        out.copy(static_cast<std::size_t>(distanceFrom(upper, in)), static_cast<std::size_t>(c - Literals + MinMatch));
    }
    in.checkNotOverrun();
}

}  // namespace unlha
