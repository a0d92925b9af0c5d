#pragma once
#include <array>
#include <cstdint>

#include "unlha/codec/encode/Block.h"
#include "unlha/codec/encode/Code.h"

namespace unlha::encode {

// Bits that each code would take, as the parser prices its choices: the code
// lengths of a block, with a guess for symbols that block did not use.
class CostModel {
public:
    // A first guess for a stream's start: literals 8 bits, short matches cheap.
    explicit CostModel(const lh::MethodFormat& format);
    CostModel(const lh::MethodFormat& format, const Block& block);

    std::uint32_t literal(std::uint8_t byte) const { return literalLength_[byte]; }
    std::uint32_t length(int length) const { return literalLength_[lh::lengthSymbol(length)]; }
    // Position code and its extra bits.
    std::uint32_t distance(int distance) const { return position_[lh::positionSymbol(distance)]; }

private:
    std::array<std::uint32_t, lh::LiteralLengthSymbols> literalLength_{};
    std::array<std::uint32_t, lh::MaxPositionSymbols> position_{};
};

}  // namespace unlha::encode
