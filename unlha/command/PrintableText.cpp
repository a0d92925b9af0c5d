#include "unlha/command/PrintableText.h"

#include <cstdint>

namespace unlha {
namespace {

// Length of the UTF-8 sequence that starts at text[i], or 0 when it is not
// a valid one (overlong, a surrogate, beyond U+10FFFF, cut short).
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    // Some lead bytes narrow this range. E0 and F0 raise the low end to reject overlong forms. ED
    // lowers the high end to reject surrogates, so ED A0 (which would be U+D800) fails. F4 lowers
    // it to reject anything above U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // i is always below text.size() here, so the subtraction cannot wrap. A sequence cut off by
    // the end of the text returns 0.
    if (text.size() - i < length)
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

bool isUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceLength(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

constexpr char Hex[] = "0123456789abcdef";

}  // namespace

std::string printable(std::string_view text)
{
    // The choice applies to the whole text. A single invalid byte, as in a CP932 name, leaves
    // every C2 pair as raw bytes, because there they are not C1 controls.
    const bool utf8 = isUtf8(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7F)
            out += {'\\', 'x', Hex[c >> 4], Hex[c & 15]};
        else if (utf8 && c == 0xC2 && static_cast<std::uint8_t>(text[i + 1]) <= 0x9F) {
            const auto code = static_cast<std::uint8_t>(text[++i]);
            out += {'\\', 'u', '0', '0', Hex[code >> 4], Hex[code & 15]};
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace unlha
