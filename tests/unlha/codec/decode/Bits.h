#pragma once
#include <cstdint>
#include <vector>

namespace unlha::test {

// Assembles MSB-first bit fields of up to 64 bits into bytes, zero-padding
// the last one.
class Bits {
public:
    Bits& put(std::uint64_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (count_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (count_ % 8));
            ++count_;
        }
        return *this;
    }
    // A pre-table or position-table length: 3 bits, 7 and up in unary.
    Bits& length(int len)
    {
        if (len < 7)
            return put(static_cast<std::uint32_t>(len), 3);
        put(7, 3);
        for (int i = 7; i < len; ++i)
            put(1, 1);
        return put(0, 1);
    }
    std::vector<std::uint8_t> bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    int count_ = 0;
};

}  // namespace unlha::test
