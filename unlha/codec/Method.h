#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace unlha {

// A new method needs a value here and a row in lh::MethodFormats (LhFormat.h).
// The methods after Lhd are only read.
enum class Method : std::uint8_t {
    Lh0,
    Lh5,
    Lh6,
    Lh7,
    Lhd,
    // Older methods, read for the archives other archivers wrote.
    Lh1,
    Lh2,
    Lh3,
    Lh4,
    Lzs,
    Lz4,
    Lz5,
    // PMarc's.
    Pm0,
    Pm1,
    Pm2,
};

// The five-character id stored at header offset 2, e.g. "-lh7-".
std::string_view methodId(Method m);
// The method for an id, or nothing for an id this archiver cannot decode.
std::optional<Method> methodFromId(std::string_view id);
// log2 of the sliding window: 13, 15, 16 for -lh5-, -lh6-, -lh7-; 0 for
// the stored methods. Every fact of a method is in lh::MethodFormats.
int dictionaryBits(Method m);
// Whether the member's data is its bytes as they are (-lh0-, -lz4-, -pm0-).
bool isStored(Method m);

}  // namespace unlha
