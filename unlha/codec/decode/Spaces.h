#pragma once
#include <array>
#include <cstdint>

namespace unlha {

// The window LHarc and LHa start from: all spaces, so a match may reach
// before the first byte of the data.
inline constexpr std::array<std::uint8_t, 8192> Spaces = [] {
    std::array<std::uint8_t, 8192> a{};
    a.fill(' ');
    return a;
}();

}  // namespace unlha
