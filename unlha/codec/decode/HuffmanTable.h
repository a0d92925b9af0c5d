#pragma once
#include <cstdint>
#include <vector>

#include "unlha/codec/LhFormat.h"
#include "unlha/codec/decode/BitReader.h"

namespace unlha {

// Canonical Huffman decoding table: the first 12 bits of the bit buffer index
// a primary table; codes of 13 to 16 bits continue in 16-entry secondary
// tables. A table built with single() decodes its symbol from zero bits.
class HuffmanTable {
public:
    static constexpr int PrimaryBits = 12;
    static constexpr int MaxLength = lh::MaxCodeLength;
    static_assert(MaxLength - PrimaryBits == 4, "secondary tables have 16 entries");

    // Builds from one length per symbol (0 = unused). FormatError unless the
    // lengths form a complete prefix code of lengths 1..16.
    void build(const std::uint8_t* lengths, int count);
    void single(int symbol);

    // Decodes one symbol; the reader must hold at least 16 bits.
    int decode(BitReader& in) const
    {
        std::uint64_t w = in.window();
        std::uint16_t e = primary_[w >> (64 - PrimaryBits)];
        if (e & SecondaryFlag) {
            e = secondary_[(e & ~SecondaryFlag) + ((w >> (64 - MaxLength)) & 0xF)];
        }
        in.consume(e >> LengthShift);
        return e & SymbolMask;
    }

private:
    static constexpr std::uint16_t SecondaryFlag = 0x8000;
    static constexpr int LengthShift = 10;
    static constexpr std::uint16_t SymbolMask = 0x3FF;

    std::uint16_t primary_[1 << PrimaryBits] = {};
    std::vector<std::uint16_t> secondary_;
};

}  // namespace unlha
