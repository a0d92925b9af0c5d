#pragma once
#include <cstdint>

#include "unlha/codec/LhFormat.h"

namespace unlha::encode {

// One code of a block: a literal byte, or a match of `length` bytes from
// `distance` back.
struct Code {
    std::uint16_t length;  // 0 for a literal
    std::uint16_t value;   // the literal byte, or the distance

    static Code literal(std::uint8_t byte) { return {0, byte}; }
    static Code match(int length, int distance)
    {
        return {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)};
    }
    bool isMatch() const { return length != 0; }
};

inline int literalLengthSymbol(const Code& c)
{
    return c.isMatch() ? lh::lengthSymbol(c.length) : c.value;
}

}  // namespace unlha::encode
