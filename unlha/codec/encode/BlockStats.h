#pragma once
#include <array>
#include <cstdint>

#include "unlha/codec/encode/Code.h"

namespace unlha::encode {

// Symbol frequencies of a run of codes: all that a block's size depends on.
struct BlockStats {
    std::array<std::uint32_t, lh::LiteralLengthSymbols> literalLength{};
    std::array<std::uint32_t, lh::MaxPositionSymbols> position{};
    std::uint32_t codes = 0;

    void add(const Code& c)
    {
        ++literalLength[literalLengthSymbol(c)];
        if (c.isMatch())
            ++position[lh::positionSymbol(c.value)];
        ++codes;
    }
    void add(const BlockStats& other)
    {
        for (int s = 0; s < lh::LiteralLengthSymbols; ++s)
            literalLength[s] += other.literalLength[s];
        for (int p = 0; p < lh::MaxPositionSymbols; ++p)
            position[p] += other.position[p];
        codes += other.codes;
    }
};

}  // namespace unlha::encode
