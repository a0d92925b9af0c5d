#pragma once
#include <string>
#include <string_view>

namespace unlha {

// The text with every control character spelled out, so that a member name
// printed to a terminal cannot move the cursor, retitle the window or hide
// what was done: bytes below 0x20 and 0x7F become "\n", "\r", "\t" or
// "\xHH", and, when the text is valid UTF-8, the C1 controls U+0080 to U+009F
// become "\u0080" to "\u009f". Other bytes, CP932 names included, stay.
std::string printable(std::string_view text);

}  // namespace unlha
